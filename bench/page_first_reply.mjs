// The computer's first reply as a player of the page sees it: the page opened
// afresh in headless Chromium, the first screen read, a legal row's key
// pressed, and the time from the key to the reply on the screen (the waiting
// message gone), taken on the page's clock. One line a round, "ms"; the page
// is driven through tests/support/web/driver.mjs.
// node page_first_reply.mjs DRIVER NODE_MODULES PAGE ROUNDS
import { spawn } from "node:child_process";
import { createInterface } from "node:readline";

const [driverPath, modules, page, rounds] = process.argv.slice(2);
const driver = spawn(process.execPath, [driverPath, modules], { stdio: ["pipe", "pipe", "inherit"] });
const answers = createInterface({ input: driver.stdout })[Symbol.asyncIterator]();

async function Ask(request) {
  driver.stdin.write(`${JSON.stringify(request)}\n`);
  const answer = JSON.parse((await answers.next()).value);
  if (answer.error) throw new Error(answer.error);
  return answer;
}

// The grid's rows are screen lines 6, 8, ... 22; a cell is six characters
// wide, the first ending at character 13.
const CellEnd = (column) => 13 + 6 * (column - 1);
const Cell = (line, column) => (line ?? "").slice(CellEnd(column) - 6, CellEnd(column)).trim();

// A row whose cell in the marker's column holds a number, once the first
// screen is whole.
async function LegalRow() {
  for (let tries = 0; tries < 200; ++tries) {
    const { rows } = await Ask({ read: true });
    const grid = Array.from({ length: 9 }, (_, index) => rows[5 + 2 * index]);
    const markerRow = grid.findIndex((line) => line?.includes("####"));
    if (markerRow >= 0 && rows.some((line) => line.startsWith("Koneen pisteet:"))) {
      const column = Math.floor((grid[markerRow].indexOf("####") - 7) / 6) + 1;
      const row = grid.findIndex((line) => /^-?\d+$/.test(Cell(line, column)));
      if (row >= 0) return row + 1;
    }
    await new Promise((resolve) => setTimeout(resolve, 25));
  }
  throw new Error("the first screen did not show");
}

for (let round = 0; round < Number(rounds); ++round) {
  await Ask({ open: [1280, 720], page });
  const row = await LegalRow();
  const { gone } = await Ask({ watch: String(row), text: "Odota. Mietin." });
  console.log(gone.toFixed(1));
  await Ask({ close: true });
}
driver.stdin.end();
