// eslint's settings for the tree's JavaScript: the recommended rules, each
// file with its own globals (the page, the worker, Node), and no name that
// hides another. The test command runs it with NODE_PATH at the packages
// it installs (build-node/node_modules), where these two come from.
const js = require("@eslint/js");
const globals = require("globals");

module.exports = [
  js.configs.recommended,
  // The page's two scripts share the page's globals: the board's view
  // (board.js, first) what it exports, the page (page.js) its terminal.
  {
    files: ["web/page.js"],
    languageOptions: {
      sourceType: "script",
      globals: {
        ...globals.browser,
        Terminal: "readonly",
        FitAddon: "readonly",
        ...Object.fromEntries(
          [
            "MakeBoard",
            "ListenToTheBoard",
            "ReadSoon",
            "SayBoardAnew",
            "MoveMadeSinceTheDeal",
            "AtAResult",
            "LoadTally",
            "ClearTally",
            "Stored",
            "Keep",
            "Kept",
          ].map((name) => [name, "readonly"]),
        ),
      },
    },
  },
  {
    files: ["web/board.js"],
    languageOptions: { sourceType: "script", globals: { ...globals.browser, term: "readonly" } },
  },
  {
    files: ["web/worker.js"],
    languageOptions: {
      sourceType: "script",
      globals: { ...globals.worker, Module: "writable", addRunDependency: "readonly", removeRunDependency: "readonly" },
    },
  },
  {
    files: ["web/service-worker.js"],
    languageOptions: { sourceType: "script", globals: { ...globals.serviceworker } },
  },
  // The drivers hand functions to the page to run there: the browser's
  // globals too, what those functions keep on the page's window, and the
  // page's own that they call.
  {
    files: ["**/*.mjs"],
    languageOptions: {
      sourceType: "module",
      globals: {
        ...globals.node,
        ...globals.browser,
        watched: "writable",
        lagWatch: "writable",
        rowsChanged: "writable",
        term: "readonly",
        Layout: "readonly",
      },
    },
  },
  { files: ["eslint.config.cjs"], languageOptions: { sourceType: "commonjs", globals: { ...globals.node } } },
  { rules: { "no-shadow": "error" } },
];
