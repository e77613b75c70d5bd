// What the page's controls do: the buttons and selects, the move list and the engine lines as
// places to click, the keys, the typed moves, PGN and FEN in and out, and the clocks' flag.
import { Chess } from 'chess.js';
import { $, app, engineColour, movableColour, settings, sounds, turnOf } from './app.js';
import { Clocks, timeControl } from './clock.js';
import { GameTree, START_FEN, boardResult } from './gametree.js';
import { gameTitle, readGame, readTags, splitGames } from './pgn.js';
import { finishReview, save, update, userMove } from './controller.js';
import { ReviewRun } from './review.js';
import { typedMove } from './notation.js';
import { fenProblem } from './position.js';
import { board, drawClocks, learnerSides, pgnText } from './view.js';
import { Editor } from './editor.js';
import { lessonNode, lessonText, nextItem, startLesson } from './learn.js';
import { messageOf } from './errors.js';

export function newGame(fen = START_FEN) {
  startGame(new GameTree(fen));
  update();
}

/**
 * Puts a game on the page with fresh clocks, no review and no engine lines; the caller draws it.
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
  $('review-progress').hidden = true;
}

$('new-game').addEventListener('click', () => {
  settings.analysing = false;
  newGame();
});

$('take-back').addEventListener('click', () => {
  let target = app.tree.current.parent;
  if (!target) return;
  if (engineColour() && target.parent && turnOf(target) === engineColour()) target = target.parent;
  const child = app.tree.path(app.tree.current)[target.ply];
  app.tree.cut(child);
  app.tree.goTo(target);
  app.announce = 'Move taken back';
  update();
});

// Resigning takes a second click within a few seconds: one slip of the finger ends nothing.
let resignAsked = /** @type {ReturnType<typeof setTimeout> | null} */ (null);
function unaskResign() {
  if (resignAsked) clearTimeout(resignAsked);
  resignAsked = null;
  $('resign').textContent = 'Resign';
  $('resign').removeAttribute('aria-pressed');
}

$('resign').addEventListener('click', () => {
  if (!resignAsked) {
    resignAsked = setTimeout(unaskResign, 4000);
    $('resign').textContent = 'Resign? Click again';
    $('resign').setAttribute('aria-pressed', 'true');
    return;
  }
  unaskResign();
  const colour = engineColour() === 'w' ? 'Black' : 'White';
  app.tree.goTo(app.tree.lineEnd(app.tree.root));
  app.tree.ending = { result: colour === 'White' ? '0-1' : '1-0', text: `${colour} resigns` };
  if (app.clocks) app.clocks.pause();
  sounds.play('end');
  update();
});

$('move-now').addEventListener('click', () => {
  if (!app.scheduler || !app.scheduler.running) return;
  if (app.scheduler.running.kind === 'analysis') settings.analysing = false;
  app.scheduler.stop();
  update();
});

$('analyse').addEventListener('click', () => {
  settings.analysing = !settings.analysing;
  app.analysisDone = '';
  update();
});

function flip() {
  settings.orientation = settings.orientation === 'white' ? 'black' : 'white';
  update();
}
$('flip').addEventListener('click', flip);

// The board's colours and the piece set: classes on the page that the style sheet follows.
export function drawLook() {
  document.body.dataset.board = settings.boardTheme;
  document.body.dataset.pieces = settings.pieceSet;
  $('board-theme').value = settings.boardTheme;
  $('piece-set').value = settings.pieceSet;
}
$('board-theme').addEventListener('change', () => {
  settings.boardTheme = $('board-theme').value;
  drawLook();
  save();
});
$('piece-set').addEventListener('change', () => {
  settings.pieceSet = $('piece-set').value;
  drawLook();
  save();
});

$('side').addEventListener('change', () => {
  settings.side = $('side').value;
  if (settings.side !== 'both') settings.orientation = settings.side;
  const control = timeControl(settings.timeControl);
  if (!engineColour()) app.clocks = null;
  else if (control.baseMs && !app.clocks) app.clocks = new Clocks(control.baseMs, control.incMs);
  update();
});

$('time-control').addEventListener('change', () => {
  settings.timeControl = $('time-control').value;
  const control = timeControl(settings.timeControl);
  // A new clock starts with the next game; without a clock the engine moves by its time a move.
  if (!control.baseMs) app.clocks = null;
  else if (app.tree.root.children.length === 0 && engineColour()) app.clocks = new Clocks(control.baseMs, control.incMs);
  update();
});

$('strength').addEventListener('change', () => {
  settings.strength = Number($('strength').value);
  update();
});

$('analysis-limit').addEventListener('change', () => {
  settings.analysisLimit = $('analysis-limit').value;
  update();
});

// The engine's table and threads: taken by the engine before its next search.
for (const [id, name, key] of /** @type {const} */ ([['hash', 'Hash', 'hashMb'], ['threads', 'Threads', 'threads']])) {
  $(id).addEventListener('change', () => {
    settings[key] = Number($(id).value);
    if (app.scheduler) app.scheduler.choose(name, settings[key] ? String(settings[key]) : '');
    save();
  });
}

$('multipv').addEventListener('change', () => {
  settings.multiPv = Number($('multipv').value);
  update();
});

$('premoves').addEventListener('change', () => {
  settings.premoves = $('premoves').checked;
  update();
});

$('show-thinking').addEventListener('change', () => {
  settings.showThinking = $('show-thinking').checked;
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

export function drawMute() {
  $('mute').setAttribute('aria-pressed', String(settings.muted));
  $('mute').textContent = settings.muted ? 'Sound off' : 'Sound on';
}

$('review').addEventListener('click', () => {
  if (app.reviewRun) {
    app.reviewRun = null;
    $('review-progress').hidden = true;
    update();
    return;
  }
  settings.reviewMs = Number($('review-time').value);
  app.lesson = null;
  for (const node of [app.tree.root, ...app.tree.mainline()]) delete node.eval;
  app.reviewSummary = null;
  app.reviewRun = new ReviewRun(app.tree, settings.reviewMs);
  if (app.reviewRun.done) finishReview();
  update();
});

$('moves').addEventListener('click', (/** @type {MouseEvent} */ event) => {
  const button = /** @type {HTMLElement} */ (event.target).closest('button[data-node]');
  if (!button) return;
  const node = app.tree.find(Number(/** @type {HTMLElement} */ (button).dataset.node));
  if (node) {
    app.tree.goTo(node);
    app.announce = node.san ? `Move ${node.san}` : 'Start position';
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
  app.announce = app.tree.current.san ? `Move ${app.tree.current.san}` : 'Start position';
  update();
}
$('nav-start').addEventListener('click', () => navigate(() => app.tree.toStart()));
$('nav-back').addEventListener('click', () => navigate(() => app.tree.back()));
$('nav-forward').addEventListener('click', () => navigate(() => app.tree.forward()));
$('nav-end').addEventListener('click', () => navigate(() => app.tree.toEnd()));

document.addEventListener('keydown', (event) => {
  const target = /** @type {HTMLElement} */ (event.target);
  if (target.closest('input, textarea, select') || event.altKey || event.ctrlKey || event.metaKey) return;
  /** @type {Record<string, () => void>} */
  const steps = { ArrowLeft: () => app.tree.back(), ArrowRight: () => app.tree.forward(), Home: () => app.tree.toStart(), End: () => app.tree.toEnd() };
  if (steps[event.key]) {
    event.preventDefault();
    navigate(steps[event.key]);
  } else if (target.id === 'board' && /^[a-hnbrqkoNBRQKO1-8]$/.test(event.key)) {
    // Typing on the board goes to the move box ("f4" too).
    $('move-input').focus();
  } else if (event.key === 'f' && !target.closest('[contenteditable]')) {
    event.preventDefault();
    flip();
  }
});

$('move-form').addEventListener('submit', (/** @type {SubmitEvent} */ event) => {
  event.preventDefault();
  const text = $('move-input').value.trim();
  const error = $('move-error');
  if (!text) return;
  const move = typedMove(app.tree.current.fen, text);
  if (!move || !userMove(move)) {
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

/** @param {string} game */
function loadGame(game) {
  const loaded = readGame(game);
  startGame(loaded);
  const result = loaded.headers.Result;
  if (result && result !== '*' && !boardResult(app.tree.chessAt(app.tree.lineEnd(app.tree.root)))) {
    app.tree.ending = { result, text: 'Game over' };
  }
  if (settings.side !== 'both') {
    settings.side = 'both';
    $('side').value = 'both';
    $('engine-note').textContent = 'An imported game is looked at with both sides yours; choose a side to play the engine from there.';
  }
  app.clocks = null;
  // What the PGN had that the page cannot keep is said, not lost without a word.
  $('import-note').textContent = loaded.dropped.length > 0 ? `Left out of the game: ${loaded.dropped.join('; ')}.` : '';
  update();
}

/** @param {string} text */
function importText(text) {
  const error = $('import-error');
  error.hidden = true;
  $('import-note').textContent = '';
  $('game-choice-label').hidden = true;
  const trimmed = text.trim();
  try {
    if (/^[1-8pnbrqkPNBRQK]+(\/[1-8pnbrqkPNBRQK]+){7}(\s|$)/.test(trimmed)) {
      const problem = fenProblem(trimmed);
      if (problem) throw new Error(`Not a position: ${problem}`);
      newGame(trimmed);
      return;
    }
    app.importedGames = splitGames(trimmed);
    if (app.importedGames.length === 0) throw new Error('Nothing to import: paste a PGN or a FEN');
    if (app.importedGames.length > 1) {
      const choice = $('game-choice');
      choice.textContent = '';
      app.importedGames.forEach((game, i) => {
        const option = document.createElement('option');
        option.value = String(i);
        option.textContent = `${i + 1}. ${gameTitle(readTags(game))}`;
        choice.appendChild(option);
      });
      $('game-choice-label').hidden = false;
    }
    loadGame(app.importedGames[0]);
  } catch (problem) {
    const message = messageOf(problem);
    error.textContent = message.startsWith('Not') || message.startsWith('Nothing') ? message : `Not imported: ${message}`;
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
    loadGame(app.importedGames[Number($('game-choice').value)]);
    $('import-error').hidden = true;
  } catch (problem) {
    $('import-error').textContent = `Not imported: ${messageOf(problem)}`;
    $('import-error').hidden = false;
  }
});

// ---- the clocks

setInterval(() => {
  if (!app.clocks) return;
  const flagged = app.clocks.flagged();
  if (flagged && !app.tree.ending) {
    app.clocks.pause();
    app.clocks.left[flagged] = 0;
    const winner = flagged === 'w' ? 'b' : 'w';
    const chess = new Chess(app.tree.lineEnd(app.tree.root).fen);
    const pieces = chess.board().flat().filter((s) => s && s.color === winner).map((s) => s && s.type);
    const cannotMate = pieces.every((t) => t === 'k' || t === 'n' || t === 'b') && pieces.length <= 2;
    const loser = flagged === 'w' ? 'White' : 'Black';
    app.tree.ending = cannotMate
      ? { result: '1/2-1/2', text: `${loser}'s time is up, but the other side cannot mate: draw` }
      : { result: winner === 'w' ? '1-0' : '0-1', text: `${loser}'s time is up: ${winner === 'w' ? 'White' : 'Black'} wins on time` };
    sounds.play('end');
    update();
    return;
  }
  drawClocks();
}, 100);

// ---- learning from the mistakes

/** Goes to the position of the lesson's marked move. */
function showLesson() {
  if (!app.lesson) return;
  const node = lessonNode(app.lesson);
  if (node.parent) app.tree.goTo(node.parent);
  app.announce = lessonText(app.lesson);
  update();
}
$('learn-start').addEventListener('click', () => {
  app.lesson = startLesson(app.tree, learnerSides());
  showLesson();
});
$('learn-hint').addEventListener('click', () => {
  if (app.lesson) app.lesson.hint = true;
  update();
});
$('learn-answer').addEventListener('click', () => {
  if (app.lesson) app.lesson.state = 'shown';
  showLesson();
});
$('learn-next').addEventListener('click', () => {
  if (app.lesson) nextItem(app.lesson);
  showLesson();
});
$('learn-stop').addEventListener('click', () => {
  app.lesson = null;
  update();
});

// ---- the board editor

const editor = new Editor($('editor'), {
  ground: () => board.ground,
  done: (fen) => newGame(fen),
  closed: () => {
    app.editing = false;
    board.edit(false);
    $('edit-board').disabled = false;
    update();
  },
});

$('edit-board').addEventListener('click', () => {
  app.editing = true;
  board.edit(true, { select: (key) => editor.clicked(key), change: () => editor.refresh() });
  editor.start(app.tree.current.fen);
  $('edit-board').disabled = true;
  update();
  $('editor').scrollIntoView({ block: 'nearest' });
});
