// The page's reading of the engine's output, on lines the engine printed (captured from
// "torvo uci"), plus the forms of seldepth and MultiPV lines the page is ready for.
// engine-lines.test.mjs checks from the other side that the engine still prints these forms.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { parseBestMove, parseBook, parseIdName, parseInfo, parseInfoString, parseOption } from '../src/uci.js';

const INFO_CASES = [
  ['info depth 1 seldepth 1 score mate 1 nodes 21 nps 2100 time 0 hashfull 0 pv a1a8',
    { depth: 1, seldepth: 1, multipv: 1, score: { kind: 'mate', value: 1, bound: '' }, nodes: 21, nps: 2100, time: 0, hashfull: 0, pv: ['a1a8'] }],
  ['info depth 9 seldepth 24 score cp 104 nodes 967068 nps 1842034 time 525 hashfull 21 pv c1d2 a8c8 a1c1 c6b4 d3e2 f6e4 c3e4 d5e4 c1c8 d8c8',
    { depth: 9, seldepth: 24, multipv: 1, score: { kind: 'cp', value: 104, bound: '' }, nodes: 967068, nps: 1842034, time: 525, hashfull: 21,
      pv: ['c1d2', 'a8c8', 'a1c1', 'c6b4', 'd3e2', 'f6e4', 'c3e4', 'd5e4', 'c1c8', 'd8c8'] }],
  // As the engine printed them before it gave the selective depth.
  ['info depth 9 score cp 104 nodes 967068 nps 1696610 time 570 hashfull 21 pv c1d2 a8c8',
    { depth: 9, multipv: 1, score: { kind: 'cp', value: 104, bound: '' }, nodes: 967068, nps: 1696610, time: 570, hashfull: 21, pv: ['c1d2', 'a8c8'] }],
  // The closing line of a search: figures, no score, no line.
  ['info nodes 967068 nps 1696610 time 570 hashfull 21',
    { multipv: 1, nodes: 967068, nps: 1696610, time: 570, hashfull: 21, pv: [] }],
  // No legal move: no line (and formerly an empty one).
  ['info depth 1 seldepth 0 score mate 0 nodes 2 nps 200 time 0 hashfull 21',
    { depth: 1, seldepth: 0, multipv: 1, score: { kind: 'mate', value: 0, bound: '' }, nodes: 2, nps: 200, time: 0, hashfull: 21, pv: [] }],
  ['info depth 1 score mate 0 nodes 2 nps 200 time 0 hashfull 21 pv',
    { depth: 1, multipv: 1, score: { kind: 'mate', value: 0, bound: '' }, nodes: 2, nps: 200, time: 0, hashfull: 21, pv: [] }],
  ['info depth 4 score cp -35 nodes 100 nps 1000 time 100 hashfull 0 pv e7e8q',
    { depth: 4, multipv: 1, score: { kind: 'cp', value: -35, bound: '' }, nodes: 100, nps: 1000, time: 100, hashfull: 0, pv: ['e7e8q'] }],
  // A fail high, as the engine announces one.
  ['info depth 7 score cp 45 lowerbound nodes 201136 nps 1547200 time 130 hashfull 5 pv c1d2',
    { depth: 7, multipv: 1, score: { kind: 'cp', value: 45, bound: 'lower' }, nodes: 201136, nps: 1547200, time: 130, hashfull: 5, pv: ['c1d2'] }],
  // Several lines (MultiPV 3), as the engine prints them.
  ['info depth 4 seldepth 18 multipv 2 score cp 87 nodes 41131 nps 1468964 time 28 hashfull 0 pv c1d2 a8c8 d1c2 d8c7',
    { depth: 4, seldepth: 18, multipv: 2, score: { kind: 'cp', value: 87, bound: '' }, nodes: 41131, nps: 1468964, time: 28, hashfull: 0,
      pv: ['c1d2', 'a8c8', 'd1c2', 'd8c7'] }],
  ['info depth 1 seldepth 1 multipv 1 score mate 1 nodes 41 nps 4100 time 0 hashfull 0 pv a1a8',
    { depth: 1, seldepth: 1, multipv: 1, score: { kind: 'mate', value: 1, bound: '' }, nodes: 41, nps: 4100, time: 0, hashfull: 0, pv: ['a1a8'] }],
  // The forms with the selective depth and several lines.
  ['info depth 12 seldepth 19 multipv 2 score cp -12 nodes 5 nps 6 time 7 hashfull 8 pv e2e4 e7e5',
    { depth: 12, seldepth: 19, multipv: 2, score: { kind: 'cp', value: -12, bound: '' }, nodes: 5, nps: 6, time: 7, hashfull: 8, pv: ['e2e4', 'e7e5'] }],
  ['info depth 12 seldepth 19 score mate -3 upperbound nodes 5 pv g1f3',
    { depth: 12, seldepth: 19, multipv: 1, score: { kind: 'mate', value: -3, bound: 'upper' }, nodes: 5, pv: ['g1f3'] }],
];

test('info lines with search figures', () => {
  for (const [line, expected] of INFO_CASES) assert.deepEqual(parseInfo(line), expected, line);
});

test('lines that are not search figures are not read as such', () => {
  for (const line of ['info string book none', 'info string Bookmoves: e2e4(39%)', 'bestmove e2e4', 'readyok', '']) {
    assert.equal(parseInfo(line), null, line);
  }
});

test('the best move', () => {
  const cases = [
    ['bestmove c1d2 ponder a8c8', 'c1d2'],
    ['bestmove e7e8q', 'e7e8q'],
    ['bestmove 0000', ''],
    ['bestmove (none)', ''],
    ['info depth 1', null],
  ];
  for (const [line, expected] of cases) assert.equal(parseBestMove(line), expected, line);
});

test('options of the uci reply', () => {
  const cases = [
    ['option name Hash type spin default 96 min 1 max 4096', { name: 'Hash', type: 'spin', default: '96', min: 1, max: 4096, vars: [] }],
    ['option name OwnBook type check default true', { name: 'OwnBook', type: 'check', default: 'true', vars: [] }],
    ['option name BookFile type string default TorvoBook.bin', { name: 'BookFile', type: 'string', default: 'TorvoBook.bin', vars: [] }],
    ['option name Clear Hash type button', { name: 'Clear Hash', type: 'button', vars: [] }],
    ['option name Move Overhead type spin default 30 min 0 max 5000', { name: 'Move Overhead', type: 'spin', default: '30', min: 0, max: 5000, vars: [] }],
    ['option name MultiPV type spin default 1 min 1 max 5', { name: 'MultiPV', type: 'spin', default: '1', min: 1, max: 5, vars: [] }],
    ['option name UCI_Elo type spin default 2000 min 1000 max 2400', { name: 'UCI_Elo', type: 'spin', default: '2000', min: 1000, max: 2400, vars: [] }],
    ['option name Style type combo default Solid var Solid var Risky play', { name: 'Style', type: 'combo', default: 'Solid', vars: ['Solid', 'Risky play'] }],
    ['option name Broken', null],
    ['id name Torvo Chess 1.2.1 ZQ', null],
  ];
  for (const [line, expected] of cases) assert.deepEqual(parseOption(line), expected, line);
  assert.equal(parseIdName('id name Torvo Chess 1.2.1 ZQ'), 'Torvo Chess 1.2.1 ZQ');
  assert.equal(parseIdName('id author the Torvo Chess developers'), null);
});

test('the answer to book, and the other info strings', () => {
  assert.deepEqual(parseBook('info string book e2e4 39 d2d4 36 g1f3 12 c2c4 10 g2g3 0'), [
    { move: 'e2e4', share: 39 }, { move: 'd2d4', share: 36 }, { move: 'g1f3', share: 12 }, { move: 'c2c4', share: 10 }, { move: 'g2g3', share: 0 },
  ]);
  assert.deepEqual(parseBook('info string book none'), []);
  for (const line of ['info string book e2e4', 'info string book e2e4 x', 'info string book file x.bin not found', 'info string Bookmoves: e2e4(39%)']) {
    assert.equal(parseBook(line), null, line);
  }
  const notes = [
    ['info string Bookmoves: e2e4(39%) d2d4(36%) g1f3(12%) c2c4(10%) g2g3(0%) ', 'bookmoves'],
    ['info string illegal move e9e5: the position is the one before it', 'refused'],
    ['info string not a legal position: 8/8/8 w - - 0 1', 'refused'],
    ['info string book file x.bin not found', 'note'],
  ];
  for (const [line, kind] of notes) assert.equal(parseInfoString(line)?.kind, kind, line);
  assert.equal(parseInfoString('info string book none'), null);
});
