// Makes the page: page.html with its placeholders replaced by the files they
// name, inlined, so that the page is one file that loads nothing. With
// "hosted", the page for the hosting folder: marked so (the page then links
// its manifest and its service worker when served over HTTP), its content
// policy allowing those two and the manifest's icons from its own origin
// and nothing more, and the theme's colour declared.
// node assemble.mjs OUTPUT WEB_FOLDER GAME_JS NODE_MODULES LICENSE [hosted]
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { createHash } from "node:crypto";

const [output, web, game, modules, licence, variant] = process.argv.slice(2);
const read = (path) => readFileSync(path, "utf8");

const licences = [
  ["lukuruutu", licence],
  ["xterm.js (@xterm/xterm)", join(modules, "@xterm/xterm/LICENSE")],
  ["xterm.js fit addon (@xterm/addon-fit)", join(modules, "@xterm/addon-fit/LICENSE")],
]
  .map(([name, path]) => `${name}\n\n${read(path).trim()}`)
  .join("\n\n――――――――\n\n");
const escapeHtml = (text) => text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");

// The version of the game, for a game kept across a reload
// (kept_game.js): its script's hash, which any change to the game changes.
const version = createHash("sha256").update(read(game)).digest("hex").slice(0, 16);

// "@version@" comes before the game's own text, which it must not touch.
const parts = {
  "@version@": version,
  "/*@xterm.css@*/": read(join(modules, "@xterm/xterm/css/xterm.css")),
  "/*@page.css@*/": read(join(web, "page.css")),
  "@licences@": escapeHtml(licences),
  "@game@": read(game),
  "@xterm.js@": read(join(modules, "@xterm/xterm/lib/xterm.js")).replace(/\n\/\/# sourceMappingURL=.*$/m, ""),
  "@addon-fit.js@": read(join(modules, "@xterm/addon-fit/lib/addon-fit.js")).replace(
    /\n\/\/# sourceMappingURL=.*$/m,
    "",
  ),
  "@storage.js@": read(join(web, "storage.js")),
  "@kept_game.js@": read(join(web, "kept_game.js")),
  "@screen_reader.js@": read(join(web, "screen_reader.js")),
  "@board_view.js@": read(join(web, "board_view.js")),
  "@last_move.js@": read(join(web, "last_move.js")),
  "@result_panel.js@": read(join(web, "result_panel.js")),
  "@page.js@": read(join(web, "page.js")),
};

let page = read(join(web, "page.html"));
for (const [placeholder, text] of Object.entries(parts)) {
  // Inlined text must not end the element it is put in.
  if (/<\/(script|style)/i.test(text)) throw new Error(`${placeholder} would end its element early`);
  if (!page.includes(placeholder)) throw new Error(`page.html has no ${placeholder}`);
  page = page.replace(placeholder, () => text);
}
if (variant === "hosted") {
  const hosted = [
    ['<html lang="fi">', '<html lang="fi" data-hosted="">'],
    ["worker-src blob:;", "worker-src blob: 'self'; manifest-src 'self';"],
    ["img-src data:;", "img-src data: 'self';"],
    ["<title>", '<meta name="theme-color" content="#1d1f21">\n<title>'],
  ];
  for (const [from, to] of hosted) {
    if (!page.includes(from)) throw new Error(`page.html has no ${from}`);
    page = page.replace(from, to);
  }
}
writeFileSync(output, page);
