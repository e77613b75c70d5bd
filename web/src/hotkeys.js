// The page's keys: ← and → through the moves, Home and End to the first and last position, ↑ and
// ↓ to the previous and next variation, space plays the engine's best move, l switches the
// engine's analysis on and off, x the threat view, f turns the board. None of them works while a
// text box, a select or a check box has the focus (the key is typed there), nor with Alt, Ctrl or
// the Command key held; space and Enter on a button press the button. Letters and digits typed on
// the focused board start a typed move in the move box.

/**
 * @typedef {import('./gametree.js').GameNode} GameNode
 * @typedef {'start' | 'back' | 'forward' | 'end' | 'up' | 'down' | 'best' | 'engine' | 'threat' | 'flip' | 'type'} Action
 * @typedef {'text' | 'board' | 'control' | 'page'} Place  where the key was pressed
 */

/** @type {Record<string, Action>} */
const KEYS = {
  ArrowLeft: 'back', ArrowRight: 'forward', Home: 'start', End: 'end', ArrowUp: 'up', ArrowDown: 'down',
  ' ': 'best', l: 'engine', x: 'threat', f: 'flip',
};
// The first letters of a typed move (SAN in any case, UCI, castling), sent to the move box from the board.
const MOVE_START = /^[a-hnbrqkoNBRQKO1-8]$/;
// Keys a focused button or link keeps for itself.
const CONTROL_KEYS = [' ', 'Enter'];

/**
 * What a key does where it was pressed, or null (the key is left to the browser).
 * @param {{ key: string, altKey?: boolean, ctrlKey?: boolean, metaKey?: boolean }} event
 * @param {Place} place
 * @returns {Action | null}
 */
export function hotkeyAction(event, place) {
  if (place === 'text' || event.altKey || event.ctrlKey || event.metaKey) return null;
  if (place === 'board' && MOVE_START.test(event.key)) return 'type';
  if (place === 'control' && CONTROL_KEYS.includes(event.key)) return null;
  return KEYS[event.key] || null;
}

/** Where an element with the focus takes keys. @param {Element} target */
export function placeOf(target) {
  if (target.closest('input, textarea, select, [contenteditable]:not([contenteditable="false"])')) return 'text';
  if (target.closest('#board')) return 'board';
  if (target.closest('button, a, summary, [role="button"]')) return 'control';
  return 'page';
}

/**
 * The first move of the variation before (step -1) or after (step 1) the one the node is in, at
 * the branching nearest before it; null when there is none that way.
 * @param {GameNode} node
 * @param {-1 | 1} step
 */
export function variationStep(node, step) {
  for (let n = node; n.parent; n = n.parent) {
    const siblings = n.parent.children;
    if (siblings.length > 1) return siblings[siblings.indexOf(n) + step] || null;
  }
  return null;
}

/**
 * Hands each key pressed on the page to the action it stands for.
 * @param {Record<Action, () => void>} actions
 */
export function listenForKeys(actions) {
  document.addEventListener('keydown', (event) => {
    const action = hotkeyAction(event, placeOf(/** @type {Element} */ (event.target)));
    if (!action) return;
    // A letter typed on the board goes on into the move box.
    if (action !== 'type') event.preventDefault();
    actions[action]();
  });
}
