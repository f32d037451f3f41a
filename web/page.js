// The page's side: the terminal, and the game in a Web Worker made from the
// script inlined in this page. The page draws what the game writes, hands it
// the bytes the terminal sends for each key press, and tells it the
// terminal's size; while the game computes, the page goes on drawing.
"use strict";

// The game's screen needs 82 columns and 27 rows; the font is as large as
// lets them fit, within reason.
const NeededColumns = 82;
const NeededRows = 27;
const FontSizes = { smallest: 10, largest: 20 };
// A monospace cell is about this wide and high for each pixel of font size.
const CellShape = { width: 0.6, height: 1.2 };

// How the game ended, said over its last screen; the page's own line adds
// how to play again.
const Ended = {
  0: "Peli on päättynyt.",
  203: "Peli pysähtyi, koska muisti loppui.",
  other: "Peli pysähtyi virheeseen.",
};
const PlayAgainByReload = " Lataa sivu uudelleen, niin voit pelata taas.";
const CannotStart = "Selain ei pystynyt käynnistämään peliä.";

const status = document.getElementById("status");
const place = document.getElementById("terminal");

function FontSizeFor(width, height) {
  const size = Math.floor(
    Math.min(width / (NeededColumns * CellShape.width), height / (NeededRows * CellShape.height)),
  );
  return Math.max(FontSizes.smallest, Math.min(FontSizes.largest, size));
}

const term = new Terminal({
  fontFamily: '"DejaVu Sans Mono", "Cascadia Mono", Consolas, Menlo, "Liberation Mono", monospace',
  fontSize: FontSizeFor(place.clientWidth, place.clientHeight),
  scrollback: 0,
  cursorBlink: false,
  theme: { background: "#1d1f21", foreground: "#c5c8c6", cursor: "#c5c8c6" },
});
// With no scrollback the terminal would turn the wheel into arrow keys, each
// a hint: a wheel or a touchpad's scroll over the game does nothing.
term.attachCustomWheelEventHandler(() => false);
const fit = new FitAddon.FitAddon();
term.loadAddon(fit);
term.open(place);
fit.fit();

// The game needs WebAssembly and a Web Worker; a browser that lacks either
// (a locked-down one may) is told so at once.
const gameScript =
  typeof WebAssembly === "object" && typeof Worker === "function"
    ? URL.createObjectURL(new Blob([document.getElementById("game").textContent], { type: "text/javascript" }))
    : null;

const endPanel = document.getElementById("ended");
const endText = document.getElementById("ended-text");
const playAgain = document.getElementById("again");
const encoder = new TextEncoder();
let game = null;   // the running game's worker

function End(how) {
  term.options.disableStdin = true;
  term.options.cursorStyle = "underline";
  endText.textContent = Ended[how] ?? Ended.other;
  status.textContent = endText.textContent + PlayAgainByReload;
  document.title = "Lukuruutu (päättynyt)";
  // Where the player is looking, over the last screen: what happened, and
  // the way to a new game, which takes the keys.
  endPanel.hidden = false;
  playAgain.focus();
}

// A run of the program in a worker of its own: a new game, dealt from the
// clock as a reload would deal it.
function StartGame() {
  let worker;
  try {
    worker = new Worker(gameScript);
  } catch {
    status.textContent = CannotStart;
    return;
  }
  game = worker;
  let loading = true;   // the page's own line says so until the game draws
  worker.onmessage = ({ data }) => {
    if (data.output) {
      if (loading) status.textContent = "";
      loading = false;
      // The game holds its output back until the page has drawn this.
      const count = data.output.length;
      term.write(data.output, () => worker.postMessage({ drawn: count }));
    }
    if ("ended" in data) {
      game = null;
      worker.terminate();
      // The last output is drawn before the page says so.
      term.write("", () => End(data.ended));
    }
  };
  worker.onerror = (event) => {
    console.error(`lukuruutu: ${event.message}`);
    game = null;
    End("abort");
  };
  worker.postMessage({ size: [term.cols, term.rows] });
}

playAgain.addEventListener("click", () => {
  endPanel.hidden = true;
  status.textContent = "";
  document.title = "Lukuruutu";
  term.reset();
  term.options.disableStdin = false;
  term.options.cursorStyle = "block";
  StartGame();
  term.focus();
});

// The keys are the game's wherever the page is clicked: a click on its
// margin or its footer would leave them with the page itself. The licences'
// panel, when open, takes Escape to close, and gives the keys back.
const licences = document.querySelector("details");
function KeysToTheGame() {
  if (endPanel.hidden) term.focus();
}
// Focus that goes to nothing focusable (relatedTarget null) comes straight back.
term.textarea.addEventListener("blur", (event) => event.relatedTarget || KeysToTheGame());
document.addEventListener("pointerup", (event) => {
  if (!event.target.closest("button, summary, details[open] pre, a")) KeysToTheGame();
});
licences.addEventListener("toggle", () => licences.open || KeysToTheGame());
document.addEventListener(
  "keydown",
  (event) => {
    if (event.key !== "Escape" || !licences.open) return;
    event.preventDefault();
    event.stopPropagation();
    licences.open = false;
  },
  true,
);

if (gameScript) {
  term.onData((keys) => game?.postMessage({ keys: encoder.encode(keys) }));
  term.onResize(({ cols, rows }) => game?.postMessage({ size: [cols, rows] }));
  // The window's size changes, or the room the open licences leave it.
  new ResizeObserver(() => {
    term.options.fontSize = FontSizeFor(place.clientWidth, place.clientHeight);
    fit.fit();
  }).observe(place);
  StartGame();
  term.focus();
} else {
  status.textContent = CannotStart;
}
