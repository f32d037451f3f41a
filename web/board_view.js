// The board view: the game's board drawn by the page itself from a read of
// the game's screen (screen_reader.js). A table of the cells, the score
// line and the game's messages, in text that grows with the window
// (page.css); what changes is said to a screen reader, and the tally of
// results shown. The terminal stays the game's screen and its keyboard: the
// board is a view of it, and a tap on a cell of the marker's column is
// handed on as that row's digit.
"use strict";
/* exported BoardView */

var BoardView = {
  grid: document.getElementById("grid"),
  caption: document.getElementById("grid-caption"),
  scores: document.getElementById("scores"),
  messages: document.getElementById("messages"),
  tallyText: document.getElementById("tally-text"),
  said: document.getElementById("said"),
  turn: document.getElementById("turn"),
  tip: document.getElementById("tip"),
  armed: document.getElementById("armed"),
  lastMove: document.getElementById("last-move"),
  instructions: document.getElementById("instructions"),

  marker: null, // the marker's text in a read
  // After a redraw of more cells' numbers than a move changes (a new deal)
  // the announcements wait until a screen reader has been through the
  // cells' changes: it drops what comes in such a flood of events.
  RedrawnInAMove: 4,
  BoardSettleMs: 1000,
  quietUntil: 0,
  waiting: [], // what waits, in order, to be said once the reader is through
  cells: [], // the table's cells, cells[row][column], 1-based
  // What the board last showed: the cells' texts, the score line, the
  // messages and where the marker is.
  shown: { cells: [], score: "", messages: [], marker: null },

  // The board's table: the column numbers over it, the row numbers beside
  // it, each cell named for a screen reader (an empty one and the marker by
  // words), the marker's column marked.
  make(marker) {
    this.marker = marker;
    const head = this.grid.createTHead().insertRow();
    head.append(document.createElement("td"));
    // Numbered for a screen reader as the game numbers them, the headers not
    // counted: rivi 4, sarake 3 is row 4, column 3.
    for (let column = 1; column <= 9; ++column) {
      const header = this.Header("col", "sarake", column);
      header.setAttribute("aria-colindex", column);
      head.append(header);
    }
    const body = this.grid.createTBody();
    this.cells = [[]];
    for (let row = 1; row <= 9; ++row) {
      const line = body.insertRow();
      line.setAttribute("aria-rowindex", row);
      line.append(this.Header("row", "rivi", row));
      this.cells.push([null]);
      for (let column = 1; column <= 9; ++column) {
        const cell = line.insertCell();
        cell.setAttribute("aria-colindex", column);
        const button = document.createElement("button");
        button.type = "button";
        button.tabIndex = -1;
        cell.append(button);
        this.cells[row].push(cell);
      }
    }
  },

  Header(scope, word, number) {
    const header = document.createElement("th");
    header.scope = scope;
    const unseen = document.createElement("span");
    unseen.className = "unseen";
    unseen.textContent = `${word} `;
    header.append(unseen, String(number));
    return header;
  },

  // A tap or a click on a cell of the marker's column, as that row's digit
  // (given to typed); on another cell, astray is told; pressing one leaves
  // the keyboard's focus where it was. A digit typed on a cell (a screen
  // reader in focus mode there, after pressing one) is the game's, as typed
  // into the terminal.
  listen(typed, astray) {
    this.grid.addEventListener("mousedown", (event) => event.preventDefault());
    this.grid.addEventListener("click", (event) => {
      const button = event.target.closest("td.takeable button");
      if (button) typed(String(button.parentElement.parentElement.rowIndex));
      else if (event.target.closest("tbody td")) astray();
    });
    this.grid.addEventListener("keydown", (event) => {
      if (!/^[1-9]$/.test(event.key) || event.ctrlKey || event.altKey || event.metaKey) return;
      event.preventDefault();
      typed(event.key);
    });
  },

  // One cell as the board shows it. A cell of the marker's column is a
  // button (the others' buttons are disabled): a tap on it (or a screen
  // reader's press) types its row's digit, and the game answers it as that
  // key (the marker's own cell and an empty one with its refusal). A tap on
  // any other cell does nothing: the game would take that row's number in
  // the marker's column, not the one tapped.
  DrawCell(cell, text, takeable, changed) {
    const drawn =
      text === this.marker
        ? '<span aria-hidden="true">####</span><span class="unseen">laatta</span>'
        : text === ""
          ? '<span class="unseen">tyhjä</span>'
          : null;
    cell.className = `${takeable ? "takeable" : ""} ${text === this.marker ? "marker" : ""}`.trim();
    // Drawn in place, in the cell's own button: a cell pressed, and so
    // redrawn, keeps the focus, and a screen reader stays in the table. Only
    // what changed is drawn: each change is an event for the reader.
    const inside = cell.firstElementChild;
    if (changed && drawn) inside.innerHTML = drawn;
    else if (changed) inside.textContent = text;
    if (inside.getAttribute("aria-disabled") !== String(!takeable))
      inside.setAttribute("aria-disabled", String(!takeable));
  },

  // The board as read, and what changed said; told.move is said before the
  // score line after a move, told.instead in place of the messages it names.
  show(read, told = {}) {
    if (this.DrawCells(read) > this.RedrawnInAMove) this.quietUntil = performance.now() + this.BoardSettleMs;
    this.scores.textContent = read.score;
    this.messages.replaceChildren(...read.messages.map((text) => this.Line(text)));
    this.Say(this.Heard(read, told));
    this.shown = read;
  },

  // The last move: the cell the player is taking from while the computer
  // thinks (pending); then the player's take in the cell it left, the
  // computer's beside the marker (last); the line in words; the turn; and
  // the instructions until the first move.
  showMove({ pending, last, words, turn, first }) {
    for (const mark of this.grid.querySelectorAll(".took")) mark.remove();
    for (const cell of this.grid.querySelectorAll(".taking")) cell.classList.remove("taking");
    if (pending) this.cells[pending.row][pending.column].classList.add("taking");
    if (last) {
      this.Mark(last.player, "player");
      if (last.computer) this.Mark(last.computer, "computer");
    }
    this.lastMove.textContent = words;
    this.lastMove.hidden = first;
    this.instructions.hidden = !first;
    this.turn.textContent = turn;
  },

  // A take's number in its cell, signed, for the eye (the line says it in
  // words, and a screen reader hears it).
  Mark({ row, column, value }, who) {
    const mark = document.createElement("span");
    mark.className = `took ${who}`;
    mark.setAttribute("aria-hidden", "true");
    mark.textContent = `${value >= 0 ? "+" : ""}${value}`;
    const cell = this.cells[row][column];
    (cell.querySelector("button") ?? cell).append(mark);
  },

  // A short line: which column to take from, after a tap elsewhere ("" for
  // none).
  showTip(text) {
    this.tip.textContent = text;
    this.tip.hidden = text === "";
  },
  // Whether Escape has been typed: the game ends after the next move.
  showArmed(text) {
    this.armed.textContent = text;
    this.armed.hidden = text === "";
  },

  // Said at once, not from a read.
  say(lines) {
    this.Say(lines);
  },

  // Only the cells that changed are drawn again; how many cells' texts did.
  DrawCells({ cells, marker }) {
    let redrawn = 0;
    for (let row = 1; row <= 9; ++row)
      for (let column = 1; column <= 9; ++column) {
        const text = cells[row]?.[column - 1] ?? "";
        const takeable = marker !== null && column === marker[1];
        const cell = this.cells[row][column];
        if (cell.dataset.text !== text || cell.dataset.takeable !== String(takeable)) {
          const changed = cell.dataset.text !== text;
          if (changed) redrawn += 1;
          cell.dataset.text = text;
          cell.dataset.takeable = String(takeable);
          this.DrawCell(cell, text, takeable, changed);
        }
      }
    this.caption.textContent = marker ? `Ruudukko, ${this.Where(marker)}` : "Ruudukko";
    for (const [index, header] of this.grid.tHead.rows[0].querySelectorAll("th").entries())
      header.classList.toggle("takeable", marker !== null && index + 1 === marker[1]);
    return redrawn;
  },

  Where(marker) {
    return marker ? `laatta rivillä ${marker[0]}, sarakkeella ${marker[1]}` : "";
  },

  Line(text) {
    const line = document.createElement("p");
    line.textContent = text;
    return line;
  },

  // Said after each move: the score line and where the marker stands; and
  // each message as it comes.
  Heard(read, told) {
    const shown = this.shown;
    const moved =
      read.cells.length !== shown.cells.length ||
      read.cells.some((row, index) => row?.join() !== shown.cells[index]?.join());
    const heard = [];
    if ((moved || read.score !== shown.score) && read.score !== "")
      heard.push(`${told.move ?? ""}${read.score}. ${this.Capital(this.Where(read.marker))}.`);
    const kept = !moved && shown.messages.every((text, index) => read.messages[index] === text);
    const instead = told.instead ?? {};
    heard.push(
      ...read.messages
        .slice(kept ? shown.messages.length : 0)
        .map((text) => (Object.hasOwn(instead, text) ? instead[text] : text)),
    );
    return heard;
  },

  Capital(text) {
    return text.charAt(0).toUpperCase() + text.slice(1);
  },

  // A screen reader's announcements, in either view (the terminal's own
  // reading is off): the newest few kept in the log, once the reader
  // has been through a redraw's changes; the reads that came meanwhile said
  // then, in their order, in one announcement (a timer a read's could fire
  // in another order).
  Say(lines) {
    if (lines.length === 0) return;
    if (this.quietUntil > performance.now() || this.waiting.length > 0) {
      if (this.waiting.length === 0) this.SayWaiting();
      this.waiting.push(...lines);
      return;
    }
    // One announcement a read: of several lines added at once a screen
    // reader (Orca) says only the last.
    this.said.append(this.Line(lines.join(" ")));
    while (this.said.childElementCount > 8) this.said.firstElementChild.remove();
  },

  SayWaiting() {
    setTimeout(
      () => {
        if (this.quietUntil > performance.now()) return this.SayWaiting();
        const lines = this.waiting;
        this.waiting = [];
        this.Say(lines);
      },
      Math.max(0, this.quietUntil - performance.now()),
    );
  },

  // The board said anew as it stands (a replay has just brought it back).
  showAnew(read) {
    this.shown = { cells: [], score: "", messages: [], marker: null };
    this.show(read);
  },

  // The board said as it stands, once, on the player's asking: the whole
  // position row by row ("position"), the marker's column, the rows that can
  // be taken and their numbers ("column"), or the scores and whose turn it
  // is ("scores"), as the turn's line has it.
  sayAsked(what) {
    const { cells, marker, score, messages } = this.shown;
    if (marker === null) return this.Say(["Ruudukkoa ei ole vielä piirretty."]);
    const word = (text) => (text === this.marker ? "laatta" : text === "" ? "tyhjä" : text);
    if (what === "position") {
      const rows = [];
      for (let row = 1; row <= 9; ++row) rows.push(`Rivi ${row}: ${(cells[row] ?? []).map(word).join(", ")}.`);
      return this.Say([rows.join(" ")]);
    }
    if (what === "column") {
      const column = marker[1];
      const takeable = [];
      for (let row = 1; row <= 9; ++row) {
        const text = cells[row]?.[column - 1] ?? "";
        if (text !== "" && text !== this.marker) takeable.push(`rivi ${row}: ${text}`);
      }
      return this.Say([
        `Laatan sarake ${column}: ${takeable.length > 0 ? `${takeable.join(", ")}.` : "ei otettavaa."}`,
      ]);
    }
    // At a result, which has no turn, its lines say it.
    const turn = this.turn.textContent;
    return this.Say([`${score}. ${turn !== "" ? `${turn}.` : messages.join(" ")}`]);
  },

  showTally(words) {
    this.tallyText.textContent = words;
  },
};
