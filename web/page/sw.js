// The served site's service worker: after the first visit the page opens
// and computes with no network at all, and an update of the site is picked
// up on the next visit.
//
// It keeps the site's own files (FILES, written at build time by
// service_worker.mjs with each file's SHA-256) in a cache named by VERSION,
// a hash of them all. Installing takes each of them, checked against its
// hash, from the browser's HTTP cache, where the page has just loaded it,
// or else from the server (a file of another version there fails the
// install, which the browser tries again on a later visit); the page's
// requests for them are answered
// from that cache. Any other request is left to the browser: the worker
// itself fetches nothing but FILES. A changed site is a changed sw.js,
// which the browser looks for on each visit: the new worker installs beside
// the page in use, takes over at once and removes the old caches, so the
// visit after that opens the new version. The page says so when it sees
// its worker change (app.js, keepOffline). Nothing else the page keeps
// (IndexedDB, local storage) is the worker's: an update never touches it.
const VERSION = '';
const FILES = [];

const CACHE = `brackwood-${VERSION}`;
const scope = new URL('./', self.location.href).href;
// Each file by its address; the page by the scope's own, which it is
// opened by.
const address = (name) => (name === 'index.html' ? scope : new URL(name, scope).href);
const integrity = new Map(FILES.map(([name, hash]) => [address(name), hash]));

// The kept file a request asks for, or nothing. The page answers to the
// scope's address and to index.html, with or without a query.
function keptFile(request) {
  if (request.method !== 'GET') return null;
  const url = new URL(request.url);
  url.search = '';
  url.hash = '';
  const file = url.href === new URL('index.html', scope).href ? scope : url.href;
  return integrity.has(file) ? file : null;
}

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    await Promise.all([...integrity].map(async ([file, hash]) => {
      // The page has just loaded these: the browser's HTTP cache holds
      // them. Where it holds another version (its hash differs), they are
      // asked of the server again.
      const response = await fetch(file, { cache: 'force-cache', integrity: hash })
        .catch(() => fetch(file, { cache: 'no-cache', integrity: hash }));
      if (!response.ok) throw new Error(`${file}: HTTP ${response.status}`);
      await cache.put(file, response);
    }));
    await self.skipWaiting();
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) {
      if (name.startsWith('brackwood-') && name !== CACHE) await caches.delete(name);
    }
    await self.clients.claim();
  })());
});

self.addEventListener('fetch', (event) => {
  const file = keptFile(event.request);
  if (!file) return;
  event.respondWith((async () => (await (await caches.open(CACHE)).match(file)) ?? fetch(event.request))());
});
