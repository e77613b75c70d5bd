// Learning from the mistakes a review found: the marked moves of the player, one after another,
// each asked as "find a better move here"; a move is right when it is the review's best move. A
// hint names the piece to move; the answer shows the review's best move.
import { sanOf } from './notation.js';

/**
 * @typedef {import('./gametree.js').GameTree} GameTree
 * @typedef {import('./gametree.js').GameNode} GameNode
 * @typedef {{ items: GameNode[], index: number, state: 'ask' | 'wrong' | 'right' | 'shown', hint: boolean,
 *   tried: string }} Lesson
 */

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
  return items.length > 0 ? { items, index: 0, state: 'ask', hint: false, tried: '' } : null;
}

/** The marked move being asked about. @param {Lesson} lesson */
export function lessonNode(lesson) {
  return lesson.items[lesson.index];
}

/**
 * A move tried (UCI) in the position before the marked move: right or wrong.
 * @param {Lesson} lesson
 * @param {string} uci
 */
export function tryMove(lesson, uci) {
  const node = lessonNode(lesson);
  const before = /** @type {GameNode} */ (node.parent);
  const best = before.eval ? before.eval.best : '';
  lesson.tried = uci;
  lesson.state = uci === best ? 'right' : 'wrong';
  return lesson.state;
}

/** Moves on to the next marked move; false at the end. @param {Lesson} lesson */
export function nextItem(lesson) {
  if (lesson.index + 1 >= lesson.items.length) return false;
  lesson.index += 1;
  lesson.state = 'ask';
  lesson.hint = false;
  lesson.tried = '';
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
  if (lesson.state === 'right') return `${where} ${sanOf(before.fen, lesson.tried)} is right.`;
  if (lesson.state === 'shown') return `${where} The better move was ${sanOf(before.fen, best)}.`;
  const piece = PIECE_NAMES[(sanOf(before.fen, best).match(/^[NBRQK]/) || ['p'])[0].toLowerCase()];
  const hint = lesson.hint ? ` Hint: move a ${piece}.` : '';
  if (lesson.state === 'wrong') {
    return `${where} ${sanOf(before.fen, lesson.tried)} is not it${lesson.tried === node.uci ? ' (that is the move played)' : ''}: try again.${hint}`;
  }
  return `${where} Find a better move for ${turn === 'w' ? 'White' : 'Black'}.${hint}`;
}
