// What the page asks of the engine, from the state of the page: the engine's move in a game
// against it (on its clock, at its strength), an analysis of the position looked at, the review's
// next position; and what comes back: the lines shown, the review's evaluations, and (through the
// controller's hooks) the engine's move and the end of a search.
import { $, app, bookCache, endAt, engineToMove, settings, turnOf } from './app.js';
import { timeControl } from './clock.js';
import { START_FEN } from './gametree.js';
import { onlyMove, sanOf, whiteScore } from './notation.js';
import { drawBook } from './panels.js';
import { judge } from './review.js';
import { analysisLimit } from './scheduler.js';
import { drawEngine } from './view.js';

/**
 * @typedef {import('./gametree.js').GameNode} GameNode
 * @typedef {import('./scheduler.js').Job} Job
 * @typedef {import('./uci.js').Info} Info
 */

/** @param {GameNode} node */
export function positionCommand(node) {
  const moves = app.tree.uciMoves(node);
  const base = app.tree.startFen === START_FEN ? 'position startpos' : `position fen ${app.tree.startFen}`;
  return moves.length > 0 ? `${base} moves ${moves.join(' ')}` : base;
}

export function strengthLevels() {
  const elo = app.scheduler && app.scheduler.option('UCI_Elo');
  if (!elo || !app.scheduler || !app.scheduler.option('UCI_LimitStrength') || elo.min === undefined || elo.max === undefined) return [];
  const steps = 8;
  const levels = [];
  for (let i = 0; i < steps; ++i) levels.push(Math.round(elo.min + ((elo.max - elo.min) * i) / (steps - 1)));
  return [...new Set(levels)];
}

function moveGo() {
  const control = timeControl(settings.timeControl);
  if (app.clocks) {
    const w = Math.max(1, Math.round(app.clocks.remaining('w')));
    const b = Math.max(1, Math.round(app.clocks.remaining('b')));
    return `go wtime ${w} btime ${b} winc ${app.clocks.incMs} binc ${app.clocks.incMs}`;
  }
  return `go movetime ${control.moveMs || 1000}`;
}

/**
 * What the engine's searches bring back to the controller: its move (false when not legal), and
 * a change to draw, save and act on.
 * @typedef {{ move: (uci: string) => boolean, changed: () => void }} EngineHooks
 */

/** @param {EngineHooks} hooks @returns {Job | null} */
function wantedJob(hooks) {
  if (!app.engineReady || app.editing || app.lesson) return null;
  if (app.reviewRun && !app.reviewRun.done) {
    const node = /** @type {GameNode} */ (app.reviewRun.current());
    const run = app.reviewRun;
    let last = /** @type {Info | null} */ (null);
    return {
      kind: 'review', key: `review:${node.id}`, position: positionCommand(node), fen: node.fen,
      go: `go movetime ${run.ms}`, multiPv: 1,
      onInfo: (info) => {
        if (info.score && info.multipv === 1 && !info.score.bound) last = info;
      },
      onDone: (best) => {
        if (app.reviewRun !== run) return;
        run.record(last && last.score ? whiteScore(last.score, turnOf(node)) : null, best, last ? last.depth || 0 : 0);
        if (run.done) finishReview();
        hooks.changed();
      },
    };
  }
  const node = app.tree.current;
  if (endAt(node)) return null;
  if (engineToMove()) {
    const levels = strengthLevels();
    const elo = settings.strength > 0 ? levels[settings.strength - 1] || null : null;
    return {
      kind: 'move', key: `move:${node.id}`, position: positionCommand(node), fen: node.fen, go: moveGo(), multiPv: 1,
      elo, ownBook: true, onInfo: (info) => showInfo(node, info, 1, 'move'),
      onDone: (best) => {
        if (app.tree.current !== node || !engineToMove()) return;
        if (best && !hooks.move(best)) $('engine-note').textContent = `The engine's move ${best} is not legal here.`;
      },
    };
  }
  if (settings.analysing) {
    const multiPv = Math.max(1, settings.multiPv);
    const limit = analysisLimit(settings.analysisLimit);
    const key = `analysis:${node.id}:${multiPv}:${settings.analysisLimit}`;
    // An analysis to a depth or for a time ends by itself, and is not started again.
    if (app.analysisDone === key) return null;
    return {
      kind: 'analysis', key, position: positionCommand(node), fen: node.fen, multiPv, go: limit || undefined,
      onInfo: (info) => showInfo(node, info, multiPv, 'analysis'),
      onDone: () => {
        app.analysisDone = key;
        hooks.changed();
      },
    };
  }
  return null;
}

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

/** Brings the engine in line with the page: the book moves, the search wanted now. @param {EngineHooks} hooks */
export function engineWork(hooks) {
  if (!app.engineReady || !app.scheduler) return;
  const node = app.tree.current;
  if (!bookCache.has(node.fen)) {
    const fen = node.fen;
    app.scheduler.askBook(positionCommand(node), (moves) => {
      bookCache.set(fen, moves.map((m) => ({ san: sanOf(fen, m.move), share: m.share })));
      if (app.tree.current.fen === fen) drawBook($('book'), bookCache.get(fen) || null);
    });
  }
  app.scheduler.want(wantedJob(hooks));
}

export function finishReview() {
  app.reviewSummary = judge(app.tree);
  app.reviewRun = null;
  $('review-progress').hidden = true;
  $('engine-status').textContent = `${app.scheduler ? app.scheduler.name : 'The engine'}: review done`;
}
