// The page's controller: after every change update() draws the page, brings the engine in line
// with it (searches.js) and saves it; and the moves made on the game go through here, by the
// person (board, keyboard, an engine line clicked, a lesson's try) or by the engine, with the
// clocks, the sound and the screen reader's announcement that go with them.
import { Chess } from 'chess.js';
import { $, app, bookCache, branchMode, endAt, engineColour, engineToMove, lessonHere, movableColour, ruleEnd, settings, sounds,
  turnOf } from './app.js';
import { tryMove } from './learn.js';
import { onlyMove, sanOf, whiteScore } from './notation.js';
import { drawBook } from './panels.js';
import { judge } from './review.js';
import { engineWork } from './searches.js';
import { saveState } from './storage.js';
import { draw, drawEngine, viewHooks } from './view.js';

/**
 * @typedef {import('./gametree.js').GameNode} GameNode
 * @typedef {import('./uci.js').Info} Info
 */

// ---- what the engine brings back

/** @type {import('./searches.js').EngineHooks} */
const engineHooks = {
  info: (node, info, multiPv, kind) => showInfo(node, info, multiPv, kind),
  reviewed: (run, node, last, best) => {
    if (app.reviewRun !== run) return;
    run.record(last && last.score ? whiteScore(last.score, turnOf(node)) : null, best, last ? last.depth || 0 : 0);
    if (run.done) finishReview();
    update();
  },
  analysisEnded: (key) => {
    app.analysisDone = key;
    update();
  },
  move: (node, best) => {
    if (app.tree.current !== node || !engineToMove()) return;
    if (best && !makeMove(best, 'replace')) $('engine-note').textContent = `The engine's move ${best} is not legal here.`;
  },
  book: (fen, moves) => {
    bookCache.set(fen, moves.map((m) => ({ san: sanOf(fen, m.move), share: m.share })));
    if (app.tree.current.fen === fen) drawBook($('book'), bookCache.get(fen) || null);
  },
};

/**
 * One info line of a search of node: the line it belongs to is kept while it is at least as
 * deep as what an earlier search or slice found.
 * @param {GameNode} node
 * @param {Info} info
 * @param {number} multiPv
 * @param {'move' | 'analysis'} kind
 */
function showInfo(node, info, multiPv, kind) {
  if (app.shown.nodeId !== node.id || app.shown.multiPv !== multiPv || app.shown.kind !== kind) {
    app.shown = { nodeId: node.id, multiPv, lines: new Map(), stats: '', kind };
  }
  if (info.multipv > multiPv || info.depth === undefined || !info.score || info.pv.length === 0) {
    if (info.nodes !== undefined && info.multipv === 1) app.shown.stats = statsText(info, app.shown.stats, node.fen);
    if (app.tree.current === node) drawEngine();
    return;
  }
  const old = app.shown.lines.get(info.multipv);
  // A bound (a fail high or low) shows only its first move: it stands in for a full line of the
  // same depth only when there is none.
  if (!old || info.depth > old.depth || (info.depth === old.depth && !info.score.bound)) {
    app.shown.lines.set(info.multipv, {
      multipv: info.multipv, depth: info.depth, seldepth: info.seldepth, score: whiteScore(info.score, turnOf(node)),
      nodes: info.nodes, nps: info.nps, pv: info.pv,
    });
  }
  if (info.multipv === 1) app.shown.stats = statsText(info, app.shown.stats, node.fen);
  if (app.tree.current === node) drawEngine();
}

/** @param {Info} info @param {string} before @param {string} fen the position searched */
function statsText(info, before, fen) {
  const parts = [];
  if (onlyMove(fen)) parts.push('the only legal move');
  else if (info.depth !== undefined) parts.push(`depth ${info.depth}${info.seldepth ? `/${info.seldepth}` : ''}`);
  if (info.nodes !== undefined) parts.push(`${info.nodes.toLocaleString('en-US')} nodes`);
  if (info.nps !== undefined) parts.push(`${info.nps.toLocaleString('en-US')} n/s`);
  return parts.length > 0 ? parts.join(' · ') : before;
}

export function finishReview() {
  app.reviewSummary = judge(app.tree);
  app.reviewRun = null;
  $('review-progress').hidden = true;
  $('engine-status').textContent = `${app.scheduler ? app.scheduler.name : 'The engine'}: review done`;
}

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
