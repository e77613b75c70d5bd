// The threat view: what the opponent would play if it were their move. The position is searched
// with the side to move turned (a null move: no en passant square, the same castling rights),
// which is legal only when the side to move is not in check; the best move found is shown as a
// red arrow and in words.
import { rulesOf } from './chess960.js';
import { sanOf, scoreText, whiteScore } from './notation.js';

/**
 * @typedef {import('./uci.js').Score} Score
 * @typedef {{ best: string, score: Score | null }} Threat  score from the threatening side's view
 */

/** The position with the other side to move, or null when the side to move is in check. @param {string} fen */
export function threatFen(fen) {
  if (rulesOf(fen).inCheck()) return null;
  const fields = fen.trim().split(/\s+/);
  const turn = fields[1];
  fields[1] = turn === 'w' ? 'b' : 'w';
  if (fields.length > 3) fields[3] = '-';
  // Black's turn after White's "move" is in the same move; White's after Black's is the next.
  if (turn === 'b' && fields.length > 5) fields[5] = String(Number(fields[5]) + 1);
  return fields.join(' ');
}

/** A UCI best move that is a move ("(none)" and "0000" are not). @param {string} best */
const isMove = (best) => /^[a-h][1-8][a-h][1-8]/.test(best);

/**
 * The threat in words: "Black threatens Qxf2# (-#1)", or that there is none.
 * @param {string} flipped the position searched (threatFen)
 * @param {Threat} threat
 */
export function threatText(flipped, threat) {
  const side = flipped.split(' ')[1] === 'w' ? 'White' : 'Black';
  if (!isMove(threat.best)) return `${side} has no move to threaten with`;
  const score = threat.score ? ` (${scoreText(whiteScore(threat.score, /** @type {'w' | 'b'} */ (flipped.split(' ')[1])))})` : '';
  return `${side} threatens ${sanOf(flipped, threat.best)}${score}`;
}

/** The threat's arrow on the board, or none. @param {Threat} threat @returns {import('./board.js').Arrow[]} */
export function threatArrows(threat) {
  if (!isMove(threat.best)) return [];
  return [{ orig: threat.best.slice(0, 2), dest: threat.best.slice(2, 4), brush: 'red', modifiers: { lineWidth: 8 } }];
}
