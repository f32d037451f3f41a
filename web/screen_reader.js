// The page's one reader of the game's screen: what the game drew, read back
// from the terminal's rows as a screen reader reads a screen. It knows the
// game's layout (the grid's rows, the score line, the result lines), keeps
// what it last read, and reads once the game has paused in its writing.
// The terminal is handed to it; what it reads goes to the one who asked.
"use strict";
/* exported ScreenReader */

var ScreenReader = {
  // The game's lines as they are read: a row of the grid (its number, the
  // bar, then nine cells of six columns each), the score line, and the
  // grid's other lines (the column numbers, the rule under them, the bar's
  // lines between the rows). Anything else under the grid is a message.
  GridRow: /^ *([1-9]) !(.*)$/,
  ScoreLine: /^Koneen pisteet: -?\d+ Pelaajan pisteet: -?\d+$/,
  GridLine: /^( +1 +2 +3 +4 +5 +6 +7 +8 +9| +_+| *!)$/,
  CellWidth: 6,
  Marker: "####",
  // The result lines, and what each counts as in a tally.
  Results: {
    "Onneksi olkoon! Voitit!!": "wins",
    "Wau! Tasapeli. Se ei kuitenkaan riitä 10 euron saamiseen :(": "draws",
    "Hah hah. Hävisit taas!": "losses",
  },
  // Once what the game writes has been drawn and the game has paused in its
  // writing (a key wait, a search): a screen half drawn is never read, nor a
  // row cut short taken for a message. Under a stream of output (a long
  // paste's hints) the screen is read a few times a second all the same.
  ReadPause: { quiet: 40, longest: 250 }, // ms

  term: null,
  heard: null, // given each read the pause brings
  // What was last read: the cells' texts, cells[row][column - 1], 1-based
  // rows ("" empty, the marker's text), the score line, the messages, the
  // result shown (what it counts as, or null), and whether that result is
  // new since the read before.
  last: { cells: [], score: "", messages: [], marker: null, result: null, newResult: false },
  timer: 0,
  waitingSince: null,

  attach(term, heard) {
    this.term = term;
    this.heard = heard;
  },

  // What the game has drawn. A row that has scrolled off the top (under a
  // long stack of messages) keeps what it last showed, unless read afresh.
  read({ afresh = false } = {}) {
    const buffer = this.term.buffer.active;
    const before = this.last;
    const cells = afresh ? [] : before.cells.map((row) => row?.slice());
    const read = { cells, score: "", messages: [] };
    let drawn = false;
    for (let y = 0; y < this.term.rows; ++y) {
      const line = buffer.getLine(buffer.viewportY + y)?.translateToString(true) ?? "";
      const row = this.GridRow.exec(line);
      if (row) {
        const texts = row[2].padEnd(9 * this.CellWidth);
        read.cells[Number(row[1])] = [...Array(9)].map((_, c) =>
          texts.slice(c * this.CellWidth, (c + 1) * this.CellWidth).trim(),
        );
        drawn = true;
        read.messages = [];
      } else if (this.ScoreLine.test(line)) {
        read.score = line;
        read.messages = [];
      } else if (this.GridLine.test(line)) {
        read.messages = [];
      } else if (line.trim() !== "") {
        read.messages.push(line);
      }
    }
    // A screen cleared (a new run) shows no board until the game draws one.
    if (!drawn && read.score === "" && buffer.getLine(0)?.translateToString(true) === "") read.cells = [];
    read.marker = this.MarkerAt(read.cells);
    const result = read.messages.find((text) => Object.hasOwn(this.Results, text));
    read.result = result === undefined ? null : this.Results[result];
    read.newResult = read.result !== null && before.result === null;
    this.last = read;
    return read;
  },

  // Where the marker is: [row, column], or null.
  MarkerAt(rows) {
    for (let row = 1; row <= 9; ++row) {
      const column = rows[row]?.indexOf(this.Marker) ?? -1;
      if (column >= 0) return [row, column + 1];
    }
    return null;
  },

  // A read once the game pauses, handed to heard.
  readSoon() {
    this.waitingSince ??= performance.now();
    clearTimeout(this.timer);
    const waited = performance.now() - this.waitingSince;
    this.timer = setTimeout(
      () => {
        this.waitingSince = null;
        this.heard(this.read());
      },
      Math.max(0, Math.min(this.ReadPause.quiet, this.ReadPause.longest - waited)),
    );
  },

  // Whether the last read shows a game with a move made and no result yet.
  moveMadeSinceTheDeal() {
    return this.last.result === null && this.last.cells.some((row) => row?.includes(""));
  },

  // Whether the last read shows a result (and its prompt, which any key
  // answers).
  atAResult() {
    return this.last.result !== null;
  },
};
