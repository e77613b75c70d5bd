// The review graph's label: the move and the evaluation of the position under the pointer
// ("12. Nf3 +0.35 · White 53%"), beside the pointer while it is over the graph.
import { expectedScore, scoreText } from './notation.js';

/** @typedef {import('./gametree.js').GameNode} GameNode */

/**
 * The position under a point of the graph: the graph has one column per position, the first and
 * last half as wide at its ends.
 * @param {number} fraction how far across the graph (0 to 1)
 * @param {number} count the positions drawn
 */
export function columnAt(fraction, count) {
  return Math.min(count - 1, Math.max(0, Math.round(fraction * Math.max(count - 1, 1))));
}

/**
 * The label of a position of the graph: its move and evaluation, or that it has none yet.
 * @param {GameNode} node
 * @param {number} ply its place on the graph (0: the start)
 */
export function graphLabel(node, ply) {
  const move = ply === 0 ? 'Start' : `${Math.ceil(ply / 2)}${ply % 2 ? '.' : '…'} ${node.san}`;
  if (!node.eval) return `${move}: not evaluated yet`;
  return `${move} ${scoreText(node.eval.score)} · White ${Math.round(100 * expectedScore(node.eval.score))}%`;
}

/**
 * Shows the label of the position under the pointer over the graph.
 * @param {SVGSVGElement} graph
 * @param {() => GameNode[]} positions the positions drawn: the start and the main line's moves
 */
export function labelGraph(graph, positions) {
  const tip = document.createElement('div');
  tip.className = 'graph-tip';
  tip.hidden = true;
  tip.setAttribute('role', 'tooltip');
  document.body.appendChild(tip);
  graph.addEventListener('pointermove', (event) => {
    const nodes = positions();
    const box = graph.getBoundingClientRect();
    if (nodes.length === 0 || box.width === 0) return;
    const ply = columnAt((event.clientX - box.left) / box.width, nodes.length);
    tip.textContent = graphLabel(nodes[ply], ply);
    tip.dataset.ply = String(ply);
    tip.hidden = false;
    // Beside the pointer, above the graph, kept on the screen.
    const left = Math.min(event.clientX + 12, window.innerWidth - tip.offsetWidth - 4);
    tip.style.left = `${Math.max(4, left)}px`;
    tip.style.top = `${Math.max(4, box.top - tip.offsetHeight - 4)}px`;
  });
  graph.addEventListener('pointerleave', () => {
    tip.hidden = true;
  });
}
