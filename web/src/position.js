// Whether a position can be played from: what chess.js checks (the fields, one king a side) and
// what it lets through (too many pawns or pieces, pawns on the first or last rank, castling
// rights without their king and rook at home, an en passant square no pawn could have passed,
// the side not to move in check), with fenchecks.js's: the fields as FEN writes them, more pieces
// than promotions allow, a check no move can give. The FEN box, the board editor and the share
// link all ask here. A Chess960 position's castling rights (X-FEN or Shredder-FEN) need their
// king and rook on the first rank.
import { Chess } from 'chess.js';
import { castlingRooks } from './chess960.js';
import { messageOf } from './errors.js';
import { checkProblem, fenSyntaxProblem, promotionProblem } from './fenchecks.js';

const CASTLING_HOMES = /** @type {const} */ ({
  K: { king: 'e1', rook: 'h1', colour: 'w' },
  Q: { king: 'e1', rook: 'a1', colour: 'w' },
  k: { king: 'e8', rook: 'h8', colour: 'b' },
  q: { king: 'e8', rook: 'a8', colour: 'b' },
});

/**
 * Why the position cannot be played from, in words, or null when it can.
 * @param {string} fen
 * @param {boolean} [chess960] its castling rights are Chess960's
 */
export function fenProblem(fen, chess960 = false) {
  const syntax = fenSyntaxProblem(fen);
  if (syntax) return syntax;
  const fields = fen.trim().split(/\s+/);
  if (chess960) {
    try {
      castlingRooks(fen);
    } catch (problem) {
      return messageOf(problem);
    }
    if (fields.length > 2) fields[2] = '-';
  }
  let chess;
  try {
    chess = new Chess(fields.join(' '));
  } catch (problem) {
    return messageOf(problem);
  }
  /** @type {Record<string, number>} */
  const count = {};
  for (const row of chess.board()) {
    for (const square of row) {
      if (!square) continue;
      const key = square.color + square.type;
      count[key] = (count[key] || 0) + 1;
      count[square.color] = (count[square.color] || 0) + 1;
      if (square.type === 'p' && /[18]$/.test(square.square)) return `a pawn stands on ${square.square}, on the first or last rank`;
    }
  }
  for (const [colour, name] of [['w', 'White'], ['b', 'Black']]) {
    if ((count[`${colour}k`] || 0) !== 1) return `${name} has ${count[`${colour}k`] || 0} kings`;
    if ((count[`${colour}p`] || 0) > 8) return `${name} has ${count[`${colour}p`]} pawns (8 at most)`;
    if ((count[colour] || 0) > 16) return `${name} has ${count[colour]} pieces and pawns (16 at most)`;
  }
  const promoted = promotionProblem(chess.board());
  if (promoted) return promoted;
  for (const right of fields[2] === '-' ? '' : fields[2] || '') {
    const home = CASTLING_HOMES[/** @type {'K' | 'Q' | 'k' | 'q'} */ (right)];
    if (!home) return `the castling right ${right} is not one`;
    const king = chess.get(home.king);
    const rook = chess.get(home.rook);
    if (!king || king.type !== 'k' || king.color !== home.colour || !rook || rook.type !== 'r' || rook.color !== home.colour) {
      return `castling right ${right} without the king on ${home.king} and the rook on ${home.rook}`;
    }
  }
  const passed = fields[3] || '-';
  if (passed !== '-') {
    // The pawn that has just moved two squares stands in front of the square it passed.
    const turn = fields[1];
    const pawnSquare = /** @type {any} */ (`${passed[0]}${turn === 'w' ? '5' : '4'}`);
    const pawn = chess.get(pawnSquare);
    if (passed[1] !== (turn === 'w' ? '6' : '3') || !pawn || pawn.type !== 'p' || pawn.color === turn) {
      return `no pawn can just have passed ${passed}`;
    }
  }
  const turned = [...fields];
  turned[1] = fields[1] === 'w' ? 'b' : 'w';
  turned[3] = '-';
  try {
    if (new Chess(turned.join(' ')).inCheck()) return 'the side that is not to move is in check';
  } catch (problem) {
    return messageOf(problem);
  }
  return checkProblem(chess);
}
