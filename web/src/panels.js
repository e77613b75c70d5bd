// The panels beside the board, drawn from the page's state: the move list with its variations,
// the engine's lines, the evaluation bar, the book moves and the clocks.
import { expectedScore, onlyMove, sanMoves, scoreText } from './notation.js';
import { clockText } from './clock.js';
import { MARK_SIGNS } from './review.js';

/**
 * @typedef {import('./gametree.js').GameTree} GameTree
 * @typedef {import('./gametree.js').GameNode} GameNode
 * @typedef {import('./uci.js').Score} Score
 * @typedef {{ multipv: number, depth: number, seldepth?: number, score: Score, nodes?: number,
 *   nps?: number, pv: string[] }} Line  score from White's side
 */

/**
 * @param {string} tag
 * @param {string} [className]
 * @param {string} [text]
 * @returns {any}
 */
function element(tag, className, text) {
  const e = document.createElement(tag);
  if (className) e.className = className;
  if (text !== undefined) e.textContent = text;
  return e;
}

/**
 * The moves of the tree: the main line as numbered moves, variations in brackets under the move
 * they replace. Every move is a button that goes to its position (data-node holds its id).
 * @param {HTMLElement} box
 * @param {GameTree} tree
 */
export function drawMoveList(box, tree) {
  box.textContent = '';
  /** @param {GameNode} node @param {HTMLElement} into @param {boolean} showNumber */
  const moveButton = (node, into, showNumber) => {
    const [, turn, , , , number] = /** @type {GameNode} */ (node.parent).fen.split(' ');
    if (turn === 'w' || showNumber) into.appendChild(element('span', 'move-number', turn === 'w' ? `${number}.` : `${number}…`));
    const button = element('button', `move${node === tree.current ? ' current' : ''}${node.mark ? ` ${node.mark}` : ''}`,
      node.san + nagText(node));
    button.dataset.node = String(node.id);
    button.type = 'button';
    if (node === tree.current) button.setAttribute('aria-current', 'true');
    into.appendChild(button);
    noteOf(node, into);
  };
  /** A PGN's comment and clock reading after a move (or before the moves). @param {GameNode} node @param {HTMLElement} into */
  const noteOf = (node, into) => {
    const clock = (node.commands || []).find((c) => c.startsWith('%clk '));
    const text = [node.comment, clock ? `clock ${clock.slice(5)}` : ''].filter(Boolean).join(' ');
    if (text) into.appendChild(element('span', 'comment', text));
  };
  /** @param {GameNode} from @param {HTMLElement} into @param {boolean} first */
  const line = (from, into, first) => {
    let node = from;
    let showNumber = first;
    while (node.children.length > 0) {
      const [main, ...others] = node.children;
      moveButton(main, into, showNumber);
      showNumber = false;
      for (const other of others) {
        const variation = element('span', 'variation');
        moveButton(other, variation, true);
        line(other, variation, false);
        into.appendChild(variation);
        showNumber = true;
      }
      node = main;
    }
  };
  noteOf(tree.root, box);
  line(tree.root, box, true);
  if (tree.root.children.length === 0) box.appendChild(element('span', 'empty', 'No moves yet'));
  const current = /** @type {HTMLElement | null} */ (box.querySelector('.move.current'));
  if (current) scrollWithin(box, current);
}

/**
 * Scrolls the box alone (never the page) so that the element in it is seen: scrollIntoView
 * would also scroll the page, and on a phone the board would leave the screen.
 * @param {HTMLElement} box
 * @param {HTMLElement} element
 */
export function scrollWithin(box, element) {
  const top = element.getBoundingClientRect().top - box.getBoundingClientRect().top + box.scrollTop - box.clientTop;
  const bottom = top + element.offsetHeight;
  if (top < box.scrollTop) box.scrollTop = top;
  else if (bottom > box.scrollTop + box.clientHeight) box.scrollTop = bottom - box.clientHeight;
}

// How NAGs are shown after a move: the move marks, then the judgements of the position. Every
// sign is one that any font has (the mathematical signs of the printed books, such as U+2A72 for
// "White is slightly better", are missing from most fonts and would show as boxes): their
// plain-text forms, and words where there is none.
/** @type {Record<number, string>} */
const NAG_SHOWN = { 1: '!', 2: '?', 3: '!!', 4: '??', 5: '!?', 6: '?!', 7: '(only move)', 10: '=', 13: '(unclear)', 14: '+=',
  15: '=+', 16: '+/-', 17: '-/+', 18: '+-', 19: '-+', 22: '(zugzwang)', 23: '(zugzwang)' };

/**
 * The signs after a move in the list: the review's mark, or the PGN's move mark, and the PGN's
 * other NAGs ("$n" for one with no sign).
 * @param {GameNode} node
 */
export function nagText(node) {
  const nags = (node.nags || []).filter((n) => !(node.mark && n >= 1 && n <= 7));
  // The punctuation marks ($1 to $6) stand right after the move; words and the other signs apart.
  const attached = (/** @type {number} */ n) => n >= 1 && n <= 6;
  return (node.mark ? MARK_SIGNS[node.mark] : '') +
    nags.map((n, i) => (i > 0 || node.mark || !attached(n) ? ' ' : '') + (NAG_SHOWN[n] || `$${n}`)).join('');
}

/**
 * The engine's lines: score, depth and the moves in SAN, each move a button that plays the line
 * up to it (data-moves holds those moves in UCI).
 * @param {HTMLElement} box
 * @param {Line[]} lines best first
 * @param {string} fen the position searched
 */
export function drawLines(box, lines, fen) {
  box.textContent = '';
  // With one legal move the engine answers at once with a depth that means nothing.
  const only = lines.length > 0 && onlyMove(fen);
  for (const line of lines) {
    const row = element('div', 'line');
    row.dataset.multipv = String(line.multipv);
    row.appendChild(element('span', 'line-score', scoreText(line.score)));
    row.appendChild(element('span', 'line-depth', only ? 'only move' : `${line.depth}${line.seldepth ? `/${line.seldepth}` : ''}`));
    const moves = element('span', 'line-moves');
    const played = [];
    for (const m of sanMoves(fen, line.pv)) {
      if (played.length > 0) moves.appendChild(document.createTextNode(' '));
      if (m.number) moves.append(element('span', 'move-number', m.number), ' ');
      played.push(m.uci);
      const button = element('button', 'line-move', m.san);
      button.type = 'button';
      button.dataset.moves = played.join(' ');
      button.title = 'Play the line up to this move';
      moves.appendChild(button);
    }
    row.appendChild(moves);
    box.appendChild(row);
  }
}

/**
 * The evaluation bar: White's share of its height is White's expected score.
 * @param {HTMLElement} bar
 * @param {Score | null} score from White's side
 * @param {'white' | 'black'} orientation
 */
export function drawEvalBar(bar, score, orientation) {
  const white = score ? expectedScore(score) : 0.5;
  const fill = /** @type {HTMLElement} */ (bar.querySelector('.eval-white'));
  fill.style.height = `${(100 * white).toFixed(1)}%`;
  bar.classList.toggle('flipped', orientation === 'black');
  bar.classList.toggle('black-ahead', white < 0.5);
  const text = score ? scoreText(score).replace('≥ ', '').replace('≤ ', '') : '';
  /** @type {HTMLElement} */ (bar.querySelector('.eval-text')).textContent = text;
  bar.setAttribute('aria-label', `Evaluation ${text || 'not known'}`);
  bar.dataset.white = white.toFixed(3);
}

/**
 * @param {HTMLElement} box
 * @param {{ san: string, share: number }[] | null} moves null: not known (yet)
 */
export function drawBook(box, moves) {
  if (moves === null) {
    box.textContent = '–';
    return;
  }
  // Shares are whole percent rounded down: moves under one percent are counted, not listed.
  const listed = moves.filter((m) => m.share > 0);
  const rare = moves.length - listed.length;
  if (moves.length === 0) box.textContent = 'no book moves';
  else box.textContent = listed.map((m) => `${m.san} ${m.share}%`).join(', ') +
    (rare > 0 ? `${listed.length ? ', ' : ''}${rare} more under 1%` : '');
}

/**
 * @param {HTMLElement} box the clock's element
 * @param {number} ms
 * @param {boolean} running
 */
export function drawClock(box, ms, running) {
  box.textContent = clockText(ms);
  box.classList.toggle('running', running);
  box.classList.toggle('low', ms < 10000);
}
