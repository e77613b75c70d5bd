// The page's daily tools without a browser: the FEN checks (a mistyped FEN, impossible
// positions), the share link's address read and written, the move list's variations promoted
// and deleted, and what each key does.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { fenProblem } from '../src/position.js';
import { fenSyntaxProblem, looksLikeFen } from '../src/fenchecks.js';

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
