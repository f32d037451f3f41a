// WebKit for driver.mjs: WebKitGTK's MiniBrowser (the engine of Safari, its
// JavaScript and WebAssembly too) driven by WebKitWebDriver over WebDriver
// classic, through selenium-webdriver, on a virtual display of its own that
// this module starts and stops. It gives the driver the part of
// puppeteer-core's browser and page that the driver uses.
//
// What WebDriver classic cannot do is done another way, or not at all:
// - no console events: a script put in the page once it has loaded notes
//   what the page writes to its console, its uncaught errors and refused
//   requests (the content policy's violations) from then on; the worker's
//   console and the load itself go unseen;
// - no request interception: the page's content policy, which refuses every
//   connection, is what keeps it off the network, and its violations are
//   what "refused" reports;
// - no touch and no mobile viewport: a phone is a window of the phone's size,
//   and a tap is a press of the mouse (the page lays out a phone's terminal
//   as a small desktop window's, scrolling down to its keys, so the tests of
//   a phone's terminal skip);
// - no browser locked down: a test that needs one skips in WebKit.
import { spawn } from "node:child_process";
import { statSync, writeFileSync } from "node:fs";

const MiniBrowser = [
  "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser",
  "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.0/MiniBrowser",
];

// The virtual display: large enough for the largest window the tests open.
// Xvfb names the display it took on file descriptor 3.
function StartDisplay() {
  const server = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "2700x1600x24", "-nolisten", "tcp"], {
    stdio: ["ignore", "ignore", "ignore", "pipe"],
  });
  return new Promise((resolve, reject) => {
    let named = "";
    server.stdio[3].on("data", (data) => {
      named += data;
      if (named.includes("\n")) resolve({ server, display: `:${named.trim()}` });
    });
    server.on("error", reject);
    server.on("exit", (status) => reject(new Error(`Xvfb ended with ${status}`)));
  });
}

// Noted in the page from the load on: console messages, uncaught errors,
// refused requests.
function WatchThePage() {
  if (window.lukuruutuSeen) return;
  const seen = (window.lukuruutuSeen = { messages: [], refused: [] });
  for (const type of ["error", "warn", "log", "info"]) {
    const original = console[type].bind(console);
    console[type] = (...parts) => {
      seen.messages.push(`${type === "warn" ? "warning" : type}: ${parts.join(" ")}`);
      original(...parts);
    };
  }
  addEventListener("error", (event) => seen.messages.push(`uncaught: ${event.message}`));
  addEventListener("unhandledrejection", (event) => seen.messages.push(`uncaught: ${event.reason}`));
  document.addEventListener("securitypolicyviolation", (event) => seen.refused.push(event.blockedURI));
}

// Selenium's names of the keys the driver presses by name.
function KeyOf(Key, name) {
  const names = {
    Escape: Key.ESCAPE,
    Enter: Key.ENTER,
    ArrowUp: Key.ARROW_UP,
    ArrowDown: Key.ARROW_DOWN,
    ArrowLeft: Key.ARROW_LEFT,
    ArrowRight: Key.ARROW_RIGHT,
    Delete: Key.DELETE,
    PageUp: Key.PAGE_UP,
    PageDown: Key.PAGE_DOWN,
    F5: Key.F5,
    Control: Key.CONTROL,
    Shift: Key.SHIFT,
    Alt: Key.ALT,
    Tab: Key.TAB,
  };
  return names[name] ?? name;
}

class WebKitPage {
  constructor(driver, selenium) {
    this.driver = driver;
    this.selenium = selenium;
    const page = this;
    const actions = () => driver.actions({ async: true });
    const { Key, Origin } = selenium;
    this.keyboard = {
      type: (text) => actions().sendKeys(text).perform(),
      down: (key) => actions().keyDown(KeyOf(Key, key)).perform(),
      up: (key) => actions().keyUp(KeyOf(Key, key)).perform(),
      press: (key) => actions().keyDown(KeyOf(Key, key)).keyUp(KeyOf(Key, key)).perform(),
    };
    let at = { x: 0, y: 0 };
    const Round = (point) => ({ x: Math.round(point.x), y: Math.round(point.y) });
    this.mouse = {
      move: (x, y) => {
        at = Round({ x, y });
        return actions()
          .move({ ...at, origin: Origin.VIEWPORT })
          .perform();
      },
      down: () =>
        actions()
          .move({ ...at, origin: Origin.VIEWPORT })
          .press()
          .perform(),
      up: () =>
        actions()
          .move({ ...at, origin: Origin.VIEWPORT })
          .release()
          .perform(),
      click: (x, y) =>
        actions()
          .move({ ...Round({ x, y }), origin: Origin.VIEWPORT })
          .click()
          .perform(),
      // A wheel's turn as the page gets one, over the point the mouse is at.
      wheel: ({ deltaY }) =>
        page.evaluate(
          ([x, y, delta]) =>
            document
              .elementFromPoint(x, y)
              ?.dispatchEvent(
                new WheelEvent("wheel", { deltaY: delta, clientX: x, clientY: y, bubbles: true, cancelable: true }),
              ),
          [at.x, at.y, deltaY],
        ),
    };
    this.touchscreen = { tap: (x, y) => page.mouse.click(x, y) };
  }

  // A window whose page is width x height: the window's own parts measured
  // and added.
  async setViewport({ width, height }) {
    const window = this.driver.manage().window();
    await window.setRect({ x: 0, y: 0, width, height });
    const [innerWidth, innerHeight] = await this.evaluate(() => [window.innerWidth, window.innerHeight]);
    if (innerWidth !== width || innerHeight !== height)
      await window.setRect({ x: 0, y: 0, width: 2 * width - innerWidth, height: 2 * height - innerHeight });
  }

  async goto(url) {
    await this.driver.get(url);
    await this.evaluate(WatchThePage);
  }

  async reload() {
    await this.driver.navigate().refresh();
    await this.evaluate(WatchThePage);
  }

  // fn's source run in the page, with one argument; its value back.
  evaluate(fn, argument) {
    return this.driver.executeScript(`return (${fn}).apply(null, arguments)`, argument);
  }

  async waitForFunction(fn, { timeout = 30000 } = {}, argument = undefined) {
    await this.driver.wait(async () => Boolean(await this.evaluate(fn, argument)), timeout);
  }

  $eval(selector, fn) {
    return this.driver.executeScript(`return (${fn})(document.querySelector(arguments[0]))`, selector);
  }

  async $(selector) {
    const page = this;
    return {
      boundingBox: () =>
        page.evaluate((chosen) => {
          const box = document.querySelector(chosen).getBoundingClientRect();
          return { x: box.x, y: box.y, width: box.width, height: box.height };
        }, selector),
    };
  }

  title() {
    return this.driver.getTitle();
  }

  async seen() {
    return (await this.evaluate(() => window.lukuruutuSeen)) ?? { messages: [], refused: [] };
  }

  async screenshot({ path }) {
    writeFileSync(path, Buffer.from(await this.driver.takeScreenshot(), "base64"));
  }

  async close() {
    await this.driver.quit();
  }
}

// The browser: each page a WebDriver session of its own.
export async function LaunchWebKit(require) {
  const selenium = require("selenium-webdriver");
  const remote = require("selenium-webdriver/remote");
  const { findFreePort } = require("selenium-webdriver/net/portprober");
  const { server, display } = await StartDisplay();
  const stopDisplay = () => server.kill();
  process.on("exit", stopDisplay);
  const port = await findFreePort();
  const service = new remote.DriverService(process.env.LUKURUUTU_WEBKITDRIVER || "WebKitWebDriver", {
    port,
    hostname: "127.0.0.1",
    args: [`--port=${port}`, "--host=127.0.0.1"],
    env: { ...process.env, DISPLAY: display },
  });
  const url = await service.start();
  const binary =
    process.env.LUKURUUTU_MINIBROWSER ||
    MiniBrowser.find((path) => {
      try {
        return statSync(path).isFile();
      } catch {
        return false;
      }
    });
  const capabilities = new selenium.Capabilities({
    browserName: "MiniBrowser",
    "webkitgtk:browserOptions": { binary, args: ["--automation"] },
  });
  return {
    async newPage() {
      const driver = await new selenium.Builder().usingServer(url).withCapabilities(capabilities).build();
      return new WebKitPage(driver, selenium);
    },
    async close() {
      await service.kill();
      stopDisplay();
    },
  };
}
