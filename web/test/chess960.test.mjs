// Chess960 on the page: the numbering of the start positions, X-FEN and Shredder-FEN, the rules
// of castling (against the engine's perft suite too), a Chess960 game in the game tree, its PGN
// and the engine option its searches set.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import {
  Chess960, backRank, castlingRooks, chess960Choice, chess960Fen, chess960Number, rulesOf, shredderFen, xFen,
} from '../src/chess960.js';
import { GameTree } from '../src/gametree.js';
import { readGame, writePgn } from '../src/pgn.js';
import { sanLine } from '../src/notation.js';
import { fenProblem } from '../src/position.js';
import { Scheduler } from '../src/scheduler.js';

const here = dirname(fileURLToPath(import.meta.url));
const PERFT = readFileSync(join(here, '..', '..', 'tests', 'data', 'chess960-perft.txt'), 'utf8');
const firstRank = (fen) => fen.split(' ')[0].split('/')[7];

test('the 960 start positions: Scharnagl numbers, bishops on both colours, the king between the rooks', () => {
  assert.equal(backRank(518), 'RNBQKBNR');
  assert.equal(backRank(0), 'BBQNNRKR');
  assert.equal(backRank(959), 'RKRNNQBB');
  const ranks = new Set();
  for (let n = 0; n < 960; ++n) {
    const rank = backRank(n);
    ranks.add(rank);
    const bishops = [...rank].flatMap((p, i) => (p === 'B' ? [i] : []));
    assert.equal(bishops.length, 2, rank);
    assert.notEqual(bishops[0] % 2, bishops[1] % 2, `${n} ${rank}: bishops on one colour`);
    assert.match(rank, /^[^R]*R[^K]*K[^R]*R[^R]*$/, `${n}: the king between the rooks`);
    assert.equal([...rank].sort().join(''), 'BBKNNQRR', rank);
    assert.equal(chess960Number(chess960Fen(n)), n);
  }
  assert.equal(ranks.size, 960);
  assert.equal(chess960Fen(0), 'bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w KQkq - 0 1');
  for (const bad of [-1, 960, 1.5]) assert.throws(() => backRank(bad), /no Chess960 start position/);
  assert.equal(chess960Number('rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1'), -1);
  assert.equal(chess960Choice(''), null);
  assert.equal(chess960Choice(' 7 '), 7);
  for (const bad of ['960', 'x', '-1', '1e2']) assert.throws(() => chess960Choice(bad), /No Chess960 start position/, bad);
});

test('X-FEN and Shredder-FEN: read either, written either way; an inner rook by its file', () => {
  const cases = [
    // fen, Shredder-FEN castling, X-FEN castling
    ['bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w KQkq - 0 1', 'HFhf', 'KQkq'],
    ['bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFhf - 0 1', 'HFhf', 'KQkq'],
    ['1r4rk/pppppppp/8/8/8/8/PPPPPPPP/1R4RK w Gb - 0 1', 'Gb', 'Gq'],
    ['rr4k1/pppppppp/8/8/8/8/PPPPPPPP/RR4K1 w Bb - 0 1', 'Bb', 'Bb'],
    ['rk5r/pppppppp/8/8/8/8/PPPPPPPP/RK5R w Kq - 0 1', 'Ha', 'Kq'],
    ['rk5r/pppppppp/8/8/8/8/PPPPPPPP/RK5R w - - 0 1', '-', '-'],
  ];
  for (const [fen, shredder, x] of cases) {
    assert.equal(shredderFen(fen).split(' ')[2], shredder, fen);
    assert.equal(xFen(fen).split(' ')[2], x, fen);
    assert.equal(new Chess960(fen).fen(), shredderFen(fen), fen);
    assert.deepEqual(castlingRooks(xFen(fen)), castlingRooks(shredderFen(fen)), fen);
  }
  for (const [fen, message] of [
    ['rk5r/pppppppp/8/8/8/8/PPPPPPPP/RK5R w C - 0 1', /castling right C without its rook/],
    ['rk5r/pppppppp/8/8/8/8/PPPPPPPP/R6R w K - 0 1', /castling right K without the king/],
    ['4k3/8/8/8/8/8/8/1K5R w Q - 0 1', /castling right Q without its rook/],
  ]) {
    assert.throws(() => new Chess960(fen), message, fen);
    assert.match(fenProblem(fen, true), message, fen);
  }
  assert.equal(fenProblem('1r4rk/pppppppp/8/8/8/8/PPPPPPPP/1R4RK w Gb - 0 1', true), null);
  assert.match(fenProblem('bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w KQkq - 0 1'), /without the king on e1/, 'standard rules');
});

test('Chess960 castling: the king takes its rook from any placement; a crossed square attacked or taken refuses it', () => {
  const cases = [
    // what, FEN, the move (king takes rook), the first rank after it or null when refused
    ['king b1 beside its rook a1', 'rk5r/8/8/8/8/8/8/RK5R w KQkq - 0 1', 'b1a1', '2KR3R'],
    ['king b1 to g1, the rook h1 to f1', 'rk5r/8/8/8/8/8/8/RK5R w KQkq - 0 1', 'b1h1', 'R4RK1'],
    ['king f1 beside its rook g1', '4k3/8/8/8/8/8/8/4RKR1 w KQ - 0 1', 'f1g1', '4RRK1'],
    ['king f1 over its rook e1 to c1', '4k3/8/8/8/8/8/8/4RKR1 w KQ - 0 1', 'f1e1', '2KR2R1'],
    ['king already on its target g1', '4k3/8/8/8/8/8/8/R5KR w KQ - 0 1', 'g1h1', 'R4RK1'],
    ['king already on its target c1, rook b1 to d1', '3k4/8/8/8/8/8/8/1RK4R w KQ - 0 1', 'c1b1', '2KR3R'],
    ['a rook on the king\'s target g1', '4k3/8/8/8/8/8/8/2RK2R1 w KQ - 0 1', 'd1g1', '2R2RK1'],
    ['a rook on the king\'s target c1', '4k3/8/8/8/8/8/8/2RK2R1 w KQ - 0 1', 'd1c1', '2KR2R1'],
    ['an inner rook (X-FEN G)', '1r4rk/pppppppp/8/8/8/8/PPPPPPPP/1R4RK w Gb - 0 1', 'h1g1', '1RKR4'],
    ['the standard placement', 'r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1', 'e1h1', 'R4RK1'],
    ['the path attacked (bishop f2 on e1 and g1)', 'rk5r/8/8/8/8/8/5b2/RK5R w KQkq - 0 1', 'b1h1', null],
    ['the other side free of the bishop', 'rk5r/8/8/8/8/8/5b2/RK5R w KQkq - 0 1', 'b1a1', '2KR3R'],
    ['the king\'s target attacked by a rook on the c file', '2r1k3/8/8/8/8/8/8/RK5R w KQ - 0 1', 'b1a1', null],
    ['the rook\'s target attacked: allowed', '3rk3/8/8/8/8/8/8/RK5R w KQ - 0 1', 'b1a1', '2KR3R'],
    ['the king in check', '1r2k3/8/8/8/8/8/8/RK5R w KQ - 0 1', 'b1h1', null],
    ['its rook hides the king from an enemy rook', '3k4/8/8/8/8/8/8/rRK4R w KQ - 0 1', 'c1b1', null],
    ['a piece between king and target', 'rk5r/8/8/8/8/8/8/RK3N1R w KQkq - 0 1', 'b1h1', null],
    ['a piece on the rook\'s target', '4k3/8/8/8/8/8/8/RK1N3R w KQ - 0 1', 'b1a1', null],
    ['no right for that rook', 'rk5r/8/8/8/8/8/8/RK5R w K - 0 1', 'b1a1', null],
  ];
  for (const [what, fen, uci, rank] of cases) {
    const chess = new Chess960(fen);
    const castling = chess.moves({ verbose: true }).find((m) => m.from + m.to === uci);
    if (rank === null) {
      assert.equal(castling, undefined, what);
      assert.throws(() => chess.move({ from: uci.slice(0, 2), to: uci.slice(2, 4) }), undefined, what);
      continue;
    }
    assert.ok(castling, `${what}: ${uci} is a legal move`);
    assert.match(castling.san, uci[2] > uci[0] ? /^O-O[+#]?$/ : /^O-O-O[+#]?$/, what);
    const played = chess.move({ from: uci.slice(0, 2), to: uci.slice(2, 4) });
    assert.equal(played.san, castling.san, what);
    assert.equal(firstRank(chess.fen()), rank, what);
    assert.ok(!/[A-H]/.test(chess.fen().split(' ')[2]), `${what}: White's rights are gone`);
  }
  // Black castles on its own rank: the king g8 beside h8 castles once Black is to move.
  const black = new Chess960('r5kr/8/8/8/8/8/8/R5KR b KQkq - 0 1');
  black.move({ from: 'g8', to: 'h8' });
  assert.equal(black.fen().split(' ')[0].split('/')[0], 'r4rk1');
  assert.equal(black.fen().split(' ')[2], 'HA');
});

test('Chess960 castling in SAN, with check; rights lost by a king or rook move or a capture on the rook', () => {
  const chess = new Chess960('4k3/8/8/8/8/8/8/RK5R w KQ - 0 1');
  assert.ok(chess.moves({ verbose: true }).some((m) => m.san === 'O-O-O'));
  assert.equal(chess.move('0-0').san, 'O-O');
  assert.equal(firstRank(chess.fen()), 'R4RK1');
  const check = new Chess960('3k4/8/8/8/8/8/8/RK5R w KQ - 0 1');
  assert.equal(check.move('O-O-O').san, 'O-O-O+', 'the rook on d1 checks the king on d8');
  const lost = [
    ['a king move', 'Kc2', 'rk5r/8/8/8/8/8/8/RK5R w KQkq - 0 1', 'ha'],
    ['a rook move', 'Rh2', 'rk5r/8/8/8/8/8/8/RK5R w KQkq - 0 1', 'Aha'],
    ['a capture on the rook', 'Rxh8+', 'rk5r/8/8/8/8/8/8/RK5R w KQkq - 0 1', 'Aa'],
  ];
  for (const [what, san, fen, rights] of lost) {
    const position = new Chess960(fen);
    assert.equal(position.move(san).san, san, what);
    assert.equal(position.fen().split(' ')[2], rights, what);
  }
  assert.throws(() => new Chess960('4k3/8/8/8/8/8/8/RK1N3R w KQ - 0 1').move('O-O-O'));
});

test('Chess960 move generation matches the engine\'s perft suite (depth 2, depth 3 for the awkward castlings)', () => {
  const perft = (fen, depth) => {
    const moves = new Chess960(fen).moves({ verbose: true });
    return depth === 1 ? moves.length : moves.reduce((sum, m) => sum + perft(m.after, depth - 1), 0);
  };
  // The king beside its rook on b1, a rook that hides its king, an inner rook, an attacked path.
  const deeper = ['rk5r/pppppppp', '3k4/8/8/8/8/8/8/rRK4R', '1r4rk/pppppppp', 'rk5r/8/8/8/8/8/5b2'];
  let checked = 0;
  for (const line of PERFT.split('\n')) {
    if (!line.trim() || line.startsWith('#')) continue;
    const [fen, counts] = line.split(';').map((s) => s.trim());
    const want = counts.split(/\s+/).map(Number);
    const depth = deeper.some((start) => fen.startsWith(start)) ? 3 : 2;
    assert.equal(perft(fen, depth), want[depth - 1], `${fen} at depth ${depth}`);
    checked += 1;
  }
  assert.ok(checked >= 30, `${checked} positions`);
});

test('a Chess960 game in the tree: castling as the king taking its rook, SAN O-O, saved and loaded', () => {
  // Start position 96 (BBQNRNKR): once the knight on f1 is out the king on g1 castles with the
  // rook on h1 and stays.
  const tree = new GameTree(chess960Fen(96), {}, true);
  assert.equal(tree.chess960, true);
  assert.equal(tree.startFen, 'bbqnrnkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNRNKR w HEhe - 0 1');
  assert.equal(tree.play('g1h1'), null, 'the knight on f1 is in the way');
  assert.ok(tree.play('f1g3'));
  assert.ok(tree.playSan('Ng6'));
  const castled = tree.play('g1h1');
  assert.ok(castled, 'g1h1 castles');
  assert.equal(castled.san, 'O-O');
  assert.equal(castled.uci, 'g1h1');
  assert.equal(firstRank(castled.fen), 'BBQNRRK1');
  assert.equal(castled.fen.split(' ')[2], 'he');
  assert.equal(tree.playSan('O-O').uci, 'g8h8');
  assert.deepEqual(tree.uciMoves(), ['f1g3', 'f8g6', 'g1h1', 'g8h8']);
  assert.equal(sanLine(tree.startFen, tree.uciMoves()), '1. Ng3 Ng6 2. O-O O-O');
  const loaded = GameTree.load(JSON.parse(JSON.stringify(tree.save())));
  assert.equal(loaded.chess960, true);
  assert.deepEqual(loaded.mainline().map((n) => n.uci), tree.uciMoves());
  // Standard chess keeps its own notation: e1h1 is no move there, e1g1 castles.
  const standard = new GameTree('r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1');
  assert.equal(standard.chess960, false);
  assert.equal(standard.play('e1h1'), null);
  assert.equal(standard.play('e1g1').san, 'O-O');
  assert.equal(rulesOf(standard.current.fen).constructor.name, 'Chess');
});

test('PGN of a Chess960 game: Variant, SetUp and FEN (X-FEN) written, read back with O-O; Fischerandom and Shredder-FEN read', () => {
  const tree = new GameTree(chess960Fen(518), {}, true);
  for (const san of ['Nf3', 'Nf6', 'g3', 'g6', 'Bg2', 'Bg7', 'O-O', 'O-O']) assert.ok(tree.playSan(san), san);
  const pgn = writePgn(tree, { White: 'A', Black: 'B' });
  assert.match(pgn, /\[Variant "Chess960"\]\n\[SetUp "1"\]\n\[FEN "rnbqkbnr\/pppppppp\/8\/8\/8\/8\/PPPPPPPP\/RNBQKBNR w KQkq - 0 1"\]/);
  assert.match(pgn, /4\. O-O O-O \*/);
  const back = readGame(pgn);
  assert.equal(back.chess960, true);
  assert.deepEqual(back.mainline().map((n) => n.uci), tree.mainline().map((n) => n.uci));
  assert.equal(back.mainline().at(-1).uci, 'e8h8');
  assert.equal(writePgn(back), writePgn(readGame(writePgn(back))), 'written again the same');

  const fischer = readGame('[Variant "Fischerandom"]\n[SetUp "1"]\n[FEN "1r4rk/pppppppp/8/8/8/8/PPPPPPPP/1R4RK w Gb - 0 1"]\n\n1. O-O-O Rgf8 2. Rh1 *\n');
  assert.equal(fischer.chess960, true);
  assert.deepEqual(fischer.mainline().map((n) => `${n.san} ${n.uci}`), ['O-O-O h1g1', 'Rgf8 g8f8', 'Rh1 d1h1']);
  assert.equal(fischer.mainline()[0].fen.split(' ').slice(0, 3).join(' '), '1r4rk/pppppppp/8/8/8/8/PPPPPPPP/1RKR4 b b');
  assert.match(writePgn(fischer), /\[Variant "Chess960"\]\n\[SetUp "1"\]\n\[FEN "1r4rk\/pppppppp\/8\/8\/8\/8\/PPPPPPPP\/1R4RK w Gq - 0 1"\]/);
  // A standard game writes no Variant, and its O-O is the king's two squares.
  const standard = writePgn(readGame('1. e4 e5 2. Nf3 Nc6 3. Bc4 Bc5 4. O-O *'));
  assert.ok(!/Variant|FEN/.test(standard));
  assert.equal(readGame(standard).mainline().at(-1).uci, 'e1g1');
});

test('the engine hears UCI_Chess960 true before a Chess960 search and false before a standard one or a book question', () => {
  const sent = [];
  const scheduler = new Scheduler({ mode: 'shared', send: (line) => sent.push(line) });
  scheduler.receive('option name UCI_Chess960 type check default false');
  const fen = 'bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFhf - 0 1';
  scheduler.want({ kind: 'analysis', key: 'a', position: `position fen ${fen}`, chess960: true, fen });
  assert.deepEqual(sent, ['setoption name UCI_Chess960 value true', 'ucinewgame', `position fen ${fen}`, 'go infinite']);
  scheduler.receive('bestmove g1h1');
  scheduler.askBook('position startpos', () => {});
  assert.deepEqual(sent.slice(4), ['setoption name UCI_Chess960 value false', 'position startpos', 'book']);
  scheduler.want({ kind: 'analysis', key: 'b', position: 'position startpos', fen: 'startpos' });
  assert.deepEqual(sent.slice(7), ['position startpos', 'go infinite'], 'already off: not sent again');
});
