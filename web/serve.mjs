// Serves the built page (dist/) on localhost with the headers that make it cross-origin
// isolated (COOP and COEP), which the engine's shared input ring needs. Every file goes out
// compressed when the browser takes it (the .br or .gz copy build.mjs made), with an ETag; the
// browser keeps its copy and asks again with If-None-Match ("no-cache"), and an unchanged file is
// answered 304 without a body.
//   node serve.mjs [PORT]     (default 8080; 0 picks a free port)
// As a module: startServer(port, onAnswer) resolves with { server, url }; onAnswer(path, status,
// bytes), when given, hears of every answer and the bytes of its body (as sent, compressed).
import { createServer } from 'node:http';
import { createHash } from 'node:crypto';
import { readFile, stat } from 'node:fs/promises';
import { dirname, extname, join, normalize, sep } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const root = join(dirname(fileURLToPath(import.meta.url)), 'dist');
const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.map': 'application/json; charset=utf-8',
  '.wasm': 'application/wasm',
  '.bin': 'application/octet-stream',
  '.svg': 'image/svg+xml',
  '.webmanifest': 'application/manifest+json',
  '.tsv': 'text/tab-separated-values; charset=utf-8',
};

/** @type {Map<string, { mtime: number, body: Buffer, etag: string }>} files read, by path */
const files = new Map();

/** @param {string} file */
async function load(file) {
  const info = await stat(file);
  const known = files.get(file);
  if (known && known.mtime === info.mtimeMs) return known;
  const body = await readFile(file);
  const entry = { mtime: info.mtimeMs, body, etag: `"${createHash('sha256').update(body).digest('base64url').slice(0, 22)}"` };
  files.set(file, entry);
  return entry;
}

/** The encodings to try for a request, best first. */
function encodings(request) {
  const accepted = String(request.headers['accept-encoding'] || '');
  const list = [];
  if (/\bbr\b/.test(accepted)) list.push(['br', '.br']);
  if (/\bgzip\b/.test(accepted)) list.push(['gzip', '.gz']);
  list.push(['', '']);
  return list;
}

async function answer(request, response, onAnswer) {
  const told = (status, bytes) => onAnswer && onAnswer(request.url, status, bytes);
  const headers = {
    'Cross-Origin-Opener-Policy': 'same-origin',
    'Cross-Origin-Embedder-Policy': 'require-corp',
    'Cross-Origin-Resource-Policy': 'same-origin',
    'Cache-Control': 'no-cache',
    Vary: 'Accept-Encoding',
  };
  let path = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
  if (path.endsWith('/')) path += 'index.html';
  const file = normalize(join(root, path));
  if (!file.startsWith(root + sep) || (request.method !== 'GET' && request.method !== 'HEAD') || /\.(gz|br)$/.test(file)) {
    response.writeHead(404, headers).end();
    told(404, 0);
    return;
  }
  for (const [encoding, suffix] of encodings(request)) {
    let entry;
    try {
      entry = await load(file + suffix);
    } catch {
      continue;
    }
    headers['Content-Type'] = types[extname(file)] || 'application/octet-stream';
    headers.ETag = encoding ? `${entry.etag.slice(0, -1)}-${encoding}"` : entry.etag;
    if (encoding) headers['Content-Encoding'] = encoding;
    const asked = String(request.headers['if-none-match'] || '').split(/\s*,\s*/);
    if (asked.includes(headers.ETag) || asked.includes('*')) {
      response.writeHead(304, headers).end();
      told(304, 0);
      return;
    }
    headers['Content-Length'] = String(entry.body.length);
    response.writeHead(200, headers);
    response.end(request.method === 'HEAD' ? undefined : entry.body);
    told(200, request.method === 'HEAD' ? 0 : entry.body.length);
    return;
  }
  response.writeHead(404, headers).end();
  told(404, 0);
}

export function startServer(port = 0, onAnswer = null) {
  return new Promise((resolve, reject) => {
    const server = createServer((request, response) => {
      answer(request, response, onAnswer).catch(() => response.destroy());
    });
    server.on('error', reject);
    server.listen(port, '127.0.0.1', () => {
      resolve({ server, url: `http://127.0.0.1:${server.address().port}/` });
    });
  });
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const port = process.argv[2] === undefined ? 8080 : Number(process.argv[2]);
  try {
    const { url } = await startServer(port);
    console.log(`Torvo Chess is served at ${url}  (Ctrl-C stops the server)`);
  } catch (error) {
    console.error(`serve.mjs: cannot serve on port ${port}: ${error.code || error.message}`);
    process.exit(1);
  }
}
