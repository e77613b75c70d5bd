// Builds the page into dist/: the bundled page script and style sheet (esbuild), the engine's
// worker, the WebAssembly engine from ../build-wasm and the opening book from ../build-wasm
// (scripts/web.sh makes both). Usage: node build.mjs [ENGINE_DIR]
import { build } from 'esbuild';
import { copyFileSync, existsSync, mkdirSync, rmSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const engineDir = resolve(process.argv[2] || join(here, '..', 'build-wasm'));
const out = join(here, 'dist');

rmSync(out, { recursive: true, force: true });
mkdirSync(out, { recursive: true });

await build({
  entryPoints: { app: join(here, 'src', 'main.js'), 'engine-worker': join(here, 'src', 'engine-worker.js') },
  bundle: true,
  format: 'iife',
  target: ['es2020'],
  minify: true,
  sourcemap: true,
  outdir: out,
  loader: { '.svg': 'dataurl', '.png': 'dataurl' },
  logLevel: 'warning',
});
copyFileSync(join(here, 'src', 'index.html'), join(out, 'index.html'));

for (const name of ['torvo.js', 'torvo.wasm']) {
  const file = join(engineDir, name);
  if (!existsSync(file)) {
    console.error(`build.mjs: ${file} is missing; build the WebAssembly engine first (scripts/web.sh does)`);
    process.exit(1);
  }
  copyFileSync(file, join(out, name));
}
const book = join(engineDir, 'TorvoBook.bin');
if (existsSync(book)) copyFileSync(book, join(out, 'TorvoBook.bin'));
else console.warn('build.mjs: no TorvoBook.bin beside the engine; the page plays without a book');
console.log(`build.mjs: page written to ${out}`);
