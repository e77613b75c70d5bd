// Learning from the mistakes a review found: the marked moves of the player, one after another,
// each asked as "find a better move here". A move is right when it is the review's best move or
// gives away less of the mover's expected score than the review's good-move limit (GOOD_LIMIT):
// a move the review does not know is searched first, as the review searches. A hint names the
// piece to move; the answer shows the review's best move.
import { rulesOf } from './chess960.js';
import { playUci, sanOf } from './notation.js';
import { GOOD_LIMIT, finalScore, scoreDrop } from './review.js';

/**
 * @typedef {import('./gametree.js').GameTree} GameTree
 * @typedef {import('./gametree.js').GameNode} GameNode
 * @typedef {import('./uci.js').Score} Score
 * @typedef {'best' | 'same' | 'good' | 'wrong'} Answer  the review's best move; within SAME_LIMIT of
 *   it; within GOOD_LIMIT; worse
 * @typedef {{ items: GameNode[], index: number, state: 'ask' | 'checking' | 'wrong' | 'right' | 'shown', hint: boolean,
 *   tried: string, answer: Answer | '', scores: Map<string, Score> }} Lesson  scores: the tried moves searched, by
 *   UCI, each the score of the position after it from White's side
 */

/** A move that gives away less than this (of the expected score) is as good as the best one. */
export const SAME_LIMIT = 0.01;

const PIECE_NAMES = /** @type {Record<string, string>} */ ({ p: 'pawn', n: 'knight', b: 'bishop', r: 'rook', q: 'queen', k: 'king' });

/**
 * The marked moves of the main line made by the given sides, whose position before has the
 * review's best move.
 * @param {GameTree} tree
 * @param {('w' | 'b')[]} sides
 */
export function lessonItems(tree, sides) {
  return tree.mainline().filter((node) => node.mark && node.parent && node.parent.eval && node.parent.eval.best &&
    sides.includes(/** @type {'w' | 'b'} */ (node.parent.fen.split(' ')[1])));
}

/** @param {GameTree} tree @param {('w' | 'b')[]} sides @returns {Lesson | null} */
export function startLesson(tree, sides) {
  const items = lessonItems(tree, sides);
  return items.length > 0 ? { items, index: 0, state: 'ask', hint: false, tried: '', answer: '', scores: new Map() } : null;
}

/** The marked move being asked about. @param {Lesson} lesson */
export function lessonNode(lesson) {
  return lesson.items[lesson.index];
}

/**
 * How good a tried move is, from the drop of the mover's expected score it gives away.
 * @param {number} drop 0 to 1
 * @returns {Exclude<Answer, 'best'>}
 */
export function answerOf(drop) {
  if (drop < SAME_LIMIT) return 'same';
  return drop < GOOD_LIMIT ? 'good' : 'wrong';
}

/**
 * The score after a move that ends the game by the rules (mate, stalemate, a draw), or null.
 * @param {string} fen @param {string} uci
 */
function endedScore(fen, uci) {
  const chess = rulesOf(fen);
  return playUci(chess, uci) ? finalScore(chess) : null;
}

/**
 * A move tried (UCI) in the position before the marked move: right, wrong, or 'checking' while
 * the score after it is not known (then triedScored gives it).
 * @param {Lesson} lesson
 * @param {string} uci
 */
export function tryMove(lesson, uci) {
  const node = lessonNode(lesson);
  const before = /** @type {GameNode} */ (node.parent);
  lesson.tried = uci;
  lesson.answer = '';
  if (before.eval && uci === before.eval.best) {
    lesson.answer = 'best';
    lesson.state = 'right';
    return lesson.state;
  }
  // The move played is the marked one: it gave away too much.
  if (uci === node.uci) {
    lesson.answer = 'wrong';
    lesson.state = 'wrong';
    return lesson.state;
  }
  const known = lesson.scores.get(uci) || endedScore(before.fen, uci);
  if (!known) {
    lesson.state = 'checking';
    return lesson.state;
  }
  return triedScored(lesson, uci, known);
}

/**
 * The score of the position after a tried move came: the move is judged, when it is still the
 * one tried.
 * @param {Lesson} lesson
 * @param {string} uci
 * @param {Score} score from White's side
 */
export function triedScored(lesson, uci, score) {
  lesson.scores.set(uci, score);
  const before = /** @type {GameNode} */ (lessonNode(lesson).parent);
  if (lesson.tried !== uci || !before.eval) return lesson.state;
  const mover = before.fen.split(' ')[1] === 'w' ? 'w' : 'b';
  lesson.answer = answerOf(scoreDrop(before.eval.score, score, mover));
  lesson.state = lesson.answer === 'wrong' ? 'wrong' : 'right';
  return lesson.state;
}

/** Moves on to the next marked move; false at the end. @param {Lesson} lesson */
export function nextItem(lesson) {
  if (lesson.index + 1 >= lesson.items.length) return false;
  lesson.index += 1;
  lesson.state = 'ask';
  lesson.hint = false;
  lesson.tried = '';
  lesson.answer = '';
  return true;
}

/**
 * What the lesson says now.
 * @param {Lesson} lesson
 */
export function lessonText(lesson) {
  const node = lessonNode(lesson);
  const before = /** @type {GameNode} */ (node.parent);
  const best = before.eval ? before.eval.best : '';
  const [, turn, , , , number] = before.fen.split(' ');
  const where = `${lesson.index + 1} of ${lesson.items.length}: ${number}${turn === 'w' ? '.' : '…'} ${node.san} was ${/^[aeiou]/.test(node.mark || '') ? 'an' : 'a'} ${node.mark}.`;
  const tried = lesson.tried ? sanOf(before.fen, lesson.tried) : '';
  if (lesson.state === 'right' && lesson.answer === 'best') return `${where} ${tried} is right.`;
  if (lesson.state === 'right' && lesson.answer === 'same') return `${where} ${tried} is as good as the best move.`;
  if (lesson.state === 'right') return `${where} ${tried} is good: the best was ${sanOf(before.fen, best)}.`;
  if (lesson.state === 'shown') return `${where} The better move was ${sanOf(before.fen, best)}.`;
  const piece = PIECE_NAMES[(sanOf(before.fen, best).match(/^[NBRQK]/) || ['p'])[0].toLowerCase()];
  const hint = lesson.hint ? ` Hint: move a ${piece}.` : '';
  if (lesson.state === 'checking') return `${where} Checking ${tried}…`;
  if (lesson.state === 'wrong') {
    return `${where} ${tried} is not it${lesson.tried === node.uci ? ' (that is the move played)' : ''}: try again.${hint}`;
  }
  return `${where} Find a better move for ${turn === 'w' ? 'White' : 'Black'}.${hint}`;
}
