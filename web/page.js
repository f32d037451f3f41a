// The page's side: the terminal, and the game in a Web Worker made from the
// script inlined in this page. The page draws what the game writes, hands it
// the bytes the terminal sends for each key press, and tells it the
// terminal's size; while the game computes, the page goes on drawing.
//
// Besides the terminal the page can show the board (board_view.js), a view
// of what the game drew there as the screen reader (screen_reader.js) reads
// it; this script switches between the two, and keeps the choice and the
// tally in the browser (storage.js). Those three know nothing of this one:
// it hands them the terminal and what they need of it.
"use strict";

// The game's screen: 82 columns and 27 rows. The terminal always has the 82
// columns (a narrow window gets a smaller font, never wrapped lines) and as
// many rows as its room holds, 27 at the least; the font is the largest that
// lets the screen fit. Where that is under 16 px on a window without touch
// (a zoomed desktop) the page scrolls down instead, the font as wide as the
// window allows up to 16 px, so that the text grows with the browser's
// zoom; a finger needs the page's keys in the window.
const GameScreen = { columns: 82, rows: 27 };
const FontSizes = { smallest: 2, largest: 200, step: 0.05, readable: 16 }; // CSS pixels
// The board's text at its smallest where the window's width allows, in CSS
// pixels, and the board's width in its font's size (as page.css has it):
// beside the keys only where it still has that width.
const BoardFit = { smallest: 14, across: 21.2 };

// How the game ended, said over its last screen and on the page's own line;
// "Pelaa uudelleen" beside it is the way to a new game.
const Ended = {
  0: "Peli on päättynyt.",
  203: "Peli pysähtyi, koska muisti loppui.",
  other: "Peli pysähtyi virheeseen.",
};
const CannotStart = "Selain ei pystynyt käynnistämään peliä.";
const EndPanelArrivalMs = 400;
const DrawnUnseenMs = 100; // how often a page out of sight tells the game what it has drawn
const DrawnAtOnce = 16 * 1024; // a quarter of what the game lets go undrawn (worker.js's DrawingAhead)
const QuitAsked = "Peli päättyy seuraavan siirtosi jälkeen.";
const NotRestored = "Edellistä peliä ei voitu palauttaa; uusi peli jaettu.";
const QuitQuestion = "Lopetetaanko peli seuraavan siirron jälkeen?";

// The view, unless the player has chosen one: the board wherever the
// terminal's text would come out under 16 px (a phone either way up, an
// upright tablet, a narrow or a zoomed window), the terminal elsewhere. The
// browser keeps the choice.
const ViewNames = { board: "Ruudukko", terminal: "Pääte" };

// The terminal's colours, as the page's: the system's dark or light.
const LightScheme = matchMedia("(prefers-color-scheme: light)");
const Themes = {
  dark: { background: "#1d1f21", foreground: "#c5c8c6", cursor: "#c5c8c6", cursorAccent: "#1d1f21" },
  light: { background: "#fafafa", foreground: "#1d1f21", cursor: "#1d1f21", cursorAccent: "#fafafa" },
};

const statusLine = document.getElementById("status");
const place = document.getElementById("terminal");
const keys = [...document.querySelectorAll("#keys button")];
const escapeKey = document.getElementById("escape");
const endPanel = document.getElementById("ended");
const endText = document.getElementById("ended-text");
const playAgain = document.getElementById("again");
const panels = [...document.querySelectorAll("footer details")];
const play = document.getElementById("play");
const keysGroup = document.getElementById("keys");
const footer = document.querySelector("footer");
const gameRoom = play; // where the focus waits a moment after "Pelaa uudelleen"
const viewSwitch = document.getElementById("view");
const confirmation = document.getElementById("confirm");
const encoder = new TextEncoder();

let term = null; // the terminal, and the addon that measures its room
let fit = null;
let gameScript = null; // the game's worker script, where the browser can run it
let game = null; // the running game's worker
let runs = 0; // the runs started: what a run's end is told by
let layoutAsked = false;
let endArrived = 0; // when the end's panel was shown (performance.now())
let quitArmed = false; // Escape typed in this run: it ends after the next move
let atResult = false; // whether the last read showed a result
let cell = null; // the terminal's cell, its width and height per pixel of the font

// The terminal in its place, in the page's language.
function MakeTerminal() {
  // The terminal's own words for a screen reader, in the page's language.
  Terminal.strings.promptLabel = "Pelin näppäimet";

  // A screen reader is given the board in either view (board_view.js), its
  // table and its announcements: the terminal's own screen-reader mode, a
  // second and longer reading of the same screen, stays off, and its rows
  // are hidden from a screen reader (xterm.js's own doing).
  term = new Terminal({
    fontFamily: '"DejaVu Sans Mono", "Cascadia Mono", Consolas, Menlo, "Liberation Mono", monospace',
    cols: GameScreen.columns,
    rows: GameScreen.rows,
    scrollback: 0,
    cursorBlink: false,
    screenReaderMode: false,
    theme: LightScheme.matches ? Themes.light : Themes.dark,
  });
  LightScheme.addEventListener("change", () => (term.options.theme = LightScheme.matches ? Themes.light : Themes.dark));
  // With no scrollback the terminal would turn the wheel into arrow keys, each
  // a hint: a wheel or a touchpad's scroll over the game does nothing.
  term.attachCustomWheelEventHandler(() => false);
  // Tab and Shift+Tab are the page's, as on any page: they move the focus
  // between the game and the page's controls, and the game never sees them.
  term.attachCustomKeyEventHandler((event) => event.key !== "Tab");
  fit = new FitAddon.FitAddon();
  term.loadAddon(fit);
  term.open(place);
  // A phone's soft keyboard has nothing the keys on the page lack, and would
  // cover them: a tap on the terminal never opens it. A real keyboard types
  // into the terminal as ever.
  term.textarea.setAttribute("inputmode", "none");
}

// Whether the screen fits the terminal's room at this font size: the fit
// addon measures the cells the browser really draws.
function Fits(size) {
  if (term.options.fontSize !== size) term.options.fontSize = size;
  const room = fit.proposeDimensions();
  return room !== undefined && room.cols >= GameScreen.columns && room.rows >= GameScreen.rows;
}

// A cell grows in proportion to the font: measured once, on the cells the
// browser draws, it gives the font for a room by arithmetic, and the font
// is set once (each setting draws the whole screen again); the fit addon
// then checks it on the cells drawn, a step down at the most.
function MeasureCell() {
  const screen = term.element.querySelector(".xterm-screen").getBoundingClientRect();
  const size = term.options.fontSize;
  cell = { width: screen.width / term.cols / size, height: screen.height / term.rows / size };
}

// The largest font with which the screen fits a room; one as wide as the
// room allows, if the room has no height.
function FontFor({ width, height }) {
  const { smallest, largest, step } = FontSizes;
  const scale = Math.min(width / (GameScreen.columns * cell.width), height / (GameScreen.rows * cell.height));
  return Math.min(largest, Math.max(smallest, Math.floor(scale / step) * step));
}

// The room the screen has with the keys on that side: the window less the
// footer, the page's margins and the keys.
function Room(side) {
  document.body.dataset.keys = side;
  const keysBox = keysGroup.getBoundingClientRect();
  const style = getComputedStyle(play);
  const margin = parseFloat(style.paddingLeft);
  const gap = parseFloat(style.columnGap) || 0;
  return {
    width: document.documentElement.clientWidth - 2 * margin - (side === "beside" ? keysBox.width + gap : 0),
    height: innerHeight - footer.offsetHeight - 2 * margin - (side === "beneath" ? keysBox.height + gap : 0),
  };
}

// The view chosen, or the one for this window: the board where the
// terminal's font, with the keys where it is largest, would be under the
// readable size. Then the view laid out. An open panel takes room from the
// game, but the window is what it was: the view and whether the page
// scrolls are the window's, as if the panel were closed.
function Layout() {
  document.body.style.setProperty("--footer", `${footer.offsetHeight + 8}px`);
  const open = footer.querySelector("details[open]");
  const panelRoom = open && getComputedStyle(open.querySelector(".panel")).position !== "fixed" ? open.offsetHeight : 0;
  const rooms = { beneath: Room("beneath"), beside: Room("beside") };
  const fonts = { beneath: FontFor(rooms.beneath), beside: FontFor(rooms.beside) };
  const unpaneled = (side) => FontFor({ ...rooms[side], height: rooms[side].height + panelRoom });
  const windowFont = Math.max(unpaneled("beneath"), unpaneled("beside"));
  SetView(PageStorage.view(ViewNames) ?? (windowFont < FontSizes.readable ? "board" : "terminal"));
  if (document.body.dataset.view === "board") LayOutTheBoard(rooms);
  else LayOutTheTerminal(rooms, fonts, windowFont < FontSizes.readable);
  KeysRoom();
}

// The board's font is the style sheet's, from the size of its room: the
// keys are beside it on a window wider than it is high where the board
// keeps the width of its smallest text there, beneath it otherwise.
function LayOutTheBoard(rooms) {
  const beside =
    innerWidth > innerHeight && rooms.beside.width >= BoardFit.across * BoardFit.smallest && rooms.beside.height > 0;
  const side = beside ? "beside" : "beneath";
  document.body.dataset.keys = side;
  document.body.style.setProperty("--board-room", `${Math.max(0, rooms[side].height)}px`);
}

// The keys beneath the screen or beside it, whichever gives the larger
// font; a window without touch too small for the screen at the readable
// size (or one with touch too small for it at any size) gets it as wide as
// it allows up to that, the keys beneath and the page scrolling down. Then the terminal as many rows high as its room
// holds.
function LayOutTheTerminal(rooms, fonts, small) {
  let side = fonts.beneath >= fonts.beside ? "beneath" : "beside";
  let size = fonts[side];
  const across = FontFor({ width: rooms.beneath.width, height: Infinity });
  const touch = navigator.maxTouchPoints > 0 || matchMedia("(pointer: coarse)").matches;
  // With touch the keys stay in the window, unless the screen would not fit
  // its room even at the smallest size (a phone zoomed in, its footer tall).
  const scrolls = small && across > size && (!touch || size <= FontSizes.smallest);
  if (scrolls) {
    side = "beneath";
    size = Math.min(FontSizes.readable, across);
  }
  document.body.dataset.keys = side;
  // The terminal's room, which its rows would otherwise stretch: the page
  // grows with them.
  place.style.minHeight = scrolls ? `${Math.ceil(GameScreen.rows * cell.height * size) + 1}px` : "";
  place.style.maxHeight = scrolls ? "" : `${Math.max(0, rooms[side].height)}px`;
  if (term.options.fontSize !== size) term.options.fontSize = size;
  while (size > FontSizes.smallest && !Fits(size)) size -= FontSizes.step;
  const rows = Math.max(GameScreen.rows, fit.proposeDimensions()?.rows ?? 0);
  if (term.cols !== GameScreen.columns || term.rows !== rows) term.resize(GameScreen.columns, rows);
}

// How much of the window's right the keys take, for a panel that stands
// beside them; how much of its foot the score line, the messages and the
// keys take (the keys, in the terminal's view), for one that stands above
// them.
function KeysRoom() {
  const keysBox = keysGroup.getBoundingClientRect();
  const beside = document.body.dataset.keys === "beside";
  document.body.style.setProperty("--keys-room", `${beside ? innerWidth - keysBox.left + 8 : 8}px`);
  const above = document.body.dataset.view === "board" ? document.getElementById("scores") : keysGroup;
  document.body.style.setProperty("--panel-bottom", `${innerHeight - above.getBoundingClientRect().top + 4}px`);
}

// Once a frame at the most, after the window or the footer has changed size.
function LayoutSoon() {
  if (layoutAsked) return;
  layoutAsked = true;
  requestAnimationFrame(() => {
    layoutAsked = false;
    Layout();
  });
}
function End(how) {
  KeptGame.clear();
  term.options.disableStdin = true;
  for (const key of keys) key.disabled = true;
  term.options.cursorStyle = "underline";
  endText.textContent = Ended[how] ?? Ended.other;
  statusLine.textContent = endText.textContent;
  document.title = "Lukuruutu (päättynyt)";
  // Where the player is looking, over the last screen: what happened, and
  // the way to a new game, which takes the keys.
  ResultPanel.hide();
  endPanel.hidden = false;
  endArrived = performance.now();
  playAgain.focus();
}

// What the terminal has drawn, told to the game once a frame: the bytes of
// every write drawn within the frame, summed, in one message, rather than a
// message a write (a move's screen is some hundred and sixty writes). A
// stream of output (a long paste's hints) is told of at once every
// DrawnAtOnce bytes, well before the game would wait for the page to catch
// up, so that the game never waits a frame to go on writing. A page out of
// sight has no frames, and tells it at a timer's pace instead.
function TellerOfTheDrawn(worker) {
  let bytes = 0;
  let asked = false;
  let frame = 0;
  let timer = 0;
  const tell = () => {
    cancelAnimationFrame(frame);
    clearTimeout(timer);
    asked = false;
    worker.postMessage({ drawn: bytes });
    bytes = 0;
  };
  return (count) => {
    bytes += count;
    if (bytes >= DrawnAtOnce) tell();
    else if (!asked) {
      asked = true;
      frame = requestAnimationFrame(tell);
      timer = setTimeout(tell, DrawnUnseenMs);
    }
  };
}

// A run of the program in a worker of its own: a new game, dealt from the
// clock; or the tab's game kept from before a reload, replayed (kept_game.js).
function StartGame() {
  const kept = KeptGame.load();
  let worker;
  try {
    worker = new Worker(gameScript);
  } catch {
    statusLine.textContent = CannotStart;
    return;
  }
  game = worker;
  const run = ++runs;
  let loading = true; // the page's own line says so until the game draws
  const drawn = TellerOfTheDrawn(worker);
  worker.onmessage = ({ data }) => {
    if (data.output) {
      if (loading) statusLine.textContent = kept === "lost" ? NotRestored : "";
      loading = false;
      // The game holds its output back until the page has drawn this.
      const count = data.output.length;
      term.write(data.output, () => {
        drawn(count);
        ScreenReader.readSoon();
      });
    }
    KeptGame.record(data);
    // Once the replay is drawn, its last read, and the board as it stands;
    // what comes after is new.
    if (data.replayed)
      term.write("", () => {
        const read = ScreenReader.read();
        ShowRead(read);
        KeptGame.replayed();
        BoardView.showAnew(read);
        ShowReplayed(read);
      });
    if ("ended" in data) {
      game = null;
      worker.terminate();
      // The last output is drawn before the page says so; by then a new
      // run may have been started, which this end is not.
      term.write("", () => {
        if (run === runs) End(data.ended);
      });
    }
  };
  worker.onerror = (event) => {
    console.error(`lukuruutu: ${event.message}`);
    game = null;
    End("abort");
  };
  if (kept !== null && kept !== "lost") worker.postMessage({ replay: kept });
  worker.postMessage({ size: [term.cols, term.rows] });
}

// A new run after the end, as a reload would start it; or before it, the
// running game's worker stopped first.
function PlayAgain() {
  KeptGame.clear();
  if (game) {
    game.onmessage = game.onerror = null;
    game.terminate();
    game = null;
  }
  // The end's panel goes as a window does, and a screen reader (Orca)
  // leaves its focus mode with it, its cursor put on the game's input, where
  // it would take the focus arriving for no move. The focus waits in the
  // game's room meanwhile, and moves to the input a moment after: a move
  // the reader hears, to its focus mode again.
  const atTheEnd = !endPanel.hidden;
  if (atTheEnd) {
    gameRoom.tabIndex = -1;
    gameRoom.focus();
  }
  endPanel.hidden = true;
  ResultPanel.hide();
  LastMove.reset();
  quitArmed = atResult = false;
  BoardView.showArmed("");
  BoardView.showTip("");
  statusLine.textContent = "";
  document.title = "Lukuruutu";
  term.reset();
  term.options.disableStdin = false;
  term.options.cursorStyle = "block";
  for (const key of keys) key.disabled = false;
  ScreenReader.readSoon();
  StartGame();
  if (!atTheEnd) term.focus();
  else
    setTimeout(() => {
      // Asked before the room stops taking the focus: once it does, the
      // browser moves the focus off it, to the page itself.
      const waiting = document.activeElement === gameRoom;
      gameRoom.removeAttribute("tabindex");
      if (waiting) KeysToTheGame();
    }, DialogClosedMs);
}

// Whether the board is the view shown: a result's panel stands over it
// there only (behind the terminal it would take the focus out of sight).
function BoardShown() {
  return document.body.dataset.view === "board";
}

// The board or the terminal. The terminal keeps the keyboard's focus
// either way, out of sight behind the board; the board, out of sight
// behind the terminal, is still what a screen reader is given.
function SetView(view) {
  if (document.body.dataset.view === view) return;
  document.body.dataset.view = view;
  // Out of sight, the tally's control is left out of the Tab order (a
  // screen reader still finds it on the board).
  document.getElementById("clear-tally").tabIndex = view === "board" ? 0 : -1;
  const other = view === "board" ? "terminal" : "board";
  viewSwitch.textContent = ViewNames[other];
  viewSwitch.setAttribute("aria-label", `Näytä ${ViewNames[other].toLowerCase()}`);
}

// A read of the screen on the board, with the last move and the turn; a
// result counted once, its panel shown and its end said. A replay's
// (kept_game.js) were shown, said and counted before the reload: the board
// shows the replay once it is over, as it stands.
function ShowRead(read) {
  if (KeptGame.replaying) return;
  if (atResult && read.result === null) {
    // the next deal
    LastMove.reset();
    ResultPanel.hide();
  }
  atResult = read.result !== null;
  const turn = LastMove.read(read);
  const told = {};
  if (turn?.computer) told.move = `${LastMove.ComputerWords(turn.computer)}. `;
  if (turn) BoardView.showTip("");
  if (read.newResult) {
    const tally = PageStorage.countResult(read.result);
    ShowTally(tally);
    const result = read.messages.find((text) => Object.hasOwn(ScreenReader.Results, text));
    const why = LastMove.why();
    told.instead = { [result]: why ? `Peli päättyi. ${why} ${result}` : `Peli päättyi. ${result}` };
    if (BoardShown()) ResultPanel.show({ result, why, scores: Scores(read.score), tally: TallyWords(tally) });
  }
  BoardView.show(read, told);
  ShowMove(read);
}

// The board as a replay leaves it: no marks nor words of a move (the page
// followed none of the replay's keys), the turn, and at a result its panel
// with the tally as it was counted before the reload.
function ShowReplayed(read) {
  atResult = read.result !== null;
  LastMove.replayed(atResult || ScreenReader.moveMadeSinceTheDeal());
  if (atResult && BoardShown()) {
    const result = read.messages.find((text) => Object.hasOwn(ScreenReader.Results, text));
    ResultPanel.show({ result, why: "", scores: Scores(read.score), tally: TallyWords(PageStorage.tally) });
  }
  ShowMove(read);
}

// The last move's marks and words, the turn, the instructions before the
// first move.
function ShowMove(read) {
  const playing = read.result === null && read.marker !== null;
  const turn = !playing ? "" : LastMove.thinking() ? "Kone miettii" : "Sinun vuorosi";
  BoardView.showMove({
    pending: LastMove.pending,
    last: LastMove.last,
    words: LastMove.words(),
    turn,
    first: playing && !LastMove.moved,
  });
}

// Both sides' points, from the score line.
function Scores(line) {
  const [, computer, player] = /(-?\d+) Pelaajan pisteet: (-?\d+)/.exec(line) ?? [null, "0", "0"];
  return { computer: Number(computer), player: Number(player) };
}

function TallyWords({ wins, draws, losses, streak, best }) {
  return `Voitot ${wins} · Tasapelit ${draws} · Häviöt ${losses} · Putki ${streak} · Paras putki ${best}`;
}
function ShowTally(tally) {
  BoardView.showTally(TallyWords(tally));
  ResultPanel.showTally(TallyWords(tally));
}

// Asks the question of the page's dialog; then, if the answer is yes.
function Confirm(question, yes, then) {
  document.getElementById("confirm-text").textContent = question;
  document.getElementById("confirm-yes").textContent = yes;
  confirmation.returnValue = "";
  confirmation.onclose = () => {
    const timer = setTimeout(() => TakeTheAnswer(), DialogClosedMs);
    answerWaiting = () => {
      clearTimeout(timer);
      answerWaiting = null;
      if (confirmation.returnValue === "yes") then();
      KeysToTheGame();
    };
  };
  confirmation.showModal();
}
// The dialog's answer while it waits its moment (DialogClosedMs), or null.
let answerWaiting = null;
// The answer taken at once: a page's key or a cell tapped meanwhile comes
// after it, as the taps came (Esc's Lopeta, then a digit: the move that
// ends the game, not a move before the Esc).
function TakeTheAnswer() {
  answerWaiting?.();
}

// A new game at any time; one under way (a move made, no result yet) is
// left only once the player says so.
function NewGame() {
  const underWay =
    game !== null &&
    !ScreenReader.atAResult() &&
    (LastMove.moved || LastMove.thinking() || ScreenReader.moveMadeSinceTheDeal());
  if (underWay) Confirm("Aloitetaanko uusi peli? Tämä peli jää kesken.", "Uusi peli", PlayAgain);
  else PlayAgain();
}

// A key on the page sends what the keyboard's key sends, through the
// terminal, as if typed there. Pressing one leaves the focus where it was.
const KeyBytes = { Esc: "\x1b" };

// The keys are the game's wherever the page is clicked: a click on its
// margin or its footer would leave them with the page itself. A panel
// (the help, the licences) gives them back as it opens and as it closes,
// and Escape closes it.
function KeysToTheGame() {
  if (!endPanel.hidden || confirmation.open) return;
  if (ResultPanel.shown()) ResultPanel.focus();
  else term.focus();
}

// The answer taken, and the keys given back to the game, a moment after a
// dialog has closed, as a move of the focus that a screen reader hears, and
// so goes to its focus mode, where the next digit is the game's: a reader
// that lost its place with the dialog puts its cursor on the game's input
// by itself, and would take the focus arriving there at once for no move.
// It hears the focus come back to the dialog's opener first.
const DialogClosedMs = 300;
// Once the page has loaded, the game's input focused anew for a screen
// reader that has put its cursor there by itself; unless the player has
// moved the focus on meanwhile (Tab to the page's controls), which stays.
function KeysToTheGameAnew() {
  setTimeout(() => {
    if (document.activeElement !== term.textarea && document.activeElement !== document.body) return;
    term.blur();
    KeysToTheGame();
  }, DialogClosedMs);
}

// Closes the open panel, if one is; whether one was.
function CloseOpenPanel() {
  const open = panels.find((panel) => panel.open);
  if (open) open.open = false;
  return open !== undefined;
}

// The page's keys, as the keyboard's; the page's Esc closes an open panel,
// as the keyboard's Escape does, before it is ever the game's.
function ListenToTheKeys() {
  for (const key of keys) {
    key.addEventListener("mousedown", (event) => event.preventDefault());
    key.addEventListener("click", () => {
      TakeTheAnswer();
      if (key !== escapeKey) term.input(key.textContent);
      else if (!CloseOpenPanel()) Quit();
    });
  }
}

// The page's Esc, a tap away from the digits, asks before it ends the game
// (at a result it only deals the next game, as any key does).
function Quit() {
  if (game && !quitArmed && !ScreenReader.atAResult()) Confirm(QuitQuestion, "Lopeta", () => term.input(KeyBytes.Esc));
  else term.input(KeyBytes.Esc);
}

// The board's taps as typed digits, the switch between the two views, and
// the tally's clearing.
function ListenToTheBoard() {
  // A tap while the computer thinks is not the next turn's move (a key
  // typed ahead is, as in a terminal).
  BoardView.listen(
    (digit) => {
      TakeTheAnswer();
      if (!LastMove.thinking()) term.input(digit);
    },
    () => {
      const read = ScreenReader.last;
      if (read.marker === null || read.result !== null || LastMove.thinking()) return;
      const tip = `Ota numero sarakkeelta ${read.marker[1]}.`;
      BoardView.showTip(tip);
      BoardView.say([tip]);
    },
  );
  viewSwitch.addEventListener("click", () => {
    const view = document.body.dataset.view === "board" ? "terminal" : "board";
    PageStorage.keepView(view);
    Layout();
    KeysToTheGame();
  });
  document
    .getElementById("clear-tally")
    .addEventListener("click", () =>
      Confirm("Nollataanko tilasto?", "Nollaa", () => ShowTally(PageStorage.clearTally())),
    );
}

// A new game, before the end or after it; the panels (the help, the
// licences), one open at a time, Escape closing the open one.
function ListenToThePanels() {
  // A tap as the end's panel arrives, meant for a cell a moment late,
  // starts nothing; the keys take it at once.
  playAgain.addEventListener("click", (event) => {
    if (event.detail === 0 || performance.now() - endArrived >= EndPanelArrivalMs) PlayAgain();
  });
  ResultPanel.listen((bytes) => {
    term.input(bytes);
    KeysToTheGame();
  });
  // A click on the end's panel leaves the focus on "Pelaa uudelleen".
  endPanel.addEventListener("mousedown", (event) => event.preventDefault());
  document.getElementById("new-game").addEventListener("click", NewGame);
  for (const close of document.querySelectorAll(".close")) close.addEventListener("click", CloseOpenPanel);
  for (const panel of panels) {
    panel.addEventListener("toggle", () => {
      // One panel open at a time, where the browser does not see to it itself.
      if (panel.open) for (const other of panels) if (other !== panel) other.open = false;
      KeysToTheGame();
    });
  }
  document.addEventListener(
    "keydown",
    (event) => {
      if (event.key !== "Escape" || !CloseOpenPanel()) return;
      event.preventDefault();
      event.stopPropagation();
    },
    true,
  );
}

// The keys' way back to the game: a click or a tap on the page's margin
// gives them back; nothing else does: a screen reader's browse cursor,
// reading the board's table, takes the focus from the game and must keep it.
function ListenToTheFocus() {
  document.addEventListener("pointerup", (event) => {
    if (!event.target.closest("button, summary, details[open] .panel, dialog, a")) KeysToTheGame();
  });
  // A key typed while the focus waits in the game's room (after "Pelaa
  // uudelleen") is the game's, as if typed into the terminal, and the keys
  // go there at once.
  gameRoom.addEventListener("keydown", (event) => {
    if (event.target !== gameRoom || event.ctrlKey || event.altKey || event.metaKey) return;
    const bytes = KeyBytesOf(event);
    if (bytes === null) return;
    event.preventDefault();
    KeysToTheGame();
    term.input(bytes);
  });
  // So is a key typed while the dialog's answer waits its moment, after
  // the answer, which it takes at once.
  document.addEventListener(
    "keydown",
    (event) => {
      if (answerWaiting === null || event.target === term.textarea) return;
      if (event.ctrlKey || event.altKey || event.metaKey) return;
      const bytes = KeyBytesOf(event);
      if (bytes === null) return;
      TakeTheAnswer();
      if (document.activeElement !== term.textarea) return;
      event.preventDefault();
      event.stopPropagation();
      term.input(bytes);
    },
    true,
  );
}

// What a key typed sends to the game, or null (Tab and the like).
function KeyBytesOf(event) {
  return { Escape: "\x1b", Enter: "\r" }[event.key] ?? (event.key.length === 1 ? event.key : null);
}

// Keys that say the board, the page's own, which the game never sees:
// Alt+R the whole position row by row, Alt+S the marker's column, Alt+P the
// scores and whose turn it is. With Alt held the terminal would send Escape
// and the letter, which the game takes for Escape; the F-keys are the
// game's (a hint), and a screen reader keeps most other combinations.
const SayingKeys = { KeyR: "position", KeyS: "column", KeyP: "scores" };
function ListenToTheSayingKeys() {
  document.addEventListener(
    "keydown",
    (event) => {
      const what = SayingKeys[event.code];
      if (what === undefined || !event.altKey || event.ctrlKey || event.metaKey || event.shiftKey) return;
      event.preventDefault();
      event.stopPropagation();
      BoardView.sayAsked(what);
    },
    true,
  );
}

// The hosted page, served over HTTP(S), can be installed and plays offline
// once visited: its manifest and its service worker stand beside it. Opened
// from disk, or as the one-file page, it asks for neither.
function Host() {
  if (document.documentElement.dataset.hosted === undefined || !location.protocol.startsWith("http")) return;
  const manifest = document.createElement("link");
  manifest.rel = "manifest";
  manifest.href = "manifest.webmanifest";
  document.head.append(manifest);
  // Once the page has loaded, so as not to slow its start. The browser
  // looks for a new version of the worker after each visit by itself.
  addEventListener("load", () =>
    navigator.serviceWorker?.register("service-worker.js").catch((error) => console.error(`lukuruutu: ${error}`)),
  );
}

// The game needs WebAssembly and a Web Worker; a browser that lacks either
// (a locked-down one may) is told so at once.
function Start() {
  Host();
  MakeTerminal();
  ScreenReader.attach(term, ShowRead);
  BoardView.make(ScreenReader.Marker);
  ShowTally(PageStorage.loadTally());
  PageStorage.followOtherTabs(ShowTally);
  MeasureCell();
  // Hidden until the page's script runs: without it there is no board.
  document.getElementById("board").hidden = false;
  Layout();
  ListenToTheKeys();
  ListenToTheBoard();
  ListenToThePanels();
  ListenToTheFocus();
  ListenToTheSayingKeys();
  if (typeof WebAssembly !== "object" || typeof Worker !== "function") {
    statusLine.textContent = CannotStart;
    for (const key of keys) key.disabled = true;
    return;
  }
  gameScript = URL.createObjectURL(
    new Blob([document.getElementById("game").textContent], { type: "text/javascript" }),
  );
  term.onData((bytes) => {
    game?.postMessage({ keys: encoder.encode(bytes) });
    // Escape ends the game after the player's next move, and the game says
    // nothing of it until then: the page's line does (at a result, Escape
    // only deals the next game).
    if (!game) return;
    // A key typed during a replay is taken after it, on a screen not yet
    // drawn: not followed as a move.
    const read = ScreenReader.last;
    const taken = KeptGame.replaying ? null : LastMove.keyed(bytes, read);
    if (taken) {
      BoardView.showTip("");
      BoardView.say([`${LastMove.PlayerWords(taken)}.`]);
      ShowMove(read);
    }
    if (bytes === KeyBytes.Esc && !ScreenReader.atAResult()) {
      quitArmed = true;
      statusLine.textContent = QuitAsked;
      BoardView.showArmed(QuitAsked);
    }
  });
  term.onResize(({ cols, rows }) => game?.postMessage({ size: [cols, rows] }));
  // The window's size changes, or the room that the footer leaves.
  addEventListener("resize", LayoutSoon);
  new ResizeObserver(LayoutSoon).observe(document.querySelector("footer"));
  StartGame();
  term.focus();
  KeysToTheGameAnew();
}

Start();
