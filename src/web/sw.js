// The page's service worker: keeps every file of one build in a cache of its own, so the game
// starts and plays with no network after one visit. A new build's worker fills its own cache and
// waits; the page lets it take over only when a game is about to start (never mid-run), and
// each worker answers only from its own build's files, so two builds never mix.
'use strict';
const BUILD = '@BUILD@';
const FILES = @FILES@;
const CACHE = 'veinstrike-' + BUILD;

self.addEventListener('install', (event) => {
  event.waitUntil(
    (async () => {
      const cache = await caches.open(CACHE);
      await Promise.all(
        FILES.map(async (name) => {
          // The hashed files may come from the HTTP cache (their name is their content);
          // index.html is asked of the server and must be this build's.
          const answer = await fetch(name, { cache: name === 'index.html' ? 'no-store' : 'default' });
          if (!answer.ok) throw new Error(`${name}: ${answer.status}`);
          if (name === 'index.html' && !(await answer.clone().text()).includes(BUILD)) {
            throw new Error('index.html is of another build: deployed while this one was fetched');
          }
          await cache.put(name, answer);
        }),
      );
    })(),
  );
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    (async () => {
      for (const key of await caches.keys()) {
        if (key.startsWith('veinstrike-') && key !== CACHE) await caches.delete(key);
      }
      await self.clients.claim();
    })(),
  );
});

// The page asks for this when it starts a game and this worker is waiting.
self.addEventListener('message', (event) => {
  if (event.data === 'activate') self.skipWaiting();
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== location.origin) return;
  const scope = new URL(self.registration.scope).pathname;
  if (!url.pathname.startsWith(scope)) return;
  let name = url.pathname.slice(scope.length);
  // The page under any query (server=, seed=) is this build's index.html.
  if (request.mode === 'navigate' && (name === '' || name === 'index.html')) name = 'index.html';
  if (!FILES.includes(name)) return;
  event.respondWith(
    caches
      .open(CACHE)
      .then((cache) => cache.match(name))
      .then((hit) => hit || fetch(request)),
  );
});
