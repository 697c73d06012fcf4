// The service worker: the first visit keeps the whole site in a cache named
// by its version, so the pages run with no network; a new build (a new
// version) fills a new cache and drops the old ones.  Files outside the site
// (a block given by ?block=URL) go to the network as usual.
/* global siteVersion, siteFiles */
'use strict';
const cacheName = `bbs-site-${siteVersion}`;

self.addEventListener('install', (event) => {
  event.waitUntil(
    caches
      .open(cacheName)
      .then((cache) => cache.addAll(siteFiles.map((f) => new Request(f, { cache: 'reload' }))))
      .then(() => self.skipWaiting()),
  );
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches
      .keys()
      .then((names) =>
        Promise.all(
          names
            .filter((n) => n.startsWith('bbs-site-') && n !== cacheName)
            .map((n) => caches.delete(n)),
        ),
      )
      .then(() => self.clients.claim()),
  );
});

const siteUrls = new Set(siteFiles.map((f) => new URL(f, self.registration.scope).href));

self.addEventListener('fetch', (event) => {
  const url = new URL(event.request.url);
  url.search = '';
  url.hash = '';
  if (event.request.method !== 'GET' || !siteUrls.has(url.href)) return;
  event.respondWith(
    caches
      .open(cacheName)
      .then((cache) => cache.match(url.href))
      .then((hit) => hit || fetch(event.request)),
  );
});
