// sw.js - the site's service worker: the game offline, and new versions only at a load.
//
// make_site.py fills in the version key and the list of the site's files: {core: [...], sets:
// {scale: [...]}}. Installing caches the core files and the picture set the page registered the
// worker for (sw.js?scale=N) under "craps-VERSION" (a marker entry records that the set is
// complete); the page is served from the cache, so a reload without a network reaches the table.
//
// A picture file of the version fetched later (the other set, once the page turned to want it) is
// stored in the version's cache as it passes.
//
// Updates: the browser fetches sw.js in the background as a page loads. A new version installs
// its whole set into a cache of its own and then waits: the running page keeps its version, and
// mixing is impossible because every file but the page itself is named by its content. At the next
// load the running worker hands the navigation the new version's page and tells the new worker to
// take over; once active, it removes every other version's cache.
'use strict';
const VERSION = /* VERSION */ null;
const FILES = /* FILES */ null;
const PREFIX = 'craps-';
const CACHE = PREFIX + VERSION;
const COMPLETE = '.complete';  // the marker entry: its body is the time the set was stored

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    const scale = new URL(self.location.href).searchParams.get('scale');
    await cache.addAll(FILES.core.concat(FILES.sets[scale] || FILES.sets['1'] || []));
    // A page of another version (the server changed while this one was fetched) would mix sets.
    const page = await cache.match('index.html');
    if (!page || !(await page.text()).includes(JSON.stringify(VERSION))) {
      await caches.delete(CACHE);
      throw new Error('craps: the site changed while version ' + VERSION + ' was stored');
    }
    await cache.put(COMPLETE, new Response(String(Date.now())));
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const key of await caches.keys())
      if (key.startsWith(PREFIX) && key !== CACHE) await caches.delete(key);
    await self.clients.claim();
  })());
});

// The running worker tells a waiting one to take over (at a load, see `page`).
self.addEventListener('message', (event) => {
  if (event.data === 'take-over') self.skipWaiting();
});

// The newest complete version's cache other than this one's, if another version is waiting.
async function waitingCache() {
  if (!self.registration.waiting) return null;
  let best = null, bestTime = -1;
  for (const key of await caches.keys()) {
    if (!key.startsWith(PREFIX) || key === CACHE) continue;
    const cache = await caches.open(key);
    const marker = await cache.match(COMPLETE);
    const time = marker ? Number(await marker.text()) : -1;
    if (time > bestTime) [best, bestTime] = [cache, time];
  }
  return best;
}

// A navigation: the page of the waiting version if there is one (it takes over now, before any of
// it runs), else this version's; the network only when neither has it.
async function page(request) {
  const newer = await waitingCache();
  if (newer) {
    const response = await newer.match('index.html');
    if (response) {
      self.registration.waiting.postMessage('take-over');
      return response;
    }
  }
  const cache = await caches.open(CACHE);
  return (await cache.match('index.html')) || fetch(request);
}

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  if (request.mode === 'navigate') {
    event.respondWith(page(request));
    return;
  }
  // Every version's files by their exact address: a page of either version finds its own set.
  event.respondWith(caches.match(request).then((hit) => hit || fetchAndKeep(request)));
});

// The other picture set, fetched when the screen came to want it (a page turned), is kept with
// the version's files, so that it too is there offline.
const SET_FILES = new Set(Object.values(FILES.sets).flat().map((a) => new URL(a, self.location.href).href));
async function fetchAndKeep(request) {
  const response = await fetch(request);
  if (response.ok && SET_FILES.has(request.url)) {
    const cache = await caches.open(CACHE);
    await cache.put(request, response.clone());
  }
  return response;
}
