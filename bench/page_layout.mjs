// The page's layout timed in Chromium, two builds of the page side by side:
// each opened afresh on a phone held upright, then turned and resized
// through four windows, Layout() timed in the page at each, in rounds that
// alternate the two. Prints each one's median, their ratio, and whether the
// two chose the same font sizes.
// node page_layout.mjs NODE_MODULES PAGE_A PAGE_B [ROUNDS]
import { createRequire } from "node:module";
import { execFileSync } from "node:child_process";
import { resolve } from "node:path";
import { pathToFileURL } from "node:url";

const [modules, first, second, rounds = "5"] = process.argv.slice(2);
const puppeteer = createRequire(`${resolve(modules)}/`)("puppeteer-core");
const chromium = execFileSync("sh", ["-c", "command -v chromium"], { encoding: "utf8" }).trim();
const browser = await puppeteer.launch({
  executablePath: chromium,
  headless: true,
  args: process.getuid?.() === 0 ? ["--no-sandbox"] : [],
});
const Windows = [
  [844, 390],
  [390, 844],
  [360, 780],
  [1280, 720],
];
const pages = [first, second];
const times = [[], []];
const sizes = [[], []];
for (let round = 0; round < Number(rounds); ++round) {
  for (const [which, path] of pages.entries()) {
    const page = await browser.newPage();
    await page.setViewport({ width: 390, height: 844, isMobile: true, hasTouch: true, deviceScaleFactor: 3 });
    await page.goto(pathToFileURL(path).href);
    await page.waitForFunction(() => document.querySelectorAll(".xterm-rows > div").length > 0);
    for (const [width, height] of Windows) {
      await page.setViewport({ width, height, isMobile: true, hasTouch: true, deviceScaleFactor: 3 });
      await new Promise((settled) => setTimeout(settled, 200));
      const [ms, size] = await page.evaluate(() => {
        const start = performance.now();
        Layout();
        return [performance.now() - start, term.options.fontSize];
      });
      times[which].push(ms);
      sizes[which].push(size);
    }
    await page.close();
  }
}
await browser.close();
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const [a, b] = times.map(median);
console.log(
  `layout: ${a.toFixed(1)} ms and ${b.toFixed(1)} ms (medians of ${times[0].length}); ratio ${(b / a).toFixed(2)}; ` +
    `the same font sizes: ${JSON.stringify(sizes[0]) === JSON.stringify(sizes[1])}`,
);
