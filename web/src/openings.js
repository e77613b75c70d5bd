// Opening names: the ECO code and name of a position, from the page's table (openings.tsv, made
// by tools/make-openings.mjs from pgn-extract's ECO classification, GPL-3+). A position that the
// table does not name takes the name of the last named position of the moves that led to it.

/**
 * @typedef {{ eco: string, name: string }} Opening
 * @typedef {import('./gametree.js').GameNode} GameNode
 */

/** The table's key of a position: the first four fields of its FEN. @param {string} fen */
export const openingKey = (fen) => fen.split(' ').slice(0, 4).join(' ');

/**
 * The table's lines ("position TAB ECO TAB name") as a map by position.
 * @param {string} text
 * @returns {Map<string, Opening>}
 */
export function readOpenings(text) {
  const table = new Map();
  for (const line of text.split('\n')) {
    const [position, eco, name] = line.split('\t');
    if (position && eco && name && !table.has(position)) table.set(position, { eco, name });
  }
  return table;
}

/**
 * The opening of a node: the name of its position, or of the last named position before it.
 * @param {Map<string, Opening>} table
 * @param {GameNode} node
 * @returns {Opening | null}
 */
export function openingOf(table, node) {
  for (let n = /** @type {GameNode | null} */ (node); n; n = n.parent) {
    const named = table.get(openingKey(n.fen));
    if (named) return named;
  }
  return null;
}

/** @param {Opening | null} opening "C50 Italian game", or '' */
export const openingText = (opening) => (opening ? `${opening.eco} ${opening.name}` : '');
