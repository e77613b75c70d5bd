// Builds the page into dist/: the bundled page script and style sheet (esbuild), the engine's
// worker, the WebAssembly engine from ../build-wasm, the opening book made smaller for the page
// (tools/trim-book.mjs), the web app manifest and the service worker with the list of this
// version's files. Every file that compresses gets a .gz and a .br beside it for serve.mjs.
// Usage: node build.mjs [ENGINE_DIR]
import { build } from 'esbuild';
import { createHash } from 'node:crypto';
import { copyFileSync, existsSync, mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { brotliCompressSync, constants, gzipSync } from 'node:zlib';
import { trimBook } from './tools/trim-book.mjs';
import { ENGINE_FILES } from './src/engine.js';

const here = dirname(fileURLToPath(import.meta.url));
const engineDir = resolve(process.argv[2] || join(here, '..', 'build-wasm'));
const out = join(here, 'dist');
const src = join(here, 'src');

rmSync(out, { recursive: true, force: true });
mkdirSync(out, { recursive: true });

await build({
  entryPoints: { app: join(src, 'main.js'), 'engine-worker': join(src, 'engine-worker.js') },
  bundle: true,
  format: 'iife',
  target: ['es2020'],
  minify: true,
  sourcemap: true,
  outdir: out,
  loader: { '.svg': 'dataurl', '.png': 'dataurl' },
  logLevel: 'warning',
});
for (const name of ['index.html', 'manifest.webmanifest', 'icon.svg', 'openings.tsv']) copyFileSync(join(src, name), join(out, name));

// The three builds of the engine: engineDir holds torvo.js (SIMD, one thread), its siblings
// engineDir-threads and engineDir-plain the others (scripts/web.sh builds all three).
const engineFiles = [];
for (const [dir, names] of [
  [engineDir, ENGINE_FILES.simd],
  [`${engineDir}-threads`, ENGINE_FILES.threads],
  [`${engineDir}-plain`, ENGINE_FILES.plain],
]) {
  for (const name of names) {
    const file = join(dir, name);
    if (!existsSync(file)) {
      console.error(`build.mjs: ${file} is missing; build the WebAssembly engine first (scripts/web.sh does)`);
      process.exit(1);
    }
    copyFileSync(file, join(out, name));
    engineFiles.push(name);
  }
}
const book = join(engineDir, 'TorvoBook.bin');
if (existsSync(book)) {
  const summary = trimBook(book, join(out, 'TorvoBook.bin'));
  console.log(`build.mjs: opening book ${summary}`);
} else {
  console.warn('build.mjs: no TorvoBook.bin beside the engine; the page plays without a book');
}

// The service worker keeps every file the page needs (not the source maps) under this version,
// the engine's only for the build the page loads.
const everyFile = readdirSync(out).filter((f) => !f.endsWith('.map')).sort();
const files = everyFile.filter((f) => !engineFiles.includes(f));
const version = createHash('sha256');
for (const f of everyFile) version.update(f).update(readFileSync(join(out, f)));
const sw = readFileSync(join(src, 'sw.js'), 'utf8')
  .replace('__VERSION__', version.digest('hex').slice(0, 16))
  .replace('__FILES__', JSON.stringify(['./', ...files]).replace(/'/g, "\\'"))
  .replace('__ENGINE_FILES__', JSON.stringify(engineFiles).replace(/'/g, "\\'"));
writeFileSync(join(out, 'sw.js'), sw);

// Compressed copies for the server to send to browsers that take them.
const COMPRESSED = /\.(html|js|css|map|wasm|bin|svg|webmanifest|tsv)$/;
for (const f of readdirSync(out)) {
  if (!COMPRESSED.test(f)) continue;
  const body = readFileSync(join(out, f));
  writeFileSync(join(out, `${f}.gz`), gzipSync(body, { level: 9 }));
  writeFileSync(join(out, `${f}.br`), brotliCompressSync(body, {
    params: { [constants.BROTLI_PARAM_QUALITY]: 11, [constants.BROTLI_PARAM_SIZE_HINT]: body.length },
  }));
}
console.log(`build.mjs: page written to ${out}`);
