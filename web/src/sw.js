// The page's service worker. It keeps every file of this version of the page in a cache of its
// own, so the page opens and plays offline once it has been loaded, and it answers from that
// cache first. It also gives every answer the cross-origin isolation headers (COOP, COEP), so on
// a host that does not send them the page, reloaded once under this worker, still gets the
// engine's shared-memory mode. The build writes the version and the file list in.
const VERSION = '__VERSION__';
const FILES = /** @type {string[]} */ (JSON.parse('__FILES__'));
// The files of every build of the engine, kept only when the page asks for its build's.
const ENGINE_FILES = /** @type {string[]} */ (JSON.parse('__ENGINE_FILES__'));
const CACHE = `torvo-${VERSION}`;

/** @type {any} */
const worker = self;

worker.addEventListener('install', (/** @type {any} */ event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    await cache.addAll(FILES.map((file) => new Request(file, { cache: 'no-cache' })));
    await worker.skipWaiting();
  })());
});

// The page names the files of the engine's build it loaded (web/src/boot.js): they are kept too,
// while the builds this browser does not run are never fetched.
worker.addEventListener('message', (/** @type {any} */ event) => {
  if (!event.data || event.data.type !== 'keep') return;
  const files = /** @type {string[]} */ (event.data.files).filter((file) => ENGINE_FILES.includes(file));
  const port = event.ports[0];
  event.waitUntil((async () => {
    try {
      const cache = await caches.open(CACHE);
      await cache.addAll(files.map((file) => new Request(file, { cache: 'no-cache' })));
    } finally {
      if (port) port.postMessage('kept');
    }
  })());
});

worker.addEventListener('activate', (/** @type {any} */ event) => {
  event.waitUntil((async () => {
    for (const name of await caches.keys()) if (name.startsWith('torvo-') && name !== CACHE) await caches.delete(name);
    await worker.clients.claim();
  })());
});

/** @param {Response} response */
function isolated(response) {
  if (response.status === 0 || response.type === 'opaque') return response;
  const headers = new Headers(response.headers);
  headers.set('Cross-Origin-Opener-Policy', 'same-origin');
  headers.set('Cross-Origin-Embedder-Policy', 'require-corp');
  headers.set('Cross-Origin-Resource-Policy', 'same-origin');
  return new Response(response.body, { status: response.status, statusText: response.statusText, headers });
}

worker.addEventListener('fetch', (/** @type {any} */ event) => {
  const request = event.request;
  const url = new URL(request.url);
  if (request.method !== 'GET' || url.origin !== location.origin) return;
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    const key = request.mode === 'navigate' ? new URL('index.html', location.href).href : url.href.split('#')[0].split('?')[0];
    const cached = await cache.match(key);
    if (cached) return isolated(cached);
    return isolated(await fetch(request));
  })());
});
