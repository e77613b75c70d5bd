// What the page's controls do: each button, select, key and click is read here and handed to the
// controller, which changes the page; this module keeps only what belongs to a control itself
// (the resign button's second click, the messages under the boxes, the board editor's palette).
import { $, app, movableColour, settings } from './app.js';
import {
  checkFlag, flip, goTo, importGames, lessonStep, loadGame, navigate, newGame, playLine, resign, setEditing, setSetting,
  stopSearch, takeBack, toggleReview, userMove,
} from './controller.js';
import { Editor } from './editor.js';
import { messageOf } from './errors.js';
import { typedMove } from './notation.js';
import { gameTitle, readTags, splitGames } from './pgn.js';
import { fenProblem } from './position.js';
import { fenSyntaxProblem, looksLikeFen } from './fenchecks.js';
import { chess960Choice, chess960Fen, isChess960Fen, randomChess960 } from './chess960.js';
import { board, drawClocks, pgnText } from './view.js';

$('new-game').addEventListener('click', () => {
  setSetting('analysing', false, false);
  if (settings.variant !== 'chess960') {
    newGame();
    return;
  }
  let chosen;
  try {
    chosen = chess960Choice(settings.start960);
  } catch (problem) {
    $('start960-error').textContent = messageOf(problem);
    $('start960-error').hidden = false;
    // The field to put right is in the game's settings.
    $('game-panel').open = true;
    return;
  }
  $('start960-error').hidden = true;
  newGame(chess960Fen(chosen === null ? randomChess960() : chosen), true);
});

$('take-back').addEventListener('click', () => takeBack());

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
  resign();
});

$('move-now').addEventListener('click', () => stopSearch());
$('analyse').addEventListener('click', () => setSetting('analysing', !settings.analysing));
$('flip').addEventListener('click', () => flip());
$('mute').addEventListener('click', () => setSetting('muted', !settings.muted));

// Selects and boxes that are settings: the value as read from the control.
/** @type {[string, keyof import('./app.js').Settings, (control: any) => any][]} */
const SETTING_CONTROLS = [
  ['board-theme', 'boardTheme', (c) => c.value],
  ['piece-set', 'pieceSet', (c) => c.value],
  ['side', 'side', (c) => c.value],
  ['time-control', 'timeControl', (c) => c.value],
  ['strength', 'strength', (c) => Number(c.value)],
  ['analysis-limit', 'analysisLimit', (c) => c.value],
  ['hash', 'hashMb', (c) => Number(c.value)],
  ['threads', 'threads', (c) => Number(c.value)],
  ['multipv', 'multiPv', (c) => Number(c.value)],
  ['premoves', 'premoves', (c) => c.checked],
  ['show-thinking', 'showThinking', (c) => c.checked],
  ['branch', 'branch', (c) => c.value],
  ['variant', 'variant', (c) => c.value],
  ['start960', 'start960', (c) => c.value.trim()],
];
for (const [id, key, read] of SETTING_CONTROLS) $(id).addEventListener('change', () => setSetting(key, read($(id))));

$('review').addEventListener('click', () => toggleReview(Number($('review-nodes').value)));

$('moves').addEventListener('click', (/** @type {MouseEvent} */ event) => {
  const button = /** @type {HTMLElement} */ (event.target).closest('button[data-node]');
  const node = button ? app.tree.find(Number(/** @type {HTMLElement} */ (button).dataset.node)) : null;
  if (node) goTo(node);
});

$('lines').addEventListener('click', (/** @type {MouseEvent} */ event) => {
  const button = /** @type {HTMLElement} */ (event.target).closest('button[data-moves]');
  if (button) playLine(/** @type {string} */ (/** @type {HTMLElement} */ (button).dataset.moves).split(' '));
});

$('nav-start').addEventListener('click', () => navigate('start'));
$('nav-back').addEventListener('click', () => navigate('back'));
$('nav-forward').addEventListener('click', () => navigate('forward'));
$('nav-end').addEventListener('click', () => navigate('end'));

$('move-form').addEventListener('submit', (/** @type {SubmitEvent} */ event) => {
  event.preventDefault();
  const text = $('move-input').value.trim();
  const error = $('move-error');
  if (!text) return;
  const move = typedMove(app.tree.current.fen, text);
  if (!move || !userMove(move)) {
    error.textContent = movableColour() ? `Not a legal move here: ${text}` : `It is not your move: ${text} was not played`;
    error.hidden = false;
    // The refused text goes: the next move typed (on the board too) starts in an empty box.
    $('move-input').value = '';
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

/**
 * What a loaded game had that could not be kept, and the side the person plays now, said.
 * @param {{ dropped: string[], sideChanged: boolean }} loaded
 */
function sayLoaded(loaded) {
  if (loaded.sideChanged) {
    $('engine-note').textContent = 'An imported game is looked at with both sides yours; choose a side to play the engine from there.';
  }
  $('import-note').textContent = loaded.dropped.length > 0 ? `Left out of the game: ${loaded.dropped.join('; ')}.` : '';
}

/** @param {string} text */
function importText(text) {
  const error = $('import-error');
  error.hidden = true;
  $('import-note').textContent = '';
  $('game-choice-label').hidden = true;
  const trimmed = text.trim();
  try {
    if (looksLikeFen(trimmed)) {
      // A mistyped FEN is said to be one, not read as a PGN's moves.
      const malformed = fenSyntaxProblem(trimmed);
      if (malformed) throw new Error(`Not a valid FEN: ${malformed}`);
      // Castling rights by the rooks' files, or that fit a Chess960 placement only: a Chess960 game.
      const chess960 = isChess960Fen(trimmed) || (fenProblem(trimmed) !== null && fenProblem(trimmed, true) === null);
      const problem = fenProblem(trimmed, chess960);
      if (problem) throw new Error(`Not a position: ${problem}`);
      newGame(trimmed, chess960);
      return;
    }
    const games = splitGames(trimmed);
    if (games.length === 0) throw new Error('Nothing to import: paste a PGN or a FEN');
    if (games.length > 1) {
      const choice = $('game-choice');
      choice.textContent = '';
      games.forEach((game, i) => {
        const option = document.createElement('option');
        option.value = String(i);
        option.textContent = `${i + 1}. ${gameTitle(readTags(game))}`;
        choice.appendChild(option);
      });
      $('game-choice-label').hidden = false;
    }
    sayLoaded(importGames(games));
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
    sayLoaded(loadGame(app.importedGames[Number($('game-choice').value)]));
    $('import-error').hidden = true;
  } catch (problem) {
    $('import-error').textContent = `Not imported: ${messageOf(problem)}`;
    $('import-error').hidden = false;
  }
});

// ---- the clocks: the flag, and the running clock drawn ten times a second

setInterval(() => {
  if (!checkFlag()) drawClocks();
}, 100);

// ---- learning from the mistakes

for (const step of /** @type {const} */ (['start', 'hint', 'answer', 'next', 'stop'])) {
  $(`learn-${step}`).addEventListener('click', () => lessonStep(step));
}

// ---- the board editor

const editor = new Editor($('editor'), {
  ground: () => board.ground,
  done: (fen) => newGame(fen),
  closed: () => {
    board.edit(false);
    $('edit-board').disabled = false;
    setEditing(false);
  },
});

$('edit-board').addEventListener('click', () => {
  board.edit(true, { select: (key) => editor.clicked(key), change: () => editor.refresh() });
  editor.start(app.tree.current.fen);
  $('edit-board').disabled = true;
  setEditing(true);
  $('editor').scrollIntoView({ block: 'nearest' });
});
