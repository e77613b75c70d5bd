// The page: a board and panels over a game tree, and Torvo (WebAssembly, in a worker) spoken to in
// UCI through the scheduler. chess.js knows the rules on this side (legal moves, SAN, game end);
// the engine chooses its own moves, analyses, reviews and lists its book moves.
//   gametree.js  the game and the position looked at      board.js    the board, arrows, names
//   scheduler.js what the engine does, in either mode     panels.js   moves, lines, bar, book
//   engine.js    the worker and its input                 review.js   review, marks, graph
//   pgn.js       PGN in and out      clock.js  clocks      sound.js, storage.js, uci.js
import { Chess } from 'chess.js';
import { BoardView } from './board.js';
import { Clocks, TIME_CONTROLS, timeControl } from './clock.js';
import { Engine } from './engine.js';
import { GameTree, START_FEN, boardEndText, boardResult } from './gametree.js';
import { sanOf, whiteScore } from './notation.js';
import { drawBook, drawClock, drawEvalBar, drawLines, drawMoveList } from './panels.js';
import { gameTitle, readGame, readTags, splitGames, writePgn } from './pgn.js';
import { ReviewRun, drawGraph, judge, summaryText } from './review.js';
import { Scheduler } from './scheduler.js';
import { Sounds } from './sound.js';
import { loadState, saveState } from './storage.js';
import './style.css';

/**
 * @typedef {import('./gametree.js').GameNode} GameNode
 * @typedef {import('./scheduler.js').Job} Job
 * @typedef {import('./panels.js').Line} Line
 * @typedef {import('./uci.js').Info} Info
 */

// Milliseconds from the start of the navigation: the board drawn, the engine loaded (book
// fetched, WebAssembly compiled), the engine's answer to "isready" (the board can be played).
const timings = { boardShown: /** @type {number | null} */ (null), engineLoaded: /** @type {number | null} */ (null),
  engineReady: /** @type {number | null} */ (null) };
const $ = (/** @type {string} */ id) => /** @type {any} */ (document.getElementById(id));

// ---- state

const saved = loadState();
const settings = {
  side: 'white', // the colour the person plays: 'white', 'black' or 'both'
  timeControl: 'move-1000',
  strength: 0, // index into the strength levels (0: full strength)
  multiPv: 3,
  analysing: false,
  muted: false,
  orientation: /** @type {'white' | 'black'} */ ('white'),
  branch: 'variation',
  reviewMs: 300,
  ...(saved ? saved.settings : {}),
};
/** @type {GameTree} */
let tree = new GameTree();
/** @type {Clocks | null} */
let clocks = null;
try {
  if (saved && saved.game) tree = GameTree.load(saved.game);
  if (saved && saved.clocks) clocks = Clocks.load(saved.clocks);
} catch (error) {
  console.warn(`the saved game could not be restored: ${error.message}`);
}
/** @type {ReviewRun | null} */
let reviewRun = null;
/** @type {ReturnType<typeof judge> | null} */
let reviewSummary = tree.mainline().some((n) => n.eval) ? judge(tree) : null;
/** The engine's lines for one position: node id, lines by number. */
let shown = { nodeId: -1, multiPv: 0, lines: /** @type {Map<number, Line>} */ (new Map()), stats: '' };
/** @type {Map<string, { san: string, share: number }[]>} book moves by FEN */
const bookCache = new Map();
let engineReady = false;
/** @type {Engine | null} */
let engine = null;
/** @type {Scheduler | null} */
let scheduler = null;
let announce = '';
const sounds = new Sounds(settings.muted);

// ---- the board

const board = new BoardView($('board'), {
  onMove: (move) => userMove(move),
  promotion: $('promotion'),
  described: $('board-description'),
  announced: $('announce'),
});
timings.boardShown = performance.now();

function engineColour() {
  if (settings.side === 'white') return 'b';
  if (settings.side === 'black') return 'w';
  return null;
}

/** @param {GameNode} node */
const turnOf = (node) => /** @type {'w' | 'b'} */ (node.fen.split(' ')[1]);

/** The end of the game at the node, by the rules or (at the end of the main line) by flag or resignation. */
function endAt(node = tree.current) {
  const chess = tree.chessAt(node);
  const text = boardEndText(chess);
  if (text) return { result: /** @type {string} */ (boardResult(chess)), text };
  if (tree.ending && node === tree.lineEnd(tree.root)) return tree.ending;
  return null;
}

/** The person's game against the engine goes on at the current node. */
function engineToMove() {
  const colour = engineColour();
  return Boolean(colour && engineReady && turnOf(tree.current) === colour && tree.current.children.length === 0 &&
    !endAt() && !reviewRun);
}

function movableColour() {
  if (!engineReady && settings.side !== 'both') return undefined;
  if (endAt() || engineToMove()) return undefined;
  if (engineColour() && turnOf(tree.current) === engineColour()) return undefined;
  return turnOf(tree.current) === 'w' ? 'white' : 'black';
}

function legalDests() {
  const dests = new Map();
  for (const move of new Chess(tree.current.fen).moves({ verbose: true })) {
    if (!dests.has(move.from)) dests.set(move.from, []);
    dests.get(move.from).push(move.to);
  }
  return dests;
}

function branchMode() {
  return settings.side === 'both' ? settings.branch : 'replace';
}

/**
 * A move made by the person (board, keyboard, engine line). False when it is not legal or not
 * the person's to make.
 * @param {string | { from: string, to: string, promotion?: string }} move
 */
function userMove(move) {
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
function makeMove(move, mode) {
  const before = tree.current;
  const atEnd = before.children.length === 0;
  const node = tree.play(move, mode);
  if (!node) {
    update();
    return false;
  }
  if (clocks && atEnd && engineColour()) clocks.moved(turnOf(before));
  const chess = tree.chessAt(node);
  const captured = /x/.test(node.san);
  sounds.play(boardEndText(chess) ? 'end' : chess.inCheck() ? 'check' : captured ? 'capture' : 'move');
  announce = `${turnOf(before) === 'w' ? 'White' : 'Black'} played ${node.san}`;
  if (endAt(node) && clocks) clocks.pause();
  update();
  return true;
}

// ---- the engine's searches

/** @param {GameNode} node */
function positionCommand(node) {
  const moves = tree.uciMoves(node);
  const base = tree.startFen === START_FEN ? 'position startpos' : `position fen ${tree.startFen}`;
  return moves.length > 0 ? `${base} moves ${moves.join(' ')}` : base;
}

function strengthLevels() {
  const elo = scheduler && scheduler.option('UCI_Elo');
  if (!elo || !scheduler || !scheduler.option('UCI_LimitStrength') || elo.min === undefined || elo.max === undefined) return [];
  const steps = 8;
  const levels = [];
  for (let i = 0; i < steps; ++i) levels.push(Math.round(elo.min + ((elo.max - elo.min) * i) / (steps - 1)));
  return [...new Set(levels)];
}

function moveGo() {
  const control = timeControl(settings.timeControl);
  if (clocks) {
    const w = Math.max(1, Math.round(clocks.remaining('w')));
    const b = Math.max(1, Math.round(clocks.remaining('b')));
    return `go wtime ${w} btime ${b} winc ${clocks.incMs} binc ${clocks.incMs}`;
  }
  return `go movetime ${control.moveMs || 1000}`;
}

/** @returns {Job | null} */
function wantedJob() {
  if (!engineReady) return null;
  if (reviewRun && !reviewRun.done) {
    const node = /** @type {GameNode} */ (reviewRun.current());
    const run = reviewRun;
    let last = /** @type {Info | null} */ (null);
    return {
      kind: 'review', key: `review:${node.id}`, position: positionCommand(node), fen: node.fen,
      go: `go movetime ${run.ms}`, multiPv: 1,
      onInfo: (info) => {
        if (info.score && info.multipv === 1 && !info.score.bound) last = info;
      },
      onDone: (best) => {
        if (reviewRun !== run) return;
        run.record(last && last.score ? whiteScore(last.score, turnOf(node)) : null, best, last ? last.depth || 0 : 0);
        if (run.done) finishReview();
        update();
      },
    };
  }
  const node = tree.current;
  if (endAt(node)) return null;
  if (engineToMove()) {
    const levels = strengthLevels();
    const elo = settings.strength > 0 ? levels[settings.strength - 1] || null : null;
    return {
      kind: 'move', key: `move:${node.id}`, position: positionCommand(node), fen: node.fen, go: moveGo(), multiPv: 1,
      elo, ownBook: true, onInfo: (info) => showInfo(node, info, 1),
      onDone: (best) => {
        if (tree.current !== node || !engineToMove()) return;
        if (best && !makeMove(best, 'replace')) $('engine-note').textContent = `The engine's move ${best} is not legal here.`;
      },
    };
  }
  if (settings.analysing) {
    const multiPv = Math.max(1, settings.multiPv);
    return {
      kind: 'analysis', key: `analysis:${node.id}:${multiPv}`, position: positionCommand(node), fen: node.fen, multiPv,
      onInfo: (info) => showInfo(node, info, multiPv),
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
 */
function showInfo(node, info, multiPv) {
  if (shown.nodeId !== node.id || shown.multiPv !== multiPv) shown = { nodeId: node.id, multiPv, lines: new Map(), stats: '' };
  if (info.multipv > multiPv || info.depth === undefined || !info.score || info.pv.length === 0) {
    if (info.nodes !== undefined && info.multipv === 1) shown.stats = statsText(info, shown.stats);
    if (tree.current === node) drawEngine();
    return;
  }
  const old = shown.lines.get(info.multipv);
  // A bound (a fail high or low) shows only its first move: it stands in for a full line of the
  // same depth only when there is none.
  if (!old || info.depth > old.depth || (info.depth === old.depth && !info.score.bound)) {
    shown.lines.set(info.multipv, {
      multipv: info.multipv, depth: info.depth, seldepth: info.seldepth, score: whiteScore(info.score, turnOf(node)),
      nodes: info.nodes, nps: info.nps, pv: info.pv,
    });
  }
  if (info.multipv === 1) shown.stats = statsText(info, shown.stats);
  if (tree.current === node) drawEngine();
}

/** @param {Info} info @param {string} before */
function statsText(info, before) {
  const parts = [];
  if (info.depth !== undefined) parts.push(`depth ${info.depth}${info.seldepth ? `/${info.seldepth}` : ''}`);
  if (info.nodes !== undefined) parts.push(`${info.nodes.toLocaleString('en-US')} nodes`);
  if (info.nps !== undefined) parts.push(`${info.nps.toLocaleString('en-US')} n/s`);
  return parts.length > 0 ? parts.join(' · ') : before;
}

function currentLines() {
  if (shown.nodeId !== tree.current.id) return [];
  return [...shown.lines.values()].sort((a, b) => a.multipv - b.multipv);
}

function engineWork() {
  if (!engineReady || !scheduler) return;
  const node = tree.current;
  if (!bookCache.has(node.fen)) {
    const fen = node.fen;
    scheduler.askBook(positionCommand(node), (moves) => {
      bookCache.set(fen, moves.map((m) => ({ san: sanOf(fen, m.move), share: m.share })));
      if (tree.current.fen === fen) drawBook($('book'), bookCache.get(fen) || null);
    });
  }
  scheduler.want(wantedJob());
}

function finishReview() {
  reviewSummary = judge(tree);
  reviewRun = null;
  $('review-progress').hidden = true;
  $('engine-status').textContent = `${scheduler ? scheduler.name : 'The engine'}: review done`;
}

// ---- drawing the page

function drawEngine() {
  const lines = currentLines();
  drawLines($('lines'), lines, tree.current.fen);
  $('think-stats').textContent = shown.nodeId === tree.current.id ? shown.stats : '';
  const top = lines[0];
  const score = top ? top.score : tree.current.eval ? tree.current.eval.score : null;
  drawEvalBar($('eval-bar'), score, settings.orientation);
  drawBoard();
}

function arrows() {
  /** @type {import('./board.js').Arrow[]} */
  const shapes = [];
  const analysing = settings.analysing || (reviewSummary && !engineToMove());
  if (!analysing) return shapes;
  const lines = currentLines();
  lines.forEach((line, i) => {
    const move = line.pv[0];
    if (move && !(i > 0 && move === lines[0].pv[0])) {
      shapes.push({ orig: move.slice(0, 2), dest: move.slice(2, 4), brush: i === 0 ? 'paleBlue' : 'paleGrey',
        modifiers: { lineWidth: i === 0 ? 10 : 6 } });
    }
  });
  if (shapes.length === 0 && tree.current.eval && tree.current.eval.best) {
    const best = tree.current.eval.best;
    shapes.push({ orig: best.slice(0, 2), dest: best.slice(2, 4), brush: 'paleBlue', modifiers: { lineWidth: 10 } });
  }
  return shapes;
}

function drawBoard() {
  const node = tree.current;
  const last = node.uci ? /** @type {[string, string]} */ ([node.uci.slice(0, 2), node.uci.slice(2, 4)]) : undefined;
  board.show({
    fen: node.fen,
    lastMove: last,
    check: new Chess(node.fen).inCheck(),
    movable: movableColour(),
    dests: legalDests(),
    orientation: settings.orientation,
    arrows: arrows(),
    announce,
  });
}

function statusText() {
  const end = endAt();
  if (end) return `${end.text}, ${end.result}`;
  const colour = turnOf(tree.current) === 'w' ? 'White' : 'Black';
  const check = new Chess(tree.current.fen).inCheck() ? ', in check' : '';
  const name = scheduler ? scheduler.name.split(' ')[0] : 'Torvo';
  if (reviewRun) return `Reviewing the game… (${colour} to move here)`;
  if (engineToMove()) return `${name} (${colour}) is thinking…`;
  if (engineColour() && tree.current.children.length > 0) return `${colour} to move${check} · looking at an earlier position (End returns)`;
  return `${colour} to move${check}`;
}

function drawReview() {
  const graph = $('graph');
  const evaluated = tree.mainline().some((n) => n.eval) || (reviewRun !== null);
  // An <svg> has no hidden property: the attribute itself.
  graph.toggleAttribute('hidden', !evaluated);
  if (evaluated) {
    drawGraph(graph, tree, (node) => {
      tree.goTo(node);
      update();
    });
  }
  const summary = $('review-summary');
  summary.textContent = '';
  if (reviewSummary) {
    for (const [colour, name] of /** @type {['w' | 'b', string][]} */ ([['w', 'White'], ['b', 'Black']])) {
      const p = document.createElement('p');
      p.className = `summary-${colour}`;
      p.textContent = `${name}: ${summaryText(reviewSummary[colour])}`;
      summary.appendChild(p);
    }
    const node = tree.current;
    if (node.mark && node.parent && node.parent.eval) {
      const p = document.createElement('p');
      p.className = 'better-move';
      p.textContent = `${node.san} is a ${node.mark} (−${Math.round(100 * (node.drop || 0))} points); better was ${sanOf(node.parent.fen, node.parent.eval.best)}.`;
      summary.appendChild(p);
    }
  }
  const progress = $('review-progress');
  if (reviewRun) {
    progress.hidden = false;
    progress.value = reviewRun.progress();
  }
}

function drawClocks() {
  const top = $('clock-top');
  const bottom = $('clock-bottom');
  top.hidden = bottom.hidden = !clocks;
  if (!clocks) return;
  const [topColour, bottomColour] = /** @type {('w' | 'b')[]} */ (settings.orientation === 'white' ? ['b', 'w'] : ['w', 'b']);
  drawClock(top, clocks.remaining(topColour), clocks.running === topColour);
  drawClock(bottom, clocks.remaining(bottomColour), clocks.running === bottomColour);
  top.dataset.colour = topColour;
  bottom.dataset.colour = bottomColour;
}

function drawControls() {
  for (const button of document.querySelectorAll('[data-needs-engine]')) {
    if (/** @type {HTMLElement} */ (button).dataset.needsEngine !== 'false') /** @type {HTMLButtonElement} */ (button).disabled = !engineReady;
  }
  $('take-back').disabled = !tree.current.parent || Boolean(reviewRun);
  $('resign').disabled = !engineColour() || Boolean(endAt()) || tree.root.children.length === 0;
  $('move-now').disabled = !engineReady || !scheduler || !scheduler.running || scheduler.running.kind === 'review' ||
    Boolean(scheduler.running.discard || scheduler.running.stopped);
  $('move-now').textContent = scheduler && scheduler.running && scheduler.running.kind === 'analysis' ? 'Stop' : 'Move now';
  $('analyse').setAttribute('aria-pressed', String(settings.analysing));
  $('analyse').textContent = settings.analysing ? 'Analysis on' : 'Analyse';
  $('review').disabled = !engineReady || tree.root.children.length === 0;
  $('review').textContent = reviewRun ? 'Stop the review' : 'Review the game';
  $('nav-start').disabled = $('nav-back').disabled = !tree.current.parent;
  $('nav-forward').disabled = $('nav-end').disabled = tree.current.children.length === 0;
  $('branch').disabled = settings.side !== 'both';
  if (settings.side !== 'both') $('branch').value = 'replace';
  else $('branch').value = settings.branch;
  $('multipv').disabled = !engineReady;
}

function update() {
  drawBoard();
  drawEngine();
  const status = $('game-status');
  status.textContent = statusText();
  const end = endAt();
  status.dataset.result = end ? end.result : '';
  drawMoveList($('moves'), tree);
  drawBook($('book'), bookCache.get(tree.current.fen) || null);
  drawReview();
  drawClocks();
  $('pgn').value = pgnText();
  $('fen').textContent = tree.current.fen;
  engineWork();
  drawControls();
  save();
}

function save() {
  saveState({ settings, game: tree.save(), clocks: clocks ? clocks.save() : null });
}

function pgnText() {
  if (Object.keys(tree.headers).length > 0) return writePgn(tree);
  const date = new Date();
  const pad = (/** @type {number} */ n) => String(n).padStart(2, '0');
  const name = scheduler ? scheduler.name : 'Torvo';
  const control = timeControl(settings.timeControl);
  /** @type {Record<string, string>} */
  const tags = {
    Event: engineColour() ? 'Game against the engine' : 'Analysis',
    Site: 'Torvo Chess web page',
    Date: `${date.getFullYear()}.${pad(date.getMonth() + 1)}.${pad(date.getDate())}`,
    White: settings.side === 'white' ? 'You' : settings.side === 'black' ? name : '?',
    Black: settings.side === 'black' ? 'You' : settings.side === 'white' ? name : '?',
  };
  if (engineColour() && control.baseMs) tags.TimeControl = `${control.baseMs / 1000}+${control.incMs / 1000}`;
  return writePgn(tree, tags);
}

// ---- controls

function newGame(fen = START_FEN, headers = {}) {
  tree = new GameTree(fen, headers);
  const control = timeControl(settings.timeControl);
  clocks = control.baseMs && engineColour() ? new Clocks(control.baseMs, control.incMs) : null;
  reviewRun = null;
  reviewSummary = null;
  shown = { nodeId: -1, multiPv: 0, lines: new Map(), stats: '' };
  announce = '';
  if (scheduler) scheduler.newGame();
  $('copy-note').textContent = '';
  $('engine-note').textContent = '';
  $('review-progress').hidden = true;
  update();
}

$('new-game').addEventListener('click', () => {
  settings.analysing = false;
  newGame();
});

$('take-back').addEventListener('click', () => {
  let target = tree.current.parent;
  if (!target) return;
  if (engineColour() && target.parent && turnOf(target) === engineColour()) target = target.parent;
  const child = tree.path(tree.current)[target.ply];
  tree.cut(child);
  tree.goTo(target);
  announce = 'Move taken back';
  update();
});

$('resign').addEventListener('click', () => {
  const colour = engineColour() === 'w' ? 'Black' : 'White';
  tree.toEnd();
  tree.goTo(tree.lineEnd(tree.root));
  tree.ending = { result: colour === 'White' ? '0-1' : '1-0', text: `${colour} resigns` };
  if (clocks) clocks.pause();
  sounds.play('end');
  update();
});

$('move-now').addEventListener('click', () => {
  if (!scheduler || !scheduler.running) return;
  if (scheduler.running.kind === 'analysis') settings.analysing = false;
  scheduler.stop();
  update();
});

$('analyse').addEventListener('click', () => {
  settings.analysing = !settings.analysing;
  update();
});

$('flip').addEventListener('click', () => {
  settings.orientation = settings.orientation === 'white' ? 'black' : 'white';
  update();
});

$('side').addEventListener('change', () => {
  settings.side = $('side').value;
  if (settings.side !== 'both') settings.orientation = settings.side;
  const control = timeControl(settings.timeControl);
  if (!engineColour()) clocks = null;
  else if (control.baseMs && !clocks) clocks = new Clocks(control.baseMs, control.incMs);
  update();
});

$('time-control').addEventListener('change', () => {
  settings.timeControl = $('time-control').value;
  const control = timeControl(settings.timeControl);
  // A new clock starts with the next game; without a clock the engine moves by its time a move.
  if (!control.baseMs) clocks = null;
  else if (tree.root.children.length === 0 && engineColour()) clocks = new Clocks(control.baseMs, control.incMs);
  update();
});

$('strength').addEventListener('change', () => {
  settings.strength = Number($('strength').value);
  update();
});

$('multipv').addEventListener('change', () => {
  settings.multiPv = Number($('multipv').value);
  update();
});

$('branch').addEventListener('change', () => {
  settings.branch = $('branch').value;
  update();
});

$('mute').addEventListener('click', () => {
  settings.muted = !settings.muted;
  sounds.muted = settings.muted;
  drawMute();
  save();
});

function drawMute() {
  $('mute').setAttribute('aria-pressed', String(settings.muted));
  $('mute').textContent = settings.muted ? 'Sound off' : 'Sound on';
}

$('review').addEventListener('click', () => {
  if (reviewRun) {
    reviewRun = null;
    $('review-progress').hidden = true;
    update();
    return;
  }
  settings.reviewMs = Number($('review-time').value);
  for (const node of [tree.root, ...tree.mainline()]) delete node.eval;
  reviewSummary = null;
  reviewRun = new ReviewRun(tree, settings.reviewMs);
  if (reviewRun.done) finishReview();
  update();
});

$('moves').addEventListener('click', (/** @type {MouseEvent} */ event) => {
  const button = /** @type {HTMLElement} */ (event.target).closest('button[data-node]');
  if (!button) return;
  const node = tree.find(Number(/** @type {HTMLElement} */ (button).dataset.node));
  if (node) {
    tree.goTo(node);
    announce = node.san ? `Move ${node.san}` : 'Start position';
    update();
  }
});

$('lines').addEventListener('click', (/** @type {MouseEvent} */ event) => {
  const button = /** @type {HTMLElement} */ (event.target).closest('button[data-moves]');
  if (!button) return;
  const moves = /** @type {string} */ (/** @type {HTMLElement} */ (button).dataset.moves).split(' ');
  for (const move of moves) if (!userMove(move)) break;
});

/** @param {() => void} step */
function navigate(step) {
  step();
  announce = tree.current.san ? `Move ${tree.current.san}` : 'Start position';
  update();
}
$('nav-start').addEventListener('click', () => navigate(() => tree.toStart()));
$('nav-back').addEventListener('click', () => navigate(() => tree.back()));
$('nav-forward').addEventListener('click', () => navigate(() => tree.forward()));
$('nav-end').addEventListener('click', () => navigate(() => tree.toEnd()));

document.addEventListener('keydown', (event) => {
  const target = /** @type {HTMLElement} */ (event.target);
  if (target.closest('input, textarea, select') || event.altKey || event.ctrlKey || event.metaKey) return;
  const steps = { ArrowLeft: () => tree.back(), ArrowRight: () => tree.forward(), Home: () => tree.toStart(), End: () => tree.toEnd() };
  if (steps[event.key]) {
    event.preventDefault();
    navigate(steps[event.key]);
  } else if (target.id === 'board' && /^[a-hnbrqkoNBRQKO1-8]$/.test(event.key)) {
    // Typing on the board goes to the move box.
    $('move-input').focus();
  }
});

$('move-form').addEventListener('submit', (/** @type {SubmitEvent} */ event) => {
  event.preventDefault();
  const text = $('move-input').value.trim();
  const error = $('move-error');
  if (!text) return;
  let uci;
  try {
    const move = new Chess(tree.current.fen).move(/^[a-h][1-8][a-h][1-8][qrbn]?$/.test(text)
      ? { from: text.slice(0, 2), to: text.slice(2, 4), promotion: text[4] } : text.replace(/0/g, 'O'));
    uci = move.from + move.to + (move.promotion || '');
  } catch {
    uci = null;
  }
  if (!uci || !userMove(uci)) {
    error.textContent = movableColour() ? `Not a legal move here: ${text}` : `It is not your move: ${text} was not played`;
    error.hidden = false;
    return;
  }
  error.hidden = true;
  $('move-input').value = '';
});

// ---- PGN and FEN

$('copy-pgn').addEventListener('click', async () => {
  const text = pgnText();
  let copied;
  try {
    await navigator.clipboard.writeText(text);
    copied = true;
  } catch {
    const area = $('pgn');
    area.value = text;
    area.select();
    copied = document.execCommand('copy');
  }
  $('copy-note').textContent = copied ? 'copied' : 'select the text above and copy it';
});

$('download-pgn').addEventListener('click', () => {
  const blob = new Blob([pgnText()], { type: 'application/x-chess-pgn' });
  const link = document.createElement('a');
  link.href = URL.createObjectURL(blob);
  const tags = readTags(pgnText());
  link.download = `${[tags.White, tags.Black].filter((n) => n && n !== '?').join('-') || 'game'}.pgn`.replace(/[^\w.-]+/g, '_');
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 1000);
});

/** Why fen cannot be played from, or null. @param {string} fen */
function fenProblem(fen) {
  try {
    new Chess(fen);
  } catch (problem) {
    return problem.message;
  }
  const fields = fen.split(/\s+/);
  fields[1] = fields[1] === 'w' ? 'b' : 'w';
  fields[3] = '-';
  try {
    if (new Chess(fields.join(' ')).inCheck()) return 'the side that is not to move is in check';
  } catch (problem) {
    return problem.message;
  }
  return null;
}

/** @type {string[]} games of the last PGN imported */
let importedGames = [];

/** @param {string} game */
function loadGame(game) {
  const loaded = readGame(game);
  newGame(loaded.startFen, loaded.headers);
  tree = loaded;
  const result = loaded.headers.Result;
  if (result && result !== '*' && !boardResult(tree.chessAt(tree.lineEnd(tree.root)))) {
    tree.ending = { result, text: 'Game over' };
  }
  if (settings.side !== 'both') {
    settings.side = 'both';
    $('side').value = 'both';
    $('engine-note').textContent = 'An imported game is looked at with both sides yours; choose a side to play the engine from there.';
  }
  clocks = null;
  update();
}

/** @param {string} text */
function importText(text) {
  const error = $('import-error');
  error.hidden = true;
  $('game-choice-label').hidden = true;
  const trimmed = text.trim();
  try {
    if (/^[1-8pnbrqkPNBRQK]+(\/[1-8pnbrqkPNBRQK]+){7}(\s|$)/.test(trimmed)) {
      const problem = fenProblem(trimmed);
      if (problem) throw new Error(`Not a position: ${problem}`);
      newGame(trimmed);
      return;
    }
    importedGames = splitGames(trimmed);
    if (importedGames.length === 0) throw new Error('Nothing to import: paste a PGN or a FEN');
    if (importedGames.length > 1) {
      const choice = $('game-choice');
      choice.textContent = '';
      importedGames.forEach((game, i) => {
        const option = document.createElement('option');
        option.value = String(i);
        option.textContent = `${i + 1}. ${gameTitle(readTags(game))}`;
        choice.appendChild(option);
      });
      $('game-choice-label').hidden = false;
    }
    loadGame(importedGames[0]);
  } catch (problem) {
    error.textContent = problem.message.startsWith('Not') || problem.message.startsWith('Nothing') ? problem.message : `Not imported: ${problem.message}`;
    error.hidden = false;
  }
}

$('import-form').addEventListener('submit', (/** @type {SubmitEvent} */ event) => {
  event.preventDefault();
  importText($('import-text').value);
});

$('import-file').addEventListener('change', async () => {
  const file = $('import-file').files[0];
  if (file) importText(await file.text());
});

$('game-choice').addEventListener('change', () => {
  try {
    loadGame(importedGames[Number($('game-choice').value)]);
    $('import-error').hidden = true;
  } catch (problem) {
    $('import-error').textContent = `Not imported: ${problem.message}`;
    $('import-error').hidden = false;
  }
});

// ---- clocks

setInterval(() => {
  if (!clocks) return;
  const flagged = clocks.flagged();
  if (flagged && !tree.ending) {
    clocks.pause();
    clocks.left[flagged] = 0;
    const winner = flagged === 'w' ? 'b' : 'w';
    const chess = new Chess(tree.lineEnd(tree.root).fen);
    const pieces = chess.board().flat().filter((s) => s && s.color === winner).map((s) => s && s.type);
    const cannotMate = pieces.every((t) => t === 'k' || t === 'n' || t === 'b') && pieces.length <= 2;
    const loser = flagged === 'w' ? 'White' : 'Black';
    tree.ending = cannotMate
      ? { result: '1/2-1/2', text: `${loser}'s time is up, but the other side cannot mate: draw` }
      : { result: winner === 'w' ? '1-0' : '0-1', text: `${loser}'s time is up: ${winner === 'w' ? 'White' : 'Black'} wins on time` };
    sounds.play('end');
    update();
    return;
  }
  drawClocks();
}, 100);

// ---- start

function fillSelects() {
  const control = $('time-control');
  control.textContent = '';
  for (const t of TIME_CONTROLS) {
    const option = document.createElement('option');
    option.value = t.id;
    option.textContent = t.label;
    control.appendChild(option);
  }
  control.value = settings.timeControl;
  $('side').value = settings.side;
  $('branch').value = settings.branch;
  $('review-time').value = String(settings.reviewMs);
  drawMute();
}

/** The options that depend on what the engine offers, read from its "uci" reply. */
function fillEngineSelects() {
  if (!scheduler) return;
  const multi = scheduler.option('MultiPV');
  const max = multi && multi.max !== undefined ? Math.min(multi.max, 5) : 1;
  const select = $('multipv');
  select.textContent = '';
  for (let i = 1; i <= max; ++i) {
    const option = document.createElement('option');
    option.value = option.textContent = String(i);
    select.appendChild(option);
  }
  settings.multiPv = Math.min(Math.max(1, settings.multiPv), max);
  select.value = String(settings.multiPv);
  const levels = strengthLevels();
  const strength = $('strength');
  strength.textContent = '';
  const full = document.createElement('option');
  full.value = '0';
  full.textContent = 'full strength';
  strength.appendChild(full);
  levels.forEach((elo, i) => {
    const option = document.createElement('option');
    option.value = String(i + 1);
    option.textContent = `level ${i + 1} · about ${elo} Elo`;
    strength.appendChild(option);
  });
  if (settings.strength > levels.length) settings.strength = 0;
  strength.value = String(settings.strength);
  strength.disabled = levels.length === 0;
  $('strength-note').textContent = levels.length === 0
    ? 'This engine has no strength setting: choose a time a move to make it weaker or stronger.' : '';
}

/**
 * On a host that does not isolate the page, a service worker can: it adds the headers to the
 * page's files, and the page reloads once under it. True when the page is about to reload.
 */
async function isolate() {
  if (self.crossOriginIsolated || !('serviceWorker' in navigator)) return false;
  const tried = sessionStorage.getItem('torvo-isolation-reload');
  try {
    // The worker installs (it keeps every file of the page) and takes the page over; a host or
    // browser that refuses it leaves the page as it is after a few seconds at most.
    const controlled = new Promise((resolve) => navigator.serviceWorker.addEventListener('controllerchange', resolve, { once: true }));
    await Promise.race([
      navigator.serviceWorker.register('sw.js').then(() => (navigator.serviceWorker.controller ? null : controlled)),
      new Promise((resolve) => setTimeout(resolve, 4000)),
    ]);
    if (navigator.serviceWorker.controller && !tried) {
      sessionStorage.setItem('torvo-isolation-reload', '1');
      location.reload();
      return true;
    }
  } catch (error) {
    console.warn(`no service worker: ${error.message}`);
  }
  return false;
}

async function offlineReady() {
  if (!('serviceWorker' in navigator)) return;
  try {
    const updating = Boolean(navigator.serviceWorker.controller);
    await navigator.serviceWorker.register('sw.js');
    await navigator.serviceWorker.ready;
    document.body.dataset.offline = 'ready';
    navigator.serviceWorker.addEventListener('controllerchange', () => {
      // The first worker taking over a page is no news; a later one brings a new version.
      if (!updating) return;
      $('engine-status').textContent += ' · a new version is loaded: reload the page to use it';
    });
  } catch (error) {
    console.warn(`the page will not work offline: ${error.message}`);
  }
}

async function startEngine() {
  const status = $('engine-status');
  if (await isolate()) return;
  const mode = self.crossOriginIsolated ? 'shared' : 'plain';
  if (typeof WebAssembly !== 'object' || typeof Worker !== 'function') {
    status.textContent = 'This browser cannot run the engine (it needs WebAssembly and Web Workers): open the page in a current Chrome, Firefox, Safari or Edge.';
    return;
  }
  engine = new Engine({
    workerUrl: 'engine-worker.js',
    engineUrl: 'torvo.js',
    bookUrl: 'TorvoBook.bin',
    mode,
    onLine: (text) => scheduler && scheduler.receive(text),
    onLog: (text) => console.warn(`engine: ${text}`),
    onFailure: (error) => {
      const wasReady = engineReady;
      engineReady = false;
      document.body.dataset.ready = 'failed';
      status.textContent = wasReady
        ? `The engine stopped: ${error.message}. Reload the page to start it again.`
        : `The engine could not start: ${error.message}. Reload the page; if that does not help, the page's files (torvo.js, torvo.wasm) may be missing on this server.`;
      update();
    },
  });
  scheduler = new Scheduler(engine, {
    onNote: (text) => { $('engine-note').textContent = text; },
    onChange: () => drawControls(),
  });
  window.torvo.engine = engine;
  window.torvo.scheduler = scheduler;
  try {
    const started = await engine.started;
    timings.engineLoaded = performance.now();
    const uciok = engine.expect('uciok');
    engine.send('uci');
    await uciok;
    const ready = engine.expect('readyok');
    engine.send('isready');
    await ready;
    engineReady = true;
    timings.engineReady = performance.now();
    fillEngineSelects();
    status.textContent = `${scheduler.name} is ready${started.book ? '' : ' (no opening book)'}` +
      (mode === 'plain' ? ' · without shared memory: analysis in short steps' : '');
    document.body.dataset.ready = 'true';
    document.body.dataset.engineMode = mode;
    update();
    offlineReady();
  } catch {
    // reported by onFailure
  }
}

// For the browser test and the speed measurement.
window.torvo = {
  timings,
  engine: null,
  scheduler: null,
  fen: () => tree.current.fen,
  history: () => tree.path().map((n) => n.san),
  mainline: () => tree.mainline().map((n) => n.san),
  busy: () => Boolean(scheduler && scheduler.busy()),
};

fillSelects();
update();
startEngine();
