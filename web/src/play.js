// Moves made on the game: by the person (board, keyboard, an engine line clicked) or by the
// engine, with the clocks, the sound and the screen reader's announcement that go with them.
import { app, branchMode, endAt, engineColour, movableColour, ruleEnd, sounds, turnOf } from './app.js';
import { update } from './view.js';

/**
 * A move made by the person (board, keyboard, an engine line). False when it is not legal or not
 * the person's to make.
 * @param {string | { from: string, to: string, promotion?: string }} move
 */
export function userMove(move) {
  if (!movableColour()) {
    update();
    return false;
  }
  return makeMove(move, branchMode());
}

/**
 * @param {string | { from: string, to: string, promotion?: string }} move
 * @param {'variation' | 'replace'} mode
 */
export function makeMove(move, mode) {
  const before = app.tree.current;
  const atEnd = before.children.length === 0;
  const node = app.tree.play(move, mode);
  if (!node) {
    update();
    return false;
  }
  if (app.clocks && atEnd && engineColour()) app.clocks.moved(turnOf(before));
  // The SAN says it: "x" a capture, "+" a check.
  sounds.play(ruleEnd(node) ? 'end' : /\+$/.test(node.san) ? 'check' : /x/.test(node.san) ? 'capture' : 'move');
  app.announce = `${turnOf(before) === 'w' ? 'White' : 'Black'} played ${node.san}`;
  if (endAt(node) && app.clocks) app.clocks.pause();
  update();
  return true;
}
