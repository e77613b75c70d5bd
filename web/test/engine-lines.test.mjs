// The engine's side of the lines the page reads: runs the engine (ENGINE, default the native
// ../build/torvo, the same source as the page's WebAssembly) in UCI and checks that every kind
// of line the page depends on comes in the form its parser (src/uci.js) reads.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdtempSync, rmSync, copyFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseBestMove, parseBook, parseIdName, parseInfo, parseInfoString, parseOption } from '../src/uci.js';
import { startEngine } from './uci-driver.mjs';

const here = dirname(fileURLToPath(import.meta.url));
const program = resolve(process.env.ENGINE || join(here, '..', '..', 'build', 'torvo'));
const book = join(here, '..', 'dist', 'TorvoBook.bin');
const UCI_MOVE = /^[a-h][1-8][a-h][1-8][qrbn]?$/;

let engine;
let folder;

before(() => {
  assert.ok(existsSync(program), `${program} is missing: build the native engine first (or set ENGINE)`);
  folder = mkdtempSync(join(tmpdir(), 'torvo-lines-'));
  if (existsSync(book)) copyFileSync(book, join(folder, 'TorvoBook.bin'));
  engine = startEngine(program, ['uci'], folder);
});

after(async () => {
  await engine.close();
  rmSync(folder, { recursive: true, force: true });
});

test('the uci reply: a name and options the page can read, ended by uciok', async () => {
  engine.send('uci');
  const lines = await engine.until(/^uciok$/);
  assert.ok(lines.some((l) => parseIdName(l)), 'no id name');
  const options = lines.filter((l) => l.startsWith('option'));
  assert.ok(options.length > 0, 'no options');
  for (const line of options) {
    const option = parseOption(line);
    assert.ok(option && option.name && option.type, line);
    if (option.type === 'spin') assert.ok(option.min !== undefined && option.max !== undefined && option.default !== undefined, line);
  }
  const names = options.map((l) => parseOption(l).name);
  for (const name of ['Hash', 'OwnBook']) assert.ok(names.includes(name), `no option ${name}`);
});

test('a search: info lines with depth, score and line, then the closing figures and bestmove', async () => {
  engine.send('setoption name OwnBook value false\nucinewgame');
  const cases = [
    // [position, go, what the last scored line must show]
    ['position fen 6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1', 'go depth 3', (info) => info.score.kind === 'mate' && info.score.value === 1 && info.pv[0] === 'a1a8'],
    ['position fen r2q1rk1/pp2bppp/2n1bn2/3p4/3P4/2NBPN2/PP3PPP/R1BQ1RK1 w - - 4 10', 'go depth 6', (info) => info.score.kind === 'cp' && info.depth === 6],
    ['position startpos moves e2e4 e7e5 g1f3', 'go movetime 200', (info) => info.score.kind === 'cp' && info.pv.length > 0],
  ];
  for (const [position, go, check] of cases) {
    engine.send(`${position}\n${go}`);
    const lines = await engine.until(/^bestmove/);
    const infos = lines.filter((l) => l.startsWith('info')).map((l) => [l, parseInfo(l)]);
    const scored = infos.filter(([, info]) => info && info.score);
    assert.ok(scored.length > 0, `${position}: no scored info line`);
    for (const [line, info] of scored) {
      assert.ok(info.depth >= 1 && Number.isInteger(info.nodes) && info.pv.length > 0, line);
      if (/ seldepth /.test(line)) assert.ok(Number.isInteger(info.seldepth) && info.seldepth >= 0, line);
      if (/ multipv /.test(line)) assert.ok(Number.isInteger(info.multipv) && info.multipv >= 1, line);
      assert.ok(info.pv.every((m) => UCI_MOVE.test(m)), line);
      assert.equal(line.split(' pv ')[1].trim().split(/\s+/).length, info.pv.length, `every move of the line is read: ${line}`);
    }
    assert.ok(check(scored[scored.length - 1][1]), `${position}: ${scored[scored.length - 1][0]}`);
    const best = parseBestMove(lines[lines.length - 1]);
    assert.ok(best && UCI_MOVE.test(best), lines[lines.length - 1]);
  }
});

test('several lines: each depth gives lines 1 to N, best first', async (t) => {
  engine.send('uci');
  const multi = (await engine.until(/^uciok$/)).map(parseOption).find((o) => o && o.name === 'MultiPV');
  if (!multi) {
    t.skip('this engine has no MultiPV option');
    return;
  }
  const count = Math.min(3, multi.max);
  engine.send(`setoption name MultiPV value ${count}\nposition fen r2q1rk1/pp2bppp/2n1bn2/3p4/3P4/2NBPN2/PP3PPP/R1BQ1RK1 w - - 4 10\ngo depth 5`);
  const lines = (await engine.until(/^bestmove/)).map((l) => [l, parseInfo(l)]).filter(([, info]) => info && info.score);
  const byDepth = new Map();
  for (const [line, info] of lines) {
    if (info.score.bound) continue;
    if (!byDepth.has(info.depth)) byDepth.set(info.depth, []);
    byDepth.get(info.depth).push([line, info]);
  }
  assert.ok(byDepth.size >= 5, `${byDepth.size} depths`);
  for (const [depth, group] of byDepth) {
    assert.deepEqual(group.map(([, info]) => info.multipv), Array.from({ length: count }, (_, i) => i + 1), `depth ${depth}`);
    const scores = group.map(([, info]) => info.score.value);
    assert.ok(scores.every((s, i) => i === 0 || s <= scores[i - 1]), `best first at depth ${depth}: ${scores}`);
    assert.equal(new Set(group.map(([, info]) => info.pv[0])).size, count, `different first moves at depth ${depth}`);
  }
  engine.send('setoption name MultiPV value 1');
});

test('no legal move: bestmove (none), which the page reads as no move', async () => {
  engine.send('position fen 8/8/8/8/8/5k2/8/5K1q w - - 0 1\ngo depth 2');
  const lines = await engine.until(/^bestmove/);
  assert.equal(parseBestMove(lines[lines.length - 1]), '');
});

test('book: the list of moves and shares, or none; a book move announced as Bookmoves', async () => {
  engine.send('setoption name OwnBook value true\nposition startpos\nbook');
  const [line] = (await engine.until(/^info string book/)).slice(-1);
  const moves = parseBook(line);
  if (existsSync(book)) {
    assert.ok(moves && moves.length > 0 && moves.every((m) => UCI_MOVE.test(m.move) && m.share >= 0 && m.share <= 100), line);
    engine.send('go movetime 100');
    const played = await engine.until(/^bestmove/);
    const note = played.find((l) => l.startsWith('info string'));
    assert.ok(note && parseInfoString(note).kind === 'bookmoves', `the book move's note: ${note}`);
  } else {
    assert.deepEqual(moves, [], line);
  }
  engine.send('position fen 8/8/8/8/8/8/8/k1K5 w - - 0 1\nbook');
  const [none] = (await engine.until(/^info string book/)).slice(-1);
  assert.deepEqual(parseBook(none), []);
});

test('refused input is reported in the forms the page recognises', async () => {
  const cases = [
    'position startpos moves e2e4 e9e5',
    'position fen 8/8/8 w - - 0 1',
  ];
  for (const command of cases) {
    engine.send(`${command}\nisready`);
    const lines = await engine.until(/^readyok/);
    const note = lines.find((l) => l.startsWith('info string'));
    assert.equal(note && parseInfoString(note).kind, 'refused', `${command}: ${note}`);
  }
});
