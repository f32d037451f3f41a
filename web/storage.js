// What the browser keeps for the page: the view chosen and the tally of
// this browser's results. A browser that keeps nothing (local storage
// turned off, or full) keeps them for the visit, and what it kept is
// trusted only once it has been read as what it should be.
"use strict";
/* exported PageStorage */

var PageStorage = {
  Keys: { view: "lukuruutu.view", tally: "lukuruutu.tally" },
  // Wins, draws, losses, the wins in a row now and the most in a row.
  Counts: ["wins", "draws", "losses", "streak", "best"],
  Largest: 1e9, // a count beyond any player's: the record is broken
  tally: { wins: 0, draws: 0, losses: 0, streak: 0, best: 0 },
  unkept: false, // whether the browser keeps nothing: the tally is this visit's

  // The view kept, when it is one of the views (an object's keys); or null.
  view(views) {
    const kept = this.Kept(this.Keys.view);
    return Object.hasOwn(views, kept ?? "") ? kept : null;
  },
  keepView(view) {
    this.Keep(this.Keys.view, view);
  },

  // The tally kept, read afresh: a record with any count that is not a
  // small whole number, nought or more, is broken and read as nought.
  loadTally() {
    this.tally = this.Fresh();
    try {
      const kept = JSON.parse(this.Kept(this.Keys.tally) ?? "null");
      if (kept !== null && typeof kept === "object") {
        const counts = this.Counts.map((what) => kept[what] ?? 0);
        if (counts.every((count) => Number.isInteger(count) && count >= 0 && count < this.Largest))
          for (const [index, what] of this.Counts.entries()) this.tally[what] = counts[index];
      }
    } catch {
      // nothing kept, or nothing readable: the tally starts at nought
    }
    return this.tally;
  },
  // One more of what (wins, draws or losses), added to what the browser
  // keeps now, in one step: another tab's results are kept as well.
  countResult(what) {
    const tally = this.unkept ? this.tally : this.loadTally();
    tally[what] += 1;
    tally.streak = what === "wins" ? tally.streak + 1 : 0;
    tally.best = Math.max(tally.best, tally.streak);
    this.Keep(this.Keys.tally, JSON.stringify(tally));
    return tally;
  },
  clearTally() {
    this.tally = this.Fresh();
    this.Keep(this.Keys.tally, null);
    return this.tally;
  },
  Fresh() {
    return { wins: 0, draws: 0, losses: 0, streak: 0, best: 0 };
  },
  // Another tab has counted, or cleared: the tally as it keeps it now.
  followOtherTabs(changed) {
    addEventListener("storage", (event) => {
      if (event.key === this.Keys.tally || event.key === null) changed(this.loadTally());
    });
  },

  Keep(key, value) {
    try {
      if (value === null) localStorage.removeItem(key);
      else localStorage.setItem(key, value);
    } catch {
      // the browser keeps nothing: this visit's choice only
    }
  },
  Kept(key) {
    try {
      return localStorage.getItem(key);
    } catch {
      this.unkept = true;
      return null;
    }
  },
};
