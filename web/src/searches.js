// What the page asks of the engine, read from the state of the page: the engine's move in a game
// against it (on its clock, at its strength), an analysis of the position looked at, the review's
// next position, the book moves of the position, the best move asked for (space) and the
// threat of the position (the threat view). It changes nothing: what comes back goes to the
// controller's hooks.
import { app, bookCache, endAt, engineToMove, settings } from './app.js';
import { timeControl } from './clock.js';
import { START_FEN } from './gametree.js';
import { analysisLimit } from './scheduler.js';
import { LESSON_FACTOR, REVIEW_OPTIONS } from './review.js';
import { threatFen } from './threat.js';

// The searches behind a key or a switch: the best move to play (space) and the threat view's.
export const BEST_MOVE_MS = 1000;
export const THREAT_MS = 500;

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

/** The position command of a node's position, or of the position after a move (UCI) from it. @param {GameNode} node @param {string} uci */
function positionAfter(node, uci) {
  const command = positionCommand(node);
  if (!uci) return command;
  return `${command}${command.includes(' moves ') ? '' : ' moves'} ${uci}`;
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
 * What the engine's searches bring back, for the controller to act on: an info line of a search
 * of a node, the end of a review's search, of a limited analysis, the engine's move, book moves.
 * @typedef {{ info: (node: GameNode, info: Info, multiPv: number, kind: 'move' | 'analysis') => void,
 *   reviewed: (run: import('./review.js').ReviewRun, node: GameNode, last: Info | null, best: string) => void,
 *   tried: (lesson: import('./learn.js').Lesson, uci: string, last: Info | null) => void,
 *   analysisEnded: (key: string) => void, move: (node: GameNode, best: string) => void,
 *   book: (fen: string, moves: import('./uci.js').BookMove[]) => void, best: (node: GameNode, best: string) => void,
 *   threat: (fen: string, threat: import('./threat.js').Threat) => void }} EngineHooks
 */

/**
 * A lesson's tried move that the review does not know: the position after it, searched deeper
 * than the review's first look (the best move it is measured against may come from the deeper one).
 * @param {EngineHooks} hooks @returns {Job | null}
 */
function lessonJob(hooks) {
  const lesson = app.lesson;
  if (!lesson || lesson.state !== 'checking') return null;
  const before = /** @type {GameNode} */ (lesson.items[lesson.index].parent);
  const uci = lesson.tried;
  let last = /** @type {Info | null} */ (null);
  return {
    kind: 'review', key: `lesson:${before.id}:${uci}`, position: positionAfter(before, uci),
    chess960: app.tree.chess960, fen: before.fen, go: `go nodes ${settings.reviewNodes * LESSON_FACTOR}`, multiPv: 1,
    fresh: true, options: REVIEW_OPTIONS,
    onInfo: (info) => {
      if (info.score && info.multipv === 1 && !info.score.bound) last = info;
    },
    onDone: () => hooks.tried(lesson, uci, last),
  };
}

/** @param {EngineHooks} hooks @returns {Job | null} */
function wantedJob(hooks) {
  if (!app.engineReady || app.editing) return null;
  if (app.lesson) return lessonJob(hooks);
  if (app.reviewRun && !app.reviewRun.done) {
    const { node, nodes, move } = /** @type {import('./review.js').ReviewSearch} */ (app.reviewRun.current());
    const run = app.reviewRun;
    let last = /** @type {Info | null} */ (null);
    return {
      kind: 'review', key: `review:${node.id}:${nodes}:${move}`, position: positionAfter(node, move), chess960: app.tree.chess960, fen: node.fen,
      go: `go nodes ${nodes}`, multiPv: 1, fresh: true, options: REVIEW_OPTIONS,
      onInfo: (info) => {
        if (info.score && info.multipv === 1 && !info.score.bound) last = info;
      },
      onDone: (best) => hooks.reviewed(run, node, last, best),
    };
  }
  const node = app.tree.current;
  if (endAt(node)) return null;
  if (engineToMove()) {
    const levels = strengthLevels();
    const elo = settings.strength > 0 ? levels[settings.strength - 1] || null : null;
    return {
      kind: 'move', key: `move:${node.id}`, position: positionCommand(node), chess960: app.tree.chess960, fen: node.fen, go: moveGo(), multiPv: 1,
      elo, ownBook: true, onInfo: (info) => hooks.info(node, info, 1, 'move'),
      onDone: (best) => hooks.move(node, best),
    };
  }
  if (app.bestAsked === node.id) {
    return {
      kind: 'probe', key: `best:${node.id}`, position: positionCommand(node), chess960: app.tree.chess960, fen: node.fen,
      go: `go movetime ${BEST_MOVE_MS}`, multiPv: 1, onDone: (best) => hooks.best(node, best),
    };
  }
  const threatened = settings.threat ? threatFen(node.fen) : null;
  if (threatened && !app.threats.has(threatened)) {
    let score = /** @type {import('./uci.js').Score | null} */ (null);
    return {
      kind: 'probe', key: `threat:${threatened}`, position: `position fen ${threatened}`, chess960: app.tree.chess960, fen: threatened,
      go: `go movetime ${THREAT_MS}`, multiPv: 1,
      onInfo: (info) => {
        if (info.score && info.multipv === 1 && !info.score.bound) score = info.score;
      },
      onDone: (best) => hooks.threat(threatened, { best, score }),
    };
  }
  if (settings.analysing) {
    const multiPv = Math.max(1, settings.multiPv);
    const limit = analysisLimit(settings.analysisLimit);
    const key = `analysis:${node.id}:${multiPv}:${settings.analysisLimit}`;
    // An analysis to a depth or for a time ends by itself, and is not started again.
    if (app.analysisDone === key) return null;
    return {
      kind: 'analysis', key, position: positionCommand(node), chess960: app.tree.chess960, fen: node.fen, multiPv, go: limit || undefined,
      onInfo: (info) => hooks.info(node, info, multiPv, 'analysis'),
      onDone: () => hooks.analysisEnded(key),
    };
  }
  return null;
}

/** Positions whose book moves were asked for and have not come yet. */
const bookAsked = new Set();

/** Brings the engine in line with the page: the book moves, the search wanted now. @param {EngineHooks} hooks */
export function engineWork(hooks) {
  if (!app.engineReady || !app.scheduler) return;
  const node = app.tree.current;
  // A Chess960 game never asks the book (its moves are standard chess).
  if (!app.tree.chess960 && !bookCache.has(node.fen) && !bookAsked.has(node.fen)) {
    const fen = node.fen;
    bookAsked.add(fen);
    app.scheduler.askBook(positionCommand(node), (moves) => {
      bookAsked.delete(fen);
      hooks.book(fen, moves);
    });
  }
  app.scheduler.want(wantedJob(hooks));
}
