// How well the page's review marks agree with a reference engine's marks on the same scale: each
// game of bench/games/famous.pgn is reviewed in the page (Debian's chromium, the WebAssembly
// engine) at each time per position, and every position of it is searched by the reference engine
// (Debian's stockfish, one thread, to a fixed depth); both sets of evaluations are judged by the
// page's own judge() (review.js: 5, 10 and 15 points of expected score). A measurement, not a
// test: it prints figures and never fails on them. The reference is never shipped or used by the
// page.
//
//   node bench/review-agreement.mjs [--times MS,MS...] [--depth D] [--reference ENGINE]
//
// --times: the page's times per position (its choices: 100, 300, 1000, 3000; default 300,1000);
// --depth: the reference's depth (default 16); --reference: its path (default /usr/games/stockfish).
// For each time it prints, per game and in all: the moves, the moves each side's review marked,
// the moves both marked, those of them with the same mark, and the moves whose mark (or none)
// is the same.
import { chromium } from 'playwright-core';
import { spawn } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { startServer } from '../serve.mjs';
import { readGame, splitGames } from '../src/pgn.js';
import { ReviewRun, judge } from '../src/review.js';
import { whiteScore } from '../src/notation.js';
import { parseBestMove, parseInfo } from '../src/uci.js';
import { START_FEN } from '../src/gametree.js';

const here = dirname(fileURLToPath(import.meta.url));
const options = { times: '300,1000', depth: '16', reference: '/usr/games/stockfish' };
for (let i = 2; i < process.argv.length; i += 2) options[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
const times = options.times.split(',').map(Number);
const depth = Number(options.depth);
const games = splitGames(readFileSync(join(here, 'games', 'famous.pgn'), 'utf8'));

/** A UCI engine as a child process: send lines, wait for a line that matches. */
function uciEngine(path) {
  const child = spawn(path, [], { stdio: ['pipe', 'pipe', 'ignore'] });
  let buffer = '';
  let waiting = null;
  const lines = [];
  child.stdout.on('data', (data) => {
    buffer += data;
    let end;
    while ((end = buffer.indexOf('\n')) >= 0) {
      const line = buffer.slice(0, end).trim();
      buffer = buffer.slice(end + 1);
      lines.push(line);
      if (waiting && waiting.match(line)) {
        const done = waiting.done;
        waiting = null;
        done(lines.splice(0));
      }
    }
  });
  const send = (line) => child.stdin.write(`${line}\n`);
  const until = (match) => new Promise((done) => { waiting = { match, done }; });
  return { send, until, quit: () => { send('quit'); child.stdin.end(); } };
}

/** The reference engine's evaluations of every position of a game's main line, judged. */
async function referenceMarks(game, engine) {
  const tree = readGame(game);
  const run = new ReviewRun(tree, 0);
  while (!run.done) {
    const node = run.current();
    const moves = tree.uciMoves(node);
    const base = tree.startFen === START_FEN ? 'position startpos' : `position fen ${tree.startFen}`;
    engine.send(moves.length > 0 ? `${base} moves ${moves.join(' ')}` : base);
    engine.send(`go depth ${depth}`);
    const lines = await engine.until((line) => line.startsWith('bestmove'));
    let last = null;
    for (const line of lines) {
      const info = parseInfo(line);
      if (info && info.score && !info.score.bound && (info.multipv || 1) === 1) last = info;
    }
    const turn = /** @type {'w' | 'b'} */ (node.fen.split(' ')[1]);
    run.record(last ? whiteScore(last.score, turn) : null, parseBestMove(lines.at(-1)) || '', last ? last.depth || 0 : 0);
  }
  judge(tree);
  return tree.mainline().map((n) => n.mark || '');
}

/** The page's review of a game at ms per position: the mark of every move of the main line. */
async function pageMarks(page, game, ms) {
  await page.click('#new-game');
  await page.fill('#import-text', game);
  await page.click('#import-form button[type="submit"]');
  await page.selectOption('#review-time', String(ms));
  await page.click('#review');
  await page.waitForFunction(() => document.getElementById('review-progress').hidden &&
    document.querySelectorAll('#review-summary p').length >= 2, null, { timeout: 0, polling: 200 });
  return page.$$eval('#moves > button.move', (buttons) =>
    buttons.map((b) => ['inaccuracy', 'mistake', 'blunder'].find((m) => b.classList.contains(m)) || ''));
}

function compare(ours, theirs) {
  const count = { moves: ours.length, ours: 0, theirs: 0, both: 0, same: 0, equal: 0 };
  ours.forEach((mark, i) => {
    if (mark) count.ours += 1;
    if (theirs[i]) count.theirs += 1;
    if (mark && theirs[i]) count.both += 1;
    if (mark && mark === theirs[i]) count.same += 1;
    if (mark === theirs[i]) count.equal += 1;
  });
  return count;
}

const row = (name, c) => `${name.padEnd(28)} ${String(c.moves).padStart(5)} ${String(c.ours).padStart(6)} ${String(c.theirs).padStart(9)} ` +
  `${String(c.both).padStart(5)} ${String(c.same).padStart(5)} ${String(c.equal).padStart(6)} (${(100 * c.equal / Math.max(1, c.moves)).toFixed(0)}%)`;

const reference = uciEngine(options.reference);
reference.send('uci');
await reference.until((l) => l === 'uciok');
for (const line of ['setoption name Threads value 1', 'setoption name Hash value 64', 'isready']) reference.send(line);
await reference.until((l) => l === 'readyok');
console.log(`reference: ${options.reference} at depth ${depth}`);
const theirs = [];
for (const game of games) theirs.push(await referenceMarks(game, reference));
reference.quit();

const { server, url } = await startServer(0);
const profile = mkdtempSync(join(tmpdir(), 'torvo-chromium-'));
const context = await chromium.launchPersistentContext(profile, {
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true,
  args: ['--headless', '--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking'],
});
try {
  const page = context.pages()[0] || (await context.newPage());
  await page.goto(url);
  await page.waitForFunction(() => document.body.dataset.ready === 'true', null, { timeout: 60000 });
  await page.selectOption('#side', 'both');
  for (const ms of times) {
    console.log(`\nthe page's review at ${ms / 1000} s a position`);
    console.log(`${'game'.padEnd(28)} moves marked reference  both  same  equal`);
    const total = { moves: 0, ours: 0, theirs: 0, both: 0, same: 0, equal: 0 };
    for (const [i, game] of games.entries()) {
      const started = Date.now();
      const c = compare(await pageMarks(page, game, ms), theirs[i]);
      for (const key of Object.keys(total)) total[key] += c[key];
      const tags = readGame(game).headers;
      console.log(`${row(`${tags.White.split(' ').at(-1)}-${tags.Black.split(' ').at(-1)} ${tags.Date.slice(0, 4)}`, c)}  ${((Date.now() - started) / 1000).toFixed(0)} s`);
    }
    console.log(row('all', total));
  }
} finally {
  await context.close();
  server.close();
  rmSync(profile, { recursive: true, force: true });
}
