// Scores and moves as the reader sees them: scores from White's side, expected scores, and
// engine lines (UCI moves) in SAN with move numbers.
import { rulesOf } from './chess960.js';

/**
 * @typedef {import('./uci.js').Score} Score
 * @typedef {import('./chess960.js').Rules} Rules
 */

/**
 * A score from White's side, given one from the side to move's side.
 * @param {Score} score
 * @param {'w' | 'b'} turn the side to move in the position searched
 * @returns {Score}
 */
export function whiteScore(score, turn) {
  if (turn === 'w') return score;
  const flip = { lower: 'upper', upper: 'lower', '': '' };
  return { kind: score.kind, value: -score.value, bound: /** @type {Score['bound']} */ (flip[score.bound]) };
}

/** The score (centipawns, from White's side) given a position the rules have ended in mate. */
export const MATED_CP = 100000;

/**
 * "+0.35", "-1.20", "#3" (White mates in 3), "-#2" (Black mates in 2); "≥"/"≤" before a bound.
 * @param {Score} score from White's side
 */
export function scoreText(score) {
  let text;
  if (score.kind === 'mate') text = `${score.value < 0 ? '-' : ''}#${Math.abs(score.value)}`;
  else if (Math.abs(score.value) >= MATED_CP) text = score.value > 0 ? '#0' : '-#0';
  else text = `${score.value >= 0 ? '+' : '-'}${(Math.abs(score.value) / 100).toFixed(2)}`;
  const bound = score.bound === 'lower' ? '≥ ' : score.bound === 'upper' ? '≤ ' : '';
  return bound + text;
}

// The scale of the evaluation bar, the graph and the review: a score of cp centipawns for a side
// is worth an expected score of 1 / (1 + e^(-K·cp)) to it (0 a loss, 1/2 a draw, 1 a win).
export const EXPECTED_SCORE_K = 0.00368208;

/**
 * The expected score of a score (from the side it is given for), in [0, 1]. A mate found is
 * worth 1 to the side that mates and 0 to the side mated.
 * @param {Score} score
 */
export function expectedScore(score) {
  if (score.kind === 'mate') return score.value > 0 ? 1 : score.value < 0 ? 0 : 0.5;
  return 1 / (1 + Math.exp(-EXPECTED_SCORE_K * score.value));
}

/**
 * A UCI move played in chess (which it changes): the move, or null when not legal (castling in a
 * Chess960 position is the king taking its rook).
 * @param {Rules} chess
 * @param {string} uci
 */
export function playUci(chess, uci) {
  try {
    return chess.move({ from: uci.slice(0, 2), to: uci.slice(2, 4), promotion: uci[4] });
  } catch {
    return null;
  }
}

/**
 * UCI moves played from fen, as SAN moves with the numbers that go before them:
 * [{ number: '12.', san: 'Nf3', fen }...]; number is '' where none is written. Stops at the
 * first move that is not legal.
 * @param {string} fen
 * @param {string[]} moves
 * @returns {{ number: string, san: string, uci: string, fen: string }[]}
 */
export function sanMoves(fen, moves) {
  const chess = rulesOf(fen);
  const out = [];
  for (const uci of moves) {
    const number = chess.moveNumber();
    const white = chess.turn() === 'w';
    const played = playUci(chess, uci);
    if (!played) break;
    out.push({ number: white ? `${number}.` : out.length === 0 ? `${number}…` : '', san: played.san, uci, fen: chess.fen() });
  }
  return out;
}

/**
 * UCI moves played from fen in SAN with move numbers ("12. Nf3 Nc6", "12… Nc6 13. d4").
 * @param {string} fen
 * @param {string[]} moves
 */
export function sanLine(fen, moves) {
  return sanMoves(fen, moves).map((m) => (m.number ? `${m.number} ${m.san}` : m.san)).join(' ');
}

/**
 * The SAN of one UCI move in fen, or the UCI text when it is not legal there.
 * @param {string} fen
 * @param {string} uci
 */
export function sanOf(fen, uci) {
  const played = playUci(rulesOf(fen), uci);
  return played ? played.san : uci;
}

/** A move as it may be typed, reduced for comparison: no case, no "x", "+", "#", "=", "-" or marks. @param {string} text */
const typedKey = (text) => text.toLowerCase().replace(/0/g, 'o').replace(/[x+#=!?\-\s]/g, '');

/**
 * The legal move that a typed text means in fen, or null: UCI ("e2e4", "e7e8q"), SAN as chess.js
 * reads it ("Nf3", "O-O", "0-0"), and then SAN in any case ("nf3", "NF3", "o-o", "exd5") when
 * only one legal move fits it ("bc4" fits both a bishop move and a b-pawn capture: refused).
 * @param {string} fen
 * @param {string} typed
 */
export function typedMove(fen, typed) {
  const text = typed.trim();
  if (!text) return null;
  if (/^[a-h][1-8][a-h][1-8][qrbn]?$/i.test(text)) {
    const played = playUci(rulesOf(fen), text.toLowerCase());
    if (played) return played;
  }
  try {
    return rulesOf(fen).move(text.replace(/0/g, 'O'));
  } catch {
    // not SAN as written: try it in any case
  }
  const key = typedKey(text);
  const fits = rulesOf(fen).moves({ verbose: true }).filter((m) => typedKey(m.san) === key);
  return fits.length === 1 ? fits[0] : null;
}

/** @type {Map<string, boolean>} */
const onlyMoves = new Map();

/** Whether the side to move has exactly one legal move in fen (kept: asked at every drawing). @param {string} fen */
export function onlyMove(fen) {
  let only = onlyMoves.get(fen);
  if (only === undefined) {
    only = rulesOf(fen).moves({ verbose: true }).length === 1;
    if (onlyMoves.size > 500) onlyMoves.clear();
    onlyMoves.set(fen, only);
  }
  return only;
}
