// Drives the page in a real browser for the C++ browser tests: headless
// Chromium or Firefox (LUKURUUTU_BROWSER, "chromium" by default) through
// puppeteer-core, Chromium over its own protocol and Firefox over WebDriver
// BiDi, the page opened from disk with every other request refused; or
// WebKit ("webkit") through selenium-webdriver, as webkit.mjs says. One JSON
// request a line on standard input, one JSON answer a line on standard output:
//   {"open": [columns-wide pixels, high pixels], "page": path, "phone": true or absent, "view": "terminal",
//                          "board" or absent}; "url" in place of "page" opens a served page, whose requests go
//                          to its server; a view named is switched to once the page has a terminal, if it is
//                          not the one the page chose; "fromAnotherPage": true, the page is reached from a
//                          page before it, to which the browser could go back
//                       -> {"before", "after"}: Date.now() around the load, and the page's "width" and
//                          "height" as they are (a browser's window may not get as small as asked); a phone
//                          has touch, a mobile browser's viewport and three device pixels to a CSS pixel
//   {"type": text} | {"press": key name, as "Control+c"}        -> {}
//   {"paste": text}     -> {}: text pasted into the terminal, all of it at once
//   {"insert": text}    -> {}: text inserted with no key event, as dictation or an input method does
//   {"read": true}      -> {"rows": [...], "cursorRow", "cursorColumn"} (1-based; 0 when no cursor is drawn)
//   {"settle": ms}      -> as "read", once the rows have not changed for ms
//   {"watch": keys, "text": text, "screens": n} -> {"shown", "gone", "screens"}: ms from the first key to text
//                          showing, and to its going once it has shown on n screens (1 unless said), -1 for
//                          what did not happen within 20 s; the screens it showed on, a string each
//   {"drag": [x1, y1, x2, y2]}   -> {}: the mouse pressed at one point and let go at the other
//   {"click": [x, y]}   -> {}
//   {"tap": [x, y]}     -> {}: a finger's tap, on a phone
//   {"tapKey": name}    -> {}: a tap on the page's own key of that name, "1" ... "9" or "Esc"
//   {"accessibility": true} -> {"rows": the terminal's rows as a screen reader reads them, "live": what its
//                          live region announces, "names": the aria-labels on the page}
//   {"box": selector}   -> {"x", "y", "width", "height"} of the first element it selects, rounded, and "open"
//                          (1 or 0) for a panel that opens
//   {"resize": [width, height]}                                 -> {}
//   {"zoom": factor}    -> {}: the page as the browser's zoom shows it, the window's size the same: factor times
//                          fewer CSS pixels across and down, each factor times as many device pixels
//   {"wheel": [deltaY, count]}  -> {}: the mouse over the terminal, its wheel turned count times
//   {"status": true}    -> {"status": the page's own line}
//   {"text": true}      -> {"text": the page's text as it is shown, "title", "focused": the text of what
//                          has the keyboard's focus, "inputMode": the terminal input's, "icon": the favicon's URL,
//                          "colorScheme": the root element's computed color-scheme}
//   {"refused": true}   -> {"refused": [URLs of the requests refused]}
//   {"tryNetwork": true} -> {"refused": [the content policy's directives that refused them]}: the page tries
//                          to reach a closed port on this machine by fetch, an image and a script
//   {"screenshot": path}                                        -> {}
//   {"close": true}     -> {}: the page closed, for the next "open"
//   {"watchLag": true}  -> {}: from now on the page notes how late its timers run (its main thread held up),
//                          and the most its JavaScript heap holds (where the browser tells)
//   {"lag": true}       -> {"lag": ms, "heap": bytes}: the most of each since watchLag
//   {"console": true}   -> {"messages": [...]}: what the page and its worker wrote to the browser's console, and
//                          their uncaught errors, since the page opened
//   {"reload": true}    -> {}: the page loaded again, once it has a terminal
//   {"goto": url}       -> {}: another address loaded in the same tab, once it has a terminal
//   {"serviceWorker": true} -> {"active": its script's URL or "", "controlled": whether it controls the page,
//                          "caches": [the names of the page's caches]}, once one is active (within 10 s)
//   {"installability": true} -> {"errors": [the ids of Chromium's installability errors]} (Chromium)
//   {"board": true}     -> {"cells": [each cell's text as the board shows it, row by row; "" for an empty one],
//                          "scores": the score line, "messages": [the lines under it], "said": [what the view has
//                          announced to a screen reader, a line each], "tally": the tally's text, "column": the
//                          marker's column, which the player takes from (0 when none), "ended": whether the
//                          end's panel shows}
//   {"boardFit": true}  -> {"font": the px of the grid's numbers, "scrolls": whether the board's room scrolls,
//                          "wider": how many cells hold more than they show, "width": the page's innerWidth}
//   {"window": true}    -> how the page fits its window, zoomed or not: "view" (as "view" has it), "width" (its
//                          innerWidth), "font" (the px of the view's text: the terminal's font, or the grid's
//                          numbers), "scrollsAcross" (whether the page scrolls across), "boardScrolls" (whether the
//                          board's room scrolls in its place), "boardScrollTop", "numbersOut" (how many cells'
//                          numbers stand past their cells or scroll in them), "lowestCell" (the px of the grid's
//                          lowest cell, rounded down), "terminalReads" (whether the terminal reads its rows to a
//                          screen reader: its rows list or live region, or its rows not hidden from one),
//                          "boardUnreachable" (whether the board is hidden from a screen reader), "overscroll"
//                          ([the html element's and the body's overscroll-behavior-x]), "protocol" (the page's
//                          location's), "help" (the text of "Ohje", open or not)
//   {"view": true}      -> {"view": the view shown, "terminal" or "board", "boardHidden": whether the board's
//                          room is hidden, "switch": the text of the control that switches the view}
//   {"colours": true}   -> {"page": the body's background, "terminal": the terminal's theme's background,
//                          "overscroll": the body's overscroll-behavior-x, "readerCopy": the colour of the
//                          terminal's rows for a screen reader ("" when it has none), "ended": the end panel's background,
//                          "endedOnTop": whether a point of the end's panel hits the panel}
//   {"watchLongTasks": true} -> {}: from now on the page notes its longest task (Chromium's long tasks)
//   {"longestTask": true}    -> {"ms": the longest since watchLongTasks, 0 when none was long}
//   {"emulate": [media feature, value]} -> {}: the feature as the page's media queries see it (Chromium):
//                          "prefers-color-scheme" "light", "forced-colors" "active"
//   {"keptGame": true}  -> {"replaying": whether the page is replaying the game it kept, "count": how many
//                          reads of keys the kept game holds, "version", "ticks" and "takes": its fields, the
//                          last two as JSON text ("" for each where nothing readable is kept), "record": the
//                          text the tab's session storage keeps ("" when none)}
//   {"keepGame": text}  -> {}: text kept as the tab's game, for the next load to find
//   {"table": true}     -> {"table": the accessibility tree's table, as Chromium gives it to a screen reader:
//                          its name, and each row's cells' roles and names}
//   {"moves": true}     -> what the board says of the game besides its cells: the texts of "turn", "tip",
//                          "armed", "lastMove" and "instructions"; "shown": [the ids, of those and of "result" and
//                          "tally-text", drawn: in the layout, not hidden, with room]; "marks": the last move's
//                          marks in the cells' order, "player +14 at 3,5; computer +10 at 3,7"; "taking": the
//                          cell the player is taking from, "3,5"; the result's panel's "resultText", "resultWhy",
//                          "resultScores", "resultTally"; the page's dialog, "asking" (whether it is open) and
//                          "question"; "keysDisabled": whether any of the page's keys is
//   {"forgetSaid": true} -> {}: what the board has announced cleared, so that what follows is read alone
//   {"storeTally": text, "tell": true or absent} -> {}: text kept as the browser's tally, as another tab keeps it;
//                          with tell, the storage event that another tab's keeping gives this one
//   {"storedTally": true} -> {"stored": the tally's text as the browser keeps it, "" when none}
//   {"holdDrawing": ms} -> {}: from now on the terminal tells of each write drawn ms late (the page held up)
//   {"secondTab": true} -> {"opened": whether it was}: the page opened again in another tab of the same browser,
//                          sharing its storage, where requests go from now on (Chromium and Firefox; WebKit's
//                          pages are browsers of their own)
//   {"tab": index}      -> {}: requests go to that tab from now on, 0 the first
//   {"accessibleNames": true} -> {"names": ["role:name", ...]}: every node of the accessibility tree that
//                          Chromium gives a screen reader (Chromium)
//   {"swipe": [x1, y1, x2, y2]} -> {}: a finger pressed at one point, drawn to the other and lifted
//   {"tableIndexes": true} -> {"rows": [each row of the board's table: its cells' "row,column" as their
//                          aria-rowindex (the cell's or its row's) and aria-colindex number them for a screen
//                          reader, "" where none does, joined by "|"]}
// node driver.mjs NODE_MODULES [LIMITS]: LIMITS, comma-separated, may name
// no-webassembly and no-javascript, a browser locked down so
import { createRequire } from "node:module";
import { execFileSync } from "node:child_process";
import { createInterface } from "node:readline";
import { pathToFileURL } from "node:url";
import { LaunchWebKit } from "./webkit.mjs";

const require = createRequire(`${process.argv[2]}/`);
const puppeteer = require("puppeteer-core");
const engine = process.env.LUKURUUTU_BROWSER || "chromium";
const limits = (process.argv[3] ?? "").split(",");
const withoutWebAssembly = limits.includes("no-webassembly");
const withoutJavaScript = limits.includes("no-javascript");

// The browser named by LUKURUUTU_CHROMIUM or LUKURUUTU_FIREFOX, or the first
// of these names on PATH.
function Find(setting, names) {
  if (process.env[setting]) return process.env[setting];
  for (const name of names) {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" }).trim();
    } catch {
      // not on PATH: the next name
    }
  }
  throw new Error(`no ${names[0]} on PATH; ${setting} may name one`);
}

// Chromium's own connections (updates, sync, field trials) would be refused
// here anyway; its flags keep it from trying. Chromium's sandbox cannot run
// as root, which CI is. Without WebAssembly is a locked-down browser: V8
// without its compilers, or Firefox with WebAssembly turned off.
const browser =
  engine === "webkit"
    ? await LaunchWebKit(require)
    : engine === "firefox"
      ? await puppeteer.launch({
          browser: "firefox",
          executablePath: Find("LUKURUUTU_FIREFOX", ["firefox-esr", "firefox"]),
          headless: true,
          extraPrefsFirefox: {
            ...(withoutWebAssembly ? { "javascript.options.wasm": false } : {}),
            ...(withoutJavaScript ? { "javascript.enabled": false } : {}),
          },
        })
      : await puppeteer.launch({
          browser: "chrome",
          executablePath: Find("LUKURUUTU_CHROMIUM", ["chromium", "chromium-browser", "google-chrome"]),
          headless: true,
          args: [
            "--disable-background-networking",
            "--disable-component-update",
            "--disable-sync",
            "--no-first-run",
            "--enable-precise-memory-info", // the heap as it is, not in steps, for the tests that watch it
            ...(process.getuid?.() === 0 ? ["--no-sandbox"] : []),
            ...(withoutWebAssembly ? ["--js-flags=--jitless"] : []),
          ],
        });
let page;
let tabs = []; // the page's tabs, the first opened first; page is the one requests go to
let viewport;
const refused = [];
let messages = [];
let emulated = {}; // the media features emulated, by name, and the session that does it
let emulation = null;
let zoomed = null; // the viewport at 100 %, once zoomed

// The rows as the page shows them, blanks at their ends removed, and where
// the cursor is drawn.
function ReadTerminal() {
  const rows = [...document.querySelectorAll(".xterm-rows > div")];
  let cursorRow = 0;
  let cursorColumn = 0;
  const text = rows.map((row, index) => {
    const cursor = row.querySelector(".xterm-cursor");
    if (cursor) {
      cursorRow = index + 1;
      let before = 0;
      for (let node = cursor.previousSibling; node; node = node.previousSibling) before += node.textContent.length;
      cursorColumn = before + 1;
    }
    return row.textContent.replace(/\u00a0/g, " ").replace(/ +$/, "");
  });
  return { rows: text, cursorRow, cursorColumn };
}

// From the load on, notes when the terminal's rows (their text, the
// cursor) last changed, on the page's clock.
function NoteChanges() {
  window.rowsChanged = performance.now();
  new MutationObserver(() => (window.rowsChanged = performance.now())).observe(document.querySelector(".xterm-rows"), {
    childList: true,
    subtree: true,
    characterData: true,
    attributes: true,
  });
}

const WatchLimit = 20000;

// Notes, on the page's clock, the next key press, when text first shows in
// the terminal's rows after it, and every screen it shows on (its rows,
// blanks at their ends removed, one line each); and when it is gone once it
// has shown on that many screens.
function StartWatch([text, screens]) {
  const rows = document.querySelector(".xterm-rows");
  window.watched?.observer.disconnect();
  window.watched = { screens: [] };
  addEventListener("keydown", () => (watched.key = performance.now()), { capture: true, once: true });
  watched.observer = new MutationObserver(() => {
    if (watched.key === undefined || watched.gone !== undefined) return;
    const showing = rows.textContent.includes(text);
    if (showing) {
      watched.shown ??= performance.now();
      const lines = [...rows.children].map((row) => row.textContent.replace(/\u00a0/g, " ").replace(/ +$/, ""));
      const screen = lines.join("\n");
      if (watched.screens.at(-1) !== screen) watched.screens.push(screen);
    } else if (watched.screens.length >= screens) {
      watched.gone = performance.now();
    }
  });
  watched.observer.observe(rows, { childList: true, subtree: true, characterData: true });
}

// A paste as the browser delivers one: a paste event on the terminal's
// input, with the text on its clipboard. Firefox drops a made-up event's
// clipboard; there the text goes to the terminal's own paste, which is what
// its handler of the paste event calls with the clipboard's text.
function Paste(text) {
  const input = document.querySelector(".xterm-helper-textarea");
  const clipboard = new DataTransfer();
  clipboard.setData("text/plain", text);
  const paste = new ClipboardEvent("paste", { clipboardData: clipboard, bubbles: true, cancelable: true });
  if (paste.clipboardData?.getData("text/plain") === text) return void input.dispatchEvent(paste);
  term.paste(text);
}

// What a screen reader is given: the terminal's rows in its accessibility
// tree, what its live region announces, and the names of the page's named
// elements.
function ReadAccessibility() {
  const tree = document.querySelector(".xterm-accessibility-tree");
  return {
    rows: [...(tree?.querySelectorAll('[role="listitem"]') ?? [])].map((row) =>
      row.textContent.replace(/\u00a0/g, " ").replace(/ +$/, ""),
    ),
    live: document.querySelector(".xterm .live-region")?.textContent ?? "",
    names: [...document.querySelectorAll("[aria-label]")].map((element) => element.getAttribute("aria-label")),
  };
}

// The board's table in Chromium's accessibility tree, as a screen reader
// is given it: its name, and each row's cells (their roles and names).
async function ReadTable() {
  const session = await page.createCDPSession();
  const { nodes } = await session.send("Accessibility.getFullAXTree");
  await session.detach();
  const byId = new Map(nodes.map((node) => [node.nodeId, node]));
  const role = (node) => node.role?.value ?? "";
  const name = (node) => (node.name?.value ?? "").trim();
  const table = nodes.find((node) => role(node) === "table" && !node.ignored);
  if (!table) return { table: { name: "", rows: [] } };
  const rows = [];
  const walk = (node) => {
    if (!node) return;
    if (role(node) === "row") {
      rows.push(
        (node.childIds ?? [])
          .map((id) => byId.get(id))
          .filter((cell) => cell && !cell.ignored)
          .map((cell) => `${role(cell)}:${name(cell)}`),
      );
      return;
    }
    for (const id of node.childIds ?? []) walk(byId.get(id));
  };
  walk(table);
  return { table: { name: name(table), rows: rows.map((cells) => cells.join("|")) } };
}

// Every node of Chromium's accessibility tree that a screen reader is given,
// as "role:name".
async function ReadAccessibleNames() {
  const session = await page.createCDPSession();
  const { nodes } = await session.send("Accessibility.getFullAXTree");
  await session.detach();
  return {
    names: nodes
      .filter((node) => !node.ignored)
      .map((node) => `${node.role?.value ?? ""}:${(node.name?.value ?? "").trim()}`),
  };
}

// A finger drawn across the page: in Chromium as its protocol's touch
// events, which its gestures (a swipe back in history) see as a real
// finger's.
async function Swipe([x1, y1, x2, y2]) {
  const steps = 10;
  const at = (step) => [{ x: x1 + ((x2 - x1) * step) / steps, y: y1 + ((y2 - y1) * step) / steps }];
  if (engine !== "chromium") {
    await page.touchscreen.touchStart(x1, y1);
    for (let step = 1; step <= steps; ++step) await page.touchscreen.touchMove(at(step)[0].x, at(step)[0].y);
    await page.touchscreen.touchEnd();
    return;
  }
  const session = await page.createCDPSession();
  await session.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: at(0) });
  for (let step = 1; step <= steps; ++step)
    await session.send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: at(step) });
  await session.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
  await session.detach();
}

// The board's table's rows and columns as a screen reader numbers them.
function ReadTableIndexes() {
  return {
    rows: [...document.getElementById("grid").rows].map((row) =>
      [...row.cells]
        .map((cell) => {
          const rowIndex = cell.getAttribute("aria-rowindex") ?? row.getAttribute("aria-rowindex") ?? "";
          return `${rowIndex},${cell.getAttribute("aria-colindex") ?? ""}`;
        })
        .join("|"),
    ),
  };
}

// The ways a page could reach the network, each tried on a closed port of
// this machine; the content policy's directives that refused them, as its
// violations name them.
async function TryTheNetwork() {
  const refusedBy = new Set();
  const note = (event) => refusedBy.add(event.effectiveDirective || event.violatedDirective);
  document.addEventListener("securitypolicyviolation", note);
  const url = "http://127.0.0.1:9/";
  await fetch(url).catch(() => {});
  const loaded = (element) =>
    new Promise((done) => {
      element.onload = element.onerror = done;
    });
  const image = new Image();
  const imageLoaded = loaded(image);
  image.src = `${url}image.png`;
  await imageLoaded;
  const script = document.createElement("script");
  const scriptLoaded = loaded(script);
  script.src = `${url}script.js`;
  document.head.append(script);
  await scriptLoaded;
  await new Promise((done) => setTimeout(done, 100)); // the violations are reported a task later
  document.removeEventListener("securitypolicyviolation", note);
  script.remove();
  return { refused: [...refusedBy].sort() };
}

// Every 20 ms of the page's clock, how late the timer came, and the heap.
function WatchLag() {
  window.lagWatch = { lag: 0, heap: 0 };
  let last = performance.now();
  const tick = () => {
    const now = performance.now();
    lagWatch.lag = Math.max(lagWatch.lag, now - last - 20);
    lagWatch.heap = Math.max(lagWatch.heap, performance.memory?.usedJSHeapSize ?? 0);
    last = now;
    setTimeout(tick, 20);
  };
  setTimeout(tick, 20);
}

// The board's view as a person sees it: each cell's text as it shows (the
// words that only a screen reader is given left out), the score line and
// the messages under it; what the view has announced, the tally, the
// marker's column, and whether the game has ended.
function ReadBoard() {
  const seen = (cell) => {
    const shown = cell.cloneNode(true);
    // The marks of the last move (".took") are the page's, not the game's.
    for (const unseen of shown.querySelectorAll(".unseen, .took")) unseen.remove();
    return shown.textContent.trim();
  };
  const texts = (selector) => [...document.querySelectorAll(selector)].map((element) => element.textContent);
  const headers = [...document.querySelectorAll("#grid thead th")];
  return {
    cells: [...document.querySelectorAll("#grid tbody tr")].flatMap((row) => [...row.querySelectorAll("td")].map(seen)),
    scores: document.getElementById("scores").textContent,
    messages: texts("#messages p"),
    said: texts("#said p"),
    tally: document.getElementById("tally-text").textContent,
    column: headers.findIndex((header) => header.classList.contains("takeable")) + 1,
    ended: !document.getElementById("ended").hidden,
  };
}

// What the board says besides its cells: the turn, the tips, the last move
// in words and its marks, the result's panel; and the page's dialog.
function ReadMoves() {
  const text = (id) => document.getElementById(id)?.textContent ?? "";
  const drawn = (id) => {
    const element = document.getElementById(id);
    if (!element || element.closest("[hidden]")) return false;
    const box = element.getBoundingClientRect();
    return box.width > 0 && box.height > 0;
  };
  const at = (cell) => `${cell.closest("tr").rowIndex},${cell.closest("td").cellIndex}`;
  const confirm = document.getElementById("confirm");
  return {
    turn: text("turn"),
    tip: text("tip"),
    armed: text("armed"),
    lastMove: text("last-move"),
    instructions: text("instructions"),
    shown: ["turn", "tip", "armed", "last-move", "instructions", "result", "tally-text"].filter(drawn),
    marks: [...document.querySelectorAll("#grid .took")]
      .map((mark) => `${mark.classList.contains("player") ? "player" : "computer"} ${mark.textContent} at ${at(mark)}`)
      .join("; "),
    taking: [...document.querySelectorAll("#grid td.taking")].map(at).join("; "),
    resultText: text("result-text"),
    resultWhy: text("result-why"),
    resultScores: text("result-scores"),
    resultTally: text("result-tally"),
    asking: confirm.open,
    question: text("confirm-text"),
    keysDisabled: [...document.querySelectorAll("#keys button")].some((key) => key.disabled),
  };
}

// The tally kept as another tab keeps it; with tell, the event that the
// browser gives this tab when another keeps it.
function StoreTally([kept, tell]) {
  localStorage.setItem("lukuruutu.tally", kept);
  if (tell) dispatchEvent(new StorageEvent("storage", { key: "lukuruutu.tally", newValue: kept }));
}

// The page's drawing held up: each write's callback, ms late.
function HoldDrawing(ms) {
  const write = term.write.bind(term);
  term.write = (data, drawn) => write(data, drawn && (() => setTimeout(drawn, ms)));
}

// How the board fits its room: its numbers' size, whether the room
// scrolls, and the cells too narrow for what they hold.
function ReadBoardFit() {
  const room = document.getElementById("board");
  const number = document.querySelector("#grid tbody td:not(.marker)");
  return {
    font: parseFloat(getComputedStyle(number).fontSize),
    scrolls: room.scrollHeight > room.clientHeight || room.scrollWidth > room.clientWidth,
    wider: [...document.querySelectorAll("#grid td, #grid th")].filter((cell) => cell.scrollWidth > cell.clientWidth)
      .length,
    width: innerWidth,
  };
}

// How the page fits its window: its view and the view's text, what
// scrolls, the cells' numbers, what a screen reader is given.
function ReadWindow() {
  const room = document.getElementById("board");
  const view = document.body.dataset.view;
  const number = document.querySelector("#grid tbody td:not(.marker)");
  // A cell's shown text (its words for a screen reader aside) that stands
  // past its edges, or more than it shows.
  const out = (cell) => {
    const box = cell.getBoundingClientRect();
    const texts = document.createTreeWalker(cell, NodeFilter.SHOW_TEXT);
    for (let text = texts.nextNode(); text; text = texts.nextNode()) {
      if (text.parentElement.closest(".unseen")) continue;
      const range = document.createRange();
      range.selectNodeContents(text);
      const inside = range.getBoundingClientRect();
      if (inside.width > 0 && (inside.left < box.left - 0.5 || inside.right > box.right + 0.5)) return true;
    }
    return cell.scrollWidth > cell.clientWidth;
  };
  const style = getComputedStyle(room);
  return {
    view,
    width: innerWidth,
    font: view === "terminal" ? term.options.fontSize : parseFloat(getComputedStyle(number).fontSize),
    scrollsAcross: document.documentElement.scrollWidth > innerWidth || document.body.scrollWidth > innerWidth,
    boardScrolls: room.scrollWidth > room.clientWidth || room.scrollHeight > room.clientHeight + 1,
    boardScrollTop: room.scrollTop,
    numbersOut: [...document.querySelectorAll("#grid td, #grid th")].filter(out).length,
    lowestCell: Math.floor(
      Math.min(...[...document.querySelectorAll("#grid tbody td")].map((cell) => cell.getBoundingClientRect().height)),
    ),
    terminalReads:
      document.querySelector(".xterm-accessibility, .xterm .live-region") !== null ||
      document.querySelector(".xterm-rows").closest('[aria-hidden="true"]') === null,
    boardUnreachable:
      room.hidden ||
      style.display === "none" ||
      style.visibility === "hidden" ||
      room.closest('[aria-hidden="true"]') !== null,
    overscroll: ["html", "body"].map((part) => getComputedStyle(document.querySelector(part)).overscrollBehaviorX),
    protocol: location.protocol,
    help: document.getElementById("help").textContent,
  };
}

// The page's colours, and whether the end's panel is what a point of it
// hits, above the terminal's layers.
function ReadColours() {
  const ended = document.getElementById("ended");
  const panel = ended.getBoundingClientRect();
  return {
    page: getComputedStyle(document.body).backgroundColor,
    terminal: term.options.theme.background,
    overscroll: getComputedStyle(document.body).overscrollBehaviorX,
    readerCopy: document.querySelector(".xterm-accessibility")
      ? getComputedStyle(document.querySelector(".xterm-accessibility")).color
      : "",
    ended: getComputedStyle(ended).backgroundColor,
    endedOnTop: document.elementFromPoint(panel.x + 4, panel.y + panel.height / 2)?.closest("#ended") !== null,
  };
}

// From now on, the longest of the page's long tasks.
function WatchLongTasks() {
  window.longestTask = 0;
  new PerformanceObserver((tasks) => {
    for (const task of tasks.getEntries()) window.longestTask = Math.max(window.longestTask, task.duration);
  }).observe({ type: "longtask" });
}

// A key by name, with its modifiers held: "Control+c".
async function Press(name) {
  const parts = name.length > 1 && name.includes("+") ? name.split("+") : [name];
  const key = parts.pop();
  for (const modifier of parts) await page.keyboard.down(modifier);
  await page.keyboard.press(key);
  for (const modifier of parts.reverse()) await page.keyboard.up(modifier);
}

// Text typed key by key. Chromium types a character that its own keyboard
// lacks as an input method would, with no key event, which the terminal
// ignores in its screen-reader mode: there such a character is pressed as
// the key of a Finnish keyboard that has it, as a real keyboard sends it.
let keyboardSession = null;
async function Type(text) {
  for (const character of text) {
    if (engine !== "chromium" || character <= "\x7f") {
      await page.keyboard.type(character);
      continue;
    }
    keyboardSession ??= await page.createCDPSession();
    const key = { key: character, code: "Quote", windowsVirtualKeyCode: 0xde };
    await keyboardSession.send("Input.dispatchKeyEvent", { type: "keyDown", text: character, ...key });
    await keyboardSession.send("Input.dispatchKeyEvent", { type: "keyUp", ...key });
  }
}

// A finger on the page's own key of that name: "1" ... "9", "Esc".
async function TapKey(name) {
  const box = await page.evaluate((wanted) => {
    const key = [...document.querySelectorAll("#keys button")].find((button) => button.textContent === wanted);
    const bounds = key?.getBoundingClientRect();
    return bounds && { x: bounds.x, y: bounds.y, width: bounds.width, height: bounds.height };
  }, name);
  if (!box) throw new Error(`the page has no key ${name}`);
  await page.touchscreen.tap(box.x + box.width / 2, box.y + box.height / 2);
}

// The same page in another tab of the same browser, which shares its
// storage; every request goes to it from now on. WebKit's pages are each a
// browser of their own.
async function SecondTab() {
  if (engine === "webkit") return { opened: false };
  const url = page.url();
  const tab = await browser.newPage();
  await tab.setViewport(viewport);
  if (url.startsWith("file:")) {
    await tab.setRequestInterception(true);
    tab.on("request", (asked) => {
      if (asked.url() === url || asked.url().startsWith("data:")) return asked.continue();
      refused.push(asked.url());
      return asked.abort();
    });
  }
  tabs.push(tab);
  page = tab;
  await page.goto(url);
  await AwaitTerminal();
  return { opened: true };
}

async function Open([width, height], { page: path, url: served, phone, view, fromAnotherPage }) {
  page = await browser.newPage();
  tabs = [page];
  viewport = phone ? { width, height, isMobile: true, hasTouch: true, deviceScaleFactor: 3 } : { width, height };
  await page.setViewport(viewport);
  // Firefox's phone has no touch of its own to tell the page of.
  if (phone && engine === "firefox")
    await page.evaluateOnNewDocument(() =>
      Object.defineProperty(Navigator.prototype, "maxTouchPoints", { get: () => 5 }),
    );
  if (withoutJavaScript && engine === "chromium") await page.setJavaScriptEnabled(false);
  messages = [];
  emulated = {};
  emulation = null;
  zoomed = null;
  keyboardSession = null;
  const url = served ?? pathToFileURL(path).href;
  if (engine !== "webkit") {
    page.on("console", (message) => messages.push(`${message.type()}: ${message.text()}`));
    page.on("pageerror", (error) => messages.push(`uncaught: ${error.message ?? error}`));
    page.on("workercreated", (worker) =>
      worker.on?.("console", (message) => messages.push(`worker ${message.type()}: ${message.text()}`)),
    );
  }
  // A page from disk may ask for nothing; a served one (the hosted page,
  // with its worker and its manifest) is left to its server.
  if (engine !== "webkit" && served === undefined) {
    await page.setRequestInterception(true);
    page.on("request", (asked) => {
      if (asked.url() === url || asked.url().startsWith("data:")) return asked.continue();
      refused.push(asked.url());
      return asked.abort();
    });
  }
  if (fromAnotherPage) await page.goto("data:text/html,<title>before</title>");
  const before = Date.now();
  await page.goto(url);
  await AwaitTerminal();
  const after = Date.now();
  if (view && !withoutJavaScript)
    await page.evaluate((wanted) => {
      if (document.body.dataset.view !== wanted) document.getElementById("view").click();
      else localStorage.setItem("lukuruutu.view", wanted); // kept as a choice, whatever the window's shape
    }, view);
  return { before, after, ...(await page.evaluate(() => ({ width: innerWidth, height: innerHeight }))) };
}

async function AwaitTerminal() {
  if (withoutJavaScript) return;
  await page.waitForFunction(() => document.querySelectorAll(".xterm-rows > div").length > 0);
  await page.evaluate(NoteChanges);
}

// The service worker that has registered for the page, once one is active
// (within 10 s), whether it controls the page, and the caches it keeps.
function ReadServiceWorker() {
  const none = new Promise((done) => setTimeout(() => done(null), 10000));
  return Promise.race([navigator.serviceWorker.ready, none]).then(async (registration) => ({
    active: registration?.active?.scriptURL ?? "",
    controlled: navigator.serviceWorker.controller !== null,
    caches: await caches.keys(),
  }));
}

async function Watch(keys, { text, screens }) {
  await page.evaluate(StartWatch, [text, screens ?? 1]);
  await Type(keys);
  // A text that never shows is given up on after WatchLimit ms.
  await page.waitForFunction(
    (limit) => watched.gone !== undefined || performance.now() - watched.key > limit,
    { timeout: 2 * WatchLimit, polling: 50 },
    WatchLimit,
  );
  return page.evaluate(() => ({
    shown: watched.shown === undefined ? -1 : watched.shown - watched.key,
    gone: watched.gone === undefined ? -1 : watched.gone - watched.key,
    screens: watched.screens,
  }));
}

// The game the page keeps for the tab (kept_game.js), in the page: its text,
// and its fields where it is an object.
function ReadKeptGame() {
  const record = sessionStorage.getItem("lukuruutu.game") ?? "";
  let kept = null;
  try {
    kept = JSON.parse(record);
  } catch {
    kept = null;
  }
  const fields = kept !== null && typeof kept === "object" && !Array.isArray(kept);
  return {
    replaying: KeptGame.replaying,
    count: fields && Array.isArray(kept.takes) ? kept.takes.length : 0,
    version: fields ? String(kept.version) : "",
    ticks: fields ? JSON.stringify(kept.ticks ?? null) : "",
    takes: fields ? JSON.stringify(kept.takes ?? null) : "",
    record,
  };
}

// The requests of the header's table, by name, in its order: each is given
// the value of the request's first key, which names it, and the request
// itself. What answers nothing is answered {}.
const Requests = {
  open: Open,
  type: async (text) => void (await Type(text)),
  press: async (key) => void (await Press(key)),
  paste: async (text) => void (await page.evaluate(Paste, text)),
  insert: async (text) => void (await page.keyboard.sendCharacter(text)),
  read: () => page.evaluate(ReadTerminal),
  settle: async (quiet) => {
    await page.waitForFunction((ms) => performance.now() - rowsChanged >= ms, { timeout: 20000 }, quiet);
    return page.evaluate(ReadTerminal);
  },
  watch: Watch,
  drag: async ([x1, y1, x2, y2]) => {
    await page.mouse.move(x1, y1);
    await page.mouse.down();
    await page.mouse.move(x2, y2, { steps: 5 });
    await page.mouse.up();
  },
  click: async (point) => void (await page.mouse.click(...point)),
  tap: async (point) => void (await page.touchscreen.tap(...point)),
  tapKey: async (name) => void (await TapKey(name)),
  accessibility: () => page.evaluate(ReadAccessibility),
  box: (selector) =>
    page.$eval(selector, (element) => {
      const bounds = element.getBoundingClientRect();
      const [x, y, width, height] = [bounds.x, bounds.y, bounds.width, bounds.height].map(Math.round);
      return { x, y, width, height, open: element.open ? 1 : 0 };
    }),
  resize: async ([width, height]) => {
    viewport = { ...viewport, width, height };
    await page.setViewport(viewport);
  },
  zoom: async (factor) => {
    zoomed ??= viewport;
    viewport = {
      ...zoomed,
      width: Math.round(zoomed.width / factor),
      height: Math.round(zoomed.height / factor),
      deviceScaleFactor: (zoomed.deviceScaleFactor ?? 1) * factor,
    };
    await page.setViewport(viewport);
  },
  wheel: async ([deltaY, count]) => {
    const screen = await (await page.$(".xterm-screen")).boundingBox();
    await page.mouse.move(screen.x + screen.width / 2, screen.y + screen.height / 2);
    for (let turn = 0; turn < count; ++turn) await page.mouse.wheel({ deltaY });
  },
  status: async () => ({ status: await page.$eval("#status", (line) => line.textContent) }),
  text: async () => ({
    text: await page.evaluate(() => document.body.innerText),
    title: await page.title(),
    focused: await page.evaluate(() => document.activeElement?.textContent ?? ""),
    inputMode: await page.evaluate(() => document.querySelector(".xterm-helper-textarea")?.inputMode ?? ""),
    icon: await page.evaluate(() => document.querySelector('link[rel="icon"]')?.href ?? ""),
    colorScheme: await page.evaluate(() => getComputedStyle(document.documentElement).colorScheme),
  }),
  refused: async () => ({ refused: engine === "webkit" ? (await page.seen()).refused : refused }),
  tryNetwork: () => page.evaluate(TryTheNetwork),
  screenshot: async (path) => void (await page.screenshot({ path })),
  close: async () => void (await page.close()),
  watchLag: async () => void (await page.evaluate(WatchLag)),
  lag: () => page.evaluate(() => ({ lag: Math.round(lagWatch.lag), heap: lagWatch.heap })),
  reload: async () => {
    await page.reload();
    await AwaitTerminal();
  },
  goto: async (url) => {
    await page.goto(url);
    await AwaitTerminal();
  },
  serviceWorker: () => page.evaluate(ReadServiceWorker),
  installability: async () => {
    const session = await page.createCDPSession();
    const { installabilityErrors } = await session.send("Page.getInstallabilityErrors");
    await session.detach();
    return { errors: installabilityErrors.map((error) => error.errorId) };
  },
  console: async () => ({ messages: engine === "webkit" ? (await page.seen()).messages : messages }),
  board: () => page.evaluate(ReadBoard),
  boardFit: () => page.evaluate(ReadBoardFit),
  window: () => page.evaluate(ReadWindow),
  view: () =>
    page.evaluate(() => ({
      view: document.body.dataset.view,
      boardHidden: document.getElementById("board").hidden,
      switch: document.getElementById("view").textContent,
    })),
  colours: () => page.evaluate(ReadColours),
  watchLongTasks: async () => void (await page.evaluate(WatchLongTasks)),
  longestTask: async () => ({ ms: await page.evaluate(() => window.longestTask) }),
  emulate: async ([name, value]) => {
    emulated[name] = value; // each call sets them all, for as long as its session stays
    emulation ??= await page.createCDPSession();
    const features = Object.entries(emulated).map(([feature, wanted]) => ({ name: feature, value: wanted }));
    await emulation.send("Emulation.setEmulatedMedia", { features });
  },
  table: ReadTable,
  tableIndexes: () => page.evaluate(ReadTableIndexes),
  keptGame: () => page.evaluate(ReadKeptGame),
  moves: () => page.evaluate(ReadMoves),
  forgetSaid: async () => void (await page.evaluate(() => document.getElementById("said").replaceChildren())),
  storeTally: async (kept, { tell }) => void (await page.evaluate(StoreTally, [kept, tell === true])),
  storedTally: async () => ({ stored: (await page.evaluate(() => localStorage.getItem("lukuruutu.tally"))) ?? "" }),
  holdDrawing: async (ms) => void (await page.evaluate(HoldDrawing, ms)),
  secondTab: SecondTab,
  tab: async (index) => {
    page = tabs[index];
    await page.bringToFront?.();
  },
  keepGame: async (text) => void (await page.evaluate((kept) => sessionStorage.setItem("lukuruutu.game", kept), text)),
  accessibleNames: ReadAccessibleNames,
  swipe: async (points) => void (await Swipe(points)),
};

async function Answer(request) {
  const [name] = Object.keys(request);
  if (!Object.hasOwn(Requests, name)) throw new Error(`no such request: ${JSON.stringify(request)}`);
  return Requests[name](request[name], request);
}

for await (const line of createInterface({ input: process.stdin })) {
  let answer;
  try {
    answer = (await Answer(JSON.parse(line))) ?? {};
  } catch (error) {
    answer = { error: String(error) };
  }
  process.stdout.write(`${JSON.stringify(answer)}\n`);
}
await browser.close();
