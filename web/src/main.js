// The page: a chessground board over a chess.js game, and Torvo (WebAssembly, in a worker)
// spoken to in UCI. chess.js knows the rules on this side (legal-move highlights, SAN, game end,
// PGN); the engine only chooses its own moves, analyses and lists its book moves.
import { Chessground } from '@lichess-org/chessground';
import { Chess } from 'chess.js';
import { Engine } from './engine.js';
import './style.css';

const START_FEN = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1';
// Milliseconds from the start of the navigation: the board drawn, the engine loaded (book
// fetched, WebAssembly compiled), the engine's answer to "isready" (the board can be played).
const timings = { boardShown: null, engineLoaded: null, engineReady: null };
const $ = (id) => document.getElementById(id);

let game = new Chess();
let startFen = START_FEN;
let side = 'white'; // the colour the person plays: 'white', 'black' or 'both'
let analysing = false; // with side 'both': the engine analyses the position on the board
let positionId = 0; // changes with every change of the game position
let engineReady = false;
let engineName = 'Torvo';
let newGamePending = true; // "ucinewgame" goes before the next position
let running = null; // the search the engine runs: {id, kind, fen, discard}
let next = null; // what the engine does once it is idle: {id, kind, fen, position}
let lastSent = null; // the job whose position the engine was given last
let bookRequests = []; // position ids of the "book" commands not yet answered
let pendingPromotion = null;

// ---- the board

const board = Chessground($('board'), {
  fen: game.fen(),
  coordinates: true,
  movable: { free: false, color: undefined, showDests: true, events: { after: onBoardMove } },
  draggable: { enabled: true, showGhost: true },
  premovable: { enabled: false },
  highlight: { lastMove: true, check: true },
  animation: { enabled: true, duration: 120 },
});
timings.boardShown = performance.now();
window.addEventListener('resize', () => board.redrawAll());

function engineColour() {
  if (side === 'white') return 'b';
  if (side === 'black') return 'w';
  return null;
}

function legalDests() {
  const dests = new Map();
  for (const move of game.moves({ verbose: true })) {
    if (!dests.has(move.from)) dests.set(move.from, []);
    dests.get(move.from).push(move.to);
  }
  return dests;
}

function movableColour() {
  if (!engineReady || game.isGameOver()) return undefined;
  const turn = game.turn();
  if (turn === engineColour()) return undefined;
  return turn === 'w' ? 'white' : 'black';
}

function drawBoard() {
  const history = game.history({ verbose: true });
  const last = history[history.length - 1];
  board.set({
    fen: game.fen(),
    turnColor: game.turn() === 'w' ? 'white' : 'black',
    check: game.inCheck(),
    lastMove: last ? [last.from, last.to] : undefined,
    movable: { color: movableColour(), dests: legalDests() },
  });
}

function onBoardMove(from, to) {
  const piece = game.get(from);
  if (piece && piece.type === 'p' && (to[1] === '8' || to[1] === '1')) {
    pendingPromotion = { from, to };
    $('promotion').hidden = false;
    return;
  }
  playMove({ from, to });
}

for (const button of $('promotion').querySelectorAll('button')) {
  button.addEventListener('click', () => {
    const move = pendingPromotion;
    pendingPromotion = null;
    $('promotion').hidden = true;
    if (move) playMove({ ...move, promotion: button.dataset.piece });
  });
}

// Plays a move on the game; false when it is not legal there.
function playMove(move) {
  let played = null;
  try {
    played = game.move(move);
  } catch (error) {
    played = null;
  }
  if (played) positionId += 1;
  update();
  return Boolean(played);
}

// ---- game state shown beside the board

function result() {
  if (game.isCheckmate()) return game.turn() === 'w' ? '0-1' : '1-0';
  if (game.isDraw() || game.isStalemate()) return '1/2-1/2';
  return '*';
}

function gameEndText() {
  if (game.isCheckmate()) return `Checkmate: ${game.turn() === 'w' ? 'Black' : 'White'} wins, ${result()}`;
  if (game.isStalemate()) return 'Stalemate: draw, 1/2-1/2';
  if (game.isInsufficientMaterial()) return 'Draw by insufficient material, 1/2-1/2';
  if (game.isThreefoldRepetition()) return 'Draw by threefold repetition, 1/2-1/2';
  if (game.isDrawByFiftyMoves()) return 'Draw by the fifty-move rule, 1/2-1/2';
  return null;
}

function showStatus() {
  const end = gameEndText();
  const colour = game.turn() === 'w' ? 'White' : 'Black';
  let text = end;
  if (!end) {
    if (game.turn() === engineColour()) text = `${engineName} (${colour}) is thinking…`;
    else text = `${colour} to move${game.inCheck() ? ', in check' : ''}`;
  }
  const status = $('game-status');
  status.textContent = text;
  status.dataset.result = end ? result() : '';
}

function showMoves() {
  const list = $('moves');
  list.textContent = '';
  const start = new Chess(startFen);
  const history = game.history();
  let index = 0;
  list.start = start.moveNumber();
  if (start.turn() === 'b' && history.length > 0) {
    const item = document.createElement('li');
    item.textContent = `… ${history[0]}`;
    list.appendChild(item);
    index = 1;
  }
  for (; index < history.length; index += 2) {
    const item = document.createElement('li');
    item.textContent = history.slice(index, index + 2).join(' ');
    list.appendChild(item);
  }
  list.scrollTop = list.scrollHeight;
}

function playerName(colour) {
  if (side === 'both') return '?';
  return (side === 'white') === (colour === 'w') ? 'You' : engineName;
}

function pgnText() {
  const date = new Date();
  const pad = (n) => String(n).padStart(2, '0');
  game.setHeader('Event', 'Casual game');
  game.setHeader('Site', 'Torvo Chess web page');
  game.setHeader('Date', `${date.getFullYear()}.${pad(date.getMonth() + 1)}.${pad(date.getDate())}`);
  game.setHeader('White', playerName('w'));
  game.setHeader('Black', playerName('b'));
  game.setHeader('Result', result());
  if (startFen !== START_FEN) {
    game.setHeader('SetUp', '1');
    game.setHeader('FEN', startFen);
  }
  return game.pgn();
}

function update() {
  drawBoard();
  showStatus();
  showMoves();
  $('pgn').value = pgnText();
  $('fen').textContent = game.fen();
  $('take-back').disabled = game.history().length === 0;
  engineWork();
}

// ---- the engine

function positionCommand() {
  const moves = game.history({ verbose: true }).map((m) => m.from + m.to + (m.promotion || ''));
  const base = startFen === START_FEN ? 'position startpos' : `position fen ${startFen}`;
  return moves.length > 0 ? `${base} moves ${moves.join(' ')}` : base;
}

// What the engine should be doing in the position on the board.
function wantedSearch() {
  if (game.isGameOver()) return null;
  if (game.turn() === engineColour()) return 'move';
  if (side === 'both' && analysing) return 'analysis';
  return null;
}

// Brings the engine in line with the board: a search of another position or of another kind is
// stopped (its answer is thrown away), and the position on the board is sent, with its book
// moves asked for and a search started when one is wanted.
function engineWork() {
  if (!engineReady) return;
  const kind = wantedSearch();
  if (running && !running.discard && running.id === positionId && running.kind === kind) {
    next = null;
    return;
  }
  if (running && !running.discard) {
    running.discard = true;
    engine.send('stop');
  }
  next = { id: positionId, kind, fen: game.fen(), position: positionCommand() };
  if (!running) launch();
  showEngineState();
}

function launch() {
  const job = next;
  next = null;
  if (!job) return;
  if (newGamePending) {
    engine.send('ucinewgame');
    newGamePending = false;
  }
  lastSent = job;
  engine.send(job.position);
  bookRequests.push(job.id);
  engine.send('book');
  if (job.kind) {
    running = job;
    clearThinking();
    engine.send(job.kind === 'move' ? `go movetime ${Number($('level').value)}` : 'go infinite');
  }
  showEngineState();
}

function showEngineState() {
  $('stop').disabled = !running || running.discard;
  $('analyse').disabled = !engineReady || game.isGameOver() || (side === 'both' && analysing);
}

function onEngineLine(text) {
  const words = text.trim().split(/\s+/);
  if (words[0] === 'id' && words[1] === 'name') engineName = words.slice(2).join(' ');
  else if (words[0] === 'info') onInfo(words);
  else if (words[0] === 'bestmove') onBestMove(words[1]);
}

function onBestMove(move) {
  const search = running;
  running = null;
  if (search && !search.discard && !search.refused && search.kind === 'move' && search.id === positionId) {
    if (move && move !== '0000' && move !== '(none)') {
      const played = playMove({ from: move.slice(0, 2), to: move.slice(2, 4), promotion: move[4] });
      if (!played) $('engine-note').textContent = `The engine's move ${move} is not legal here.`;
    }
  }
  if (!running) launch();
  showEngineState();
}

function onInfo(words) {
  const at = words.indexOf('string');
  if (at >= 0) {
    onInfoString(words.slice(at + 1));
    return;
  }
  const search = running;
  if (!search || search.discard || search.refused) return;
  const field = (name) => {
    const i = words.indexOf(name);
    return i >= 0 ? words[i + 1] : undefined;
  };
  if (field('depth') !== undefined) $('think-depth').textContent = field('depth');
  if (field('nodes') !== undefined) $('think-nodes').textContent = Number(field('nodes')).toLocaleString('en-US');
  if (field('nps') !== undefined) $('think-nps').textContent = Number(field('nps')).toLocaleString('en-US');
  const scoreAt = words.indexOf('score');
  if (scoreAt >= 0) $('think-score').textContent = scoreText(words, scoreAt, search.fen);
  const pvAt = words.indexOf('pv');
  if (pvAt >= 0) $('think-pv').textContent = sanLine(search.fen, words.slice(pvAt + 1));
}

// The score of an info line, from White's point of view: "+0.35", "#3" (White mates in 3),
// "-#2" (Black mates in 2); "≥" or "≤" for a bound.
function scoreText(words, at, fen) {
  const flip = fen.split(' ')[1] === 'b' ? -1 : 1;
  const value = Number(words[at + 2]) * flip;
  let text;
  if (words[at + 1] === 'mate') text = `${value < 0 ? '-' : ''}#${Math.abs(value)}`;
  else text = `${value >= 0 ? '+' : ''}${(value / 100).toFixed(2)}`;
  let bound = words.includes('lowerbound') ? 1 : words.includes('upperbound') ? -1 : 0;
  bound *= flip;
  return (bound > 0 ? '≥ ' : bound < 0 ? '≤ ' : '') + text;
}

// UCI moves played from fen, written in SAN with move numbers ("12. Nf3 Nc6", "12… Nc6 13. d4").
function sanLine(fen, moves) {
  const line = new Chess(fen);
  const parts = [];
  for (const move of moves) {
    const number = line.moveNumber();
    const white = line.turn() === 'w';
    let played;
    try {
      played = line.move({ from: move.slice(0, 2), to: move.slice(2, 4), promotion: move[4] });
    } catch (error) {
      break;
    }
    if (white) parts.push(`${number}.`);
    else if (parts.length === 0) parts.push(`${number}…`);
    parts.push(played.san);
  }
  return parts.join(' ');
}

// "info string book e2e4 50 d2d4 50" or "info string book none" answers "book"; any other
// text (for instance the announcement of a book move) is shown as a note.
function onInfoString(words) {
  const pairs = words.slice(1);
  const isBookList =
    words[0] === 'book' &&
    ((pairs.length === 1 && pairs[0] === 'none') ||
      (pairs.length > 0 && pairs.length % 2 === 0 &&
        pairs.every((w, i) => (i % 2 ? /^\d+$/.test(w) : /^[a-h][1-8][a-h][1-8][qrbn]?$/.test(w)))));
  if (!isBookList) {
    // The engine refused the position: it stays in another one, so its answers are not used.
    if (/^(not a legal position|illegal move)/.test(words.join(' ')) && lastSent) lastSent.refused = true;
    $('engine-note').textContent = words.join(' ');
    return;
  }
  const id = bookRequests.shift();
  if (id !== positionId) return;
  const book = $('book');
  if (pairs[0] === 'none') {
    book.textContent = 'no book moves';
    return;
  }
  const position = new Chess(game.fen());
  const items = [];
  for (let i = 0; i < pairs.length; i += 2) {
    let san = pairs[i];
    try {
      san = new Chess(position.fen()).move({ from: san.slice(0, 2), to: san.slice(2, 4), promotion: san[4] }).san;
    } catch (error) {
      // a book move that is not legal here is shown as the book has it
    }
    items.push(`${san} ${pairs[i + 1]}%`);
  }
  book.textContent = items.join(', ');
}

function clearThinking() {
  for (const id of ['think-depth', 'think-score', 'think-nodes', 'think-nps']) $(id).textContent = '–';
  $('think-pv').textContent = '';
  $('engine-note').textContent = '';
}

// ---- controls

function newGame(fen) {
  game = new Chess(fen);
  startFen = fen;
  newGamePending = true;
  positionId += 1;
  pendingPromotion = null;
  $('promotion').hidden = true;
  $('book').textContent = '–';
  $('copy-note').textContent = '';
  clearThinking();
  update();
}

$('new-game').addEventListener('click', () => {
  analysing = false;
  newGame(START_FEN);
});

$('take-back').addEventListener('click', () => {
  if (game.history().length === 0) return;
  game.undo();
  if (side !== 'both') while (game.history().length > 0 && game.turn() === engineColour()) game.undo();
  positionId += 1;
  update();
});

$('flip').addEventListener('click', () => board.toggleOrientation());

$('analyse').addEventListener('click', () => {
  side = 'both';
  $('side').value = 'both';
  analysing = true;
  update();
});

$('stop').addEventListener('click', () => {
  if (!running || running.discard) return;
  if (running.kind === 'analysis') analysing = false;
  engine.send('stop');
  showEngineState();
});

$('side').addEventListener('change', () => {
  side = $('side').value;
  if (side !== 'both') analysing = false;
  board.set({ orientation: side === 'black' ? 'black' : 'white' });
  update();
});

// Why fen cannot be played from, or null: the rules library's checks, and the king of the side
// that has just moved must not be left in check.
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

$('fen-form').addEventListener('submit', (event) => {
  event.preventDefault();
  const fen = $('fen-input').value.trim();
  const error = $('fen-error');
  const problem = fenProblem(fen);
  if (problem) {
    error.textContent = `Not a position: ${problem}`;
    error.hidden = false;
    return;
  }
  error.hidden = true;
  newGame(fen);
});

$('copy-pgn').addEventListener('click', async () => {
  const text = pgnText();
  let copied = false;
  try {
    await navigator.clipboard.writeText(text);
    copied = true;
  } catch (error) {
    const area = $('pgn');
    area.value = text;
    area.select();
    copied = document.execCommand('copy');
  }
  $('copy-note').textContent = copied ? 'copied' : 'select the text above and copy it';
});

// ---- start

const engine = new Engine({
  workerUrl: 'engine-worker.js',
  bookUrl: 'TorvoBook.bin',
  onLine: onEngineLine,
  onLog: (text) => console.warn(`engine: ${text}`),
  onFailure: (error) => {
    if (!engineReady) return; // reported by startEngine
    engineReady = false;
    running = null;
    next = null;
    $('engine-status').textContent = `The engine stopped: ${error.message}. Reload the page to start it again.`;
    update();
  },
});

async function startEngine() {
  const status = $('engine-status');
  if (!self.crossOriginIsolated) {
    status.textContent =
      'The engine needs a cross-origin isolated page (served with the COOP and COEP headers, as scripts/web.sh does).';
    return;
  }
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
    status.textContent = `${engineName} is ready${started.book ? '' : ' (no opening book)'}`;
    document.body.dataset.ready = 'true';
    update();
  } catch (error) {
    status.textContent = `The engine could not start: ${error.message}`;
  }
}

// For the browser test and the speed measurement.
window.torvo = {
  timings,
  engine,
  fen: () => game.fen(),
  history: () => game.history(),
  busy: () => Boolean(running || next),
};

update();
startEngine();
