// The hosted page's service worker: it keeps the page, its manifest and its
// icons in a cache named by the game's version, so that the page plays with
// no network once it has been visited. The page is asked of the network
// first, so that a new version is shown as soon as it is published, and
// taken from the cache when the network cannot answer, is slow to, or
// answers with less than a whole file. A new version's
// worker (this file with another version in it) takes over at once and
// deletes the caches of every other version.
"use strict";

const Version = "@version@";
const CacheName = `lukuruutu-${Version}`;
const Files = ["./", "manifest.webmanifest", "icon-192.png", "icon-512.png", "icon-maskable-512.png"];
// A network that takes longer than this (one that accepts and never answers,
// a captive portal) is not waited for when a copy is kept.
const NetworkWait = 3000;

// A file's place in the cache: the folder and its index.html are one page,
// whichever a visitor keeps a link to, and a new version's worker caches
// only the folder.
function Key(url) {
  const key = new URL(url);
  key.search = "";
  key.hash = "";
  if (key.pathname.endsWith("/index.html")) key.pathname = key.pathname.slice(0, -"index.html".length);
  return key.href;
}

// Whether an answer is worth keeping: a 200 that came whole. A host in the
// middle of a deploy may serve half a file with a 200; its length may not
// match what it said, and a page cut short lacks its closing tag.
async function Whole(answer) {
  if (!answer.ok) return false;
  const body = await answer.clone().arrayBuffer();
  const length = answer.headers.get("Content-Length");
  if (length !== null && !answer.headers.has("Content-Encoding") && Number(length) !== body.byteLength) return false;
  if (!(answer.headers.get("Content-Type") ?? "").startsWith("text/html")) return true;
  return new TextDecoder().decode(body).trimEnd().endsWith("</html>");
}

// A version whose files are not all whole does not install: the old one
// stays, and the browser tries again at a later visit.
self.addEventListener("install", (event) => {
  event.waitUntil(
    caches
      .open(CacheName)
      .then((cache) =>
        Promise.all(
          Files.map(async (file) => {
            const answer = await fetch(file);
            if (!(await Whole(answer))) throw new Error(`lukuruutu: ${file} did not come whole`);
            await cache.put(Key(answer.url), answer);
          }),
        ),
      )
      .then(() => self.skipWaiting()),
  );
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches
      .keys()
      .then((names) => Promise.all(names.filter((name) => name !== CacheName).map((name) => caches.delete(name))))
      .then(() => self.clients.claim()),
  );
});

// The network's answer, kept when it is whole: {answer, whole}. It goes on
// after a late one has been given up on, so that the next visit finds it.
async function FromNetwork(request, key) {
  const answer = await fetch(request);
  const whole = await Whole(answer);
  if (whole) await (await caches.open(CacheName)).put(key, answer.clone());
  return { answer, whole };
}

// The network's answer when it comes whole within NetworkWait; else the
// copy kept; else, with none kept, whatever the network answers, however
// late.
async function Answer(network, key) {
  const late = new Promise((done) => setTimeout(done, NetworkWait, null));
  const first = await Promise.race([network.catch(() => null), late]);
  if (first?.whole) return first.answer;
  const kept = await caches.match(key, { cacheName: CacheName });
  if (kept) return kept;
  return (first ?? (await network)).answer;
}

self.addEventListener("fetch", (event) => {
  if (event.request.method !== "GET" || new URL(event.request.url).origin !== self.location.origin) return;
  const key = Key(event.request.url);
  const network = FromNetwork(event.request, key);
  event.waitUntil(network.catch(() => null));
  event.respondWith(Answer(network, key));
});
