// Speed of the web page: the size of its files, the bytes a first load and a reload take from the
// server, the time from opening the page until the board can be played, and the search speed in the browser beside the native build on the
// same searches. A measurement, not a test: it prints figures and never fails on them.
//
//   node bench/speed.mjs [--native ENGINE] [--depth D] [--positions N] [--loads N] [--rounds N]
//                        [--hash MIB,MIB...] [--options NAME=VALUE,NAME=VALUE...] [--threads N]
//
// ENGINE is the native engine (default ../build/torvo). Each of the first N benchmark positions
// (bench/positions.txt, default 10) is searched to depth D (default 23, about a second or more
// per search; at depths of a few milliseconds the clock's steps decide) after "ucinewgame",
// without the book, once in the page's engine and once in the native one, both through UCI;
// the node counts must agree (the same search), so the speed ratio is the ratio of the times.
// This is done with each hash size of --hash (default 96,1): the default 96 MiB, whose fresh
// allocation the native build pays for in page faults during the search, and 1 MiB, which
// leaves the search speed alone. --options sets UCI options in both engines before every search
// (e.g. "Search=strong,UseNetwork=true": the strong search with the evaluation network).
// The two take turns position by position, --rounds times (default 3), and the shortest time of
// each search counts, which keeps other work on the machine from favouring either. The page is
// opened --loads times (default 5), each time in a fresh browser profile. Last, the same searches
// with --threads threads (default 2; 1 leaves this out) in both, once each with the first hash
// size: their node counts differ from run to run, and the figure is nodes per second per thread.
// The speeds are those of the build the page loads in this browser (its SIMD build with threads
// when the page is cross-origin isolated, as serve.mjs makes it).
import { chromium } from 'playwright-core';
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs';
import os, { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';
import { startServer } from '../serve.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const repository = resolve(here, '..', '..');
const options = { native: join(repository, 'build', 'torvo'), depth: 23, positions: 10, loads: 5, rounds: 3, hash: '96,1', options: '', threads: 2 };
for (let i = 2; i < process.argv.length; i += 2) options[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
const depth = Number(options.depth);
// The "setoption" lines of --options, sent before every search.
const setOptions = String(options.options).split(',').filter(Boolean).map((pair) => {
  const at = pair.indexOf('=');
  return `setoption name ${pair.slice(0, at)} value ${pair.slice(at + 1)}`;
});
const fens = readFileSync(join(repository, 'bench', 'positions.txt'), 'utf8')
  .split('\n').map((l) => l.trim()).filter(Boolean).slice(0, Number(options.positions));
const chromiumArgs = [
  '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
];

async function openBrowser() {
  const profile = mkdtempSync(join(tmpdir(), 'torvo-chromium-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: chromiumArgs,
  });
  const close = async () => {
    await context.close();
    rmSync(profile, { recursive: true, force: true });
  };
  return { page: context.pages()[0] || (await context.newPage()), close };
}

// The last "info ... nodes N ... time T" line before "bestmove", as {nodes, ms}.
function lastInfo(lines) {
  let result = null;
  for (const line of lines) {
    const words = line.split(/\s+/);
    const nodes = words.indexOf('nodes');
    const time = words.indexOf('time');
    if (words[0] === 'info' && nodes > 0 && time > 0)
      result = { nodes: Number(words[nodes + 1]), ms: Number(words[time + 1]) };
  }
  return result;
}

// One search in the page's engine: the lines it printed up to "bestmove".
function browserSearch(page, fen, hash, threads = 1) {
  return page.evaluate(async ({ fen, depth, hash, setOptions, threads }) => {
    const engine = window.torvo.engine;
    const lines = [];
    const keep = engine.onLine;
    engine.onLine = (text) => lines.push(text);
    const done = engine.expect('bestmove');
    engine.send('setoption name OwnBook value false');
    for (const line of setOptions) engine.send(line);
    engine.send(`setoption name Hash value ${hash}`);
    engine.send(`setoption name Threads value ${threads}`);
    engine.send('ucinewgame');
    engine.send(`position fen ${fen}`);
    engine.send(`go depth ${depth}`);
    await done;
    engine.onLine = keep;
    return lines;
  }, { fen, depth, hash, setOptions, threads });
}

// The native engine in UCI mode through a pipe; search(fen, hash) resolves with the lines it
// printed up to "bestmove".
function startNative() {
  const child = spawn(options.native, [], { cwd: tmpdir(), stdio: ['pipe', 'pipe', 'inherit'] });
  let text = '';
  let lines = [];
  let waiting = null;
  let failure = null;
  child.on('error', (error) => {
    failure = error;
    if (waiting) waiting.reject(error);
  });
  child.stdout.on('data', (chunk) => {
    text += chunk;
    let end;
    while ((end = text.indexOf('\n')) >= 0) {
      const line = text.slice(0, end).trim();
      text = text.slice(end + 1);
      lines.push(line);
      if ((line === 'uciok' || line.startsWith('bestmove')) && waiting) {
        const [answer, got] = [waiting, lines];
        waiting = null;
        lines = [];
        answer.resolve(got);
      }
    }
  });
  const ask = (commands) => new Promise((resolve, reject) => {
    if (failure) return reject(failure);
    waiting = { resolve, reject };
    child.stdin.write(commands);
  });
  return {
    started: ask('uci\n'),
    search: (fen, hash, threads = 1) => ask('setoption name OwnBook value false\n' + setOptions.map((l) => `${l}\n`).join('') +
      `setoption name Hash value ${hash}\nsetoption name Threads value ${threads}\nucinewgame\nposition fen ${fen}\ngo depth ${depth}\n`),
    close: () => child.stdin.end('quit\n'),
  };
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
// Every answer of the server is counted: the bytes of its body as sent (compressed).
let served = { requests: 0, bytes: 0, notModified: 0 };
const { server, url } = await startServer(0, (path, status, bytes) => {
  served.requests += 1;
  served.bytes += bytes;
  if (status === 304) served.notModified += 1;
});
try {
  const dist = join(here, '..', 'dist');
  console.log('Sizes (web/dist; the page loads one of the three builds of the engine)');
  for (const name of ['torvo-threads.wasm', 'torvo.wasm', 'torvo-plain.wasm']) {
    const wasm = readFileSync(join(dist, name));
    console.log(`  ${name.padEnd(18)} ${wasm.length} bytes (${gzipSync(wasm, { level: 9 }).length} gzipped)`);
  }
  for (const name of ['index.html', 'torvo-threads.js', 'torvo-threads.worker.js', 'torvo.js', 'torvo-plain.js', 'app.js', 'app.css',
    'engine-worker.js', 'TorvoBook.bin', 'sw.js']) {
    try {
      console.log(`  ${name.padEnd(16)} ${statSync(join(dist, name)).size} bytes (${statSync(join(dist, `${name}.br`)).size} as sent with brotli)`);
    } catch {
      console.log(`  ${name.padEnd(16)} missing`);
    }
  }

  console.log('\nBytes from the server (bodies as sent, compressed; headers not counted)');
  {
    const { page, close } = await openBrowser();
    served = { requests: 0, bytes: 0, notModified: 0 };
    await page.goto(url);
    await page.waitForFunction(() => document.body.dataset.ready === 'true', null, { timeout: 60000 });
    await page.waitForFunction(() => document.body.dataset.offline === 'ready', null, { timeout: 60000 });
    await page.waitForTimeout(500);
    console.log(`  first load (until the engine is ready and the page is kept for offline use): ${served.bytes} bytes in ` +
      `${served.requests} answers (${served.notModified} of them 304)`);
    served = { requests: 0, bytes: 0, notModified: 0 };
    await page.reload();
    await page.waitForFunction(() => document.body.dataset.ready === 'true', null, { timeout: 60000 });
    await page.waitForTimeout(500);
    console.log(`  reload: ${served.bytes} bytes in ${served.requests} answers (${served.notModified} of them 304)`);
    await close();
  }

  console.log(`\nOpening the page (${options.loads} loads, each in a fresh profile), ms from navigation start`);
  const shown = [];
  const ready = [];
  const loaded = [];
  for (let i = 0; i < Number(options.loads); ++i) {
    const { page, close } = await openBrowser();
    await page.goto(url);
    await page.waitForFunction(() => document.body.dataset.ready === 'true', null, { timeout: 60000 });
    const t = await page.evaluate(() => window.torvo.timings);
    shown.push(t.boardShown);
    ready.push(t.engineReady);
    loaded.push(t.engineLoaded);
    console.log(`  load ${i + 1}: board drawn ${t.boardShown.toFixed(0)}, engine loaded ${t.engineLoaded.toFixed(0)}, ` +
      `engine ready (board playable) ${t.engineReady.toFixed(0)}`);
    await close();
  }
  console.log(`  median: board drawn ${median(shown).toFixed(0)} ms, engine loaded ${median(loaded).toFixed(0)} ms, ` +
    `board playable ${median(ready).toFixed(0)} ms`);

  console.log(`\nSearch speed: ${fens.length} benchmark positions to depth ${depth}, no book` +
    (setOptions.length ? `, ${setOptions.join(', ')}` : ''));
  const loadBefore = os.loadavg().map((l) => l.toFixed(2)).join(' ');
  const { page, close } = await openBrowser();
  await page.goto(url);
  await page.waitForFunction(() => document.body.dataset.ready === 'true', null, { timeout: 60000 });
  const userAgent = await page.evaluate(() => navigator.userAgent);
  const build = await page.evaluate(() => document.body.dataset.engineBuild);
  const native = startNative();
  await native.started;
  for (const hash of String(options.hash).split(',').map(Number)) {
    console.log(`\n  Hash ${hash} MiB, renewed before every search ("ucinewgame")`);
    // The machine may be busy with other work: each position is searched by both engines in
    // turn, --rounds times, and the shortest time of each is kept.
    const inBrowser = [];
    const inNative = [];
    for (let round = 0; round < Number(options.rounds); ++round) {
      for (let i = 0; i < fens.length; ++i) {
        const b = lastInfo(await browserSearch(page, fens[i], hash));
        const n = lastInfo(await native.search(fens[i], hash));
        if (!inBrowser[i] || b.ms < inBrowser[i].ms) inBrowser[i] = b;
        if (!inNative[i] || n.ms < inNative[i].ms) inNative[i] = n;
      }
    }
    console.log('  position      nodes (browser)   ms   nodes (native)   ms');
    const total = { browserNodes: 0, browserMs: 0, nativeNodes: 0, nativeMs: 0 };
    let same = true;
    fens.forEach((fen, i) => {
      const b = inBrowser[i];
      const n = inNative[i];
      same = same && b.nodes === n.nodes;
      total.browserNodes += b.nodes;
      total.browserMs += b.ms;
      total.nativeNodes += n.nodes;
      total.nativeMs += n.ms;
      console.log(`  ${String(i + 1).padStart(8)} ${String(b.nodes).padStart(18)} ${String(b.ms).padStart(5)} ` +
        `${String(n.nodes).padStart(16)} ${String(n.ms).padStart(5)}`);
    });
    const nps = (nodes, ms) => Math.round((nodes * 1000) / Math.max(ms, 1));
    const browserNps = nps(total.browserNodes, total.browserMs);
    const nativeNps = nps(total.nativeNodes, total.nativeMs);
    console.log(`  browser: ${total.browserNodes} nodes in ${total.browserMs} ms, ${browserNps} nodes/s per thread (1 thread)`);
    console.log(`  native:  ${total.nativeNodes} nodes in ${total.nativeMs} ms, ${nativeNps} nodes/s per thread (1 thread)`);
    console.log(`  same node counts: ${same ? 'yes' : 'NO'}; ` +
      `browser speed / native speed: ${(browserNps / nativeNps).toFixed(2)}`);
  }
  const threads = Number(options.threads);
  if (threads > 1) {
    const hash = Number(String(options.hash).split(',')[0]);
    console.log(`\n  ${threads} threads, Hash ${hash} MiB, each search once (node counts differ between runs)`);
    const total = { browserNodes: 0, browserMs: 0, nativeNodes: 0, nativeMs: 0 };
    for (const fen of fens) {
      const b = lastInfo(await browserSearch(page, fen, hash, threads));
      const n = lastInfo(await native.search(fen, hash, threads));
      total.browserNodes += b.nodes;
      total.browserMs += b.ms;
      total.nativeNodes += n.nodes;
      total.nativeMs += n.ms;
    }
    const perThread = (nodes, ms) => Math.round((nodes * 1000) / Math.max(ms, 1) / threads);
    const browserNps = perThread(total.browserNodes, total.browserMs);
    const nativeNps = perThread(total.nativeNodes, total.nativeMs);
    console.log(`  browser: ${total.browserNodes} nodes in ${total.browserMs} ms, ${browserNps} nodes/s per thread`);
    console.log(`  native:  ${total.nativeNodes} nodes in ${total.nativeMs} ms, ${nativeNps} nodes/s per thread`);
    console.log(`  browser speed per thread / native speed per thread: ${(browserNps / nativeNps).toFixed(2)}`);
  }
  console.log(`\n  browser: ${userAgent} (engine build: ${build})\n  native:  ${options.native}`);
  console.log(`  load average before and after: ${loadBefore} / ${os.loadavg().map((l) => l.toFixed(2)).join(' ')}`);
  native.close();
  await close();
} finally {
  server.close();
}
