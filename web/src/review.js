// Game review: every position of the main line searched to a set number of nodes, one after
// another, each search on its own (a fresh table of a fixed size, one thread), so that a game
// gets the same marks on every run and every machine; then each move is judged by how much of
// the mover's expected score it gave away (the scale of notation.js: expected score
// 1 / (1 + e^(-0.00368208·cp))). A drop of at least 5 points (of 100) is an inaccuracy, 10 a
// mistake, 15 a blunder; a move the search itself chose drops nothing, and a move into a forced
// mate from a position already lost (below 15 points) is not marked. A move that seems to
// drop a mistake's worth or more gets a second, deeper look before it is marked (its positions
// before and after searched again with more nodes, and the position after the best move found
// before it, so that both moves are measured alike). The graph shows White's expected score
// after every move.
import { boardResult } from './gametree.js';
import { MATED_CP, expectedScore, playUci, sanOf } from './notation.js';

/**
 * @typedef {import('./gametree.js').GameTree} GameTree
 * @typedef {import('./gametree.js').GameNode} GameNode
 * @typedef {import('./gametree.js').Mark} Mark
 * @typedef {import('./uci.js').Score} Score
 * @typedef {import('./chess960.js').Rules} Chess
 * @typedef {{ inaccuracy: number, mistake: number, blunder: number, moves: number, dropSum: number,
 *   accuracySum: number }} SideSummary  the marks, the drops and the accuracies of one side's moves
 */

/** The least drop of a blunder. */
const BLUNDER_LIMIT = 0.15;

/** @type {[Mark, number][]} the least drop of each mark, the worst first */
export const MARK_LIMITS = [
  ['blunder', BLUNDER_LIMIT],
  ['mistake', 0.1],
  ['inaccuracy', 0.05],
];

/** A drop below this is a good move: no mark, and a lesson takes it as an answer. */
export const GOOD_LIMIT = 0.05;

/** The review's choices of nodes a position, the quickest first; the middle one is the default. */
export const REVIEW_NODES = [250000, 1000000, 4000000];
export const DEFAULT_REVIEW_NODES = 1000000;

/**
 * A move that seems to drop at least this much is looked at again, DEEPER_FACTOR times deeper
 * (measured with bench/review-agreement.sh: four times deeper left more of the page's blunders
 * that a much stronger engine does not see as such).
 */
export const DEEPER_LOOK_LIMIT = 0.1;
export const DEEPER_FACTOR = 8;

/** A lesson's tried move that the review does not know is searched this many times the review's nodes. */
export const LESSON_FACTOR = 4;

/**
 * What every search of a review (and of a lesson's tried move) is given, whatever the page's
 * settings: one thread and a table of a fixed size, cleared before each position.
 */
export const REVIEW_OPTIONS = { Threads: '1', Hash: '16' };

/** How a marked move is written after its SAN, in the move list and in PGN. */
export const MARK_SIGNS = { inaccuracy: '?!', mistake: '?', blunder: '??' };

/**
 * White's expected score at a node with an evaluation.
 * @param {GameNode} node
 */
export function whiteExpected(node) {
  return node.eval ? expectedScore(node.eval.score) : 0.5;
}

/**
 * The evaluation of a position the rules have ended (mate, stalemate, a draw), or null.
 * @param {Chess} chess
 * @returns {Score | null} from White's side
 */
export function finalScore(chess) {
  const result = boardResult(chess);
  if (!result) return null;
  return { kind: 'cp', value: result === '1-0' ? MATED_CP : result === '0-1' ? -MATED_CP : 0, bound: '' };
}

/**
 * How much of the mover's expected score a move gave away, 0 to 1 (0 for a move at least as good
 * as the one the score before stands for).
 * @param {Score} before the score of the position before the move, from White's side
 * @param {Score} after the score of the position after it, from White's side
 * @param {'w' | 'b'} mover
 */
export function scoreDrop(before, after, mover) {
  const forMover = (/** @type {number} */ e) => (mover === 'w' ? e : 1 - e);
  return Math.max(0, forMover(expectedScore(before)) - forMover(expectedScore(after)));
}

/**
 * A move into a forced mate from a position already lost: one whose expected score for the mover
 * was below a blunder's drop. It is not marked (the game was lost whatever the move).
 * @param {Score} before @param {Score} after from White's side
 * @param {'w' | 'b'} mover
 */
function lostAnyway(before, after, mover) {
  const sign = mover === 'w' ? 1 : -1;
  const mated = (after.kind === 'mate' && sign * after.value < 0) || (after.kind === 'cp' && sign * after.value <= -MATED_CP);
  const forMover = mover === 'w' ? expectedScore(before) : 1 - expectedScore(before);
  return mated && forMover < BLUNDER_LIMIT;
}

/**
 * Marks the moves of the main line whose position before and after have evaluations: the drop of
 * the mover's expected score and its mark. Returns the summary per side.
 * @param {GameTree} tree
 */
export function judge(tree) {
  /** @type {Record<'w' | 'b', SideSummary>} */
  const sides = {
    w: { inaccuracy: 0, mistake: 0, blunder: 0, moves: 0, dropSum: 0, accuracySum: 0 },
    b: { inaccuracy: 0, mistake: 0, blunder: 0, moves: 0, dropSum: 0, accuracySum: 0 },
  };
  for (const node of tree.mainline()) {
    delete node.mark;
    delete node.drop;
    const before = node.parent;
    if (!before || !before.eval || !node.eval) continue;
    const mover = before.fen.split(' ')[1] === 'w' ? 'w' : 'b';
    const drop = node.uci === before.eval.best ? 0 : scoreDrop(before.eval.score, node.eval.score, mover);
    node.drop = drop;
    const mark = lostAnyway(before.eval.score, node.eval.score, mover) ? undefined : MARK_LIMITS.find(([, limit]) => drop >= limit);
    if (mark) node.mark = mark[0];
    const side = sides[mover];
    side.moves += 1;
    side.dropSum += drop;
    side.accuracySum += moveAccuracy(drop);
    if (mark) side[mark[0]] += 1;
  }
  return sides;
}

/**
 * The accuracy of one move, in percent, from the drop of the mover's expected score (0 to 1):
 * 103.1668 · e^(−0.04354 · 100 · drop) − 3.1669, kept within 0 to 100. The best move (no drop)
 * is 100%; a drop of 5 points (an inaccuracy) about 80%, 10 points about 64%, 15 about 51%.
 * @param {number} drop
 */
export function moveAccuracy(drop) {
  return Math.min(100, Math.max(0, 103.1668 * Math.exp(-0.04354 * 100 * drop) - 3.1669));
}

/**
 * One side's summary in words: "accuracy 87%: 2 inaccuracies, 1 mistake, no blunder; average
 * drop 3.1 points in 20 moves". A side's accuracy is the mean of its moves' accuracies.
 * @param {SideSummary} side
 */
export function summaryText(side) {
  const count = (/** @type {number} */ n, /** @type {string} */ word, /** @type {string} */ plural) =>
    n === 0 ? `no ${word}` : `${n} ${n === 1 ? word : plural}`;
  const average = side.moves > 0 ? ((100 * side.dropSum) / side.moves).toFixed(1) : '0.0';
  const accuracy = side.moves > 0 ? `accuracy ${Math.round(side.accuracySum / side.moves)}%: ` : '';
  return `${accuracy}${count(side.inaccuracy, 'inaccuracy', 'inaccuracies')}, ${count(side.mistake, 'mistake', 'mistakes')}, ` +
    `${count(side.blunder, 'blunder', 'blunders')}; average drop ${average} points in ${side.moves} moves`;
}

/**
 * What the review says of a marked move: "Nf6 is a blunder (−31 points); better was Qe7."
 * @param {GameNode} node a marked move whose position before has an evaluation
 */
export function markText(node) {
  if (!node.mark || !node.parent || !node.parent.eval) return '';
  const article = /^[aeiou]/.test(node.mark) ? 'an' : 'a';
  return `${node.san} is ${article} ${node.mark} (−${Math.round(100 * (node.drop || 0))} points); ` +
    `better was ${sanOf(node.parent.fen, node.parent.eval.best)}.`;
}

const SVG = 'http://www.w3.org/2000/svg';

/**
 * Draws White's expected score along the main line into an <svg> (viewBox 0 0 W 100): one
 * point per position, marked moves coloured; a click on a column goes to that position.
 * @param {SVGSVGElement} svg
 * @param {GameTree} tree
 * @param {(node: GameNode) => void} onPick
 */
export function drawGraph(svg, tree, onPick) {
  const nodes = [tree.root, ...tree.mainline()];
  const width = Math.max(nodes.length - 1, 1);
  svg.textContent = '';
  svg.setAttribute('viewBox', `0 0 ${width} 100`);
  svg.setAttribute('preserveAspectRatio', 'none');
  const y = (/** @type {GameNode} */ n) => 100 - 100 * whiteExpected(n);
  const points = nodes.map((n, i) => `${i},${y(n).toFixed(2)}`);
  const area = document.createElementNS(SVG, 'path');
  area.setAttribute('d', `M0,100 L${points.join(' L')} L${nodes.length - 1},100 Z`);
  area.setAttribute('class', 'graph-area');
  svg.appendChild(area);
  const middle = document.createElementNS(SVG, 'line');
  for (const [k, v] of Object.entries({ x1: 0, x2: width, y1: 50, y2: 50, class: 'graph-middle' })) middle.setAttribute(k, String(v));
  svg.appendChild(middle);
  nodes.forEach((node, i) => {
    const column = document.createElementNS(SVG, 'rect');
    column.setAttribute('x', String(i - 0.5));
    column.setAttribute('width', '1');
    column.setAttribute('y', '0');
    column.setAttribute('height', '100');
    column.setAttribute('class', `graph-column${node === tree.current ? ' current' : ''}${node.mark ? ` ${node.mark}` : ''}`);
    column.dataset.ply = String(i);
    const title = document.createElementNS(SVG, 'title');
    title.textContent = i === 0 ? 'start' : `${Math.ceil(i / 2)}${i % 2 ? '.' : '…'} ${node.san}${node.mark ? ` (${node.mark})` : ''}`;
    column.appendChild(title);
    column.addEventListener('click', () => onPick(node));
    svg.appendChild(column);
  });
}

/** The share of the progress bar the first look at every position fills; the deeper looks fill the rest. */
const FIRST_LOOK_SHARE = 0.8;

/**
 * @typedef {{ node: GameNode, nodes: number, move: string, turn: 'w' | 'b' }} ReviewSearch  one search
 *   to so many nodes: of the node's position, or of the position after a move from it (move); turn is
 *   the side to move in the position searched
 */

/** Whether a move (UCI) from a node's position ends the game by the rules. @param {GameTree} tree @param {GameNode} node @param {string} uci */
function endsGame(tree, node, uci) {
  const chess = tree.chessAt(node);
  return Boolean(playUci(chess, uci) && finalScore(chess));
}

/** @param {GameNode} node @returns {'w' | 'b'} */
const turnAt = (node) => (node.fen.split(' ')[1] === 'w' ? 'w' : 'b');

/**
 * Walks the main line of a tree position by position, giving each its evaluation: first every
 * position to the nodes chosen; then a deeper look, DEEPER_FACTOR times deeper, at each move that
 * seems to drop a mistake's worth or more: the positions before and after it searched again, and
 * then the position after the best move found before it, so that the move played and the best
 * one are measured alike (each by the position it leads to, searched as deep); the value of the
 * best move stands for the position before it.
 */
export class ReviewRun {
  /**
   * @param {GameTree} tree
   * @param {number} nodes the nodes of the first search of every position
   */
  constructor(tree, nodes) {
    this.tree = tree;
    this.nodes = nodes;
    /** @type {ReviewSearch[]} the searches still to make, the next first */
    this.queue = [];
    /** @type {Set<GameNode>} the positions before the moves looked at again */
    this.befores = new Set();
    this.firstLooks = 0;
    this.deeperLooks = 0;
    this.deeperQueued = false;
    this.done = false;
    for (const node of [tree.root, ...tree.mainline()]) {
      // Positions the rules have ended need no search.
      const score = finalScore(tree.chessAt(node));
      if (score) node.eval = { score, best: '', depth: 0 };
      else this.queue.push({ node, nodes, move: '', turn: turnAt(node) });
    }
    this.firstLooks = this.queue.length;
    this.advance();
  }

  /** Once every position has its first evaluation, the deeper looks are queued; then the run is done. */
  advance() {
    if (this.queue.length === 0 && !this.deeperQueued) {
      this.deeperQueued = true;
      this.queue = this.deeperSearches();
      // With the positions after the best moves, as many as there are positions before.
      this.deeperLooks = this.queue.length + this.befores.size;
    }
    this.done = this.queue.length === 0;
  }

  /** The positions before and after the moves that seem to drop much, each once, in game order. */
  deeperSearches() {
    judge(this.tree);
    /** @type {Set<GameNode>} */
    const wanted = new Set();
    for (const node of this.tree.mainline()) {
      if ((node.drop || 0) < DEEPER_LOOK_LIMIT || !node.parent) continue;
      this.befores.add(node.parent);
      for (const position of [node.parent, node]) {
        // A position the rules ended has its score already.
        if (!finalScore(this.tree.chessAt(position))) wanted.add(position);
      }
    }
    return [...wanted].map((node) => ({ node, nodes: this.nodes * DEEPER_FACTOR, move: '', turn: turnAt(node) }));
  }

  /** The search to make now, or null when the run is done. */
  current() {
    return this.done ? null : this.queue[0];
  }

  /**
   * The search of the current position ended.
   * @param {Score | null} score from White's side (null: none came)
   * @param {string} best
   * @param {number} depth
   */
  record(score, best, depth) {
    const search = this.queue.shift();
    if (!search) return;
    const { node } = search;
    const found = score || { kind: 'cp', value: 0, bound: '' };
    if (search.move) {
      // The position after the best move: its value is the position's.
      if (node.eval) node.eval = { ...node.eval, score: found };
    } else {
      node.eval = { score: found, best, depth };
      if (this.deeperQueued && this.befores.has(node)) this.queueBestMove(search);
    }
    this.advance();
  }

  /**
   * After the deeper look at a position before a move looked at again: the position after its
   * best move, unless that is the move played (which then drops nothing) or ends the game (its
   * score is sure).
   * @param {ReviewSearch} search
   */
  queueBestMove(search) {
    const { node } = search;
    const best = node.eval ? node.eval.best : '';
    const played = node.children[0];
    if (!best || (played && played.uci === best) || endsGame(this.tree, node, best)) {
      this.deeperLooks -= 1;
      return;
    }
    this.queue.unshift({ node, nodes: search.nodes, move: best, turn: search.turn === 'w' ? 'b' : 'w' });
  }

  progress() {
    if (this.done) return 1;
    if (!this.deeperQueued) return this.firstLooks === 0 ? 0 : (FIRST_LOOK_SHARE * (this.firstLooks - this.queue.length)) / this.firstLooks;
    return FIRST_LOOK_SHARE + ((1 - FIRST_LOOK_SHARE) * (this.deeperLooks - this.queue.length)) / this.deeperLooks;
  }
}
