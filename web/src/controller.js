// The page's controller: after every change update() draws the page, brings the engine in line
// with it (searches.js) and saves it; and the moves made on the game go through here, by the
// person (board, keyboard, an engine line clicked, a lesson's try) or by the engine, with the
// clocks, the sound and the screen reader's announcement that go with them.
import { Chess } from 'chess.js';
import { app, branchMode, endAt, engineColour, lessonHere, movableColour, ruleEnd, settings, sounds, turnOf } from './app.js';
import { tryMove } from './learn.js';
import { engineWork } from './searches.js';
import { saveState } from './storage.js';
import { draw, viewHooks } from './view.js';

/** @type {import('./searches.js').EngineHooks} */
const engineHooks = { move: (uci) => makeMove(uci, 'replace'), changed: () => update() };

/** Draws the page, starts or stops the engine's work to match it, and saves it. */
export function update() {
  draw();
  engineWork(engineHooks);
  save();
}

export function save() {
  saveState({ settings, game: app.tree.save(), clocks: app.clocks ? app.clocks.save() : null });
}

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

viewHooks.onMove = (move) => {
  userMove(move);
};
viewHooks.onPick = (node) => {
  app.tree.goTo(node);
  update();
};
