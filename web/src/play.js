// Moves made on the game: by the person (board, keyboard, an engine line clicked) or by the
// engine, with the clocks, the sound and the screen reader's announcement that go with them.
import { Chess } from 'chess.js';
import { app, branchMode, endAt, engineColour, lessonHere, movableColour, ruleEnd, sounds, turnOf } from './app.js';
import { tryMove } from './learn.js';
import { update } from './view.js';

/**
 * A move made by the person (board, keyboard, an engine line). False when it is not legal or not
 * the person's to make.
 * @param {string | { from: string, to: string, promotion?: string }} move
 */
export function userMove(move) {
  if (lessonHere()) {
    // A move tried in a lesson is judged, not played.
    const uci = typeof move === 'string' ? move : move.from + move.to + (move.promotion || '');
    // A pawn reaching the last rank without a choice becomes a queen.
    const played = new Chess(app.tree.current.fen).moves({ verbose: true })
      .find((m) => m.from + m.to + (m.promotion || '') === uci || (m.from + m.to === uci && m.promotion === 'q'));
    if (!played || !app.lesson) {
      update();
      return false;
    }
    tryMove(app.lesson, played.from + played.to + (played.promotion || ''));
    update();
    return true;
  }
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
