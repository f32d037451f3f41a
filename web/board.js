// The board view: the game's board drawn by the page itself, read back from
// the terminal's rows as a screen reader reads a screen. A table of the
// cells, the score line and the game's messages, in text that grows with
// the window (page.css); what changes is said to a screen reader, and the
// results are tallied. The terminal stays the game's screen and its
// keyboard: the board is a view of it, and a tap on a cell of the marker's
// column types that row's digit into it. Loaded before page.js, which
// makes the terminal (term) and calls MakeBoard.
"use strict";
/* exported MakeBoard, ListenToTheBoard, ReadSoon, SayBoardAnew, MoveMadeSinceTheDeal, AtAResult, LoadTally,
   ClearTally, Stored, Keep, Kept */

// The game's lines as the board reads them: a row of the grid (its number,
// the bar, then nine cells of six columns each), the score line, and the
// grid's other lines (the column numbers, the rule under them, the bar's
// lines between the rows). Anything else under the grid is a message.
const GridRow = /^ *([1-9]) !(.*)$/;
const ScoreLine = /^Koneen pisteet: -?\d+ Pelaajan pisteet: -?\d+$/;
const GridLine = /^( +1 +2 +3 +4 +5 +6 +7 +8 +9| +_+| *!)$/;
const CellWidth = 6;
const Marker = "####";
// The result lines, and what each counts as in the tally.
const Results = {
  "Onneksi olkoon! Voitit!!": "wins",
  "Wau! Tasapeli. Se ei kuitenkaan riitä 10 euron saamiseen :(": "draws",
  "Hah hah. Hävisit taas!": "losses",
};

// What the browser keeps: the view chosen and the tally.
const Stored = { view: "lukuruutu.view", tally: "lukuruutu.tally" };

const grid = document.getElementById("grid");
const gridCaption = document.getElementById("grid-caption");
const scoresLine = document.getElementById("scores");
const messageLines = document.getElementById("messages");
const tallyText = document.getElementById("tally-text");
const said = document.getElementById("said");

let cells = []; // the table's cells, cells[row][column], 1-based
// What the board last showed: the cells' texts ("" empty, "####" the
// marker), the score line and the messages; and whether the result on the
// screen has been counted.
let shown = { cells: [], score: "", messages: [] };
let resultCounted = false;

// The board's table: the column numbers over it, the row numbers beside
// it, each cell named for a screen reader (an empty one and the marker by
// words), the marker's column marked.
function MakeBoard() {
  const head = grid.createTHead().insertRow();
  head.append(document.createElement("td"));
  for (let column = 1; column <= 9; ++column) head.append(Header("col", "sarake", column));
  const body = grid.createTBody();
  cells = [[]];
  for (let row = 1; row <= 9; ++row) {
    const line = body.insertRow();
    line.append(Header("row", "rivi", row));
    cells.push([null]);
    for (let column = 1; column <= 9; ++column) cells[row].push(line.insertCell());
  }
}

function Header(scope, word, number) {
  const header = document.createElement("th");
  header.scope = scope;
  const unseen = document.createElement("span");
  unseen.className = "unseen";
  unseen.textContent = `${word} `;
  header.append(unseen, String(number));
  return header;
}

// One cell as the board shows it. A cell of the marker's column is a
// button: a tap on it (or a screen reader's press) types its row's digit,
// and the game answers it as that key (the marker's own cell and an empty
// one with its refusal). A tap on any other cell does nothing: the game
// would take that row's number in the marker's column, not the one tapped.
function DrawCell(cell, text, takeable) {
  const drawn =
    text === Marker
      ? '<span aria-hidden="true">####</span><span class="unseen">laatta</span>'
      : text === ""
        ? '<span class="unseen">tyhjä</span>'
        : null;
  cell.className = `${takeable ? "takeable" : ""} ${text === Marker ? "marker" : ""}`.trim();
  const inside = takeable ? document.createElement("button") : cell;
  if (drawn) inside.innerHTML = drawn;
  else inside.textContent = text;
  if (takeable) {
    inside.type = "button";
    inside.tabIndex = -1;
    cell.replaceChildren(inside);
  }
}

// What the game has drawn, read from the terminal's rows. A row that has
// scrolled off the top (under a long stack of messages) keeps what it last
// showed.
function ReadScreen() {
  const buffer = term.buffer.active;
  const read = { cells: shown.cells.map((row) => row?.slice()), score: "", messages: [] };
  let drawn = false;
  for (let y = 0; y < term.rows; ++y) {
    const line = buffer.getLine(buffer.viewportY + y)?.translateToString(true) ?? "";
    const row = GridRow.exec(line);
    if (row) {
      const texts = row[2].padEnd(9 * CellWidth);
      read.cells[Number(row[1])] = [...Array(9)].map((_, c) => texts.slice(c * CellWidth, (c + 1) * CellWidth).trim());
      drawn = true;
      read.messages = [];
    } else if (ScoreLine.test(line)) {
      read.score = line;
      read.messages = [];
    } else if (GridLine.test(line)) {
      read.messages = [];
    } else if (line.trim() !== "") {
      read.messages.push(line);
    }
  }
  // A screen cleared (a new run) shows no board until the game draws one.
  if (!drawn && read.score === "" && buffer.getLine(0)?.translateToString(true) === "") read.cells = [];
  return read;
}

// Where the marker is: [row, column], or null.
function MarkerAt(rows) {
  for (let row = 1; row <= 9; ++row) {
    const column = rows[row]?.indexOf(Marker) ?? -1;
    if (column >= 0) return [row, column + 1];
  }
  return null;
}

// Once what the game writes has been drawn and the game has paused in its
// writing (a key wait, a search): a screen half drawn is never read, nor
// a row cut short taken for a message. Under a stream of output (a long
// paste's hints) the board is read a few times a second all the same.
const ReadPause = { quiet: 40, longest: 250 }; // ms
let readTimer = 0;
let readWaitingSince = null;
function ReadSoon() {
  readWaitingSince ??= performance.now();
  clearTimeout(readTimer);
  const waited = performance.now() - readWaitingSince;
  readTimer = setTimeout(
    () => {
      readWaitingSince = null;
      ShowBoard(ReadScreen());
    },
    Math.max(0, Math.min(ReadPause.quiet, ReadPause.longest - waited)),
  );
}

// The board as read, what changed said, and a result counted once.
function ShowBoard(read) {
  const marker = MarkerAt(read.cells);
  for (let row = 1; row <= 9; ++row)
    for (let column = 1; column <= 9; ++column) {
      const text = read.cells[row]?.[column - 1] ?? "";
      const takeable = marker !== null && column === marker[1];
      const cell = cells[row][column];
      if (cell.dataset.text !== text || cell.dataset.takeable !== String(takeable)) {
        cell.dataset.text = text;
        cell.dataset.takeable = String(takeable);
        DrawCell(cell, text, takeable);
      }
    }
  const where = marker ? `laatta rivillä ${marker[0]}, sarakkeella ${marker[1]}` : "";
  gridCaption.textContent = marker ? `Ruudukko, ${where}` : "Ruudukko";
  for (const [index, header] of grid.tHead.rows[0].querySelectorAll("th").entries())
    header.classList.toggle("takeable", marker !== null && index + 1 === marker[1]);
  scoresLine.textContent = read.score;
  messageLines.replaceChildren(
    ...read.messages.map((text) => {
      const line = document.createElement("p");
      line.textContent = text;
      return line;
    }),
  );

  // Said after each move: the score line and where the marker stands; and
  // each message as it comes.
  const moved =
    read.cells.length !== shown.cells.length ||
    read.cells.some((row, index) => row?.join() !== shown.cells[index]?.join());
  const heard = [];
  if ((moved || read.score !== shown.score) && read.score !== "") heard.push(`${read.score}. ${Capital(where)}.`);
  const before = shown.messages;
  const kept = !moved && before.every((text, index) => read.messages[index] === text);
  heard.push(...read.messages.slice(kept ? before.length : 0));
  shown = read;
  if (heard.length > 0) Say(heard);

  const result = read.messages.find((text) => Object.hasOwn(Results, text));
  if (result && !resultCounted) CountResult(Results[result]);
  resultCounted = result !== undefined;
}

function Capital(text) {
  return text.charAt(0).toUpperCase() + text.slice(1);
}

// A screen reader's announcements, in the board's view (the terminal's own
// announces in its view): the newest few kept in the log.
function Say(lines) {
  if (document.body.dataset.view !== "board") return;
  for (const text of lines) {
    const line = document.createElement("p");
    line.textContent = text;
    said.append(line);
  }
  while (said.childElementCount > 8) said.firstElementChild.remove();
}

// The tally of this browser's results. A browser that keeps nothing (local
// storage turned off) keeps it for the visit.
let tally = { wins: 0, draws: 0, losses: 0 };
function LoadTally() {
  try {
    const kept = JSON.parse(Kept(Stored.tally) ?? "null");
    for (const what of Object.keys(tally)) if (Number.isInteger(kept?.[what])) tally[what] = kept[what];
  } catch {
    // nothing kept, or nothing readable: the tally starts at nought
  }
  ShowTally();
}
function CountResult(what) {
  tally[what] += 1;
  Keep(Stored.tally, JSON.stringify(tally));
  ShowTally();
}
function ClearTally() {
  tally = { wins: 0, draws: 0, losses: 0 };
  Keep(Stored.tally, null);
  ShowTally();
}
function ShowTally() {
  tallyText.textContent = `Voitot ${tally.wins} · Tasapelit ${tally.draws} · Häviöt ${tally.losses}`;
}
function Keep(key, value) {
  try {
    if (value === null) localStorage.removeItem(key);
    else localStorage.setItem(key, value);
  } catch {
    // the browser keeps nothing: this visit's choice only
  }
}
function Kept(key) {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}

// The board said anew as it stands (the view has just been switched to it):
// the score line, where the marker is, the messages.
function SayBoardAnew() {
  shown = { cells: [], score: "", messages: [] };
  ShowBoard(ReadScreen());
}

// Whether the board shows a game with a move made and no result yet.
function MoveMadeSinceTheDeal() {
  return !resultCounted && shown.cells.some((row) => row?.includes(""));
}

// Whether the board shows a result (and its prompt, which any key answers).
function AtAResult() {
  return resultCounted;
}

// A tap or a click on a cell of the marker's column, as that row's digit;
// pressing one leaves the keyboard's focus with the game.
function ListenToTheBoard() {
  grid.addEventListener("mousedown", (event) => event.preventDefault());
  grid.addEventListener("click", (event) => {
    const button = event.target.closest("td button");
    if (button) term.input(String(button.parentElement.parentElement.rowIndex));
  });
}
