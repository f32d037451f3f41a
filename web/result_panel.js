// The end of a game as an end: over the board, the result in the game's
// words, why the game ended, both final scores, the tally with its streak,
// and one large "Seuraava peli" with the focus. Any key pressed there is the
// game's answer to its prompt (which any key answers), as it would be in the
// terminal; so is the button. It stands where the board's cells were: a tap
// meant for a cell, a moment late, deals nothing, and never takes the focus
// away (the keys answer at once).
"use strict";
/* exported ResultPanel */

var ResultPanel = {
  ArrivalMs: 400,
  panel: document.getElementById("result"),
  button: document.getElementById("next-game"),
  arrived: 0, // when it was last shown (performance.now())
  answer: null, // given the bytes of the key that deals the next game

  listen(answer) {
    this.answer = answer;
    // A press on the panel keeps the focus on the button.
    this.panel.addEventListener("mousedown", (event) => event.preventDefault());
    this.button.addEventListener("click", (event) => {
      const tapped = event.detail > 0;
      if (tapped && performance.now() - this.arrived < this.ArrivalMs) return;
      this.Answer("\r");
    });
    this.panel.addEventListener("keydown", (event) => {
      if (event.key === "Tab" || event.key === "Enter" || event.key === " ") return;
      if (event.ctrlKey || event.altKey || event.metaKey) return;
      const bytes = event.key === "Escape" ? "\x1b" : event.key.length === 1 ? event.key : null;
      if (bytes === null) return;
      event.preventDefault();
      this.Answer(bytes);
    });
  },

  Answer(bytes) {
    if (this.panel.hidden) return;
    this.hide();
    this.answer(bytes);
  },

  focus() {
    this.button.focus();
  },

  shown() {
    return !this.panel.hidden;
  },

  // result: the game's line; why: what ended it; scores: { player,
  // computer }; tally: its words.
  show({ result, why, scores, tally }) {
    document.getElementById("result-text").textContent = result;
    document.getElementById("result-why").textContent = why;
    document.getElementById("result-scores").textContent = `Sinä ${scores.player} · Kone ${scores.computer}`;
    document.getElementById("result-tally").textContent = tally;
    this.panel.hidden = false;
    this.arrived = performance.now();
    this.button.focus();
  },

  showTally(tally) {
    document.getElementById("result-tally").textContent = tally;
  },

  hide() {
    this.panel.hidden = true;
  },
};
