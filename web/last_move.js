// The last move as the player sees it: the number the player took, known
// from the key the page sent and the screen before it, at once, while the
// computer thinks; then, once the game redraws, the number the computer
// took and from which column, read from where the marker went. The game
// draws both halves of a turn together, so the page tells them apart
// itself. It knows nothing of the page: it is handed each key and each
// read of the screen (screen_reader.js).
"use strict";
/* exported LastMove */

var LastMove = {
  // Before the player's key: the read the take is worked out from.
  before: null,
  // The player's take while the computer thinks: { row, column, value }.
  pending: null,
  // The last whole turn: { player: { row, column, value }, computer: { row,
  // column, value } or null when the computer had nothing on its row }.
  last: null,
  after: null, // the read that showed the last turn
  moved: false, // whether the player has moved in this game

  // A new game: nothing taken yet.
  reset() {
    this.before = this.pending = this.last = this.after = null;
    this.moved = false;
  },

  // A game replayed after a reload (kept_game.js): its keys were the
  // worker's, not the page's, so no take is known, only whether one was
  // made (moved).
  replayed(moved) {
    this.reset();
    this.moved = moved;
  },

  thinking() {
    return this.pending !== null;
  },

  // A key the page sent, with the screen as it stood (read): a digit that
  // takes a number is the player's move. What is typed while the computer
  // thinks is the game's typing ahead, not followed here.
  keyed(bytes, read) {
    if (this.pending !== null || read.result !== null || read.marker === null) return null;
    if (!/^[1-9]$/.test(bytes)) return null;
    const row = Number(bytes);
    const column = read.marker[1];
    const text = read.cells[row]?.[column - 1] ?? "";
    if (!/^-?\d+$/.test(text)) return null; // the game refuses it
    this.before = read;
    this.pending = { row, column, value: Number(text) };
    this.last = null;
    this.moved = true;
    return this.pending;
  },

  // A read of the screen: the reply, once the grid has changed; the
  // computer's take is where the marker went along the player's row, or
  // none when it stayed on the player's cell (the computer had nothing to
  // take).
  // A turn played that was not followed (its key typed ahead) leaves no
  // marks of the turn before.
  read(read) {
    if (this.pending === null) {
      if (this.after !== null && this.Changed(read, this.after)) this.last = this.after = null;
      return null;
    }
    if (read.marker === null || !this.Changed(read, this.before)) return null;
    const player = this.pending;
    const [row, column] = read.marker;
    let computer = null;
    if (row === player.row && column !== player.column)
      computer = { row, column, value: Number(this.before.cells[row][column - 1]) };
    this.pending = null;
    this.last = { player, computer };
    this.after = read;
    return this.last;
  },

  Changed(read, before) {
    return (
      read.cells.length !== before.cells.length ||
      read.cells.some((row, index) => row?.join() !== before.cells[index]?.join())
    );
  },

  // Why the game ended, once it has: the side to move had nothing left on
  // its line.
  why() {
    if (this.last === null) return "";
    return this.last.computer === null
      ? "Koneen rivillä ei ole enää numeroita."
      : "Sarakkeellasi ei ole enää numeroita.";
  },

  // The take in words, for the board's line and a screen reader.
  PlayerWords({ row, value }) {
    return `Otit ${value} riviltä ${row}`;
  },
  ComputerWords({ column, value }) {
    return `Kone otti ${value} sarakkeelta ${column}`;
  },
  words() {
    if (this.pending) return `${this.PlayerWords(this.pending)} · Kone miettii`;
    if (!this.last) return "";
    const { player, computer } = this.last;
    return computer ? `${this.PlayerWords(player)} · ${this.ComputerWords(computer)}` : this.PlayerWords(player);
  },
};
