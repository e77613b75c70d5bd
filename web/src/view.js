// Drawing the page from its state: the board with its arrows, the engine's lines and the
// evaluation bar, the status line, the move list, the review, the clocks and the buttons. The view
// only draws and reads: what the person does on the board or the graph goes to the controller
// through viewHooks.
import { chess960Number, rulesOf } from './chess960.js';
import { $, app, bookCache, currentLines, currentStats, endAt, engineColour, engineToMove, legalDests, lessonHere, movableColour, settings, timings,
  turnOf, learnerSides } from './app.js';
import { BoardView } from './board.js';
import { timeControl } from './clock.js';
import { drawBook, drawClock, drawEvalBar, drawLines, drawMoveList } from './panels.js';
import { writePgn } from './pgn.js';
import { drawGraph, markText, summaryText } from './review.js';
import { lessonItems, lessonNode, lessonText } from './learn.js';
import { openingOf, openingText } from './openings.js';
import { threatArrows, threatFen, threatText } from './threat.js';

/**
 * What the view hands on (set by the controller): a move made on the board, a position picked on
 * the graph.
 */
export const viewHooks = {
  /** @type {(move: { from: string, to: string, promotion?: string }) => void} */
  onMove: () => {},
  /** @type {(node: import('./gametree.js').GameNode) => void} */
  onPick: () => {},
};

export const board = new BoardView($('board'), {
  onMove: (move) => viewHooks.onMove(move),
  promotion: $('promotion'),
  described: $('board-description'),
  announced: $('announce'),
});
timings.boardShown = performance.now();

export function drawEngine() {
  const lines = currentLines();
  drawLines($('lines'), lines, app.tree.current.fen);
  $('think-stats').textContent = currentStats();
  const top = lines[0];
  const score = top ? top.score : app.tree.current.eval ? app.tree.current.eval.score : null;
  drawEvalBar($('eval-bar'), score, settings.orientation);
  drawBoard();
}

function arrows() {
  /** @type {import('./board.js').Arrow[]} */
  const shapes = [];
  if (app.lesson) {
    // A lesson shows nothing of the answer until it is found or asked for.
    const before = lessonNode(app.lesson).parent;
    if (before !== app.tree.current || !before.eval) return shapes;
    const best = before.eval.best;
    if (app.lesson.state === 'right' || app.lesson.state === 'shown') {
      shapes.push({ orig: best.slice(0, 2), dest: best.slice(2, 4), brush: 'green', modifiers: { lineWidth: 10 } });
    } else if (app.lesson.hint) {
      shapes.push({ orig: best.slice(0, 2), brush: 'green' });
    }
    return shapes;
  }
  const threat = currentThreat();
  if (threat) shapes.push(...threatArrows(threat.threat));
  const analysing = settings.analysing || (app.reviewSummary && !engineToMove());
  if (!analysing) return shapes;
  const lines = currentLines();
  lines.forEach((line, i) => {
    const move = line.pv[0];
    if (move && !(i > 0 && move === lines[0].pv[0])) {
      shapes.push({ orig: move.slice(0, 2), dest: move.slice(2, 4), brush: i === 0 ? 'paleBlue' : 'paleGrey',
        modifiers: { lineWidth: i === 0 ? 10 : 6 } });
    }
  });
  if (shapes.length === 0 && app.tree.current.eval && app.tree.current.eval.best) {
    const best = app.tree.current.eval.best;
    shapes.push({ orig: best.slice(0, 2), dest: best.slice(2, 4), brush: 'paleBlue', modifiers: { lineWidth: 10 } });
  }
  return shapes;
}

/** The threat of the position looked at, once the engine has found it, with the view on. */
function currentThreat() {
  const fen = settings.threat && !app.editing ? threatFen(app.tree.current.fen) : null;
  const threat = fen ? app.threats.get(fen) : undefined;
  return fen && threat ? { fen, threat } : null;
}

/** The threat view's button and its line of text. */
function drawThreat() {
  $('threat').setAttribute('aria-pressed', String(settings.threat));
  const line = $('threat-text');
  line.hidden = !settings.threat;
  if (!settings.threat) return;
  const threat = currentThreat();
  if (threat) line.textContent = threatText(threat.fen, threat.threat);
  else if (!threatFen(app.tree.current.fen)) line.textContent = 'In check: no threat to show';
  else line.textContent = app.engineReady ? 'Looking for the threat…' : 'The threat view needs the engine';
}

/** The move list's tools on the position looked at: a variation to promote, moves to delete. */
function drawMoveTools() {
  const node = app.tree.current;
  $('promote-variation').disabled = !node.parent || app.tree.isMainline(node) || Boolean(app.reviewRun);
  $('delete-move').disabled = !node.parent || Boolean(app.reviewRun);
}

export function drawBoard() {
  const node = app.tree.current;
  const last = node.uci ? /** @type {[string, string]} */ ([node.uci.slice(0, 2), node.uci.slice(2, 4)]) : undefined;
  board.show({
    fen: node.fen,
    lastMove: last,
    check: rulesOf(node.fen).inCheck(),
    movable: movableColour(),
    premoveFor: premoveColour(),
    dests: legalDests(),
    orientation: settings.orientation,
    arrows: arrows(),
    announce: app.announce,
  });
}

/**
 * Brings the board back on the screen when the position changes while it is off it (on a phone,
 * a tap on the graph, a move in the list or "New game" further down the page): the page scrolls
 * to the top of the board's column, and no more. A board in view is left where it is.
 */
export function keepBoardInView() {
  const box = $('board').getBoundingClientRect();
  if (box.top >= 0 && box.bottom <= window.innerHeight) return;
  /** @type {HTMLElement} */ ($('board').closest('.board-side')).scrollIntoView({ block: 'start' });
}

/** The side that may premove now: the person's, while the engine thinks in a game against it. */
function premoveColour() {
  const colour = engineColour();
  if (!settings.premoves || !colour || !engineToMove()) return undefined;
  return colour === 'w' ? 'black' : 'white';
}

/** The opening of the position looked at, in words ('' when not known); a Chess960 game's start. */
function currentOpening() {
  if (app.tree.chess960) {
    const number = chess960Number(app.tree.startFen);
    return number >= 0 ? `Chess960, start position ${number}` : 'Chess960';
  }
  return app.openings ? openingText(openingOf(app.openings, app.tree.current)) : '';
}

/** The opening of the game: that of the main line's last position (none in Chess960). */
export function gameOpening() {
  return app.openings && !app.tree.chess960 ? openingOf(app.openings, app.tree.lineEnd(app.tree.root)) : null;
}

function statusText() {
  if (app.editing) return 'Setting up a position: place the pieces, then "Play from here"';
  if (lessonHere()) return `${turnOf(app.tree.current) === 'w' ? 'White' : 'Black'} to move: find a better move`;
  const end = endAt();
  if (end) return `${end.text}, ${end.result}`;
  const colour = turnOf(app.tree.current) === 'w' ? 'White' : 'Black';
  const check = rulesOf(app.tree.current.fen).inCheck() ? ', in check' : '';
  const name = app.scheduler ? app.scheduler.name.split(' ')[0] : 'Torvo';
  if (app.reviewRun) return `Reviewing the game… (${colour} to move here)`;
  if (engineToMove()) return `${name} (${colour}) is thinking…`;
  if (engineColour() && app.tree.current.children.length > 0) return `${colour} to move${check} · looking at an earlier position (End returns)`;
  return `${colour} to move${check}`;
}

function drawReview() {
  const graph = $('graph');
  const evaluated = app.tree.mainline().some((n) => n.eval) || (app.reviewRun !== null);
  // An <svg> has no hidden property: the attribute itself.
  graph.toggleAttribute('hidden', !evaluated);
  if (evaluated) {
    drawGraph(graph, app.tree, (node) => viewHooks.onPick(node));
  }
  const summary = $('review-summary');
  summary.textContent = '';
  if (app.reviewSummary) {
    for (const [colour, name] of /** @type {['w' | 'b', string][]} */ ([['w', 'White'], ['b', 'Black']])) {
      const p = document.createElement('p');
      p.className = `summary-${colour}`;
      p.textContent = `${name}: ${summaryText(app.reviewSummary[colour])}`;
      summary.appendChild(p);
    }
    const node = app.tree.current;
    const opening = openingText(gameOpening());
    if (opening) {
      const p = document.createElement('p');
      p.className = 'review-opening';
      p.textContent = `Opening: ${opening}`;
      summary.appendChild(p);
    }
    const said = markText(node);
    if (said) {
      const p = document.createElement('p');
      p.className = 'better-move';
      p.textContent = said;
      summary.appendChild(p);
    }
  }
  const progress = $('review-progress');
  progress.hidden = !app.reviewRun;
  if (app.reviewRun) progress.value = app.reviewRun.progress();
}

/** The sound switch, the board's colours and the piece set (classes the style sheet follows). */
function drawSettings() {
  $('mute').setAttribute('aria-pressed', String(settings.muted));
  $('mute').textContent = settings.muted ? 'Sound off' : 'Sound on';
  document.body.dataset.board = settings.boardTheme;
  document.body.dataset.pieces = settings.pieceSet;
  $('board-theme').value = settings.boardTheme;
  $('piece-set').value = settings.pieceSet;
  $('side').value = settings.side;
  $('variant').value = settings.variant;
  $('start960-label').hidden = $('start960-note').hidden = settings.variant !== 'chess960';
}

export function drawClocks() {
  const top = $('clock-top');
  const bottom = $('clock-bottom');
  top.hidden = bottom.hidden = !app.clocks;
  if (!app.clocks) return;
  const [topColour, bottomColour] = /** @type {('w' | 'b')[]} */ (settings.orientation === 'white' ? ['b', 'w'] : ['w', 'b']);
  drawClock(top, app.clocks.remaining(topColour), app.clocks.running === topColour);
  drawClock(bottom, app.clocks.remaining(bottomColour), app.clocks.running === bottomColour);
  top.dataset.colour = topColour;
  bottom.dataset.colour = bottomColour;
  for (const [box, colour] of /** @type {[HTMLElement, 'w' | 'b'][]} */ ([[top, topColour], [bottom, bottomColour]])) {
    box.setAttribute('aria-label', `${colour === 'w' ? 'White' : 'Black'}'s clock: ${box.textContent}`);
  }
}

function drawLesson() {
  const lesson = app.lesson;
  $('learn').hidden = !lesson;
  $('learn-start').hidden = Boolean(lesson) || !app.reviewSummary || lessonItems(app.tree, learnerSides()).length === 0;
  if (!lesson) return;
  $('learn-text').textContent = lessonText(lesson);
  const asking = lesson.state === 'ask' || lesson.state === 'wrong';
  $('learn-hint').disabled = !asking || lesson.hint;
  $('learn-answer').disabled = !asking;
  $('learn-next').disabled = lesson.index + 1 >= lesson.items.length;
}


export function drawControls() {
  for (const button of document.querySelectorAll('[data-needs-engine]')) {
    if (/** @type {HTMLElement} */ (button).dataset.needsEngine !== 'false') /** @type {HTMLButtonElement} */ (button).disabled = !app.engineReady;
  }
  $('take-back').disabled = !app.tree.current.parent || Boolean(app.reviewRun);
  $('resign').disabled = !engineColour() || Boolean(endAt()) || app.tree.root.children.length === 0;
  $('move-now').disabled = !app.engineReady || !app.scheduler || !app.scheduler.running || app.scheduler.running.kind === 'review' ||
    Boolean(app.scheduler.running.discard || app.scheduler.running.stopped);
  $('move-now').textContent = app.scheduler && app.scheduler.running && app.scheduler.running.kind === 'analysis' ? 'Stop' : 'Move now';
  $('analyse').setAttribute('aria-pressed', String(settings.analysing));
  $('analyse').textContent = settings.analysing ? 'Analysis on' : 'Analyse';
  $('review').disabled = !app.engineReady || app.tree.root.children.length === 0;
  $('review').textContent = app.reviewRun ? 'Stop the review' : 'Review the game';
  $('nav-start').disabled = $('nav-back').disabled = !app.tree.current.parent;
  $('nav-forward').disabled = $('nav-end').disabled = app.tree.current.children.length === 0;
  $('branch').disabled = settings.side !== 'both';
  if (settings.side !== 'both') $('branch').value = 'replace';
  else $('branch').value = settings.branch;
  $('multipv').disabled = !app.engineReady;
}

/** Draws the whole page from the state. */
export function draw() {
  drawEngine(); // the engine's lines and the evaluation bar, then the board with its arrows
  const status = $('game-status');
  status.textContent = statusText();
  const end = endAt();
  status.dataset.result = end ? end.result : '';
  drawMoveList($('moves'), app.tree);
  $('opening').textContent = currentOpening();
  $('book-opening').textContent = currentOpening();
  // A Chess960 game has no book.
  drawBook($('book'), app.tree.chess960 ? [] : bookCache.get(app.tree.current.fen) || null);
  drawReview();
  drawLesson();
  drawClocks();
  const pgn = $('pgn');
  const text = pgnText();
  if (pgn.value !== text) {
    pgn.value = text;
    // The moves, not the tags, are what changes: the box shows its end.
    pgn.scrollTop = pgn.scrollHeight;
  }
  $('fen').textContent = app.tree.current.fen;
  drawThreat();
  drawMoveTools();
  drawSettings();
  drawControls();
}

/** The ECO and Opening tags of the game, unless its own tags have them. @returns {Record<string, string>} */
function openingTags() {
  const opening = gameOpening();
  if (!opening || app.tree.headers.ECO || app.tree.headers.Opening) return {};
  return { ECO: opening.eco, Opening: opening.name };
}

export function pgnText() {
  if (Object.keys(app.tree.headers).length > 0) return writePgn(app.tree, openingTags());
  const date = new Date();
  const pad = (/** @type {number} */ n) => String(n).padStart(2, '0');
  const name = app.scheduler ? app.scheduler.name : 'Torvo';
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
  return writePgn(app.tree, { ...openingTags(), ...tags });
}
