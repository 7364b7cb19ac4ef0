// The page's service worker: at the first visit it keeps the page and its
// few files, then answers from what it kept, so that the page opens with
// no network. A new build has a new name for its store, and the old one
// is dropped.
'use strict';
const store = 'zedul-@VERSION@';
const files = ['./', 'index.html', 'manifest.webmanifest', 'icon.svg', 'icon-192.png', 'icon-512.png',
  'apple-touch-icon.png'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(store).then((c) => c.addAll(files)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n !== store).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  event.respondWith(caches.open(store).then((c) => c.match(event.request, { ignoreSearch: true })
    .then((kept) => kept || fetch(event.request))));
});
