// The page's daily tools without a browser: the FEN checks (a mistyped FEN, impossible
// positions), the share link's address read and written, the move list's variations promoted
// and deleted, and what each key does.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { fenProblem } from '../src/position.js';
import { fenSyntaxProblem, looksLikeFen } from '../src/fenchecks.js';
import { GameTree, START_FEN } from '../src/gametree.js';
import { chess960Fen, rulesOf } from '../src/chess960.js';
import { readShareHash, shareHash, sharedTree } from '../src/share.js';
import { hotkeyAction, variationStep } from '../src/hotkeys.js';
import { threatArrows, threatFen, threatText } from '../src/threat.js';
import { chooserPlaces } from '../src/promotion.js';
import { columnAt, graphLabel } from '../src/graphtip.js';

/**
 * A game of up to plies moves from fen, the same every time: castling whenever it can, else the
 * legal move that the ply's number picks.
 */
function madeGame(fen, plies, chess960 = false) {
  const tree = new GameTree(fen, {}, chess960);
  for (let ply = 0; ply < plies; ++ply) {
    const moves = rulesOf(tree.current.fen).moves({ verbose: true });
    if (moves.length === 0) break;
    const move = moves.find((m) => /[kq]/.test(m.flags)) || moves[(ply * 7 + 3) % moves.length];
    tree.play({ from: move.from, to: move.to, promotion: move.promotion });
  }
  return tree;
}

test('a mistyped FEN is told from a PGN and said to be malformed, with the reason', () => {
  // [text, taken as a FEN, the reason (a pattern) or null]
  const cases = [
    ['rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1', true, null],
    ['4k3/8/8/8/8/8/8/4K3 b - -', true, null],
    ['bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFhf - 0 1', true, null],
    ['8/8/8 w - - 0 1', true, /the board has 3 ranks, not 8/],
    ['rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR/8 w KQkq - 0 1', true, /9 ranks/],
    ['rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN w KQkq - 0 1', true, /rank 1 \("RNBQKBN"\) has 7 squares, not 8/],
    ['rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1', true, /rank 6 has "9"/],
    ['rnbqkbnr/ppppxppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1', true, /rank 7 has "x", which is neither a piece/],
    ['rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR', true, /side to move .* is missing/],
    ['rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x KQkq - 0 1', true, /side to move is "x", not w or b/],
    ['rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkk - 0 1', true, /castling field "KQkk"/],
    ['rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e4 0 1', true, /en passant field "e4"/],
    ['rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - x 1', true, /halfmove clock "x"/],
    ['rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 0', true, /move number "0"/],
    ['rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 7', true, /7 fields, 6 at most/],
    ['1. e4 e5 2. Nf3 1/2-1/2', false, null],
    ['1/2-1/2', false, null],
    ['[Event "x"]\n\n1. e4 *', false, null],
  ];
  for (const [text, fen, reason] of cases) {
    assert.equal(looksLikeFen(text), fen, text);
    if (!fen) continue;
    const problem = fenSyntaxProblem(text);
    if (reason === null) assert.equal(problem, null, text);
    else assert.match(problem || '', reason, text);
  }
});

test('a position no game can reach is refused with the reason; reachable ones are taken', () => {
  // [fen, the reason (a pattern) or null]
  const cases = [
    // Promoted pieces where pawns are missing, and checks one move can give.
    ['4k3/8/8/8/8/8/PPPPPPP1/1NNNK3 w - - 0 1', null],
    ['4k3/8/8/8/8/8/PPPPPP2/QQQ1K3 w - - 0 1', null],
    ['4k3/pppppppp/8/8/8/8/8/1B1BK3 w - - 0 1', null],
    ['4k3/8/5N2/8/8/8/8/4R1K1 b - - 0 1', null],
    ['4k3/3P4/8/7B/8/8/8/6K1 b - - 0 1', null],
    ['4k3/8/8/8/8/8/8/4R1K1 b - - 0 1', null],
    ['4k3/8/3N4/8/8/8/8/4K3 b - - 0 1', null],
    ['4k3/8/8/8/8/8/PPPPPP2/RRRNNNK1 w - - 0 1', null],
    // More pieces than promotions allow.
    ['4k3/8/8/8/8/8/PPPPPPPP/1NNNK3 w - - 0 1', /White has more pieces than promotions allow: 3 knights with 8 pawns \(1 promoted, but no pawn is missing\)/],
    ['qqq1k3/ppppppp1/8/8/8/8/8/4K3 w - - 0 1', /Black has more pieces .*3 queens with 7 pawns \(2 promoted, but only 1 pawn is missing\)/],
    ['4k3/8/8/8/8/8/PPPPPPPP/1B1BK3 w - - 0 1', /2 light-squared bishops with 8 pawns/],
    ['4k3/8/8/8/8/8/PPPPPPP1/RRRNNNK1 w - - 0 1', /3 rooks, 3 knights with 7 pawns \(2 promoted, but only 1 pawn is missing\)/],
    // Checks no move can give.
    ['4k3/8/3N1N2/8/8/8/8/4K3 b - - 0 1', /Black king is in double check from knight d6, knight f6: a double check needs a bishop, rook or queen/],
    ['4k3/3P4/5N2/8/8/8/8/4K3 b - - 0 1', /double check from .*pawn d7.*knight f6|double check from .*knight f6.*pawn d7/],
    ['4k3/3P4/5N2/8/8/8/8/4R1K1 b - - 0 1', /check from 3 pieces/],
  ];
  for (const [fen, reason] of cases) {
    const problem = fenProblem(fen);
    if (reason === null) assert.equal(problem, null, fen);
    else assert.match(problem || '', reason, fen);
  }
});

test('a share link holds the start, the line looked at and the position in it, and opens the same', () => {
  const castled = new GameTree();
  for (const san of ['e4', 'e5', 'Nf3', 'Nc6', 'Bc4', 'Bc5', 'O-O', 'Nf6', 'd3', 'O-O']) castled.playSan(san);
  castled.goTo(castled.path()[6]);
  const passant = new GameTree('rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3');
  passant.play('e5f6');
  const inVariation = new GameTree();
  for (const san of ['d4', 'd5', 'c4']) inVariation.playSan(san);
  inVariation.goTo(inVariation.root.children[0]);
  inVariation.playSan('Nf6');
  inVariation.playSan('c4');
  inVariation.back();
  const promoting = new GameTree('4k3/1P6/8/8/8/8/8/4K3 w - - 0 1');
  promoting.play('b7b8n');
  const chess960 = madeGame(chess960Fen(0), 30, true);
  // [what, tree, the link's text (a pattern)]
  const cases = [
    ['no moves', new GameTree(), /^moves=$/],
    ['the standard start', madeGame(START_FEN, 4), /^moves=([a-h][1-8]){2}(,([a-h][1-8]){2}){3}$/],
    ['castling, looked at in the middle', castled, /^moves=e2e4,e7e5,g1f3,b8c6,f1c4,f8c5,e1g1,g8f6,d2d3,e8g8&ply=7$/],
    ['en passant from a set-up position', passant, /^fen=rnbqkbnr\/ppp1p1pp\/8\/3pPp2\/8\/8\/PPPP1PPP\/RNBQKBNR_w_KQkq_f6_0_3&moves=e5f6$/],
    ['a variation looked at', inVariation, /^moves=d2d4,g8f6,c2c4&ply=2$/],
    ['a promotion', promoting, /moves=b7b8n$/],
    ['Chess960 with its castling', chess960, /^fen=bbqnnrkr\/pppppppp\/8\/8\/8\/8\/PPPPPPPP\/BBQNNRKR_w_HFhf_-_0_1&moves=.*&variant=chess960$/],
    ['a long game', madeGame(START_FEN, 300), /^moves=(([a-h][1-8]){2}[qrbn]?,){40,}/],
  ];
  assert.ok(chess960.path(chess960.lineEnd()).some((n) => n.san.startsWith('O-O')), 'the Chess960 game castles');
  for (const [what, tree, link] of cases) {
    const hash = shareHash(tree);
    assert.match(hash, link, what);
    const opened = sharedTree(`#${hash}`);
    assert.equal(opened.startFen, tree.startFen, what);
    assert.equal(opened.chess960, tree.chess960, what);
    assert.deepEqual(opened.uciMoves(opened.lineEnd()), tree.uciMoves(tree.lineEnd()), what);
    assert.equal(opened.current.ply, tree.current.ply, what);
    assert.equal(opened.current.fen, tree.current.fen, what);
  }
});

test('an address that is no share link is left alone; a broken one is refused with the reason', () => {
  for (const hash of ['', '#', '#board=1']) assert.equal(readShareHash(hash), null, hash);
  // [the address after "#", the reason (a pattern)]
  const cases = [
    ['fen=8/8/8_w_-_-_0_1&moves=', /position is not valid: the board has 3 ranks/],
    ['fen=4k3/8/8/8/8/8/PPPPPPPP/1NNNK3_w_-_-_0_1', /position is not valid: White has more pieces than promotions allow/],
    ['moves=e2e4,e7e5,e1e3', /move 2\. e1e3 \(move 3 of the link\) is not legal/],
    ['moves=e2e4,Nf3', /"Nf3" is not a move in UCI/],
    ['moves=e2e4&ply=2', /ply 2 is not from 0 to its 1 moves/],
    ['moves=e2e4&ply=x', /ply x is not/],
    ['moves=e2e4&variant=atomic', /variant atomic/],
  ];
  for (const [hash, reason] of cases) assert.throws(() => sharedTree(`#${hash}`), reason, hash);
});

test('a variation is promoted one step at a time up to the main line, and deleted with what follows', () => {
  const tree = new GameTree();
  for (const san of ['e4', 'e5', 'Nf3']) tree.playSan(san);
  tree.goTo(tree.root.children[0]);
  tree.playSan('c5');
  tree.playSan('Nf3');
  const deep = tree.current;
  tree.back();
  tree.playSan('Nc3');
  tree.goTo(deep);
  assert.equal(tree.promote(tree.mainline()[1]), false, 'the main line is not promoted');
  assert.equal(tree.promote(deep), true);
  assert.deepEqual(tree.mainline().map((n) => n.san), ['e4', 'c5', 'Nf3']);
  const nc3 = deep.parent.children[1];
  assert.equal(tree.promote(nc3), true);
  assert.deepEqual(tree.mainline().map((n) => n.san), ['e4', 'c5', 'Nc3'], 'a variation of the main line takes its place');
  tree.goTo(nc3);
  tree.cut(nc3.parent);
  assert.deepEqual(tree.mainline().map((n) => n.san), ['e4', 'e5', 'Nf3']);
  assert.equal(tree.current, tree.root.children[0], 'the position looked at goes back before the move deleted');
});

test('each key does its action where it is pressed, and nothing while typing', () => {
  // [key, place, modifiers, action]
  const cases = [
    ['ArrowLeft', 'page', {}, 'back'], ['ArrowRight', 'board', {}, 'forward'], ['Home', 'control', {}, 'start'], ['End', 'page', {}, 'end'],
    ['ArrowUp', 'page', {}, 'up'], ['ArrowDown', 'page', {}, 'down'], [' ', 'page', {}, 'best'], ['l', 'page', {}, 'engine'],
    ['x', 'page', {}, 'threat'], ['f', 'page', {}, 'flip'], ['f', 'board', {}, 'type'], ['N', 'board', {}, 'type'], [' ', 'board', {}, 'best'],
    [' ', 'control', {}, null], ['Enter', 'control', {}, null], ['l', 'control', {}, 'engine'],
    ['ArrowLeft', 'text', {}, null], [' ', 'text', {}, null], ['x', 'text', {}, null], ['l', 'text', {}, null],
    ['ArrowLeft', 'page', { altKey: true }, null], ['l', 'page', { ctrlKey: true }, null], ['x', 'page', { metaKey: true }, null],
    ['q', 'page', {}, null],
  ];
  for (const [key, place, modifiers, action] of cases) assert.equal(hotkeyAction({ key, ...modifiers }, place), action, `${key} on ${place}`);
});

test('↑ and ↓ step among the variations at the nearest branching before the position', () => {
  const tree = new GameTree();
  for (const san of ['e4', 'e5', 'Nf3', 'Nc6']) tree.playSan(san);
  const [e4, e5] = tree.mainline();
  tree.goTo(e4);
  const c5 = tree.playSan('c5');
  tree.goTo(e4);
  const e6 = tree.playSan('e6');
  const deep = tree.lineEnd(tree.root);
  assert.equal(variationStep(deep, 1), c5, 'from deep in the main line to the next variation');
  assert.equal(variationStep(deep, -1), null);
  assert.equal(variationStep(c5, 1), e6);
  assert.equal(variationStep(e6, -1), c5);
  assert.equal(variationStep(e6, 1), null);
  assert.equal(variationStep(e4, 1), null, 'no branching before it');
  assert.equal(variationStep(e5, 1), c5);
});

test('the threat is searched in the position with the other side to move, never with the side to move in check', () => {
  const cases = [
    [START_FEN, 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1'],
    ['rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 2', 'rnbqkbnr/pppp1ppp/8/4p3/4P3/8/PPPP1PPP/RNBQKBNR w KQkq - 0 3'],
    ['bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR w HFhf - 0 1', 'bbqnnrkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNNRKR b HFhf - 0 1'],
    ['4k3/8/8/8/8/8/8/4R1K1 b - - 0 1', null],
  ];
  for (const [fen, flipped] of cases) assert.equal(threatFen(fen), flipped, fen);
  const scholar = threatFen('r1bqkbnr/pppp1ppp/2n5/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR b KQkq - 3 3');
  assert.equal(threatText(scholar, { best: 'h5f7', score: { kind: 'mate', value: 1, bound: '' } }), 'White threatens Qxf7# (#1)');
  assert.equal(threatText(scholar, { best: '(none)', score: null }), 'White has no move to threaten with');
  assert.deepEqual(threatArrows({ best: 'h5f7', score: null }).map((a) => `${a.orig}${a.dest}`), ['h5f7']);
});

test('the promotion chooser stands on the promotion square and goes towards the middle; the graph labels the position under the pointer', () => {
  // [square, orientation, column, rows (queen, knight, rook, bishop)]
  const places = [
    ['b8', 'white', 1, [0, 1, 2, 3]], ['b8', 'black', 6, [7, 6, 5, 4]], ['h1', 'white', 7, [7, 6, 5, 4]], ['h1', 'black', 0, [0, 1, 2, 3]],
  ];
  for (const [square, orientation, column, rows] of places) assert.deepEqual(chooserPlaces(square, orientation), { column, rows }, `${square} ${orientation}`);
  // [fraction across, positions, column]
  for (const [fraction, count, column] of [[0, 5, 0], [0.1, 5, 0], [0.13, 5, 1], [0.5, 5, 2], [1, 5, 4], [1.2, 5, 4], [-0.1, 5, 0], [0.7, 1, 0]]) {
    assert.equal(columnAt(fraction, count), column, `${fraction} of ${count}`);
  }
  const tree = new GameTree();
  tree.playSan('e4');
  tree.playSan('c5');
  tree.root.eval = { score: { kind: 'cp', value: 20, bound: '' }, best: 'e2e4', depth: 10 };
  tree.current.eval = { score: { kind: 'mate', value: -3, bound: '' }, best: 'g1f3', depth: 10 };
  assert.equal(graphLabel(tree.root, 0), 'Start +0.20 · White 52%');
  assert.equal(graphLabel(tree.mainline()[0], 1), '1. e4: not evaluated yet');
  assert.equal(graphLabel(tree.current, 2), '1… c5 -#3 · White 0%');
});
