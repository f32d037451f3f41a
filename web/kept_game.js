// The running game, kept in the tab's session storage so that a reload, or a
// tab that the browser discarded in the background and brings back, plays
// on where it was: what makes the game replayable exactly, the tick counts
// it read for its deals and the bytes of each of its reads of keys, as the
// worker tells them (worker.js). A new run is given them back to replay
// before any key of the player's, and draws what it draws; meanwhile the
// board and the tally take nothing from it (page.js asks replaying), for
// what the replay shows was shown and counted the first time. The record is
// kept for the version of the game that made it (the build's hash of the
// game's script): another version would deal and answer otherwise.
"use strict";
/* exported KeptGame */

const SaveDelayMs = 100;

var KeptGame = {
  Key: "lukuruutu.game",
  version: document.getElementById("game")?.dataset.version ?? "",
  game: null, // { version, ticks: [count...], takes: [binary string...] }, or null when nothing is kept
  replaying: false, // the kept game is being replayed
  saveTimer: 0, // a save asked for and not yet made
  unsaved: false, // the record has changed since it was saved

  // The kept game for the worker's replay, { ticks, takes: [Uint8Array...] }:
  // null when nothing is kept; "lost" when what was kept cannot be
  // replayed, which is cleared. From here on the running game is kept.
  load() {
    let text = null;
    try {
      text = sessionStorage.getItem(this.Key);
    } catch {
      // the browser keeps nothing: the game is kept for none
    }
    this.game = { version: this.version, ticks: [], takes: [] };
    this.unsaved = false;
    this.replaying = false;
    if (text === null) return null;
    let kept = null;
    try {
      kept = JSON.parse(text);
    } catch {
      // not what this page keeps
    }
    if (!this.Replayable(kept)) {
      this.clear();
      this.game = { version: this.version, ticks: [], takes: [] };
      return "lost";
    }
    this.game = kept;
    this.replaying = true;
    return {
      ticks: kept.ticks.slice(),
      takes: kept.takes.map((take) => Uint8Array.from(take, (character) => character.charCodeAt(0))),
    };
  },

  // Exactly what this page's version keeps: the version, the deals' 32-bit
  // tick counts (a game kept is one dealt), and each read's bytes as a string
  // of one character a byte.
  Replayable(kept) {
    const isObject = kept !== null && typeof kept === "object" && !Array.isArray(kept);
    if (!isObject || Object.keys(kept).sort().join() !== "takes,ticks,version") return false;
    if (this.version === "" || kept.version !== this.version) return false;
    if (!Array.isArray(kept.ticks) || kept.ticks.length === 0 || !Array.isArray(kept.takes)) return false;
    if (!kept.ticks.every((count) => Number.isInteger(count) && count >= 0 && count <= 0xffffffff)) return false;
    return kept.takes.every((take) => typeof take === "string" && /^[\0-\xff]*$/.test(take));
  },

  // A message of the worker's: a tick count read, or a read of keys, is
  // kept. Saved soon, not at once, so that a long paste's many reads are not
  // each a write of the whole record; and at once when the page is hidden or
  // left (a reload, a tab put in the background), before the browser may
  // discard it.
  record(data) {
    if (this.game === null) return;
    if ("tick" in data) this.game.ticks.push(data.tick);
    else if (data.taken) this.game.takes.push(String.fromCharCode(...data.taken));
    else return;
    this.unsaved = true;
    if (this.saveTimer === 0) this.saveTimer = setTimeout(() => this.Save(), SaveDelayMs);
  },

  // Only what has changed since the last save: a record stands as saved
  // until the game reads a tick or keys.
  Save() {
    clearTimeout(this.saveTimer);
    this.saveTimer = 0;
    if (this.game === null || !this.unsaved) return;
    this.unsaved = false;
    try {
      sessionStorage.setItem(this.Key, JSON.stringify(this.game));
    } catch {
      // The browser keeps nothing, or no more: no record at all rather than
      // one that stops short.
      this.clear();
    }
  },

  // The replay is over: what the game shows from here on is new.
  replayed() {
    this.replaying = false;
  },

  // The game has ended, or a new one is started: nothing is kept.
  clear() {
    clearTimeout(this.saveTimer);
    this.saveTimer = 0;
    this.game = null;
    this.unsaved = false;
    this.replaying = false;
    try {
      sessionStorage.removeItem(this.Key);
    } catch {
      // nothing was kept
    }
  },
};

addEventListener("pagehide", () => KeptGame.Save());
document.addEventListener("visibilitychange", () => {
  if (document.visibilityState === "hidden") KeptGame.Save();
});
