// How well the page's review marks agree with a reference engine's marks on the same scale: each
// game of bench/games/famous.pgn is reviewed in the page (Debian's chromium, the WebAssembly
// engine) at each choice of nodes per position, and every position of it is searched by the
// reference engine (Debian's stockfish, one thread, to a fixed depth); both sets of evaluations
// are judged by the page's own judge() (review.js: 5, 10 and 15 points of expected score). A
// measurement, not a test: it prints figures and never fails on them. The reference is never
// shipped or used by the page.
//
//   node bench/review-agreement.mjs [--nodes N,N...] [--depth D] [--reference ENGINE] [--repeat R]
//
//   [--detail yes]
// --nodes: the page's nodes per position (its choices: 250000, 1000000, 4000000; default
// 250000,1000000); --depth: the reference's depth (default 18); --reference: its path (default
// /usr/games/stockfish); --repeat: how many times the page reviews each game (default 1; from 2
// on it counts the moves whose mark changed from one review to the next). The reference's
// evaluations are kept in ../build-wasm/review-reference.json for the same games, engine and depth;
// --detail: after each game, the moves the page and the reference do not mark the same (a mistake
// or a blunder for either), with both evaluations before and after.
// For each choice of nodes it prints, per game: the moves, the marks of each side, the moves with
// the same mark (or none) and the time; then for blunders (??) and mistakes (?): how many each
// side marked, how many both, the precision (of the page's, the share the reference marks the
// same or, for "within one", one grade milder at most: ?? as ?, ? as ?!) and the recall (of the
// reference's, the share the page marks the same, or within one grade).
import { chromium } from 'playwright-core';
import { spawn } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createHash } from 'node:crypto';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { startServer } from '../serve.mjs';
import { readGame, splitGames } from '../src/pgn.js';
import { ReviewRun, judge } from '../src/review.js';
import { scoreText, whiteScore } from '../src/notation.js';
import { parseBestMove, parseIdName, parseInfo } from '../src/uci.js';
import { START_FEN } from '../src/gametree.js';

const here = dirname(fileURLToPath(import.meta.url));
const options = { nodes: '250000,1000000', depth: '18', reference: '/usr/games/stockfish', repeat: '1' };
for (let i = 2; i < process.argv.length; i += 2) options[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];
const nodeChoices = options.nodes.split(',').map(Number);
const depth = Number(options.depth);
const repeat = Math.max(1, Number(options.repeat));
const gamesText = readFileSync(join(here, 'games', 'famous.pgn'), 'utf8');
const games = splitGames(gamesText);
const cacheFile = join(here, '..', '..', 'build-wasm', 'review-reference.json');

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

/** The reference engine's evaluation of every position of a game's main line (null: ended). */
async function referenceEvals(game, engine) {
  const tree = readGame(game);
  const run = new ReviewRun(tree, 0);
  // The reference's evaluations only: no deeper second look.
  run.deeperQueued = true;
  for (let search = run.current(); search; search = run.current()) {
    const { node, turn } = search;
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
    run.record(last ? whiteScore(last.score, turn) : null, parseBestMove(lines.at(-1)) || '', last ? last.depth || 0 : 0);
  }
  return [tree.root, ...tree.mainline()].map((n) => n.eval);
}

/** The marks of a game's main line judged from the evaluations of its positions. */
function judged(game, evals) {
  const tree = readGame(game);
  [tree.root, ...tree.mainline()].forEach((n, i) => { n.eval = evals[i]; });
  judge(tree);
  return tree.mainline().map((n) => n.mark || '');
}

/** The reference's evaluations of every game, from the cache when it has them. */
async function referenceAll() {
  const engine = uciEngine(options.reference);
  engine.send('uci');
  const name = (await engine.until((l) => l === 'uciok')).map(parseIdName).find(Boolean) || options.reference;
  const key = createHash('sha256').update(`${name}\n${depth}\n${gamesText}`).digest('hex');
  console.log(`reference: ${name} (${options.reference}) at depth ${depth}, one thread`);
  if (existsSync(cacheFile)) {
    const cached = JSON.parse(readFileSync(cacheFile, 'utf8'));
    if (cached.key === key) {
      engine.quit();
      return cached.evals;
    }
  }
  for (const line of ['setoption name Threads value 1', 'setoption name Hash value 64', 'isready']) engine.send(line);
  await engine.until((l) => l === 'readyok');
  const evals = [];
  for (const game of games) {
    engine.send('ucinewgame');
    evals.push(await referenceEvals(game, engine));
  }
  engine.quit();
  writeFileSync(cacheFile, JSON.stringify({ key, evals }));
  return evals;
}

/** The page's review of a game at so many nodes per position: the mark of every move of the main line. */
async function pageMarks(page, game, nodes) {
  await page.click('#new-game');
  await page.fill('#import-text', game);
  await page.click('#import-form button[type="submit"]');
  await page.selectOption('#review-nodes', String(nodes));
  await page.click('#review');
  await page.waitForFunction(() => document.getElementById('review-progress').hidden &&
    document.querySelectorAll('#review-summary p').length >= 2, null, { timeout: 0, polling: 200 });
  const marks = await page.$$eval('#moves > button.move', (buttons) =>
    buttons.map((b) => ['inaccuracy', 'mistake', 'blunder'].find((m) => b.classList.contains(m)) || ''));
  return { marks, pgn: await page.inputValue('#pgn') };
}

/**
 * The moves that the page or the reference marked a mistake or a blunder and the other did not
 * mark the same: the move, both marks and both evaluations before and after it.
 */
function differences(game, ours, pgn, evals) {
  const SIGN = { '': '-', inaccuracy: '?!', mistake: '?', blunder: '??' };
  const page = [null, ...readGame(pgn).mainline().map((n) => ((n.commands || []).find((c) => c.startsWith('%eval')) || '').slice(6))];
  const theirs = judged(game, evals);
  const moves = readGame(game).mainline();
  const lines = [];
  moves.forEach((node, i) => {
    if (ours[i] === theirs[i] || (GRADE[ours[i]] < 2 && GRADE[theirs[i]] < 2)) return;
    const number = `${Math.floor(i / 2) + 1}${i % 2 ? '...' : '.'}${node.san}`;
    lines.push(`    ${number.padEnd(12)} page ${SIGN[ours[i]].padEnd(2)} ${String(page[i] ?? '').padStart(6)} → ${page[i + 1].padEnd(6)}` +
      `  reference ${SIGN[theirs[i]].padEnd(2)} ${scoreText(evals[i].score).padStart(6)} → ${scoreText(evals[i + 1].score)}`);
  });
  return lines;
}

const GRADE = { '': 0, inaccuracy: 1, mistake: 2, blunder: 3 };
const newCount = () => ({ moves: 0, ours: 0, theirs: 0, equal: 0, changed: 0,
  grades: { 3: { ours: 0, theirs: 0, both: 0, oursNear: 0, theirsNear: 0 }, 2: { ours: 0, theirs: 0, both: 0, oursNear: 0, theirsNear: 0 } } });

/** Adds a game's marks to the counts: of each grade, the page's, the reference's, both, within one. */
function compare(count, ours, theirs) {
  ours.forEach((mark, i) => {
    const [a, b] = [GRADE[mark], GRADE[theirs[i]]];
    count.moves += 1;
    if (a) count.ours += 1;
    if (b) count.theirs += 1;
    if (a === b) count.equal += 1;
    for (const grade of [3, 2]) {
      const g = count.grades[grade];
      if (a === grade) g.ours += 1;
      if (b === grade) g.theirs += 1;
      if (a === grade && b === grade) g.both += 1;
      if (a === grade && b >= grade - 1) g.oursNear += 1;
      if (b === grade && a >= grade - 1) g.theirsNear += 1;
    }
  });
}

const share = (part, whole) => (whole === 0 ? '   -' : `${((100 * part) / whole).toFixed(0).padStart(3)}%`);
const gameName = (game) => {
  const tags = readGame(game).headers;
  return `${tags.White.split(' ').at(-1)}-${tags.Black.split(' ').at(-1)} ${tags.Date.slice(0, 4)}`;
};

const reference = await referenceAll();
const theirs = games.map((game, i) => judged(game, reference[i]));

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
  for (const nodes of nodeChoices) {
    console.log(`\nthe page's review at ${nodes} nodes a position`);
    console.log(`${'game'.padEnd(28)} moves marked reference equal${repeat > 1 ? ' changed' : ''}   time`);
    const total = newCount();
    let seconds = 0;
    for (const [i, game] of games.entries()) {
      const count = newCount();
      let previous = null;
      let took = 0;
      /** @type {string[]} */
      const details = [];
      for (let r = 0; r < repeat; r += 1) {
        const started = Date.now();
        const { marks: ours, pgn } = await pageMarks(page, game, nodes);
        if (!previous && options.detail) details.push(...differences(game, ours, pgn, reference[i]));
        took += (Date.now() - started) / 1000;
        if (previous) count.changed += ours.filter((m, k) => m !== previous[k]).length;
        if (!previous) compare(count, ours, theirs[i]);
        previous = ours;
      }
      seconds += took / repeat;
      for (const key of ['moves', 'ours', 'theirs', 'equal', 'changed']) total[key] += count[key];
      for (const grade of [3, 2]) for (const key of Object.keys(count.grades[grade])) total.grades[grade][key] += count.grades[grade][key];
      console.log(`${gameName(game).padEnd(28)} ${String(count.moves).padStart(5)} ${String(count.ours).padStart(6)} ` +
        `${String(count.theirs).padStart(9)} ${String(count.equal).padStart(5)}${repeat > 1 ? String(count.changed).padStart(8) : ''} ` +
        `${(took / repeat).toFixed(0).padStart(5)} s`);
      for (const line of details) console.log(line);
    }
    console.log(`${'all'.padEnd(28)} ${String(total.moves).padStart(5)} ${String(total.ours).padStart(6)} ` +
      `${String(total.theirs).padStart(9)} ${String(total.equal).padStart(5)}${repeat > 1 ? String(total.changed).padStart(8) : ''} ` +
      `${seconds.toFixed(0).padStart(5)} s`);
    console.log('mark  page reference both  precision (same, within one)  recall (same, within one)');
    for (const [grade, sign] of [[3, '??'], [2, '? ']]) {
      const g = total.grades[grade];
      console.log(`${sign}   ${String(g.ours).padStart(5)} ${String(g.theirs).padStart(9)} ${String(g.both).padStart(4)}  ` +
        `${share(g.both, g.ours)} ${share(g.oursNear, g.ours)}                    ${share(g.both, g.theirs)} ${share(g.theirsNear, g.theirs)}`);
    }
  }
} finally {
  await context.close();
  server.close();
  rmSync(profile, { recursive: true, force: true });
}
