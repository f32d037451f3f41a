// The hosted page's service worker: it keeps the page, its manifest and its
// icons in a cache named by the game's version, so that the page plays with
// no network once it has been visited. The page is asked of the network
// first, so that a new version is shown as soon as it is published, and
// taken from the cache when the network cannot answer. A new version's
// worker (this file with another version in it) takes over at once and
// deletes the caches of every other version.
"use strict";

const Version = "@version@";
const CacheName = `lukuruutu-${Version}`;
const Files = ["./", "manifest.webmanifest", "icon-192.png", "icon-512.png", "icon-maskable-512.png"];

self.addEventListener("install", (event) => {
  event.waitUntil(
    caches
      .open(CacheName)
      .then((cache) => cache.addAll(Files))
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

// From the network, the cache kept up to date with what it answers; from
// the cache when the network fails.
async function Fetch(request) {
  const cache = await caches.open(CacheName);
  try {
    const answer = await fetch(request);
    if (answer.ok) await cache.put(request, answer.clone());
    return answer;
  } catch (error) {
    const kept = await cache.match(request, { ignoreSearch: true });
    if (kept) return kept;
    throw error;
  }
}

self.addEventListener("fetch", (event) => {
  if (event.request.method === "GET" && new URL(event.request.url).origin === self.location.origin)
    event.respondWith(Fetch(event.request));
});
