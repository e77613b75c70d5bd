// The page's controller, the only writer of the page's state and settings: what the person does
// (the controls call it), the moves made on the game by the person or the engine (with the clocks,
// the sound and the screen reader's announcement that go with them), what the engine brings back.
// After every change update() draws the page, brings the engine in line with it (searches.js) and
// saves it.
import { rulesOf } from './chess960.js';
import { $, app, bookCache, branchMode, currentLines, endAt, engineColour, engineToMove, learnerSides, lessonHere, movableColour, ruleEnd,
  settings, sounds, turnOf } from './app.js';
import { Clocks, timeControl } from './clock.js';
import { GameTree, START_FEN, boardResult } from './gametree.js';
import { lessonNode, lessonText, nextItem, startLesson, triedScored, tryMove } from './learn.js';
import { onlyMove, sanOf, whiteScore } from './notation.js';
import { drawBook } from './panels.js';
import { readGame } from './pgn.js';
import { ReviewRun, judge } from './review.js';
import { engineWork } from './searches.js';
import { saveState } from './storage.js';
import { draw, drawEngine, keepBoardInView, viewHooks } from './view.js';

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
    const search = run.current();
    run.record(last && last.score && search ? whiteScore(last.score, search.turn) : null, best, last ? last.depth || 0 : 0);
    if (run.done) finishReview();
    update();
  },
  tried: (lesson, uci, last) => {
    // The score of the position after the tried move, the other side to move.
    const turn = turnOf(/** @type {GameNode} */ (lesson.items[lesson.index].parent)) === 'w' ? 'b' : 'w';
    if (app.lesson === lesson) triedScored(lesson, uci, last && last.score ? whiteScore(last.score, turn) : { kind: 'cp', value: 0, bound: '' });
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
  best: (node, best) => {
    if (app.bestAsked === node.id) app.bestAsked = -1;
    if (app.tree.current === node && /^[a-h][1-8][a-h][1-8]/.test(best)) userMove(best);
    else update();
  },
  threat: (fen, threat) => {
    app.threats.set(fen, threat);
    update();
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

function finishReview() {
  app.reviewSummary = judge(app.tree);
  app.reviewRun = null;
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
    const played = rulesOf(app.tree.current.fen).moves({ verbose: true })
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
viewHooks.onPick = (node) => goTo(node);

// ---- what the person does (the controls call these; they are the page's only writers)

/**
 * Puts a game on the page with fresh clocks, no review, lesson or engine lines; the caller draws it.
 * @param {GameTree} tree
 */
function startGame(tree) {
  app.tree = tree;
  const control = timeControl(settings.timeControl);
  app.clocks = control.baseMs && engineColour() ? new Clocks(control.baseMs, control.incMs) : null;
  app.reviewRun = null;
  app.reviewSummary = null;
  app.lesson = null;
  app.shown = { nodeId: -1, multiPv: 0, lines: new Map(), stats: '', kind: 'analysis' };
  app.announce = '';
  if (app.scheduler) app.scheduler.newGame();
  $('copy-note').textContent = '';
  $('engine-note').textContent = '';
}

/** A new game from fen (the start position by default), a Chess960 one with chess960. */
export function newGame(fen = START_FEN, chess960 = false) {
  startGame(new GameTree(fen, {}, chess960));
  update();
  keepBoardInView();
}

/**
 * A setting changed, with what follows from it (the board turned to the side played, the clocks,
 * the sound, the engine's options). redraw false: the caller draws.
 * @template {keyof typeof settings} K
 * @param {K} key
 * @param {(typeof settings)[K]} value
 */
export function setSetting(key, value, redraw = true) {
  settings[key] = value;
  const control = timeControl(settings.timeControl);
  if (key === 'side') {
    if (settings.side !== 'both') settings.orientation = /** @type {'white' | 'black'} */ (settings.side);
    if (!engineColour()) app.clocks = null;
    else if (control.baseMs && !app.clocks) app.clocks = new Clocks(control.baseMs, control.incMs);
  } else if (key === 'timeControl') {
    // A new clock starts with the next game; without a clock the engine moves by its time a move.
    if (!control.baseMs) app.clocks = null;
    else if (app.tree.root.children.length === 0 && engineColour()) app.clocks = new Clocks(control.baseMs, control.incMs);
  } else if (key === 'muted') {
    sounds.muted = settings.muted;
  } else if (key === 'analysing') {
    app.analysisDone = '';
  } else if (key === 'hashMb' || key === 'threads') {
    // Taken by the engine before its next search.
    if (app.scheduler) app.scheduler.choose(key === 'hashMb' ? 'Hash' : 'Threads', value ? String(value) : '');
  }
  if (redraw) update();
}

export function flip() {
  setSetting('orientation', settings.orientation === 'white' ? 'black' : 'white');
}

export function takeBack() {
  let target = app.tree.current.parent;
  if (!target) return;
  if (engineColour() && target.parent && turnOf(target) === engineColour()) target = target.parent;
  const child = app.tree.path(app.tree.current)[target.ply];
  app.tree.cut(child);
  app.tree.goTo(target);
  app.announce = 'Move taken back';
  update();
}

export function resign() {
  const colour = engineColour() === 'w' ? 'Black' : 'White';
  app.tree.goTo(app.tree.lineEnd(app.tree.root));
  app.tree.ending = { result: colour === 'White' ? '0-1' : '1-0', text: `${colour} resigns` };
  if (app.clocks) app.clocks.pause();
  sounds.play('end');
  update();
}

/** "Move now" in a game, "Stop" for an analysis. */
export function stopSearch() {
  if (!app.scheduler || !app.scheduler.running) return;
  if (app.scheduler.running.kind === 'analysis') settings.analysing = false;
  app.scheduler.stop();
  update();
}

/** Starts a review of the main line at so many nodes a position, or stops the one running. @param {number} nodes */
export function toggleReview(nodes) {
  if (app.reviewRun) {
    app.reviewRun = null;
    update();
    return;
  }
  settings.reviewNodes = nodes;
  app.lesson = null;
  for (const node of [app.tree.root, ...app.tree.mainline()]) delete node.eval;
  app.reviewSummary = null;
  app.reviewRun = new ReviewRun(app.tree, settings.reviewNodes);
  if (app.reviewRun.done) finishReview();
  update();
}

/**
 * A share link opened: its game, looked at with both sides the person's.
 * @param {GameTree} tree
 */
export function openShared(tree) {
  startGame(tree);
  settings.side = 'both';
  app.clocks = null;
  update();
}

/** The game's moves changed by the person: a lesson ends, the review's marks follow the main line. */
function movesEdited() {
  app.lesson = null;
  app.reviewSummary = app.tree.mainline().some((n) => n.eval) ? judge(app.tree) : null;
  update();
}

/** The variation of the node one step up (to the main line from a variation of it). @param {GameNode} node */
export function promoteVariation(node) {
  if (app.tree.promote(node)) movesEdited();
}

/** The node's move and all after it taken out of the game. @param {GameNode} node */
export function deleteFrom(node) {
  if (!node.parent || app.reviewRun) return;
  app.tree.cut(node);
  app.announce = `${node.san} and the moves after it deleted`;
  movesEdited();
}

/**
 * Plays the engine's best move in the position looked at: that of the lines shown or of the
 * review, else the engine is asked for it (played when found if the position is still looked at).
 */
export function playBest() {
  const node = app.tree.current;
  const line = currentLines()[0];
  const known = line ? line.pv[0] : node.eval && node.eval.best;
  if (known) {
    userMove(known);
  } else if (app.engineReady && movableColour() && !app.reviewRun) {
    app.bestAsked = node.id;
    update();
  }
}

/** The threat view on or off. */
export function toggleThreat() {
  setSetting('threat', !settings.threat);
}

/** @param {GameNode} node the position to look at */
export function goTo(node) {
  app.tree.goTo(node);
  app.bestAsked = -1;
  app.announce = node.san ? `Move ${node.san}` : 'Start position';
  update();
  keepBoardInView();
}

/** @param {'start' | 'back' | 'forward' | 'end'} step */
export function navigate(step) {
  const steps = { start: () => app.tree.toStart(), back: () => app.tree.back(), forward: () => app.tree.forward(), end: () => app.tree.toEnd() };
  steps[step]();
  goTo(app.tree.current);
}

/** An engine line clicked: its moves up to the one clicked (UCI). @param {string[]} moves */
export function playLine(moves) {
  for (const move of moves) if (!userMove(move)) break;
  keepBoardInView();
}

/**
 * A game of a PGN put on the page, looked at with both sides the person's. Throws when the text
 * is not a game. Returns what the PGN had that could not be kept, and whether the side changed.
 * @param {string} game
 */
export function loadGame(game) {
  const loaded = readGame(game);
  startGame(loaded);
  const result = loaded.headers.Result;
  if (result && result !== '*' && !boardResult(app.tree.chessAt(app.tree.lineEnd(app.tree.root)))) {
    app.tree.ending = { result, text: 'Game over' };
  }
  const sideChanged = settings.side !== 'both';
  if (sideChanged) settings.side = 'both';
  app.clocks = null;
  update();
  keepBoardInView();
  return { dropped: loaded.dropped, sideChanged };
}

/** The games of an imported PGN, the first of them put on the page. @param {string[]} games */
export function importGames(games) {
  app.importedGames = games;
  return loadGame(games[0]);
}

/** Ends the game when the running clock has fallen; true when it just did. */
export function checkFlag() {
  if (!app.clocks) return false;
  const flagged = app.clocks.flagged();
  if (!flagged || app.tree.ending) return false;
  app.clocks.pause();
  app.clocks.left[flagged] = 0;
  const winner = flagged === 'w' ? 'b' : 'w';
  const chess = rulesOf(app.tree.lineEnd(app.tree.root).fen);
  const pieces = chess.board().flat().filter((s) => s && s.color === winner).map((s) => s && s.type);
  const cannotMate = pieces.every((t) => t === 'k' || t === 'n' || t === 'b') && pieces.length <= 2;
  const loser = flagged === 'w' ? 'White' : 'Black';
  app.tree.ending = cannotMate
    ? { result: '1/2-1/2', text: `${loser}'s time is up, but the other side cannot mate: draw` }
    : { result: winner === 'w' ? '1-0' : '0-1', text: `${loser}'s time is up: ${winner === 'w' ? 'White' : 'Black'} wins on time` };
  sounds.play('end');
  update();
  return true;
}

// ---- lessons on the review's mistakes

/** Goes to the position of the lesson's marked move. */
function showLesson() {
  if (app.lesson) {
    const node = lessonNode(app.lesson);
    if (node.parent) app.tree.goTo(node.parent);
    app.announce = lessonText(app.lesson);
  }
  update();
  keepBoardInView();
}

/** @param {'start' | 'hint' | 'answer' | 'next' | 'stop'} step */
export function lessonStep(step) {
  if (step === 'start') app.lesson = startLesson(app.tree, learnerSides());
  else if (!app.lesson) return;
  else if (step === 'hint') app.lesson.hint = true;
  else if (step === 'answer') app.lesson.state = 'shown';
  else if (step === 'next') nextItem(app.lesson);
  else app.lesson = null;
  showLesson();
}

// ---- the board editor

/** @param {boolean} on the board given to the editor, or taken back */
export function setEditing(on) {
  app.editing = on;
  update();
}

/** @param {Map<string, import('./openings.js').Opening>} table the opening names, loaded */
export function openingsLoaded(table) {
  app.openings = table;
  update();
}

// ---- the engine starting

/**
 * @param {import('./engine.js').Engine} engine
 * @param {import('./scheduler.js').Scheduler} scheduler
 */
export function engineCreated(engine, scheduler) {
  app.engine = engine;
  app.scheduler = scheduler;
}

/** The engine answered "isready": moves can be made, and a clock stopped by a reload runs again. */
export function engineReady() {
  app.engineReady = true;
  if (app.clocks && !app.tree.ending) app.clocks.resume();
}

export function engineFailed() {
  const wasReady = app.engineReady;
  app.engineReady = false;
  update();
  return wasReady;
}
