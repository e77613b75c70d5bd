// The page's own logic, without a browser: the game tree, PGN in and out, scores and expected
// scores, the review's marks, the clocks and the engine scheduling in both engine modes.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { Chess } from 'chess.js';
import { GameTree, START_FEN } from '../src/gametree.js';
import { evalText, gameTitle, readGame, splitGames, writePgn } from '../src/pgn.js';
import { EXPECTED_SCORE_K, MATED_CP, expectedScore, sanLine, scoreText, typedMove, whiteScore } from '../src/notation.js';
import { fenProblem } from '../src/position.js';
import { editedFen, possibleCastling, possiblePassant } from '../src/editor.js';
import { answerOf, lessonText, nextItem, startLesson, triedScored, tryMove } from '../src/learn.js';
import { openingOf, openingText, readOpenings } from '../src/openings.js';
import { readFileSync } from 'node:fs';
import { DEEPER_FACTOR, ReviewRun, judge, markText, moveAccuracy, summaryText } from '../src/review.js';
import { nagText } from '../src/panels.js';
import { Clocks, clockText } from '../src/clock.js';
import { FIRST_SLICE_MS, LONGEST_SLICE_MS, Scheduler, analysisLimit } from '../src/scheduler.js';

const cp = (value, bound = '') => ({ kind: 'cp', value, bound });
const mate = (value) => ({ kind: 'mate', value, bound: '' });

test('a move before the end of the line starts a variation or replaces the rest', () => {
  for (const [mode, children, mainline] of [['variation', ['e5', 'c5'], 'e4 e5 Nf3'], ['replace', ['c5'], 'e4 c5']]) {
    const tree = new GameTree();
    for (const san of ['e4', 'e5', 'Nf3']) tree.playSan(san);
    tree.goTo(tree.mainline()[0]);
    assert.equal(tree.playSan('c5', mode).san, 'c5');
    assert.deepEqual(tree.mainline()[0].children.map((n) => n.san), children, mode);
    assert.equal(tree.mainline().map((n) => n.san).join(' '), mainline, mode);
    assert.equal(tree.isMainline(tree.current), mode === 'replace');
  }
});

test('a move the tree already has is followed, not added again; illegal moves are refused', () => {
  const tree = new GameTree();
  tree.playSan('e4');
  tree.playSan('e5');
  tree.toStart();
  const again = tree.play('e2e4');
  assert.equal(again, tree.root.children[0]);
  assert.equal(tree.root.children.length, 1);
  assert.equal(tree.play('e2e5'), null);
  assert.equal(tree.playSan('Ke2'), null);
  assert.equal(tree.current, again);
});

test('navigation: back, forward along the first child, start and end of the line', () => {
  const tree = new GameTree();
  for (const san of ['d4', 'd5', 'c4']) tree.playSan(san);
  tree.toStart();
  assert.equal(tree.current, tree.root);
  tree.back();
  assert.equal(tree.current, tree.root, 'back at the start stays');
  tree.forward();
  tree.forward();
  assert.equal(tree.current.san, 'd5');
  tree.toEnd();
  assert.equal(tree.current.san, 'c4');
  tree.forward();
  assert.equal(tree.current.san, 'c4', 'forward at the end stays');
  assert.deepEqual(tree.uciMoves(), ['d2d4', 'd7d5', 'c2c4']);
});

test('the game is saved and restored with its variations, review and current position', () => {
  const tree = new GameTree('4k3/1P6/8/8/8/8/P7/4K3 w - - 0 1');
  tree.play('b7b8n');
  tree.current.eval = { score: cp(350), best: 'e8d7', depth: 10 };
  tree.playSan('Kf7');
  tree.back();
  tree.playSan('Ke7');
  tree.ending = { result: '1-0', text: 'Black resigns' };
  const copy = GameTree.load(JSON.parse(JSON.stringify(tree.save())));
  assert.equal(copy.startFen, tree.startFen);
  assert.deepEqual(copy.uciMoves(), ['b7b8n', 'e8e7']);
  assert.deepEqual(copy.root.children[0].children.map((n) => n.san), ['Kf7', 'Ke7']);
  assert.deepEqual(copy.root.children[0].eval, tree.root.children[0].eval);
  assert.deepEqual(copy.ending, tree.ending);
  assert.throws(() => GameTree.load({ startFen: START_FEN, root: { san: '', children: [{ san: 'Ke2', children: [] }] } }));
});

test('results by the rules and by an ending', () => {
  // [start, moves, ending, tags, result]
  const cases = [
    [START_FEN, [], null, {}, '*'],
    [START_FEN, ['e4'], { result: '0-1', text: 'White resigns' }, {}, '0-1'],
    [START_FEN, ['e4'], null, { Result: '1/2-1/2' }, '1/2-1/2'],
    ['6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1', ['Ra8#'], null, {}, '1-0'],
    ['7k/8/5Q2/8/8/8/8/K7 w - - 0 1', ['Qf7'], null, {}, '1/2-1/2'],
  ];
  for (const [fen, moves, ending, tags, result] of cases) {
    const tree = new GameTree(fen, tags);
    for (const san of moves) assert.ok(tree.playSan(san), san);
    tree.ending = ending;
    assert.equal(tree.result(), result, `${fen} ${moves}`);
  }
});

const GAMES = `[Event "First"]
[White "Anna"]
[Black "Bert"]
[Result "1-0"]

1. e4 e5 2. Nf3 {a comment} Nc6 (2... d6 3. d4) 3. Bb5 a6 1-0

[Event "Second"]
[White "Carl"]
[Black "Dora"]
[Result "*"]
[SetUp "1"]
[FEN "4k3/1P6/8/8/8/8/P7/4K3 w - - 0 1"]

1. b8=Q+ Kd7 *
`;

test('PGN in: several games split, each read with its tags and start position', () => {
  const games = splitGames(GAMES);
  assert.equal(games.length, 2);
  const first = readGame(games[0]);
  assert.deepEqual(first.mainline().map((n) => n.san), ['e4', 'e5', 'Nf3', 'Nc6', 'Bb5', 'a6']);
  assert.equal(first.headers.White, 'Anna');
  assert.equal(first.current, first.root);
  const second = readGame(games[1]);
  assert.equal(second.startFen, '4k3/1P6/8/8/8/8/P7/4K3 w - - 0 1');
  assert.deepEqual(second.mainline().map((n) => n.san), ['b8=Q+', 'Kd7']);
  assert.equal(gameTitle(second.headers), 'Carl – Dora, * (Second)');
  assert.deepEqual(splitGames('1. d4 d5 *'), ['1. d4 d5 *']);
  assert.deepEqual(splitGames('  \n '), []);
  for (const bad of ['1. e4 e9', '1. Ke2']) assert.throws(() => readGame(bad), /not a game in PGN|not legal/, bad);
});

test('PGN out: tags, numbered moves, variations, evaluations and marks; read back the same', () => {
  const tree = new GameTree();
  for (const san of ['e4', 'e5', 'Qh5', 'Nc6', 'Bc4', 'Nf6', 'Qxf7#']) tree.playSan(san);
  tree.goTo(tree.mainline()[2]);
  assert.equal(tree.playSan('g6').san, 'g6');
  const [, e5, , nc6, , nf6] = tree.mainline();
  nc6.parent.eval = { score: cp(30), best: 'b8c6', depth: 8 }; // after Qh5
  e5.eval = { score: cp(20), best: 'g1f3', depth: 8 };
  nf6.parent.eval = { score: cp(40), best: 'd8e7', depth: 8 };
  nf6.eval = { score: mate(1), best: 'h5f7', depth: 8 };
  judge(tree);
  const pgn = writePgn(tree, { White: 'You', Black: 'Torvo' });
  assert.match(pgn, /^\[Event "\?"\]\n\[Site "\?"\]\n\[Date "\?"\]\n\[Round "\?"\]\n\[White "You"\]\n\[Black "Torvo"\]\n\[Result "1-0"\]\n\n/);
  assert.match(pgn, /^1\. e4 e5 \{ \[%eval 0\.20\] \} 2\. Qh5 \{ \[%eval 0\.30\] \} 2\.\.\. Nc6 \(2\.\.\. g6\) 3\. Bc4\n\{ \[%eval 0\.40\] \} 3\.\.\. Nf6\?\? \{ \[%eval #1\] Blunder\. Qe7 was best\. \} 4\. Qxf7# 1-0$/m);
  assert.ok(pgn.split('\n').every((line) => line.length <= 80));
  const back = readGame(pgn);
  assert.deepEqual(back.mainline().map((n) => n.san), tree.mainline().map((n) => n.san));
  const setUp = new GameTree('4k3/1P6/8/8/8/8/P7/4K3 b - - 0 1');
  setUp.playSan('Kd7');
  assert.match(writePgn(setUp), /\[SetUp "1"\]\n\[FEN "4k3\/1P6\/8\/8\/8\/8\/P7\/4K3 b - - 0 1"\]\n\n1\.\.\. Kd7 \*/);
});

const ANNOTATED = `[Event "Notes"]
[Result "*"]

{ A game with notes. } 1. e4 { [%clk 0:03:00] [%eval 0.25] Best by test } 1... e5!? $14
(1... c5 { Sicilian } 2. Nf3 (2. c3 Nf6) 2... d6) (1... e6? 2. d4 d5) 2. Nf3 ; to the end of the line
Nc6 (2... Qh4 3. Nxh4 Kxe9 4. a3) 3. Bb5 -- 3... a6 *`;

test('PGN in: comments, variations, NAGs and commands are kept, what cannot be kept is listed; written back the same', () => {
  const tree = readGame(ANNOTATED);
  const [e4, e5, nf3, nc6, bb5] = tree.mainline();
  assert.deepEqual(tree.mainline().map((n) => n.san), ['e4', 'e5', 'Nf3', 'Nc6', 'Bb5']);
  assert.equal(tree.root.comment, 'A game with notes.');
  assert.deepEqual(e4.commands, ['%clk 0:03:00', '%eval 0.25']);
  assert.equal(e4.comment, 'Best by test');
  assert.deepEqual(e5.nags, [5, 14]);
  assert.deepEqual(e4.children.map((n) => n.san), ['e5', 'c5', 'e6']);
  const [, c5, e6] = e4.children;
  assert.equal(c5.comment, 'Sicilian');
  assert.deepEqual(c5.children[0].children.map((n) => n.san), ['d6']);
  assert.deepEqual(c5.children.map((n) => n.san), ['Nf3', 'c3']);
  assert.deepEqual(e6.nags, [2]);
  assert.equal(nf3.comment, 'to the end of the line');
  assert.deepEqual(nf3.children.map((n) => n.san), ['Nc6', 'Qh4']);
  assert.deepEqual(nf3.children[1].children.map((n) => n.san), ['Nxh4'], 'a variation stops at its illegal move');
  assert.equal(nc6.children[0], bb5);
  assert.deepEqual(tree.dropped, ['the move 3... Kxe9 and what follows it in its variation',
    'the null move 3... -- and what follows it in its game']);
  const pgn = writePgn(tree);
  assert.match(pgn.replace(/\s+/g, ' '), /\] \{ A game with notes\. \} 1\. e4 \{ \[%clk 0:03:00\] \[%eval 0\.25\] Best by test \} 1\.\.\. e5!\? \$14 \(1\.\.\. c5/);
  const again = readGame(pgn);
  const shape = (t) => JSON.stringify(t.save().root);
  assert.equal(shape(again), shape(tree));
  assert.deepEqual(again.dropped, []);
  // A review's evaluation is written in place of the one the game came with.
  e4.eval = { score: cp(31), best: 'e7e5', depth: 9 };
  assert.match(writePgn(tree), /1\. e4 \{ \[%eval 0\.31\] \[%clk 0:03:00\] Best by test \}/);
});

test('NAGs after a move are shown in signs every font has: plain text, and words where there is none', () => {
  // Printable ASCII and the infinity sign are in every font the page may be shown in.
  const everyFont = /^[ -~]*$/;
  const cases = [
    [{ nags: [1] }, '!'], [{ nags: [6] }, '?!'], [{ nags: [7] }, ' (only move)'], [{ nags: [13] }, ' (unclear)'],
    [{ nags: [14] }, ' +='], [{ nags: [15] }, ' =+'], [{ nags: [16] }, ' +/-'], [{ nags: [17] }, ' -/+'], [{ nags: [18] }, ' +-'],
    [{ nags: [19] }, ' -+'], [{ nags: [22] }, ' (zugzwang)'], [{ nags: [146] }, ' $146'],
    // The review's mark stands for the PGN's move mark; the judgement of the position follows it.
    [{ mark: 'mistake', nags: [2, 14] }, '? +='],
  ];
  for (const [node, shown] of cases) assert.equal(nagText(/** @type {any} */ (node)), shown, JSON.stringify(node));
  for (let nag = 1; nag <= 255; ++nag) {
    const shown = nagText(/** @type {any} */ ({ nags: [nag] }));
    assert.match(shown, everyFont, `$${nag} is shown as ${shown}`);
  }
});

test('PGN out: a move number is never parted from its move at the end of a line', () => {
  const tree = new GameTree();
  const chess = new Chess();
  for (let i = 0; i < 120 && !chess.isGameOver(); ++i) {
    const moves = chess.moves();
    const san = moves[(i * 7) % moves.length];
    chess.move(san);
    tree.playSan(san);
    if (i % 5 === 0) tree.current.comment = 'x'.repeat(i % 13);
  }
  const lines = writePgn(tree).split('\n\n')[1].trim().split('\n');
  assert.ok(lines.length > 5);
  for (const line of lines) {
    assert.ok(line.length <= 80, line);
    assert.doesNotMatch(line, /(^|\s)\d+\.(\.\.)?$/, line);
  }
});

test('a mate on the board is written as mate: PGN [%eval #0], shown as #0', () => {
  const cases = [[cp(MATED_CP), '#0', '#0'], [cp(-MATED_CP), '#-0', '-#0'], [mate(3), '#3', '#3'], [mate(-2), '#-2', '-#2'], [cp(-120), '-1.20', '-1.20']];
  for (const [score, pgn, shown] of cases) {
    assert.equal(evalText(score), pgn);
    assert.equal(scoreText(score).replace(/^\+/, ''), shown);
  }
});

test('scores from White\'s side, in words, and as expected scores', () => {
  const cases = [
    [cp(35), 'w', '+0.35'],
    [cp(35), 'b', '-0.35'],
    [cp(0), 'b', '+0.00'],
    [mate(3), 'w', '#3'],
    [mate(2), 'b', '-#2'],
    [cp(120, 'lower'), 'w', '≥ +1.20'],
    [cp(120, 'lower'), 'b', '≤ -1.20'],
  ];
  for (const [score, turn, text] of cases) assert.equal(scoreText(whiteScore(score, turn)), text, `${JSON.stringify(score)} ${turn}`);
  assert.equal(expectedScore(cp(0)), 0.5);
  assert.ok(Math.abs(expectedScore(cp(100)) + expectedScore(cp(-100)) - 1) < 1e-12);
  assert.ok(expectedScore(cp(100)) > 0.58 && expectedScore(cp(100)) < 0.6);
  assert.equal(expectedScore(mate(4)), 1);
  assert.equal(expectedScore(mate(-1)), 0);
  assert.equal(sanLine('r2q1rk1/pp2bppp/2n1bn2/3p4/3P4/2NBPN2/PP3PPP/R1BQ1RK1 w - - 4 10', ['h2h3', 'h7h6', 'a2a3']), '10. h3 h6 11. a3');
  assert.equal(sanLine('r2q1rk1/pp2bppp/2n1bn2/3p4/3P4/2NBPN2/PP3PP1/R1BQ1RK1 b - - 0 10', ['h7h6', 'e1e2', 'a2a3']), '10… h6');
});

test('the review marks each move by the drop of the mover\'s expected score', () => {
  // [White-side score before, after, played the best move?, mark]
  const cases = [
    [cp(0), cp(-10), false, undefined],
    [cp(0), cp(-60), false, 'inaccuracy'],
    [cp(0), cp(-120), false, 'mistake'],
    [cp(0), cp(-300), false, 'blunder'],
    [cp(0), cp(-300), true, undefined],
    [mate(2), cp(700), false, 'inaccuracy'],
    [mate(2), cp(500), false, 'mistake'],
    [cp(200), mate(-3), false, 'blunder'],
    // A mate from a position lost already (below 15 points for the mover) is not marked; a
    // position worse but not mated is.
    [cp(-700), mate(-3), false, undefined],
    [cp(-700), cp(-MATED_CP), false, undefined],
    [cp(-400), mate(-2), false, 'blunder'],
    [cp(-700), cp(-1500), false, 'inaccuracy'],
  ];
  for (const [before, after, best, mark] of cases) {
    for (const colour of ['w', 'b']) {
      // Black's move: the same drop for Black, with the scores seen from White's side turned round.
      const tree = new GameTree(colour === 'w' ? START_FEN : 'rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1');
      const turn = (s) => (colour === 'w' ? s : { ...s, value: -s.value });
      const played = tree.play(colour === 'w' ? 'g1f3' : 'g8f6');
      tree.root.eval = { score: turn(before), best: best ? played.uci : 'a2a3', depth: 5 };
      played.eval = { score: turn(after), best: '', depth: 5 };
      const sides = judge(tree);
      assert.equal(played.mark, mark, `${colour} ${JSON.stringify(before)} → ${JSON.stringify(after)} ${best}`);
      assert.equal(sides[colour].moves, 1);
      assert.equal(sides[colour][mark] ?? 0, mark ? 1 : 0);
    }
  }
  const said = new GameTree();
  const move = said.playSan('g4');
  said.root.eval = { score: cp(0), best: 'e2e4', depth: 5 };
  for (const [mark, article] of [['inaccuracy', 'an'], ['mistake', 'a'], ['blunder', 'a']]) {
    Object.assign(move, { mark, drop: 0.123 });
    assert.equal(markText(move), `g4 is ${article} ${mark} (−12 points); better was e4.`);
  }
  assert.equal(summaryText({ inaccuracy: 2, mistake: 1, blunder: 0, moves: 20, dropSum: 0.62, accuracySum: 1745 }),
    'accuracy 87%: 2 inaccuracies, 1 mistake, no blunder; average drop 3.1 points in 20 moves');
  assert.equal(summaryText({ inaccuracy: 0, mistake: 0, blunder: 0, moves: 0, dropSum: 0, accuracySum: 0 }),
    'no inaccuracy, no mistake, no blunder; average drop 0.0 points in 0 moves');
});

test('a review searches every position, then looks deeper at a move that seems to drop much, and at the best move before it', () => {
  // 1. f3 e5 2. g4 Qh4#: g4 seems a blunder at first. [the deeper look's best move before g4 and
  // the score after it, the searches of the run (position after which moves, nodes, the side to
  // move), g4's mark]
  const first = ['', 'f2f3', 'f2f3 e7e5', 'f2f3 e7e5 g2g4'].map((moves) => [moves, 100]);
  const deeper = [['f2f3 e7e5', 400], ['f2f3 e7e5 g2g4', 400]];
  const cases = [
    ['d2d4', cp(-40), [...first, deeper[0], ['f2f3 e7e5 d2d4', 400], deeper[1]], 'blunder'],
    ['g2g4', null, [...first, ...deeper], undefined],
  ];
  for (const [deepBest, bestScore, searches, mark] of cases) {
    const tree = new GameTree();
    for (const san of ['f3', 'e5', 'g4', 'Qh4#']) tree.playSan(san);
    const [, , g4, qh4] = tree.mainline();
    const run = new ReviewRun(tree, 100);
    const seen = [];
    let progress = 0;
    // The scores (White's side) and best moves each search finds.
    const answers = [[cp(30), 'e2e4'], [cp(-20), 'e7e5'], [cp(-30), 'd2d4'], [mate(-1), 'd8h4'], [cp(-25), deepBest],
      ...(bestScore ? [[bestScore, 'b8c6']] : []), [mate(-1), 'd8h4']];
    for (const [score, best] of answers) {
      const search = run.current();
      assert.ok(search, `${deepBest}: a search after ${seen.length}`);
      const moves = [...tree.uciMoves(search.node), ...(search.move ? [search.move] : [])];
      seen.push([moves.join(' '), search.nodes]);
      assert.equal(search.turn, moves.length % 2 ? 'b' : 'w');
      run.record(score, best, 10);
      assert.ok(run.progress() >= progress, `progress after ${moves.join(' ')}`);
      progress = run.progress();
    }
    assert.deepEqual(seen, searches.map(([moves, nodes]) => [moves, nodes === 400 ? 100 * DEEPER_FACTOR : nodes]));
    assert.equal(run.done, true);
    assert.equal(run.progress(), 1);
    // The position the rules ended is not searched; the best move's value stands for the position before g4.
    assert.equal(qh4.eval.depth, 0);
    assert.deepEqual(g4.parent.eval, { score: bestScore || cp(-25), best: deepBest, depth: 10 });
    judge(tree);
    assert.equal(g4.mark, mark, deepBest);
  }
});

test('accuracy: 100% for the best move, falling with the drop, the mean of a side\'s moves', () => {
  // [drop of the expected score, accuracy in percent, rounded]
  const cases = [[0, 100], [-0.1, 100], [0.05, 80], [0.1, 64], [0.15, 51], [0.3, 25], [0.6, 4], [1, 0]];
  for (const [drop, accuracy] of cases) assert.equal(Math.round(moveAccuracy(drop)), accuracy, String(drop));
  for (let d = 0; d < 1; d += 0.01) assert.ok(moveAccuracy(d + 0.01) <= moveAccuracy(d));
  // White plays the best move, Black gives away 10 points: White 100%, Black 64%.
  const tree = new GameTree();
  tree.playSan('e4');
  tree.playSan('f6');
  const [e4, f6] = tree.mainline();
  tree.root.eval = { score: cp(30), best: 'e2e4', depth: 5 };
  e4.eval = { score: cp(30), best: 'e7e5', depth: 5 };
  const after = expectedScore(cp(30)) + 0.1;
  f6.eval = { score: cp(Math.round(Math.log(after / (1 - after)) / EXPECTED_SCORE_K)), best: 'd2d4', depth: 5 };
  const sides = judge(tree);
  assert.equal(Math.round(sides.w.accuracySum / sides.w.moves), 100);
  assert.match(summaryText(sides.b), /^accuracy (6[0-9])%: /);
});

test('clocks: the mover\'s time runs, the increment comes after a move, the flag falls at zero', () => {
  const clocks = new Clocks(60000, 2000);
  assert.equal(clocks.flagged(0), null);
  clocks.moved('w', 0); // White's first move: Black's clock starts
  assert.equal(clocks.remaining('w', 0), 62000);
  assert.equal(clocks.remaining('b', 5000), 55000);
  clocks.moved('b', 5000);
  assert.equal(clocks.remaining('b', 5000), 57000);
  assert.equal(clocks.remaining('w', 66000), 1000);
  assert.equal(clocks.flagged(66000), null);
  assert.equal(clocks.flagged(67001), 'w');
  const restored = Clocks.load(JSON.parse(JSON.stringify(clocks.save(66000, 1e12))), 1e12);
  assert.equal(restored.waiting, 'w');
  restored.resume(0);
  assert.equal(restored.running, 'w');
  assert.ok(Math.abs(restored.remaining('b', 0) - 57000) < 1);
  assert.ok(Math.abs(restored.remaining('w', 0) - 1000) < 1);
  const cases = [[65000, '1:05'], [9400, '0:09.4'], [0, '0:00.0'], [-50, '0:00.0'], [900000, '15:00']];
  for (const [ms, text] of cases) assert.equal(clockText(ms), text);
});

test('clocks over a reload: the side to move is charged from its last move, not from the last save, and not while the page starts', () => {
  const wall = 1_700_000_000_000;
  const clocks = new Clocks(180000, 2000);
  clocks.moved('w', 1000); // White moved at 1 s; Black's clock runs from then
  // Saved 2 s after the move (the page drew then), reloaded 10 s after the move.
  const saved = JSON.parse(JSON.stringify(clocks.save(3000, wall + 2000)));
  const restored = Clocks.load(saved, wall + 10000);
  assert.equal(restored.running, null, 'no clock runs while the page starts');
  assert.equal(restored.remaining('b', 50000), 170000);
  assert.equal(restored.remaining('w', 50000), 182000);
  // Saved again while the page starts: nothing more is charged for that time.
  const again = Clocks.load(JSON.parse(JSON.stringify(restored.save(60000, wall + 30000))), wall + 40000);
  assert.equal(again.remaining('b', 0), 170000);
  again.resume(100);
  assert.equal(again.remaining('b', 1100), 169000, 'once resumed the clock runs');
  // A stopped clock (game over) stays stopped.
  clocks.pause(4000);
  const stopped = Clocks.load(JSON.parse(JSON.stringify(clocks.save(4000, wall + 3000))), wall + 9000);
  stopped.resume(0);
  assert.equal(stopped.running, null);
  assert.equal(stopped.remaining('b', 9000), 177000);
});

/** A stand-in for the engine: records what the scheduler sends. */
function fakeEngine(mode) {
  const sent = [];
  return { mode, sent, send: (line) => sent.push(line) };
}

const job = (key, extra = {}) => ({ kind: 'analysis', key, position: `position startpos moves ${key}`, fen: START_FEN, ...extra });

test('scheduling with shared memory: one search at a time, a search no longer wanted is stopped and forgotten', () => {
  const engine = fakeEngine('shared');
  const scheduler = new Scheduler(engine);
  scheduler.receive('option name MultiPV type spin default 1 min 1 max 5');
  scheduler.receive('option name OwnBook type check default true');
  const infos = [];
  scheduler.want(job('e2e4', { multiPv: 3, onInfo: (info) => infos.push(['a', info.depth]) }));
  assert.deepEqual(engine.sent, ['setoption name MultiPV value 3', 'setoption name OwnBook value false', 'ucinewgame',
    'position startpos moves e2e4', 'go infinite']);
  scheduler.want(job('e2e4', { multiPv: 3 }));
  assert.equal(engine.sent.length, 5, 'the same search goes on');
  scheduler.want(job('d2d4', { multiPv: 3, onInfo: (info) => infos.push(['b', info.depth]) }));
  assert.equal(engine.sent.at(-1), 'stop');
  scheduler.receive('info depth 9 score cp 10 nodes 1 pv e7e5');
  scheduler.receive('bestmove e7e5');
  assert.deepEqual(engine.sent.slice(6), ['position startpos moves d2d4', 'go infinite']);
  scheduler.receive('info depth 3 score cp 10 nodes 1 pv d7d5');
  assert.deepEqual(infos, [['b', 3]], 'the stopped search\'s lines are not shown');
  let played = null;
  scheduler.want({ kind: 'move', key: 'm', position: 'position startpos', fen: START_FEN, go: 'go movetime 100', ownBook: true,
    onDone: (best) => { played = best; } });
  scheduler.receive('bestmove d7d5');
  assert.deepEqual(engine.sent.slice(9), ['setoption name MultiPV value 1', 'setoption name OwnBook value true', 'position startpos', 'go movetime 100']);
  scheduler.stop();
  assert.equal(engine.sent.at(-1), 'stop', 'move now');
  scheduler.receive('info string Bookmoves: e2e4(39%)');
  scheduler.receive('bestmove e2e4');
  assert.equal(played, 'e2e4');
  assert.equal(scheduler.busy(), false);
});

test('scheduling without shared memory: analysis in growing slices, stop at the end of a slice, book questions between searches', () => {
  const engine = fakeEngine('plain');
  const scheduler = new Scheduler(engine);
  scheduler.want(job('e2e4'));
  const goes = () => engine.sent.filter((l) => l.startsWith('go'));
  assert.deepEqual(goes(), [`go movetime ${FIRST_SLICE_MS}`]);
  const books = [];
  scheduler.askBook('position startpos', (moves) => books.push(moves));
  assert.ok(!engine.sent.includes('book'), 'no question during a search');
  scheduler.receive('bestmove e7e5');
  assert.deepEqual(engine.sent.slice(-4), ['position startpos', 'book', 'position startpos moves e2e4', `go movetime ${2 * FIRST_SLICE_MS}`]);
  scheduler.receive('info string book e2e4 50 d2d4 50');
  assert.deepEqual(books, [[{ move: 'e2e4', share: 50 }, { move: 'd2d4', share: 50 }]]);
  for (let i = 0; i < 4; ++i) scheduler.receive('bestmove e7e5');
  const slices = goes().map((g) => Number(g.split(' ')[2]));
  assert.ok(slices.every((ms, i) => ms <= LONGEST_SLICE_MS && (i === 0 || ms >= slices[i - 1])), slices.join(' '));
  assert.equal(slices.at(-1), LONGEST_SLICE_MS);
  assert.ok(!engine.sent.includes('go infinite') && !engine.sent.includes('stop'));
  scheduler.stop();
  assert.notEqual(engine.sent.at(-1), 'stop', 'a stop is not sent: the engine would not hear it');
  scheduler.receive('bestmove e7e5');
  assert.equal(goes().length, slices.length, 'no slice after a stop');
  assert.equal(scheduler.busy(), false);
});

test('engine settings: the table and threads chosen are set before the next search, once; an analysis to a limit is one search', () => {
  for (const mode of ['shared', 'plain']) {
    const engine = fakeEngine(mode);
    const scheduler = new Scheduler(engine);
    for (const line of ['option name Hash type spin default 96 min 1 max 4096', 'option name Threads type spin default 1 min 1 max 4']) {
      scheduler.receive(line);
    }
    scheduler.choose('Hash', '32');
    scheduler.choose('Threads', '');
    scheduler.choose('Ponder', 'true'); // not an option of this engine: nothing is sent
    scheduler.want(job('e2e4', { go: analysisLimit('depth-12') }));
    assert.deepEqual(engine.sent.filter((l) => /^(setoption|go)/.test(l)), ['setoption name Hash value 32', 'go depth 12'], mode);
    scheduler.receive('bestmove e7e5');
    assert.equal(scheduler.busy(), false, `${mode}: a search to a depth is not sliced or started again`);
    scheduler.choose('Threads', '3');
    scheduler.want(job('d2d4', { go: analysisLimit('time-3000') }));
    assert.deepEqual(engine.sent.filter((l) => /^(setoption|go)/.test(l)).slice(2),
      ['setoption name Threads value 3', 'go movetime 3000'], mode);
  }
  assert.deepEqual(['', 'depth-20', 'time-1000', 'depth-x', 'other'].map(analysisLimit), ['', 'go depth 20', 'go movetime 1000', '', '']);
});

test('a strength is set only on an engine that offers it', () => {
  for (const offers of [false, true]) {
    const engine = fakeEngine('shared');
    const scheduler = new Scheduler(engine);
    if (offers) {
      scheduler.receive('option name UCI_LimitStrength type check default false');
      scheduler.receive('option name UCI_Elo type spin default 1500 min 1000 max 2200');
    }
    scheduler.want({ kind: 'move', key: 'm', position: 'position startpos', fen: START_FEN, go: 'go movetime 10', elo: 1300 });
    const set = engine.sent.filter((l) => l.startsWith('setoption'));
    assert.deepEqual(set, offers ? ['setoption name UCI_LimitStrength value true', 'setoption name UCI_Elo value 1300'] : []);
  }
});

test('a chess.js position and the tree agree on the FEN after each move', () => {
  const tree = new GameTree();
  const chess = new Chess();
  for (const san of ['e4', 'd5', 'exd5', 'Qxd5', 'Nc3', 'Qa5', 'd4', 'c6', 'Nf3', 'Bf5']) {
    tree.playSan(san);
    chess.move(san);
    assert.equal(tree.current.fen, chess.fen());
  }
});

test('a typed move: UCI, SAN, and SAN in any case when only one legal move fits', () => {
  const ITALIAN = 'r1bqk1nr/pppp1ppp/2n5/2b1p3/2B1P3/5N2/PPPP1PPP/RNBQK2R w KQkq - 4 4';
  const CAPTURES = 'rnbqkbnr/ppp1pppp/8/3p4/2P1P3/8/PP1P1PPP/RNBQKBNR b KQkq - 0 2'; // d5 takes on c4 or e4
  const B_FILE = '4k3/8/8/8/8/1P6/8/4KB2 w - - 0 1';
  // [fen, typed, SAN played or null]
  const cases = [
    [START_FEN, 'e4', 'e4'], [START_FEN, 'e2e4', 'e4'], [START_FEN, 'E2E4', 'e4'], [START_FEN, 'Nf3', 'Nf3'],
    [START_FEN, 'nf3', 'Nf3'], [START_FEN, 'NF3', 'Nf3'], [START_FEN, 'Ng1f3', 'Nf3'], [START_FEN, 'Nf4', null], [START_FEN, 'e5', null], [START_FEN, '', null],
    [ITALIAN, 'O-O', 'O-O'], [ITALIAN, '0-0', 'O-O'], [ITALIAN, 'o-o', 'O-O'], [ITALIAN, 'bxf7+', 'Bxf7+'], [ITALIAN, 'bf7', 'Bxf7+'],
    [CAPTURES, 'dxc4', 'dxc4'], [CAPTURES, 'DXE4', 'dxe4'], [CAPTURES, 'qd7', 'Qd7'],
    [B_FILE, 'b4', 'b4'], [B_FILE, 'bb5', 'Bb5+'],
    ['4k3/8/8/8/2p5/1P6/8/4KB2 w - - 0 1', 'bc4', null], // the b-pawn and the bishop both take on c4
  ];
  for (const [fen, typed, san] of cases) {
    const move = typedMove(fen, typed);
    assert.equal(move ? move.san : null, san, `${typed} in ${fen}`);
  }
});

test('a position is refused when it cannot be played from, with the reason', () => {
  // [fen, the reason (a pattern) or null]
  const cases = [
    [START_FEN, null],
    ['4k3/8/8/8/8/8/8/4K2R w K - 0 1', null],
    ['rnbqkbnr/pppp1ppp/8/4pP2/8/8/PPPPP1PP/RNBQKBNR w KQkq e6 0 3', null],
    ['8/8/8 w - - 0 1', /./],
    ['8/8/8/8/8/8/8/4K3 w - - 0 1', /./],
    ['4k3/pppppppp/p7/8/8/8/PPPPPPPP/4K3 w - - 0 1', /Black has 9 pawns/],
    ['4k3/8/8/8/8/8/PPPPPPPP/PPPPKPPP w - - 0 1', /pawn/],
    ['4k3/8/8/8/8/8/8/4K3 w K - 0 1', /castling right K without .*rook on h1/],
    ['4k3/8/8/8/8/8/8/3K3R w K - 0 1', /castling right K without the king on e1/],
    ['r3k3/8/8/8/8/8/8/4K3 b kq - 0 1', /castling right k /],
    ['4k3/8/8/8/4P3/8/8/4K3 w - e3 0 1', /en.passant|passed/],
    ['4k3/8/8/8/8/8/8/4K3 b - e3 0 1', /no pawn can just have passed e3/],
    ['4k3/8/8/8/8/8/8/4R1K1 w - - 0 1', /not to move is in check/],
  ];
  for (const [fen, reason] of cases) {
    const problem = fenProblem(fen);
    if (reason === null) assert.equal(problem, null, fen);
    else assert.match(problem || '', reason, fen);
  }
});

test('the board editor offers what the pieces allow and leaves out what they do not', () => {
  // [placement, side to move, rights asked, en passant asked, castling possible, en passant possible, FEN made]
  const cases = [
    ['r3k2r/8/8/8/8/8/8/R3K2R', 'w', ['K', 'Q', 'k', 'q'], '-', ['K', 'Q', 'k', 'q'], [], 'r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1'],
    ['r3k3/8/8/8/8/8/8/4K2R', 'b', ['K', 'Q', 'k', 'q'], '-', ['K', 'q'], [], 'r3k3/8/8/8/8/8/8/4K2R b Kq - 0 1'],
    ['4k3/8/8/3pP3/8/8/8/4K3', 'w', [], 'd6', [], ['d6'], '4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1'],
    ['4k3/3p4/8/3pP3/8/8/8/4K3', 'w', [], 'd6', [], [], '4k3/3p4/8/3pP3/8/8/8/4K3 w - - 0 1'],
    ['4k3/8/8/8/2Pp4/8/8/4K3', 'b', [], 'c3', [], ['c3'], '4k3/8/8/8/2Pp4/8/8/4K3 b - c3 0 1'],
    ['4k3/8/8/8/2Pp4/8/8/4K3', 'w', [], 'c3', [], [], '4k3/8/8/8/2Pp4/8/8/4K3 w - - 0 1'],
  ];
  for (const [placement, turn, rights, passant, castling, squares, fen] of cases) {
    assert.deepEqual(possibleCastling(placement), castling, placement);
    assert.deepEqual(possiblePassant(placement, turn), squares, placement);
    assert.equal(editedFen(placement, turn, rights, passant), fen);
  }
});

test('a lesson goes through the marked moves of the sides asked for: wrong, hint, right, the answer', () => {
  const tree = new GameTree();
  for (const san of ['e4', 'e5', 'Qh5', 'Nc6', 'Bc4', 'Nf6', 'Qxf7#']) tree.playSan(san);
  const [e4, e5, qh5, nc6, bc4, nf6] = tree.mainline();
  // White's Qh5 an inaccuracy (Nf3 was best), Black's Nf6 a blunder (Qe7 was best).
  Object.assign(qh5, { mark: 'inaccuracy', drop: 0.06 });
  Object.assign(nf6, { mark: 'blunder', drop: 0.9 });
  e5.eval = { score: cp(20), best: 'g1f3', depth: 8 };
  bc4.eval = { score: cp(40), best: 'd8e7', depth: 8 };
  e4.eval = nc6.eval = { score: cp(30), best: '', depth: 8 };
  assert.equal(startLesson(tree, []), null);
  assert.deepEqual(startLesson(tree, ['b']).items, [nf6]);
  const lesson = startLesson(tree, ['w', 'b']);
  assert.deepEqual(lesson.items, [qh5, nf6]);
  assert.equal(lessonText(lesson), '1 of 2: 2. Qh5 was an inaccuracy. Find a better move for White.');
  assert.equal(tryMove(lesson, 'd1h5'), 'wrong');
  lesson.hint = true;
  assert.equal(lessonText(lesson), '1 of 2: 2. Qh5 was an inaccuracy. Qh5 is not it (that is the move played): try again. Hint: move a knight.');
  assert.equal(tryMove(lesson, 'g1f3'), 'right');
  assert.equal(lessonText(lesson), '1 of 2: 2. Qh5 was an inaccuracy. Nf3 is right.');
  assert.equal(nextItem(lesson), true);
  assert.equal(lesson.state, 'ask');
  assert.equal(lesson.hint, false);
  lesson.state = 'shown';
  assert.equal(lessonText(lesson), '2 of 2: 3… Nf6 was a blunder. The better move was Qe7.');
  assert.equal(nextItem(lesson), false);
});

test('a lesson takes any move within the good-move limit of the best one, and says how good it was', () => {
  // [drop of the mover's expected score, the answer]
  for (const [drop, answer] of [[0, 'same'], [0.009, 'same'], [0.01, 'good'], [0.049, 'good'], [0.05, 'wrong'], [0.4, 'wrong']]) {
    assert.equal(answerOf(drop), answer, String(drop));
  }
  const tree = new GameTree();
  for (const san of ['e4', 'e5', 'Bc4', 'Nc6', 'Qh5', 'Nf6', 'd3', 'a6']) tree.playSan(san);
  const [, , , , qh5, nf6, d3] = tree.mainline();
  // Black's Nf6 a blunder (g6 was best, White's side +40); White's d3 a blunder (mate was there:
  // the review's best move is Bxf7+, so that Qxf7# is a move to find and judge).
  Object.assign(nf6, { mark: 'blunder', drop: 0.4 });
  Object.assign(d3, { mark: 'blunder', drop: 0.5 });
  qh5.eval = { score: cp(40), best: 'g7g6', depth: 8 };
  nf6.eval = { score: mate(1), best: 'c4f7', depth: 8 };
  const black = startLesson(tree, ['b']);
  const white = startLesson(tree, ['w']);
  assert.deepEqual([black.items, white.items], [[nf6], [d3]]);
  // [lesson, move tried, state at once, score of the position after it (White's side) when it is
  // searched, state then, what the lesson says of it]
  const cases = [
    [black, 'g7g6', 'right', null, 'right', 'g6 is right.'],
    [black, 'g8f6', 'wrong', null, 'wrong', 'Nf6 is not it (that is the move played): try again.'],
    [black, 'd8e7', 'checking', cp(45), 'right', 'Qe7 is as good as the best move.'],
    [black, 'd8f6', 'checking', cp(80), 'right', 'Qf6 is good: the best was g6.'],
    [black, 'a7a6', 'checking', mate(1), 'wrong', 'a6 is not it: try again.'],
    [white, 'h5f7', 'right', null, 'right', 'Qxf7# is as good as the best move.'],
    [white, 'c4f7', 'right', null, 'right', 'Bxf7+ is right.'],
    [white, 'h5g5', 'checking', cp(300), 'wrong', 'Qg5 is not it: try again.'],
  ];
  for (const [lesson, uci, now, score, then, text] of cases) {
    assert.equal(tryMove(lesson, uci), now, `${uci} at once`);
    if (score) assert.equal(triedScored(lesson, uci, score), then, `${uci} searched`);
    assert.equal(lessonText(lesson).replace(/^.*? was an? \w+\. /, ''), text, uci);
  }
  // A move searched once is known when tried again; a score that comes for a move no longer the
  // one tried is kept without judging the one that is.
  assert.equal(tryMove(black, 'd8f6'), 'right');
  assert.equal(tryMove(black, 'h7h6'), 'checking');
  assert.equal(lessonText(black).replace(/^.*? was an? \w+\. /, ''), 'Checking h6…');
  assert.equal(triedScored(black, 'a8b8', cp(500)), 'checking');
  assert.equal(tryMove(black, 'a8b8'), 'wrong');
});

test('opening names: the position\'s own, else the last named one before it; none at the start', () => {
  const table = readOpenings(readFileSync(new URL('../src/openings.tsv', import.meta.url), 'utf8'));
  assert.ok(table.size > 1500, `${table.size} positions`);
  // [moves, ECO and the start of the name, or '' for none]
  const cases = [
    ['', ''],
    ['e4 e5 Nf3 Nc6 Bb5', /^C60 Ruy Lopez/],
    ['e4 e5 Nf3 Nc6 Bc4', /^C50 /],
    ['e4 e5 Nf3 Nc6 Bc4 h6 h3', /^C50 /], // past the table: the last name stays
    ['d4 Nf6 c4 e6 Nc3 Bb4', /^E20 Nimzo-Indian/],
    ['Nf3 d5 g3 c5 Bg2 Nc6 O-O e6 d3 Nf6 Nbd2 Be7 e4', /^A0[0-9]|^A[0-9]{2} /],
  ];
  for (const [moves, name] of cases) {
    const tree = new GameTree();
    for (const san of moves.split(' ').filter(Boolean)) assert.ok(tree.playSan(san), san);
    const text = openingText(openingOf(table, tree.current));
    if (name === '') assert.equal(text, '', moves);
    else assert.match(text, name, moves);
  }
  assert.deepEqual([...readOpenings('a b c\tA00\tOne\n\nbad line\na b c\tB00\tTwo\n')], [['a b c', { eco: 'A00', name: 'One' }]]);
});
