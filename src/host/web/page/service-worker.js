// Keeps the page's files so that it installs as an app and plays offline after its first visit.
// The cache is named after a hash of the build (make web fills it in), so a new build's worker
// fills a cache of its own and drops the old one.
"use strict";
const cacheName = "quimbarone-@BUILD_HASH@";
const files = [@SITE_FILES@];

// From the server itself, past the browser's HTTP cache: a static server's Last-Modified without
// Cache-Control lets that cache keep the old build's files for hours, and a new build's cache
// would hold them.
self.addEventListener("install", function (event) {
  event.waitUntil(caches.open(cacheName)
    .then(function (cache) {
      return cache.addAll(files.map(function (name) {
        return new Request(name, {cache: "reload"});
      }));
    })
    .then(function () { return self.skipWaiting(); }));
});

self.addEventListener("activate", function (event) {
  event.waitUntil(caches.keys()
    .then(function (names) {
      return Promise.all(names.filter(function (name) {
        return name.startsWith("quimbarone-") && name !== cacheName;
      }).map(function (name) { return caches.delete(name); }));
    })
    .then(function () { return self.clients.claim(); }));
});

// The kept files first, whatever the address asks of the page (?seed=N, ?s); the network for
// anything else.
self.addEventListener("fetch", function (event) {
  if (event.request.method !== "GET") return;
  event.respondWith(caches.open(cacheName).then(function (cache) {
    return cache.match(event.request, {ignoreSearch: true}).then(function (kept) {
      return kept || fetch(event.request);
    });
  }));
});
