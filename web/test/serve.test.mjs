// The local server's answers: compressed files for browsers that take them, the same ETag again
// answered 304 without a body, the isolation headers on everything, nothing outside dist/.
// Needs the built page (node build.mjs).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { brotliDecompressSync, gunzipSync } from 'node:zlib';
import { request } from 'node:http';
import { startServer } from '../serve.mjs';

const dist = join(dirname(fileURLToPath(import.meta.url)), '..', 'dist');
let server;
let base;

before(async () => {
  ({ server, url: base } = await startServer(0));
});

after(() => server.close());

// fetch() would undo the compression itself: a plain request shows what was sent.
function get(path, headers = {}) {
  return new Promise((resolve, reject) => {
    request(new URL(path, base), { headers }, (response) => {
      const chunks = [];
      response.on('data', (c) => chunks.push(c));
      response.on('end', () => resolve({ status: response.statusCode, headers: response.headers, body: Buffer.concat(chunks) }));
    }).on('error', reject).end();
  });
}

test('files go out compressed as the browser asks, and decompress to the file', async () => {
  const cases = [
    ['/torvo.wasm', 'torvo.wasm', 'br, gzip', 'br', brotliDecompressSync],
    ['/app.js', 'app.js', 'gzip', 'gzip', gunzipSync],
    ['/', 'index.html', 'gzip, deflate, br', 'br', brotliDecompressSync],
    ['/TorvoBook.bin', 'TorvoBook.bin', '', undefined, (b) => b],
  ];
  for (const [path, file, accept, encoding, decode] of cases) {
    const answer = await get(path, accept ? { 'accept-encoding': accept } : {});
    assert.equal(answer.status, 200, path);
    assert.equal(answer.headers['content-encoding'], encoding, path);
    assert.equal(answer.headers.vary, 'Accept-Encoding', path);
    assert.ok(decode(answer.body).equals(readFileSync(join(dist, file))), `${path} decompresses to ${file}`);
    if (encoding) assert.ok(answer.body.length < readFileSync(join(dist, file)).length, `${path} is smaller compressed`);
  }
});

test('an ETag comes with every file; asked again with it, the answer is 304 without a body', async () => {
  for (const accept of ['br', 'gzip', '']) {
    const first = await get('/torvo.js', { 'accept-encoding': accept });
    const tag = first.headers.etag;
    assert.match(tag, /^"[\w-]+"$/);
    assert.equal(first.headers['cache-control'], 'no-cache');
    const again = await get('/torvo.js', { 'accept-encoding': accept, 'if-none-match': tag });
    assert.equal(again.status, 304, accept);
    assert.equal(again.body.length, 0);
    const other = await get('/torvo.js', { 'accept-encoding': accept, 'if-none-match': '"something-else"' });
    assert.equal(other.status, 200);
  }
  const br = (await get('/app.css', { 'accept-encoding': 'br' })).headers.etag;
  const plain = (await get('/app.css')).headers.etag;
  assert.notEqual(br, plain, 'each encoding has its own tag');
});

test('the isolation headers on every answer; nothing outside the page', async () => {
  for (const path of ['/', '/sw.js', '/manifest.webmanifest']) {
    const answer = await get(path);
    assert.equal(answer.status, 200, path);
    assert.equal(answer.headers['cross-origin-opener-policy'], 'same-origin');
    assert.equal(answer.headers['cross-origin-embedder-policy'], 'require-corp');
  }
  for (const path of ['/../package.json', '/%2e%2e/serve.mjs', '/missing.js', '/app.js.gz']) {
    assert.equal((await get(path)).status, 404, path);
  }
});

test('the service worker lists every file of the page and no source map, each engine build apart', () => {
  const sw = readFileSync(join(dist, 'sw.js'), 'utf8');
  const [files, engineFiles] = [...sw.matchAll(/JSON\.parse\('(.*)'\)/g)].map((m) => JSON.parse(m[1]));
  for (const file of ['./', 'index.html', 'app.js', 'app.css', 'engine-worker.js', 'TorvoBook.bin', 'manifest.webmanifest', 'icon.svg']) {
    assert.ok(files.includes(file), file);
  }
  // The engine's builds are kept only for the one the page loads: none is fetched on install.
  for (const file of ['torvo.js', 'torvo.wasm', 'torvo-threads.js', 'torvo-threads.wasm', 'torvo-threads.worker.js', 'torvo-plain.js', 'torvo-plain.wasm']) {
    assert.ok(engineFiles.includes(file) && !files.includes(file), file);
  }
  assert.ok(![...files, ...engineFiles].some((f) => f.endsWith('.map') || f.endsWith('.gz') || f.endsWith('.br') || f === 'sw.js'));
});
