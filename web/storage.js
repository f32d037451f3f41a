// What the browser keeps for the page: the view chosen and the tally of
// this browser's results. A browser that keeps nothing (local storage
// turned off, or full) keeps them for the visit, and what it kept is
// trusted only once it has been read as what it should be.
"use strict";
/* exported PageStorage */

var PageStorage = {
  Keys: { view: "lukuruutu.view", tally: "lukuruutu.tally" },
  tally: { wins: 0, draws: 0, losses: 0 },

  // The view kept, when it is one of the views (an object's keys); or null.
  view(views) {
    const kept = this.Kept(this.Keys.view);
    return Object.hasOwn(views, kept ?? "") ? kept : null;
  },
  keepView(view) {
    this.Keep(this.Keys.view, view);
  },

  // The tally kept; what of it is not a count starts at nought.
  loadTally() {
    try {
      const kept = JSON.parse(this.Kept(this.Keys.tally) ?? "null");
      for (const what of Object.keys(this.tally)) if (Number.isInteger(kept?.[what])) this.tally[what] = kept[what];
    } catch {
      // nothing kept, or nothing readable: the tally starts at nought
    }
    return this.tally;
  },
  // One more of what (wins, draws or losses).
  countResult(what) {
    this.tally[what] += 1;
    this.Keep(this.Keys.tally, JSON.stringify(this.tally));
    return this.tally;
  },
  clearTally() {
    this.tally = { wins: 0, draws: 0, losses: 0 };
    this.Keep(this.Keys.tally, null);
    return this.tally;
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
      return null;
    }
  },
};
