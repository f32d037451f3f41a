// The worker's side of the page (prepended to the game's module): what the
// page sends, held until the game's console takes it, and what the game
// writes, sent to the page. Messages from the page: { keys: Uint8Array },
// the bytes of key presses as a terminal sends them; { size: [columns, rows] };
// { drawn: count }, that many bytes of output are on the screen. To the page:
// { output: Uint8Array }, UTF-8 text for the terminal; { ended: status }, the
// game has stopped (an exit status, or "abort": the runtime's abort, or a
// fault of the game's).
//
// The page keeps what makes the running game replayable, and may hand it
// back before the first size: { replay: { ticks: [count...], takes:
// [Uint8Array...] } }, the tick counts the game read for its deals and the
// bytes each read of keys took (an empty one: a key wait that timed out).
// The game then reads those ticks and takes those keys, in the same reads,
// before any others, and the page is told { replayed: true } at the first
// key wait after them, once their output has gone. Beyond the record the
// worker tells the page of each new tick count read, { tick: count }, and
// each new read of keys, { taken: Uint8Array }, for it to keep. A resize is
// not kept: it only redraws, and the replay draws at the page's own size.
//
// What the game writes goes to the page as it is written, as a terminal's
// output does, so that a message (the waiting message before a search) is on
// the screen while the game computes. The one exception is a long paste:
// while more keys wait than the game takes in at once and the page has not
// drawn what it was sent, output is held, to go in one message at the next
// key wait, which the game reaches before it takes those keys (a move in the
// middle of such a paste has its waiting message drawn with the reply). A
// key wait waits, too, while more than DrawingAhead bytes are not yet drawn.
// So a long paste, which the game answers with a hint a key, never floods
// the page: what it holds stays small, and it stays free to draw and take
// keys.
const DrawingAhead = 64 * 1024;

var PageChannel = {
  columns: 0,
  rows: 0,
  keys: [], // Uint8Arrays not yet taken, oldest first
  resized: false, // the size has changed since the game last drew
  wake: null, // ends the game's wait for input, when it waits
  stopped: false, // the game takes no more keys
  sizeAwaited: false, // the game's start waits for the first size
  held: [], // output not yet sent, oldest first
  undrawn: 0, // bytes sent that the page has not yet drawn
  replayTicks: [], // the record's tick counts not yet read, oldest first
  replayTakes: [], // the record's reads of keys not yet made, oldest first
  replaying: false, // the page has not yet been told the record is replayed

  // The tick count for a deal: the record's while it has one, else the wall
  // clock's milliseconds in 32 bits, whose low bits differ from visit to
  // visit (a page's own clock starts at its load, so it would deal one of
  // only a few hundred grids).
  tick() {
    if (this.replayTicks.length > 0) return this.replayTicks.shift();
    const count = (Date.now() % 4294967296) >>> 0;
    postMessage({ tick: count });
    return count;
  },

  // Whether keys wait to be taken, the record's or the page's.
  keysWaiting() {
    return this.replayTakes.length > 0 || this.keys.length > 0;
  },

  output(bytes) {
    this.held.push(bytes);
    if (this.undrawn === 0 || !this.keysWaiting()) this.send();
  },

  send() {
    if (this.held.length === 0) return;
    const bytes = new Uint8Array(this.held.reduce((length, part) => length + part.length, 0));
    let at = 0;
    for (const part of this.held) {
      bytes.set(part, at);
      at += part.length;
    }
    this.held = [];
    this.undrawn += bytes.length;
    postMessage({ output: bytes }, [bytes.buffer]);
  },

  // Resolves to answers.ready when keys can be taken, answers.resized when
  // the page has been resized, answers.timedOut when timeoutMs (unless
  // negative) has passed first: the game's own codes, which it passes in.
  awaitInput(timeoutMs, answers) {
    this.send();
    return new Promise((resolve) => {
      let timer;
      let expired = false;
      const look = () => {
        if (this.undrawn > DrawingAhead) return false;
        if (this.replayTakes.length > 0) {
          // The record's wait that timed out times out again, at once.
          const timedOut = this.replayTakes[0].length === 0;
          if (timedOut) this.replayTakes.shift();
          clearTimeout(timer);
          this.wake = null;
          resolve(timedOut ? answers.timedOut : answers.ready);
          return true;
        }
        if (this.replaying) {
          this.replaying = false;
          postMessage({ replayed: true });
        }
        if (this.keys.length === 0 && !this.resized && !expired) return false;
        const answer = this.keys.length > 0 ? answers.ready : this.resized ? answers.resized : answers.timedOut;
        if (answer === answers.resized) this.resized = false;
        if (answer === answers.timedOut) postMessage({ taken: new Uint8Array(0) });
        clearTimeout(timer);
        this.wake = null;
        resolve(answer);
        return true;
      };
      if (look()) return;
      this.wake = look;
      if (timeoutMs >= 0)
        timer = setTimeout(() => {
          expired = true;
          look();
        }, timeoutMs);
    });
  },

  // At most size bytes of the keys, in order.
  takeInput(size) {
    if (this.replayTakes.length > 0) {
      const first = this.replayTakes[0];
      if (first.length <= size) this.replayTakes.shift();
      else this.replayTakes[0] = first.subarray(size);
      return first.subarray(0, size);
    }
    const taken = new Uint8Array(size);
    let length = 0;
    while (length < size && this.keys.length > 0) {
      const first = this.keys[0];
      const part = first.subarray(0, size - length);
      taken.set(part, length);
      length += part.length;
      if (part.length === first.length) this.keys.shift();
      else this.keys[0] = first.subarray(part.length);
    }
    postMessage({ taken: taken.slice(0, length) });
    return taken.subarray(0, length);
  },

  stopInput() {
    this.stopped = true;
    this.keys = [];
  },

  receive(message) {
    if (message.replay) {
      this.replayTicks = message.replay.ticks.slice();
      this.replayTakes = message.replay.takes.slice();
      this.replaying = true;
    }
    if (message.size) {
      const [columns, rows] = message.size;
      const first = this.columns === 0;
      if (!first && (columns !== this.columns || rows !== this.rows)) this.resized = true;
      this.columns = columns;
      this.rows = rows;
      if (first && this.sizeAwaited) removeRunDependency("page size");
    }
    if (message.keys && !this.stopped) this.keys.push(message.keys);
    if (message.drawn) this.undrawn -= message.drawn;
    if (this.wake) this.wake();
  },
};

onmessage = (event) => PageChannel.receive(event.data);

// The game starts once it knows the size of the terminal it draws on: the
// page's first message may come before the runtime is ready, or after.
Module.preRun = [
  () => {
    if (PageChannel.columns > 0) return;
    PageChannel.sizeAwaited = true;
    addRunDependency("page size");
  },
];
// Standard error (the out-of-memory report, the runtime's own complaints) is
// shown in the terminal, and in the browser's console for whoever looks
// there. Its lines come here without their LF; their CR is still in them.
Module.printErr = (line) => {
  console.error(line);
  PageChannel.output(new TextEncoder().encode(line + "\n"));
};
Module.onExit = (status) => {
  PageChannel.send();
  postMessage({ ended: status });
};

Module.onAbort = () => {
  PageChannel.send();
  postMessage({ ended: "abort" });
};
// A fault of the game's once it has started (a trap, a runtime error) comes
// out of a key wait's promise, as a rejection that nothing handles and no
// error event reports: it ends the game as an abort does.
addEventListener("unhandledrejection", (event) => {
  console.error(`lukuruutu: ${event.reason}`);
  Module.onAbort();
});
