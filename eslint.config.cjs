// eslint's settings for the tree's JavaScript: the recommended rules, each
// file with its own globals (the page, the worker, Node), and no name that
// hides another. The test command runs it with NODE_PATH at the packages
// it installs (build-node/node_modules), where these two come from.
const js = require("@eslint/js");
const globals = require("globals");

module.exports = [
  js.configs.recommended,
  // The page's scripts, each one object in the page's globals: the
  // browser's storage, the game kept for the tab, the reader of the game's
  // screen, the board's view, the last move and the result's panel, which
  // know nothing of one another, and the page (page.js, last), which uses
  // them.
  ...[
    ["web/storage.js", {}],
    ["web/kept_game.js", {}],
    ["web/screen_reader.js", {}],
    ["web/board_view.js", {}],
    ["web/last_move.js", {}],
    ["web/result_panel.js", {}],
    [
      "web/page.js",
      {
        Terminal: "readonly",
        FitAddon: "readonly",
        PageStorage: "readonly",
        ScreenReader: "readonly",
        BoardView: "readonly",
        KeptGame: "readonly",
        LastMove: "readonly",
        ResultPanel: "readonly",
      },
    ],
  ].map(([file, names]) => ({
    files: [file],
    languageOptions: { sourceType: "script", globals: { ...globals.browser, ...names } },
  })),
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
        KeptGame: "readonly",
      },
    },
  },
  { files: ["eslint.config.cjs"], languageOptions: { sourceType: "commonjs", globals: { ...globals.node } } },
  { rules: { "no-shadow": "error" } },
];
