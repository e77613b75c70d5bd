// The page in a real browser: Debian's chromium, driven by playwright-core, on a desktop and a
// phone-sized screen. Moves are played by clicking, dragging and typing; the board chessground
// draws and the move list are checked against the rules. Served three ways: by serve.mjs (with
// the isolation headers: the engine's shared-memory mode), by a plain static server with service
// workers refused (the mode without shared memory) and by a plain server where the page's
// service worker gives the isolation itself. Screenshots go to the output folder.
//
//   node test/browser-test.mjs [OUTPUT_DIR]    (the page must be built: scripts/web.sh --build-only)
//
// Prints one line per check and ends with "N passed, N failed"; the exit status is 1 on failure.
import { chromium } from 'playwright-core';
import { Chess } from 'chess.js';
import { spawn } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { createServer } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { startServer } from '../serve.mjs';
import { LONGEST_SLICE_MS } from '../src/scheduler.js';
import { chess960Fen, rulesOf, shredderFen } from '../src/chess960.js';

const here = dirname(fileURLToPath(import.meta.url));
const outputDir = resolve(process.argv[2] || 'test-output');
const chromiumPath = process.env.CHROMIUM || '/usr/bin/chromium';
const START_FEN = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1';
// Quiet middle game, far from any book line: the engine has to think.
const MIDDLE_GAME = 'r2q1rk1/pp2bppp/2n1bn2/3p4/3P4/2NBPN2/PP3PPP/R1BQ1RK1 w - - 4 10';
// White mates with Ra8.
const BACK_RANK_MATE = '6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1';
// White promotes on b8.
const PROMOTION = '4k3/1P6/8/8/8/8/P7/4K3 w - - 0 1';
const FORTY_MOVES = readFileSync(join(here, 'fixtures', 'forty-moves.pgn'), 'utf8');
const STOP_LIMIT_MS = 200;
const BAD_SETUPS = [
  ['three ranks', '8/8/8 w - - 0 1'],
  ['no black king', '8/8/8/8/8/8/8/4K3 w - - 0 1'],
  ['the side not to move in check', '4k3/8/8/8/8/8/8/4R1K1 w - - 0 1'],
  ['nine black pawns', '4k3/pppppppp/p7/8/8/8/PPPPPPPP/4K3 w - - 0 1'],
  ['castling rights with no rook', '4k3/8/8/8/8/8/8/4K3 w K - 0 1'],
];
const CHROMIUM_ARGS = [
  '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync', '--autoplay-policy=no-user-gesture-required',
];

let passed = 0;
let failed = 0;
let lastCheck = '(none yet)';

function check(name, condition, detail = '') {
  lastCheck = name;
  if (condition) {
    passed += 1;
    console.log(`ok      ${name}`);
  } else {
    failed += 1;
    console.log(`FAILED  ${name}${detail ? `: ${detail}` : ''}`);
  }
}

// ---- reading the page

// The pieces chessground shows, as "square:colour role" sorted; pieces on their way out
// (fading) and drag ghosts are left out.
async function boardPieces(page) {
  return page.evaluate(() =>
    [...document.querySelectorAll('cg-board piece')]
      .filter((p) => !p.classList.contains('ghost') && !p.classList.contains('fading') && p.cgKey)
      .map((p) => `${p.cgKey}:${p.classList.contains('white') ? 'white' : 'black'} ${
        ['pawn', 'knight', 'bishop', 'rook', 'queen', 'king'].find((r) => p.classList.contains(r))}`)
      .sort(),
  );
}

const roles = { p: 'pawn', n: 'knight', b: 'bishop', r: 'rook', q: 'queen', k: 'king' };

function expectedPieces(chess) {
  const pieces = [];
  for (const row of chess.board())
    for (const square of row)
      if (square) pieces.push(`${square.square}:${square.color === 'w' ? 'white' : 'black'} ${roles[square.type]}`);
  return pieces.sort();
}

// The SAN moves of the main line in the move list (variations left out), marks taken off.
async function listedMoves(page) {
  return page.$$eval('#moves > button.move', (buttons) => buttons.map((b) => b.textContent.replace(/[?!]+$/, '')));
}

// Replays moves from fen: the position they lead to, or null when one is not legal (a FEN with
// Shredder-FEN castling rights is a Chess960 position).
function replay(fen, moves) {
  const chess = rulesOf(fen);
  for (const san of moves) {
    try {
      chess.move(san);
    } catch {
      return null;
    }
  }
  return chess;
}

// Waits until the main line holds `count` moves and the board shows the position they lead to
// (the page stays at the end of the line); returns that position (null on time-out).
async function waitForMoves(page, fen, count, timeout = 30000) {
  const end = Date.now() + timeout;
  for (;;) {
    const moves = await listedMoves(page);
    if (moves.length === count) {
      const chess = replay(fen, moves);
      if (chess && JSON.stringify(await boardPieces(page)) === JSON.stringify(expectedPieces(chess))) return chess;
    }
    if (Date.now() > end) return null;
    await page.waitForTimeout(50);
  }
}

async function waitUntil(page, predicate, arg, timeout = 30000) {
  try {
    await page.waitForFunction(predicate, arg, { timeout, polling: 50 });
    return true;
  } catch {
    return false;
  }
}

const text = (page, selector) => page.textContent(selector);

// Like waitUntil, but polled from here: for a page whose own timers run on a fake clock.
async function poll(page, predicate, arg, timeout = 10000) {
  const end = Date.now() + timeout;
  while (Date.now() < end) {
    if (await page.evaluate(predicate, arg)) return true;
    await page.waitForTimeout(100);
  }
  return false;
}

// ---- acting on the page

async function squareCentre(page, square) {
  // On a small screen the page may have scrolled the board away: a person would scroll back.
  await page.locator('cg-board').evaluate((board) => {
    const box = board.getBoundingClientRect();
    if (box.top < 0 || box.bottom > window.innerHeight) board.scrollIntoView({ block: 'center' });
  });
  const box = await page.locator('cg-board').boundingBox();
  const white = await page.locator('.cg-wrap').evaluate((el) => el.classList.contains('orientation-white'));
  const file = square.charCodeAt(0) - 97;
  const rank = Number(square[1]) - 1;
  const size = box.width / 8;
  const column = white ? file : 7 - file;
  const row = white ? 7 - rank : rank;
  return { x: box.x + (column + 0.5) * size, y: box.y + (row + 0.5) * size };
}

async function clickMove(page, from, to) {
  const a = await squareCentre(page, from);
  const b = await squareCentre(page, to);
  await page.mouse.click(a.x, a.y);
  await page.mouse.click(b.x, b.y);
}

async function dragMove(page, from, to) {
  const a = await squareCentre(page, from);
  const b = await squareCentre(page, to);
  await page.mouse.move(a.x, a.y);
  await page.mouse.down();
  await page.mouse.move((a.x + b.x) / 2, (a.y + b.y) / 2, { steps: 5 });
  await page.mouse.move(b.x, b.y, { steps: 5 });
  await page.mouse.up();
}

// The squares chessground marks as legal destinations after the piece on `square` is selected.
async function shownDestinations(page, square) {
  const a = await squareCentre(page, square);
  await page.mouse.click(a.x, a.y);
  // chessground draws at the next animation frame.
  const dests = await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() =>
    done([...document.querySelectorAll('cg-board square.move-dest')].map((s) => s.cgKey).sort())))));
  await page.mouse.click(a.x, a.y); // deselect
  return dests;
}

// The settings, the engine's options and the PGN are in panels that open on demand: before the
// test uses a control, it opens the panels around it, as a person would.
function openingPanels(page) {
  for (const name of ['click', 'selectOption', 'fill', 'check', 'uncheck']) {
    const act = page[name].bind(page);
    page[name] = async (selector, ...rest) => {
      await page.$$eval(selector, (found) => {
        for (const element of found) {
          for (let panel = element.closest('details'); panel; panel = panel.parentElement && panel.parentElement.closest('details')) panel.open = true;
        }
      });
      return act(selector, ...rest);
    };
  }
  return page;
}

async function importText(page, value) {
  await page.fill('#import-text', value);
  await page.click('#import-form button[type="submit"]');
}

async function waitReady(page, timeout = 60000) {
  return waitUntil(page, () => document.body.dataset.ready === 'true', null, timeout);
}

function watchProblems(page, problems, label) {
  page.on('pageerror', (error) => problems.push(`${label}: page error after "${lastCheck}": ${error.message}`));
  page.on('console', (message) => {
    // A refused service worker is what the plain-server case asks for.
    if (message.type() === 'error' && !/Service Worker/.test(message.text())) {
      problems.push(`${label}: console error after "${lastCheck}": ${message.text()}`);
    }
  });
}

async function newContext(browser, options = {}) {
  return browser.newContext({ viewport: { width: 1280, height: 900 }, acceptDownloads: true, ...options });
}

// A plain static server (Python's http.server): no isolation headers, no compression.
async function plainServer(root) {
  const port = await new Promise((resolvePort) => {
    const probe = createServer().listen(0, '127.0.0.1', () => {
      const { port: free } = probe.address();
      probe.close(() => resolvePort(free));
    });
  });
  const child = spawn('python3', ['-m', 'http.server', String(port), '--bind', '127.0.0.1', '--directory', root], { stdio: 'ignore' });
  const url = `http://127.0.0.1:${port}/`;
  for (let i = 0; i < 100; ++i) {
    try {
      if ((await fetch(url)).ok) break;
    } catch {
      await new Promise((r) => setTimeout(r, 100));
    }
  }
  return { url, close: () => child.kill() };
}

// ---- the parts of the test

// Moves, take back, new game, stop, book, mate and PGN, set-up errors, promotion: the engine's
// shared-memory mode under serve.mjs.
async function playing(page) {
  check('the page is cross-origin isolated and the engine runs with shared memory',
    await page.evaluate(() => self.crossOriginIsolated && document.body.dataset.engineMode === 'shared'));
  check('the page found its opening book', !(await text(page, '#engine-status')).includes('no opening book'));
  check('the start position is on the board',
    JSON.stringify(await boardPieces(page)) === JSON.stringify(expectedPieces(new Chess())));
  check('the book moves of the start position are listed with their shares, none at 0%',
    await waitUntil(page, () => /%/.test(document.getElementById('book').textContent)) &&
      !/ 0%/.test(await text(page, '#book')), await text(page, '#book'));
  const knightDests = JSON.stringify(await shownDestinations(page, 'g1'));
  check('the knight on g1 shows its legal moves', knightDests === JSON.stringify(['f3', 'h3']), knightDests);

  await page.selectOption('#time-control', 'move-100');
  await clickMove(page, 'e2', 'e4');
  let position = await waitForMoves(page, START_FEN, 2);
  check('a move clicked on the board is played and the engine answers', position !== null,
    JSON.stringify(await listedMoves(page)));
  check('the move list starts with e4', (await listedMoves(page))[0] === 'e4');
  check('a move makes a sound', ['move', 'capture', 'check'].includes(await page.evaluate(() => document.body.dataset.sound)));
  check('no raw engine note is shown for a book move', !/Bookmoves|[a-h][1-8][a-h][1-8]\(/.test(await text(page, '#engine-note')),
    await text(page, '#engine-note'));
  await dragMove(page, 'g1', 'f3');
  position = await waitForMoves(page, START_FEN, 4);
  const afterDrag = await listedMoves(page);
  check('a move dragged on the board is played and the engine answers',
    position !== null && afterDrag[2] === 'Nf3', JSON.stringify(afterDrag));
  check('the FEN shown is the position of the board', position !== null && (await text(page, '#fen')) === position.fen());
  const illegalBefore = await listedMoves(page);
  await dragMove(page, 'f3', 'f6');
  await page.waitForTimeout(300);
  check('an illegal drag changes nothing',
    JSON.stringify(await listedMoves(page)) === JSON.stringify(illegalBefore) && (await waitForMoves(page, START_FEN, 4, 2000)) !== null);

  // Sounds off: nothing more is heard.
  await page.click('#mute');
  const heard = await page.evaluate(() => document.body.dataset.sounds);
  await clickMove(page, 'd2', 'd4');
  await waitForMoves(page, START_FEN, 6);
  check('with the sound off no sound is played', (await page.evaluate(() => document.body.dataset.sounds)) === heard &&
    (await page.getAttribute('#mute', 'aria-pressed')) === 'true');
  await page.click('#mute');

  await page.click('#take-back');
  position = await waitForMoves(page, START_FEN, 4, 5000);
  check('take back removes the engine\'s reply and the last move played', position !== null && position.turn() === 'w');

  await page.click('#new-game');
  check('new game empties the move list and sets up the start position', (await waitForMoves(page, START_FEN, 0, 5000)) !== null);

  // In a game against the engine its thinking is hidden (its line, score and the bar would give
  // its plan away), unless the player asks to see it. The engine takes 3 s over its first move,
  // time enough for a premove on a loaded machine.
  await page.selectOption('#time-control', 'move-3000');
  await importText(page, MIDDLE_GAME);
  const thinkingSeen = async (move) => {
    await clickMove(page, move.slice(0, 2), move.slice(2, 4));
    await waitUntil(page, () => window.torvo.scheduler.running?.kind === 'move', null, 5000);
    await page.waitForTimeout(500);
    return page.evaluate(() => ({ lines: document.getElementById('lines').textContent,
      stats: document.getElementById('think-stats').textContent, bar: document.querySelector('#eval-bar .eval-text').textContent }));
  };
  const hidden = await thinkingSeen('h2h3');
  check('during a game the engine\'s line, score and bar are hidden while it thinks',
    hidden.lines === '' && hidden.stats === '' && hidden.bar === '', JSON.stringify(hidden));
  // A move made while the engine thinks is played once it has moved.
  await clickMove(page, 'a2', 'a3');
  const premoved = await page.evaluate(() => new Promise((done) => requestAnimationFrame(() =>
    done(window.torvo.history().length === 1 ? document.querySelectorAll('cg-board square.current-premove').length : -1))));
  position = await waitForMoves(page, MIDDLE_GAME, 3, 10000);
  check('a premove is shown while the engine thinks and played after its move', premoved === 2 && position !== null &&
    (await listedMoves(page))[2] === 'a3', `${premoved} squares, ${JSON.stringify(await listedMoves(page))}`);
  position = await waitForMoves(page, MIDDLE_GAME, 4);
  await page.selectOption('#time-control', 'move-1000');
  await page.check('#show-thinking');
  const next = position.moves({ verbose: true }).find((m) => m.piece === 'p') || position.moves({ verbose: true })[0];
  const shown = await thinkingSeen(next.from + next.to);
  check('with "show the engine\'s thinking" they are shown', shown.lines !== '' && /depth/.test(shown.stats) && shown.bar !== '',
    JSON.stringify(shown));
  await waitForMoves(page, MIDDLE_GAME, 6);
  await page.uncheck('#show-thinking');
  await page.selectOption('#time-control', 'move-100');

  // Stop during an analysis: the engine stops within STOP_LIMIT_MS, and no move is made.
  await page.selectOption('#side', 'both');
  await importText(page, MIDDLE_GAME);
  await page.click('#analyse');
  const deep = await waitUntil(page, () => /depth ([4-9]|\d\d)/.test(document.getElementById('think-stats').textContent));
  check('the analysis shows its depth, score and line in SAN', deep &&
    /^[≥≤ ]*[+-]\d+\.\d\d$|#/.test(await text(page, '#lines .line-score')) &&
    /^10\. /.test(await text(page, '#lines .line-moves')), await text(page, '#lines'));
  await clickMove(page, 'h2', 'h3');
  const followed = await waitUntil(page, () => /^10… /.test(document.querySelector('#lines .line-moves')?.textContent || ''));
  check('a move made during the analysis is analysed next',
    followed && JSON.stringify(await listedMoves(page)) === JSON.stringify(['h3']), await text(page, '#lines'));
  await page.evaluate(() => { window.torvo.engine.lastStopLatency = null; });
  await page.click('#move-now');
  const stopped = await waitUntil(page, () => window.torvo.engine.lastStopLatency !== null, null, 5000);
  const analysisLatency = await page.evaluate(() => window.torvo.engine.lastStopLatency);
  check(`stop ends the analysis within ${STOP_LIMIT_MS} ms`, stopped && analysisLatency < STOP_LIMIT_MS, `${analysisLatency} ms`);
  console.log(`        (stop answered after ${analysisLatency?.toFixed(1)} ms)`);
  check('the stopped analysis made no move', (await listedMoves(page)).length === 1);
  await page.click('#take-back');
  check('after a take back the old engine lines are gone', (await text(page, '#lines')) === '', await text(page, '#lines'));
  check('after stop the stop button is off', await page.isDisabled('#move-now'));

  // Stop as "move now": the engine plays White at 10 s a move and is stopped after a second.
  await page.selectOption('#time-control', 'move-10000');
  await page.selectOption('#side', 'black');
  await page.waitForTimeout(1000);
  await page.evaluate(() => { window.torvo.engine.lastStopLatency = null; });
  await page.click('#move-now');
  position = await waitForMoves(page, MIDDLE_GAME, 1, 2000);
  const moveLatency = await page.evaluate(() => window.torvo.engine.lastStopLatency);
  check(`move now makes the engine play its best move within ${STOP_LIMIT_MS} ms`,
    position !== null && moveLatency !== null && moveLatency < STOP_LIMIT_MS, `${moveLatency} ms`);
  console.log(`        (stop answered after ${moveLatency?.toFixed(1)} ms)`);
  check('the board turned to Black\'s side',
    await page.locator('.cg-wrap').evaluate((el) => el.classList.contains('orientation-black')));
  check('no book moves are listed for the set-up position', (await text(page, '#book')).includes('no book moves'), await text(page, '#book'));
  await page.screenshot({ path: join(outputDir, 'analysis.png') });

  // A game end played on the board, and its PGN.
  await page.selectOption('#side', 'white');
  await importText(page, BACK_RANK_MATE);
  await page.waitForTimeout(200);
  await clickMove(page, 'a1', 'a8');
  position = await waitForMoves(page, BACK_RANK_MATE, 1, 5000);
  check('a mate played on the board ends the game', position !== null && position.isCheckmate() &&
    (await page.getAttribute('#game-status', 'data-result')) === '1-0', await text(page, '#game-status'));
  check('the game end makes its sound', (await page.evaluate(() => document.body.dataset.sound)) === 'end');
  const pgn = await page.inputValue('#pgn');
  const box = await page.$eval('#pgn', (area) => ({ top: area.scrollTop, seen: area.clientHeight, all: area.scrollHeight }));
  check('the PGN box shows the moves at its end, not only the tags', box.top + box.seen >= box.all - 2, JSON.stringify(box));
  check('the PGN has the set-up position, the move and the result',
    pgn.includes(`[FEN "${BACK_RANK_MATE}"]`) && pgn.includes('[Result "1-0"]') && /1\. Ra8#\s+1-0/.test(pgn), pgn);
  await page.click('#copy-pgn');
  check('copy PGN reports the copy', await waitUntil(page, () => document.getElementById('copy-note').textContent !== '', null, 5000));
  for (const [what, fen] of BAD_SETUPS) {
    await importText(page, fen);
    const shown = !(await page.isHidden('#import-error'));
    check(`a set-up is refused (${what}) and the game stays`,
      shown && (await waitForMoves(page, BACK_RANK_MATE, 1, 2000)) !== null, await text(page, '#import-error'));
  }

  // A promotion chosen on the board, and the engine's answer to it; the chooser closes when the
  // position changes under it.
  await page.selectOption('#time-control', 'move-100');
  await importText(page, PROMOTION);
  await page.waitForTimeout(200);
  await clickMove(page, 'a2', 'a3');
  await waitForMoves(page, PROMOTION, 2);
  await dragMove(page, 'b7', 'b8');
  const opened = await waitUntil(page, () => !document.getElementById('promotion').hidden, null, 5000);
  await page.click('#take-back');
  check('a take back closes the promotion chooser', opened && (await page.isHidden('#promotion')));
  await waitForMoves(page, PROMOTION, 0, 5000);
  await dragMove(page, 'b7', 'b8');
  const chooser = await waitUntil(page, () => !document.getElementById('promotion').hidden, null, 5000);
  await page.click('#promotion button[data-piece="n"]');
  position = await waitForMoves(page, PROMOTION, 2, 30000);
  check('a pawn reaching the last rank becomes the piece chosen, and the engine answers',
    chooser && position !== null && (await listedMoves(page))[0] === 'b8=N', JSON.stringify(await listedMoves(page)));

  await page.click('#new-game');
  check('new game clears the engine\'s thinking',
    (await text(page, '#lines')) === '' && (await text(page, '#think-stats')) === '');
  await page.waitForTimeout(300);
  await page.screenshot({ path: join(outputDir, 'board.png') });
}

// The analysis board: engine lines (several when the engine offers MultiPV), the evaluation bar,
// the best move's arrow, lines played by a click, navigation by keys and clicks, variations.
async function analysisBoard(page) {
  await page.selectOption('#side', 'white');
  await page.click('#analyse');
  check('Analyse leaves the side played as it was', (await page.inputValue('#side')) === 'white' &&
    (await page.getAttribute('#analyse', 'aria-pressed')) === 'true');
  await page.click('#analyse');
  await page.selectOption('#side', 'both');
  await importText(page, MIDDLE_GAME);
  const multi = await page.$$eval('#multipv option', (options) => options.length);
  if (multi > 1) await page.selectOption('#multipv', String(Math.min(3, multi)));
  if ((await page.getAttribute('#analyse', 'aria-pressed')) !== 'true') await page.click('#analyse');
  const wanted = Math.min(3, multi);
  const lines = await waitUntil(page, (n) => document.querySelectorAll('#lines .line').length === n &&
    /depth ([5-9]|\d\d)/.test(document.getElementById('think-stats').textContent), wanted);
  check(`the analysis shows ${wanted} line${wanted > 1 ? 's' : ''} (the engine offers ${multi}), best first, in SAN`,
    lines && (await page.$$eval('#lines .line-moves', (l) => l.every((e) => /^10\. [NBRQKa-h]/.test(e.textContent)))),
    await text(page, '#lines'));
  const bar = await page.evaluate(() => ({ white: Number(document.getElementById('eval-bar').dataset.white),
    text: document.querySelector('#eval-bar .eval-text').textContent, score: document.querySelector('#lines .line-score').textContent }));
  check('the evaluation bar shows the best line\'s score', bar.white > 0 && bar.white < 1 &&
    bar.text === bar.score.replace(/^[≥≤] /, ''), JSON.stringify(bar));
  await page.screenshot({ path: join(outputDir, 'analysis-lines.png') });
  const arrow = await page.evaluate(() => document.querySelectorAll('.cg-shapes line, .cg-shapes path, cg-container svg line').length);
  check('the best move is drawn as an arrow', arrow > 0, `${arrow} shapes`);
  const firstMove = await page.getAttribute('#lines .line-move', 'data-moves');
  await page.click('#lines .line-move');
  check('a click on an engine line plays it', await waitUntil(page, (m) => window.torvo.history().length === 1 &&
    document.querySelector('#moves .move.current') !== null, firstMove, 5000), JSON.stringify(await listedMoves(page)));
  // Three more moves, then through the game with the keys.
  const typeMove = async (san) => {
    await page.fill('#move-input', san);
    await page.press('#move-input', 'Enter');
  };
  for (let i = 0; i < 3; ++i) await typeMove(new Chess(await page.evaluate(() => window.torvo.fen())).moves()[0]);
  const history = await page.evaluate(() => window.torvo.history());
  check('moves typed during the analysis are played', history.length === 4, JSON.stringify(history));
  await page.focus('#board');
  await page.keyboard.press('Home');
  check('Home goes to the first position', (await page.evaluate(() => window.torvo.fen())) === MIDDLE_GAME);
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('ArrowRight');
  check('→ steps forward', JSON.stringify(await page.evaluate(() => window.torvo.history())) === JSON.stringify(history.slice(0, 2)));
  await page.keyboard.press('ArrowLeft');
  check('← steps back', JSON.stringify(await page.evaluate(() => window.torvo.history())) === JSON.stringify(history.slice(0, 1)));
  await page.keyboard.press('End');
  check('End goes to the last position', JSON.stringify(await page.evaluate(() => window.torvo.history())) === JSON.stringify(history));
  await page.click(`#moves button.move >> nth=1`);
  check('a click on a move in the list goes there', JSON.stringify(await page.evaluate(() => window.torvo.history())) === JSON.stringify(history.slice(0, 2)));
  // From there a new move: a variation, or with "replaces the rest" the end of the line.
  const [other, another] = new Chess(await page.evaluate(() => window.torvo.fen())).moves().filter((m) => m !== history[2]);
  await page.selectOption('#branch', 'variation');
  await typeMove(other);
  check('a move from an earlier position starts a variation', await waitUntil(page, (san) =>
    document.querySelector('#moves .variation .move.current')?.textContent === san, other, 3000) &&
    JSON.stringify(await page.evaluate(() => window.torvo.mainline())) === JSON.stringify(history), await text(page, '#moves'));
  await page.click(`#moves > button.move >> nth=1`);
  await page.selectOption('#branch', 'replace');
  await typeMove(another);
  check('with "replaces the rest" the move ends the line there',
    await waitUntil(page, (san) => JSON.stringify(window.torvo.mainline()).endsWith(`"${san}"]`) &&
      window.torvo.mainline().length === 3 && !document.querySelector('#moves .variation'), another, 3000),
    await text(page, '#moves'));
  await page.click('#analyse');

  // The king put on its own rook castles, by clicks or a drag.
  await importText(page, 'r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1');
  await clickMove(page, 'e1', 'h1');
  await waitUntil(page, () => window.torvo.mainline().length === 1, null, 3000);
  await dragMove(page, 'e8', 'a8');
  await waitUntil(page, () => window.torvo.mainline().length === 2, null, 3000);
  const castled = await page.evaluate(() => window.torvo.mainline());
  check('the king clicked or dragged onto its own rook castles', JSON.stringify(castled) === JSON.stringify(['O-O', 'O-O-O']),
    JSON.stringify(castled));
  // With one legal move the engine's depth means nothing: the page says it is the only move.
  await importText(page, '7k/8/8/8/8/8/1q6/K7 w - - 0 1');
  await page.click('#analyse');
  const answered = await waitUntil(page, () => document.querySelectorAll('#lines .line').length > 0, null, 10000);
  const only = await page.evaluate(() => ({ depth: document.querySelector('#lines .line-depth')?.textContent,
    stats: document.getElementById('think-stats').textContent }));
  check('with a single legal move the lines say "only move", not a depth', answered && only.depth === 'only move' &&
    !/depth/.test(only.stats), JSON.stringify(only));
  await page.click('#analyse');
}

// Levels by strength: the engine's Elo range read from its uci reply, the level chosen sent before
// the engine's move and taken off again for an analysis.
async function strength(page) {
  const elo = await page.evaluate(() => {
    const option = window.torvo.scheduler.option('UCI_Elo');
    return option && window.torvo.scheduler.option('UCI_LimitStrength') ? { min: option.min, max: option.max } : null;
  });
  const labels = await page.$$eval('#strength option', (o) => o.map((e) => e.textContent));
  if (!elo) {
    check('without a strength setting the page offers full strength and says the time a move is the level',
      labels.length === 1 && /no strength setting/.test(await text(page, '#strength-note')), labels.join(' | '));
    return;
  }
  const values = labels.slice(1).map((l) => Number(l.match(/(\d+) Elo/)[1]));
  check(`the strength levels span the engine's Elo range (${elo.min} to ${elo.max})`, values.length >= 2 &&
    values[0] === elo.min && values[values.length - 1] === elo.max && values.every((v, i) => i === 0 || v > values[i - 1]),
    labels.join(' | '));
  await page.selectOption('#side', 'white');
  await page.selectOption('#time-control', 'move-100');
  await page.selectOption('#strength', '1');
  await page.click('#new-game');
  await page.evaluate(() => {
    const engine = window.torvo.engine;
    window.sentLines = [];
    if (!engine.original) engine.original = engine.send.bind(engine);
    engine.send = (line) => {
      window.sentLines.push(line);
      engine.original(line);
    };
  });
  await clickMove(page, 'e2', 'e4');
  const answered = await waitForMoves(page, START_FEN, 2);
  const sent = await page.evaluate(() => window.sentLines);
  check(`at level 1 the engine plays at ${values[0]} Elo`, answered !== null &&
    sent.includes('setoption name UCI_LimitStrength value true') && sent.includes(`setoption name UCI_Elo value ${values[0]}`) &&
    sent.indexOf(`setoption name UCI_Elo value ${values[0]}`) < sent.findIndex((l) => l.startsWith('go')), JSON.stringify(sent));
  await page.selectOption('#side', 'both');
  await page.click('#analyse');
  await waitUntil(page, () => window.sentLines.includes('go infinite') || window.sentLines.some((l) => l.startsWith('go movetime')), null, 5000);
  check('an analysis runs at full strength', (await page.evaluate(() => window.sentLines)).includes('setoption name UCI_LimitStrength value false'));
  // Engine settings: the table's size, and an analysis for a time that ends by itself.
  await page.selectOption('#hash', '32');
  await page.selectOption('#analysis-limit', 'time-1000');
  const limited = await waitUntil(page, () => window.sentLines.includes('go movetime 1000') && !window.torvo.busy() &&
    document.querySelectorAll('#lines .line').length > 0, null, 20000);
  await page.waitForTimeout(300);
  const sentNow = await page.evaluate(() => window.sentLines);
  check('the table size chosen is set before the next search, and an analysis for 1 s ends then and is not restarted',
    limited && sentNow.indexOf('setoption name Hash value 32') >= 0 &&
      sentNow.indexOf('setoption name Hash value 32') < sentNow.indexOf('go movetime 1000') &&
      sentNow.filter((l) => l === 'go movetime 1000').length === 1 && !(await page.evaluate(() => window.torvo.busy())),
    JSON.stringify(sentNow.slice(-8)));
  const threads = await page.evaluate(() => {
    const option = window.torvo.scheduler.option('Threads');
    const offered = [...document.querySelectorAll('#threads option')].map((o) => Number(o.value)).filter((v) => v > 0);
    return { max: option ? option.max : 0, offered, disabled: document.getElementById('threads').disabled,
      note: document.getElementById('threads-note').textContent };
  });
  check('the threads offered are those the engine allows (with one thread: no choice, and the page says why)',
    threads.max <= 1 ? threads.disabled && /one thread/.test(threads.note) && threads.offered.length <= 1
      : threads.offered.length >= 1 && threads.offered.every((n) => n >= 1 && n <= threads.max), JSON.stringify(threads));
  await page.selectOption('#analysis-limit', '');
  await page.selectOption('#hash', '0');
  await page.click('#analyse');
  await page.selectOption('#strength', '0');
  await page.evaluate(() => { window.torvo.engine.send = window.torvo.engine.original; });
}

// Review of an imported forty-move game: progress, graph, marks, better moves, summary; the
// PGN downloaded with the evaluations; several games to choose from.
async function review(page) {
  await importText(page, FORTY_MOVES);
  const moves = await listedMoves(page);
  check('a pasted PGN is imported with its tags and its 80 moves', moves.length === 80 &&
    (await page.inputValue('#pgn')).includes('[White "Torvo at depth 3"]'), `${moves.length} moves`);
  await page.selectOption('#review-nodes', '250000');
  await page.click('#review');
  const progressSeen = await waitUntil(page, () => {
    const p = document.getElementById('review-progress');
    return !p.hidden && p.value > 0 && p.value < 1;
  }, null, 10000);
  check('the review shows its progress', progressSeen);
  const done = await waitUntil(page, () => document.getElementById('review-progress').hidden &&
    document.querySelectorAll('#review-summary p').length >= 2, null, 90000);
  const columns = await page.$$eval('#graph .graph-column', (c) => c.length);
  const graphBox = await page.locator('#graph').boundingBox();
  check('the review finishes with a graph of every position', done && columns === 81 && graphBox !== null &&
    graphBox.width > 200 && graphBox.height > 50, `${columns} columns, box ${JSON.stringify(graphBox)}`);
  const marks = await page.$$eval('#moves .move.inaccuracy, #moves .move.mistake, #moves .move.blunder', (m) => m.length);
  check('the review marks inaccuracies, mistakes or blunders in the move list', marks > 0, `${marks} marks`);
  const summary = await page.$$eval('#review-summary p', (p) => p.map((e) => e.textContent));
  check('the review sums up each side with its accuracy, and names the opening', /^White: accuracy \d{1,3}%: .*average drop/.test(summary[0]) &&
    /^Black: accuracy \d{1,3}%: .*average drop/.test(summary[1]) && /^Opening: [A-E]\d\d \S/.test(summary[2]), summary.join(' | '));
  await page.click('#moves .move.inaccuracy, #moves .move.mistake, #moves .move.blunder');
  check('a marked move says which move was better', /better was \S+/.test(await text(page, '#review-summary')), await text(page, '#review-summary'));
  const marked = await page.evaluate(() => {
    const column = document.querySelector('#graph .graph-column.current');
    return { marked: /inaccuracy|mistake|blunder/.test(column.getAttribute('class')), fill: getComputedStyle(column).fill,
      text: document.getElementById('review-summary').textContent };
  });
  check('the position looked at shows on the graph over a marked move\'s colour, and the mark is said with its article',
    marked.marked && marked.fill === 'rgba(120, 200, 255, 0.6)' && !/ a inaccuracy/.test(marked.text) &&
      / is (an inaccuracy|a mistake|a blunder) /.test(marked.text), JSON.stringify(marked));
  const plies = await page.evaluate(() => window.torvo.history().length);
  await page.focus('#graph');
  await page.keyboard.press('ArrowLeft');
  check('the graph is reached by the keyboard and ← steps back from it',
    (await page.evaluate(() => document.activeElement?.id === 'graph' && window.torvo.history().length)) === plies - 1);
  await page.locator('#graph .graph-column').nth(40).dispatchEvent('click');
  check('a click on the graph goes to that position', (await page.evaluate(() => window.torvo.history().length)) === 40);
  const pgn = await page.inputValue('#pgn');
  check('the PGN carries the evaluations and marks as comments', (pgn.match(/\[%eval /g) || []).length >= 70 && /[?!]\s*\{/.test(pgn));
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download-pgn')]);
  const file = readFileSync(await download.path(), 'utf8');
  check('the PGN downloads with its evaluations', file === pgn && /\.pgn$/.test(download.suggestedFilename()), download.suggestedFilename());
  await page.screenshot({ path: join(outputDir, 'review.png'), fullPage: true });

  // Learning from the marked moves: a wrong try, a hint, the right move, the next one, the answer.
  await page.click('#learn-start');
  const lesson = await page.evaluate(() => window.torvo.lesson());
  const askedAt = await page.evaluate(() => window.torvo.fen());
  check('"learn from the mistakes" asks for a better move in the position of a marked move', lesson !== null && lesson.count > 0 &&
    lesson.state === 'ask' && /Find a better move/.test(await text(page, '#learn-text')), await text(page, '#learn-text'));
  if (!lesson) return;
  const tryOnBoard = async (uci, state) => {
    await clickMove(page, uci.slice(0, 2), uci.slice(2, 4));
    if (uci.length > 4) await page.click(`#promotion button[data-piece="${uci[4]}"]`);
    await waitUntil(page, (wanted) => window.torvo.lesson()?.state === wanted, state, 3000);
  };
  await tryOnBoard(lesson.played, 'wrong');
  check('the move played is not taken as the answer, and the game is left as it was',
    (await page.evaluate(() => window.torvo.lesson().state)) === 'wrong' && /not it/.test(await text(page, '#learn-text')) &&
      (await page.evaluate(() => window.torvo.mainline().length)) === 80 && (await page.evaluate(() => window.torvo.fen())) === askedAt,
    await text(page, '#learn-text'));
  await page.click('#learn-hint');
  // The board draws its shapes on its next frame: the circle is waited for.
  const hintMarked = await waitUntil(page, () => document.querySelectorAll('cg-container svg circle').length > 0, null, 3000);
  check('a hint names the piece to move and marks its square', /Hint: move a (pawn|knight|bishop|rook|queen|king)/.test(await text(page, '#learn-text')) &&
    hintMarked, await text(page, '#learn-text'));
  await tryOnBoard(lesson.best, 'right');
  check('the better move is recognised and shown', (await page.evaluate(() => window.torvo.lesson().state)) === 'right' &&
    /is right/.test(await text(page, '#learn-text')), await text(page, '#learn-text'));
  if (lesson.count > 1) {
    await page.click('#learn-next');
    await page.click('#learn-answer');
    const second = await page.evaluate(() => window.torvo.lesson());
    check('the next mistake comes, and its answer can be shown', second.index === 1 && second.state === 'shown' &&
      /better move was \S+/.test(await text(page, '#learn-text')), await text(page, '#learn-text'));
  }
  await page.click('#learn-stop');
  check('a lesson stops and leaves the review', await page.isHidden('#learn') && !(await page.isHidden('#learn-start')));
}

// The layout on a desktop and a phone, with the reviewed game of review(): the board, the
// evaluation bar, the engine's lines and the current move in the list in view together at the top
// of the page, the lesson beside the board (and on a desktop the editor's palette and its "Play
// from here"); a tap on the graph and New game, wherever the page was scrolled to, leave the board
// in view. Screenshots of both for the README.
const SCREENS = [{ name: 'desktop', width: 1366, height: 800 }, { name: 'phone', width: 390, height: 844 }];

// For each selector: true when every element it finds is wholly on the screen, else where they are.
async function inView(page, selectors) {
  return page.evaluate((list) => Object.fromEntries(list.map((selector) => {
    const boxes = [...document.querySelectorAll(selector)].map((e) => e.getBoundingClientRect());
    const seen = boxes.length > 0 && boxes.every((b) => b.height > 0 && b.top >= 0 && b.bottom <= window.innerHeight &&
      b.left >= 0 && b.right <= window.innerWidth);
    return [selector, seen || boxes.map((b) => `${Math.round(b.top)}..${Math.round(b.bottom)}`).join(' ') || 'none'];
  })), selectors);
}
const allSeen = (seen) => Object.values(seen).every((v) => v === true);

async function layout(page) {
  for (const screen of SCREENS) {
    const size = `${screen.width} × ${screen.height}`;
    await page.setViewportSize(screen);
    await page.evaluate(() => window.scrollTo(0, 0));
    // The graph tapped where it is (the click scrolls the page to it first, as a person would).
    await page.locator('#graph .graph-column').nth(30).click();
    const tapped = await inView(page, ['cg-board']);
    check(`at ${size} a tap on the graph goes to its position and leaves the board in view`,
      (await page.evaluate(() => window.torvo.history().length)) === 30 && allSeen(tapped), JSON.stringify(tapped));
    if ((await page.getAttribute('#analyse', 'aria-pressed')) !== 'true') await page.click('#analyse');
    await waitUntil(page, () => document.querySelectorAll('#lines .line').length >= 2, null, 15000);
    await page.evaluate(() => window.scrollTo(0, 0));
    await page.waitForTimeout(200);
    const together = await inView(page, ['cg-board', '#eval-bar', '#lines .line', '#moves', '#moves .move.current']);
    check(`at ${size} the board, the evaluation bar, the engine's lines and the current move are in view together`,
      allSeen(together), JSON.stringify(together));
    await page.screenshot({ path: join(outputDir, `layout-${screen.name}.png`) });
    await page.click('#analyse');
    await page.click('#learn-start');
    await page.evaluate(() => window.scrollTo(0, 0));
    const lesson = await inView(page, ['cg-board', '#learn-text', '#learn-hint']);
    check(`at ${size} a lesson's question and its buttons are in view with the board`, allSeen(lesson), JSON.stringify(lesson));
    await page.click('#learn-stop');
    if (screen.name === 'desktop') {
      await page.click('#edit-board');
      await page.evaluate(() => window.scrollTo(0, 0));
      const editor = await inView(page, ['cg-board', '#editor .palette', '#editor [data-action="done"]']);
      check(`at ${size} the editor's palette and "Play from here" are beside the board`, allSeen(editor), JSON.stringify(editor));
      await page.click('#editor [data-action="cancel"]');
    }
  }
  // New game from the end of the page (a person who was reading the PGN there).
  for (const screen of SCREENS) {
    await page.setViewportSize(screen);
    await importText(page, FORTY_MOVES);
    await page.evaluate(() => window.scrollTo(0, document.documentElement.scrollHeight));
    await page.click('#new-game');
    const after = await inView(page, ['cg-board']);
    check(`at ${screen.width} × ${screen.height} New game leaves the board in view`,
      (await waitForMoves(page, START_FEN, 0, 5000)) !== null && allSeen(after), JSON.stringify(after));
  }
  await page.setViewportSize({ width: 1280, height: 900 });
}

// The review is the same on every run: the Opera Game reviewed twice gives the same marks and
// evaluations. A lesson takes a second good move: White could take Black's loose queen with the
// rook or the knight and played h3 instead; the capture that is not the review's best is right too.
const OPERA_GAME = `[White "Paul Morphy"]
[Black "Duke Karl of Brunswick and Count Isouard"]

1. e4 e5 2. Nf3 d6 3. d4 Bg4 4. dxe5 Bxf3 5. Qxf3 dxe5 6. Bc4 Nf6 7. Qb3 Qe7
8. Nc3 c6 9. Bg5 b5 10. Nxb5 cxb5 11. Bxb5+ Nbd7 12. O-O-O Rd8 13. Rxd7 Rxd7
14. Rd1 Qe6 15. Bxd7+ Nxd7 16. Qb8+ Nxb8 17. Rd8# 1-0`;
const TWO_CAPTURES = `[SetUp "1"]
[FEN "6k1/5ppp/8/3q4/5N2/8/5PPP/3R2K1 w - - 0 1"]

1. h3 Qxd1+ 2. Kh2 *`;

async function reviewAgain(page) {
  const reviewed = async () => {
    await page.click('#review');
    const done = await waitUntil(page, () => document.getElementById('review-progress').hidden &&
      document.querySelectorAll('#review-summary p').length >= 2, null, 90000);
    return done ? page.inputValue('#pgn') : '';
  };
  await page.click('#new-game');
  await importText(page, OPERA_GAME);
  await page.selectOption('#review-nodes', '250000');
  const first = await reviewed();
  const second = await reviewed();
  const evals = (pgn) => (pgn.match(/\[%eval [^\]]*\]/g) || []).length;
  check('a game reviewed twice gets the same marks and evaluations', first !== '' && first === second && evals(first) >= 30,
    `${evals(first)} evaluations; ${first === second ? 'same' : `first:\n${first}\nsecond:\n${second}`}`);

  const side = await page.inputValue('#side');
  await page.selectOption('#side', 'both');
  await page.click('#new-game');
  await importText(page, TWO_CAPTURES);
  await reviewed();
  await page.click('#learn-start');
  const lesson = await page.evaluate(() => window.torvo.lesson());
  const captures = ['d1d5', 'f4d5'];
  check('h3, leaving the queen to be taken, is a mistake to learn from, and the best move takes the queen',
    lesson !== null && lesson.played === 'h2h3' && captures.includes(lesson.best), JSON.stringify(lesson));
  if (lesson && captures.includes(lesson.best)) {
    const other = captures.find((m) => m !== lesson.best);
    await clickMove(page, other.slice(0, 2), other.slice(2, 4));
    const judged = await waitUntil(page, () => window.torvo.lesson()?.state === 'right', null, 20000);
    check('the other capture of the queen is right too, and the lesson says how good it is',
      judged && /(Rxd5|Nxd5) is (as good as the best move|good: the best was (Rxd5|Nxd5))\./.test(await text(page, '#learn-text')),
      await text(page, '#learn-text'));
  }
  await page.click('#learn-stop');
  await page.selectOption('#side', side);
}

// A PGN with comments, variations, NAGs and clock readings: kept in the move list and the export,
// and what cannot be kept is said.
const ANNOTATED = `[Event "Notes"]
[White "C"]
[Black "D"]
[Result "*"]

{ Played blind. } 1. e4 { [%clk 0:03:00] Best by test } 1... e5!? (1... c5 { Sicilian } 2. Nf3) 2. Nf3 $14
Nc6 (2... Qh4 3. Nxh4 Kxe9) 3. Bb5 *`;

async function annotatedGame(page) {
  await importText(page, ANNOTATED);
  const list = await page.evaluate(() => ({
    comments: [...document.querySelectorAll('#moves .comment')].map((c) => c.textContent),
    variations: [...document.querySelectorAll('#moves .variation')].map((v) => v.textContent.replace(/\s+/g, ' ').trim()),
    moves: [...document.querySelectorAll('#moves > button.move')].map((b) => b.textContent),
  }));
  check('a pasted PGN keeps its comments, clock readings, variations and NAGs in the move list',
    JSON.stringify(list.comments) === JSON.stringify(['Played blind.', 'Best by test clock 0:03:00', 'Sicilian']) &&
      list.variations.length === 2 && /c5.*Sicilian.*Nf3/.test(list.variations[0]) && /Qh4.*Nxh4/.test(list.variations[1]) &&
      JSON.stringify(list.moves) === JSON.stringify(['e4', 'e5!?', 'Nf3 +=', 'Nc6', 'Bb5']), JSON.stringify(list));
  check('what the PGN had that cannot be kept is said', /Left out.*Kxe9/.test(await text(page, '#import-note')), await text(page, '#import-note'));
  const pgn = (await page.inputValue('#pgn')).replace(/\s+/g, ' ');
  check('the exported PGN carries the comments, clock readings, variations and NAGs',
    pgn.includes('{ Played blind. } 1. e4 { [%clk 0:03:00] Best by test } 1... e5!? (1... c5 { Sicilian } 2. Nf3) 2. Nf3 $14'), pgn);
  // The opening's ECO code and name: in the move list, beside the book moves and in the export.
  await page.click('#nav-end');
  const opening = await page.evaluate(() => [document.getElementById('opening').textContent, document.getElementById('book-opening').textContent]);
  check('the opening is named in the move list and beside the book moves, and tagged in the PGN',
    /^C60 Ruy Lopez/.test(opening[0]) && opening[1] === opening[0] && /\[ECO "C60"\]\n\[Opening "Ruy Lopez/.test(await page.inputValue('#pgn')),
    `${JSON.stringify(opening)} ${(await page.inputValue('#pgn')).slice(0, 300)}`);
}

// The board editor: pieces placed from the palette and removed, the side to move, castling and en
// passant offered as the pieces allow, and the position checked before play starts from it.
async function boardEditor(page) {
  await page.selectOption('#side', 'both');
  await page.click('#edit-board');
  await page.click('#editor [data-action="clear"]');
  const place = async (tool, square) => {
    await page.click(`#editor [data-tool="${tool}"]`);
    const at = await squareCentre(page, square);
    await page.mouse.click(at.x, at.y);
  };
  for (const [tool, square] of [['white-king', 'e1'], ['white-rook', 'h1'], ['white-pawn', 'e5'], ['black-king', 'e8'],
    ['black-pawn', 'd5'], ['black-queen', 'a4'], ['delete', 'a4']]) await place(tool, square);
  const offered = await page.evaluate(() => ({
    castling: [...document.querySelectorAll('#editor [name="castling"]')].filter((b) => !b.disabled).map((b) => b.value),
    passant: [...document.querySelectorAll('#editor [name="passant"] option')].map((o) => o.value),
  }));
  check('the editor offers the castling rights and en passant squares the pieces allow',
    JSON.stringify(offered) === JSON.stringify({ castling: ['K'], passant: ['-', 'd6'] }), JSON.stringify(offered));
  await page.screenshot({ path: join(outputDir, 'editor.png') });
  await page.check('#editor [name="castling"][value="K"]');
  await page.selectOption('#editor [name="passant"]', 'd6');
  await place('delete', 'e8');
  await page.click('#editor [data-action="done"]');
  const refused = !(await page.isHidden('#editor .editor-error')) && !(await page.isHidden('#editor'));
  check('a position without a black king is refused by the editor, which stays open', refused, await text(page, '#editor .editor-error'));
  await place('black-king', 'e8');
  await page.click('#editor [data-action="done"]');
  const fen = await page.evaluate(() => window.torvo.fen());
  check('the position set up is played from, with its side to move, castling and en passant',
    (await page.isHidden('#editor')) && fen === '4k3/8/8/3pP3/8/8/8/4K2R w K d6 0 1', fen);
  await clickMove(page, 'e5', 'd6');
  await waitUntil(page, () => window.torvo.mainline().length > 0, null, 3000);
  check('the position set up takes moves (en passant here)', JSON.stringify(await listedMoves(page)) === JSON.stringify(['exd6']),
    JSON.stringify(await listedMoves(page)));
}

// The board moved on the page with no scroll or resize to tell chessground (here the header grows,
// as a long status line does on a narrow screen; or a click comes in the frame the page scrolled
// in): clicks still land on the squares drawn.
async function boardMoved(page) {
  await page.selectOption('#side', 'both');
  await page.click('#new-game');
  await waitForMoves(page, START_FEN, 0, 5000);
  await page.evaluate(() => window.scrollTo(0, 0));
  const frames = () => page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
  await page.click('#flip');
  await page.click('#flip');
  await frames();
  const before = await page.locator('cg-board').boundingBox();
  await page.evaluate(() => { document.querySelector('header').style.paddingTop = '150px'; });
  const after = await page.locator('cg-board').boundingBox();
  await clickMove(page, 'e2', 'e4');
  await page.evaluate(() => { document.querySelector('header').style.paddingTop = ''; });
  await frames();
  await clickMove(page, 'e7', 'e5');
  const played = await waitForMoves(page, START_FEN, 2, 3000);
  check('a board moved down the page without a scroll or a resize takes moves on the squares clicked',
    after.y > before.y + 100 && played !== null, `board ${before.y} -> ${after.y}, ${JSON.stringify(await listedMoves(page))}`);
  // A click in the frame of a scroll, before the page has heard of it.
  const placed = [];
  for (let i = 0; i < 10; ++i) {
    await page.evaluate(() => window.scrollTo(0, 500));
    await frames();
    await page.click('#flip');
    await page.click('#flip');
    await frames();
    await page.evaluate(() => document.querySelector('cg-board').scrollIntoView({ block: 'center' }));
    const at = await squareCentre(page, 'g1');
    await page.mouse.click(at.x, at.y);
    await frames();
    placed.push(await page.evaluate(() => document.querySelector('cg-board square.selected')?.cgKey ?? '-'));
    await page.mouse.click(at.x, at.y);
  }
  check('a click in the frame the page scrolled in lands on the square under it', placed.every((key) => key === 'g1'), placed.join(' '));
}

async function severalGames(page) {
  const two = `${FORTY_MOVES}\n[Event "Second"]\n[White "A"]\n[Black "B"]\n[Result "0-1"]\n\n1. f3 e5 2. g4 Qh4# 0-1\n`;
  check('the game chooser is not shown for a single game', !(await page.isVisible('#game-choice')));
  await page.setInputFiles('#import-file', { name: 'two.pgn', mimeType: 'text/plain', buffer: Buffer.from(two) });
  const offered = await waitUntil(page, () => !document.getElementById('game-choice-label').hidden, null, 5000) &&
    (await page.isVisible('#game-choice'));
  const options = await page.$$eval('#game-choice option', (o) => o.map((e) => e.textContent));
  check('a PGN file of two games offers both', offered && options.length === 2 && options[1].includes('A – B, 0-1'), options.join(' | '));
  await page.selectOption('#game-choice', '1');
  check('the game chosen is loaded', JSON.stringify(await listedMoves(page)) === JSON.stringify(['f3', 'e5', 'g4', 'Qh4#']) &&
    (await page.inputValue('#pgn')).includes('[Result "0-1"]'), await page.inputValue('#pgn'));
}

// A game played with the keyboard alone: Tab to the controls, Enter on buttons, moves typed.
// Presses Tab until the element with that id has the focus; false when it never does.
async function tabTo(page, id, most = 80) {
  for (let i = 0; i < most; ++i) {
    if (await page.evaluate((wanted) => document.activeElement?.id === wanted, id)) return true;
    await page.keyboard.press('Tab');
  }
  return false;
}

async function keyboardGame(page) {
  // From the top of the page with Tab alone: the side, the time (a closed select steps through
  // its options with the arrow keys), then New game.
  const choose = async (id, steps) => {
    if (!(await tabTo(page, id))) return false;
    await page.keyboard.press('Home');
    for (let i = 0; i < steps; ++i) await page.keyboard.press('ArrowDown');
    return true;
  };
  await page.evaluate(() => document.activeElement instanceof HTMLElement && document.activeElement.blur());
  const fastest = await page.$$eval('#time-control option', (o) => o.findIndex((e) => e.value === 'move-100'));
  // The settings are in their panel, closed: Tab to its heading and Enter opens it.
  await page.$eval('#game-panel', (panel) => { panel.open = false; });
  const opened = (await tabTo(page, 'game-panel-summary')) && (await page.keyboard.press('Enter'), await page.$eval('#game-panel', (d) => d.open));
  await page.evaluate(() => document.activeElement instanceof HTMLElement && document.activeElement.blur());
  const settled = opened && (await choose('side', 0)) && (await choose('time-control', fastest)) && (await tabTo(page, 'new-game'));
  await page.keyboard.press('Enter');
  check('with the keyboard alone: the settings opened, White, 0.1 s a move, new game', settled && (await page.inputValue('#side')) === 'white' &&
    (await page.inputValue('#time-control')) === 'move-100' && (await waitForMoves(page, START_FEN, 0, 5000)) !== null,
    `${await page.inputValue('#side')} ${await page.inputValue('#time-control')}`);
  // Tab reaches the board, and a letter typed there goes to the move box.
  await page.evaluate(() => document.activeElement instanceof HTMLElement && document.activeElement.blur());
  check('Tab reaches the board', await tabTo(page, 'board'));
  const label = await page.getAttribute('#board', 'aria-label');
  check('the board is named for screen readers, every piece by its square',
    /White: king e1; queen d1; rooks a1, h1; bishops c1, f1; knights b1, g1; pawns a2, b2/.test(label) && /Black: king e8/.test(label), label);
  await page.keyboard.type('e');
  check('typing on the board goes to the move box', await page.evaluate(() => document.activeElement?.id === 'move-input'));
  await page.keyboard.type('4');
  await page.keyboard.press('Enter');
  let position = await waitForMoves(page, START_FEN, 2);
  const plan = ['Nf3', 'Bc4', 'O-O', 'd3', 'Re1'];
  let played = 2;
  for (const wish of plan) {
    if (!position || position.isGameOver()) break;
    // Typed in lower case ("nf3", "o-o"), as people type on a phone: taken when only one move fits.
    const san = position.moves().includes(wish) ? wish.toLowerCase() : position.moves()[0];
    await page.keyboard.type(san);
    await page.keyboard.press('Enter');
    position = await waitForMoves(page, START_FEN, played + 2);
    played += 2;
  }
  check('a game played with the keyboard: every typed move (in lower case too) is played and answered', position !== null && played === 12,
    JSON.stringify(await listedMoves(page)));
  await page.keyboard.type('Qh9');
  await page.keyboard.press('Enter');
  check('a typed move that is not legal is refused with a message', !(await page.isHidden('#move-error')) &&
    (await listedMoves(page)).length === 12, await text(page, '#move-error'));
  const announced = await text(page, '#announce');
  check('the last move is announced for screen readers', /^Black played \S+/.test(announced), announced);
  check('what chessground draws inside the board is hidden from screen readers',
    await page.evaluate(() => [...document.getElementById('board').children].every((e) => e.getAttribute('aria-hidden') === 'true')));
  // Resigning asks for a second click.
  await page.click('#resign');
  await page.waitForTimeout(300);
  const asked = { result: await page.getAttribute('#game-status', 'data-result'), label: await text(page, '#resign') };
  await page.click('#resign');
  const resigned = await page.getAttribute('#game-status', 'data-result');
  check('resign asks for a second click, then the game is lost', asked.result === '' && /again/.test(asked.label) && resigned === '0-1',
    `${JSON.stringify(asked)} then ${resigned}`);
}

// The threat view's position: Black to move, White threatening mate on f7.
const THREATENED = 'r1bqkbnr/pppp1ppp/2n5/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR b KQkq - 3 3';

// The daily tools: a share link opened in another tab, the promotion chooser on the board, the
// keys for variations and the threat view, promote and delete, copy FEN (and its fallback), a
// mistyped FEN and an impossible one, a refused typed move.
async function dailyTools(page) {
  const kept = { side: await page.inputValue('#side'), branch: await page.inputValue('#branch') };
  await page.selectOption('#side', 'both');
  await page.selectOption('#branch', 'variation');
  // Castling rights and an en passant square in the start, then castling and a variation.
  const start = 'r3k2r/pppq1ppp/2npbn2/4pP2/2B1P3/2NP1N2/PPP3PP/R1BQK2R w KQkq e6 0 9';
  await importText(page, start);
  for (const move of ['fxe6', 'O-O-O', 'O-O', 'Kb8']) {
    await page.fill('#move-input', move);
    await page.press('#move-input', 'Enter');
  }
  await page.click('#nav-back');
  const link = await page.evaluate(() => window.torvo.shareLink());
  const other = await page.context().newPage();
  await other.goto(link);
  await waitReady(other);
  const opened = await other.evaluate(() => ({ fen: window.torvo.fen(), mainline: window.torvo.mainline(), address: location.hash }));
  const here = await page.evaluate(() => ({ fen: window.torvo.fen(), mainline: window.torvo.mainline(), address: '' }));
  check('a share link opens the same position and moves in another tab (and leaves its address)', JSON.stringify(opened) === JSON.stringify(here) &&
    /#fen=r3k2r\/.*_e6_0_9&moves=f5e6,e8c8,e1g1,c8b8&ply=3$/.test(link), `${link} ${JSON.stringify(opened)}`);
  await other.goto(`${new URL(link).origin}/#moves=e2e4,e7e6,e1e3`);
  await waitReady(other);
  check('a broken share link is refused with the reason, in view', /Not opened: .*e1e3 .*not legal/.test(await text(other, '#import-error')) &&
    (await other.isVisible('#import-error')), await text(other, '#import-error'));
  await other.close();

  // ↑ and ↓ between variations, none of the keys while typing; promote and delete.
  await page.fill('#move-input', 'Rhe8');
  await page.press('#move-input', 'Enter');
  await page.press('#move-input', 'ArrowUp');
  await page.press('#move-input', 'x');
  const typing = await page.evaluate(() => ({ history: window.torvo.history(), threat: document.getElementById('threat').getAttribute('aria-pressed') }));
  await page.evaluate(() => document.activeElement instanceof HTMLElement && document.activeElement.blur());
  await page.keyboard.press('ArrowUp');
  const up = await page.evaluate(() => window.torvo.history());
  await page.keyboard.press('ArrowDown');
  const down = await page.evaluate(() => window.torvo.history());
  check('↑ and ↓ go to the variation before and after; no key acts while typing in the move box',
    JSON.stringify(up) === JSON.stringify(['fxe6', 'O-O-O', 'O-O', 'Kb8']) && JSON.stringify(down) === JSON.stringify(['fxe6', 'O-O-O', 'O-O', 'Rhe8']) &&
    JSON.stringify(typing.history) === JSON.stringify(down) && typing.threat === 'false' && (await page.inputValue('#move-input')) === 'x',
    `${JSON.stringify(typing)} ${JSON.stringify(up)} ${JSON.stringify(down)}`);
  await page.fill('#move-input', '');
  await page.click('#promote-variation');
  const promoted = await page.evaluate(() => window.torvo.mainline());
  await page.click('#delete-move');
  check('a variation is promoted to the main line and a move deleted with those after it',
    JSON.stringify(promoted) === JSON.stringify(['fxe6', 'O-O-O', 'O-O', 'Rhe8']) &&
    JSON.stringify(await page.evaluate(() => window.torvo.mainline())) === JSON.stringify(['fxe6', 'O-O-O', 'O-O', 'Kb8']) &&
    (await page.$$eval('#moves .variation', (v) => v.length)) === 0, JSON.stringify(promoted));

  // Copy FEN: by the clipboard, and by the copy command where the clipboard is refused.
  await page.context().grantPermissions(['clipboard-read', 'clipboard-write'], { origin: new URL(page.url()).origin });
  await page.click('#copy-fen');
  const fen = await page.evaluate(() => window.torvo.fen());
  const clipboard = await waitUntil(page, () => /copied/.test(document.getElementById('tools-note').textContent), null, 5000) &&
    (await page.evaluate(() => navigator.clipboard.readText()));
  check('Copy FEN puts the position\'s FEN on the clipboard', clipboard === fen, `${clipboard} / ${fen}`);
  await page.evaluate(() => {
    window.refusedClipboard = navigator.clipboard.writeText;
    navigator.clipboard.writeText = () => Promise.reject(new Error('refused'));
    window.commandCopied = null;
    const command = document.execCommand.bind(document);
    document.execCommand = (name, ...rest) => {
      const box = document.activeElement;
      if (name === 'copy' && box instanceof HTMLTextAreaElement) window.commandCopied = box.value.slice(box.selectionStart, box.selectionEnd);
      return command(name, ...rest) || name === 'copy';
    };
  });
  await page.evaluate(() => { document.getElementById('tools-note').textContent = ''; });
  await page.click('#copy-fen');
  await waitUntil(page, () => document.getElementById('tools-note').textContent !== '', null, 5000);
  check('where the clipboard is refused Copy FEN copies by the browser\'s copy command',
    (await page.evaluate(() => window.commandCopied)) === fen && /copied/.test(await text(page, '#tools-note')), await text(page, '#tools-note'));
  await page.evaluate(() => { navigator.clipboard.writeText = window.refusedClipboard; });

  // The promotion chooser on the board: on the promotion square, Escape puts the pawn back.
  await importText(page, PROMOTION);
  await page.waitForTimeout(200);
  await dragMove(page, 'b7', 'b8');
  await waitUntil(page, () => !document.getElementById('promotion').hidden, null, 5000);
  const queen = await page.locator('#promotion button[data-piece="q"]').boundingBox();
  const b8 = await squareCentre(page, 'b8');
  const knight = await page.locator('#promotion button[data-piece="n"]').boundingBox();
  const b7 = await squareCentre(page, 'b7');
  const onSquare = (box, centre) => box && Math.abs(box.x + box.width / 2 - centre.x) < 3 && Math.abs(box.y + box.height / 2 - centre.y) < 3;
  const drawn = await page.$eval('#promotion button[data-piece="q"] piece', (p) => getComputedStyle(p).backgroundImage);
  await page.keyboard.press('Escape');
  await page.waitForTimeout(200);
  check('the promotion chooser shows the pieces on the board from the promotion square, and Escape puts the pawn back',
    onSquare(queen, b8) && onSquare(knight, b7) && /url\(/.test(drawn) && (await page.isHidden('#promotion')) &&
    (await waitForMoves(page, PROMOTION, 0, 2000)) !== null && (await boardPieces(page)).includes('b7:white pawn'),
    `${JSON.stringify(queen)} ${JSON.stringify(b8)} ${drawn}`);

  // The threat view: x shows what the other side would play.
  await importText(page, THREATENED);
  await page.evaluate(() => document.activeElement instanceof HTMLElement && document.activeElement.blur());
  await page.keyboard.press('x');
  const threat = await waitUntil(page, () => /threatens/.test(document.getElementById('threat-text').textContent), null, 10000);
  const shapes = await page.$$eval('cg-container svg.cg-shapes g', (g) => g.length);
  check('x shows the threat: the opponent\'s best move if it were their turn, in words and as an arrow',
    threat && /^White threatens Qxf7# \(#1\)$/.test(await text(page, '#threat-text')) && shapes > 0, `${await text(page, '#threat-text')} ${shapes}`);
  await page.keyboard.press('x');
  check('x again hides the threat', await page.isHidden('#threat-text'));

  // A mistyped FEN, an impossible one, a typed move that is not legal.
  for (const [fen, said] of [['r1bqkbnr/pppp1ppp/2n5/4p2Q/2B1P3/8/PPPP1PPP b KQkq - 3 3', /^Not a valid FEN: the board has 7 ranks, not 8$/],
    ['4k3/8/8/8/8/8/PPPPPPPP/1NNNK3 w - - 0 1', /^Not a position: White has more pieces than promotions allow/],
    ['4k3/8/3N1N2/8/8/8/8/4K3 b - - 0 1', /^Not a position: the Black king is in double check from knight d6, knight f6/]]) {
    await importText(page, fen);
    check(`the FEN box says why it refuses ${fen}`, said.test(await text(page, '#import-error')), await text(page, '#import-error'));
  }
  await page.fill('#move-input', 'Ke5');
  await page.press('#move-input', 'Enter');
  check('a typed move that is not legal is reported and leaves the box empty for the next one',
    (await text(page, '#move-error')) === 'Not a legal move here: Ke5' && (await page.inputValue('#move-input')) === '');
  await page.selectOption('#branch', kept.branch);
  await page.selectOption('#side', kept.side);
  // Black is to move in the threat's position: played by White again, the engine answers there,
  // and the next part starts once it has (a reload must not come between its search and its move).
  if (kept.side === 'white') await waitForMoves(page, THREATENED, 1, 10000);
}

// Board colours and piece sets, kept over a reload; the f key turns the board.
async function looks(page) {
  const orientation = () => page.locator('.cg-wrap').evaluate((el) => (el.classList.contains('orientation-white') ? 'white' : 'black'));
  const before = await orientation();
  await page.evaluate(() => document.activeElement instanceof HTMLElement && document.activeElement.blur());
  await page.keyboard.press('f');
  const turned = await orientation();
  await page.keyboard.press('f');
  check('the f key turns the board, and again turns it back', turned !== before && (await orientation()) === before, `${before} ${turned}`);
  const drawn = () => page.evaluate(() => {
    const piece = document.querySelector('cg-board piece.king');
    return { board: getComputedStyle(document.querySelector('cg-board')).backgroundImage.slice(0, 40),
      image: getComputedStyle(piece).backgroundImage.slice(0, 10), sign: getComputedStyle(piece, '::before').content };
  });
  const first = await drawn();
  await page.selectOption('#board-theme', 'green');
  await page.selectOption('#piece-set', 'glyphs');
  await page.reload();
  await waitReady(page);
  const second = await drawn();
  check('another board colouring and piece set are drawn, and kept over a reload',
    /url/.test(first.board) && /url/.test(first.image) && /conic-gradient/.test(second.board) && second.image === 'none' &&
      second.sign === '"♚"' && (await page.inputValue('#piece-set')) === 'glyphs', JSON.stringify([first, second]));
  await page.screenshot({ path: join(outputDir, 'green-glyphs.png') });
  await page.selectOption('#board-theme', 'brown');
  await page.selectOption('#piece-set', 'cburnett');
}

async function reloadKeeps(page) {
  await page.click('#flip');
  const before = await page.evaluate(() => ({ history: window.torvo.history(), fen: window.torvo.fen() }));
  const orientation = await page.locator('.cg-wrap').evaluate((el) => el.className);
  await page.reload();
  await waitReady(page);
  const after = await page.evaluate(() => ({ history: window.torvo.history(), fen: window.torvo.fen() }));
  check('a reload keeps the game and the position looked at', JSON.stringify(after) === JSON.stringify(before), JSON.stringify(after));
  check('a reload keeps the settings and the board\'s orientation',
    (await page.inputValue('#side')) === 'white' && (await page.inputValue('#time-control')) === 'move-100' &&
      (await page.locator('.cg-wrap').evaluate((el) => el.className)) === orientation);
  await page.click('#flip');

  // A reload on a clock: the side to move is charged for the time since the last move.
  await page.selectOption('#time-control', '1+0');
  await page.click('#new-game');
  await page.fill('#move-input', 'e4');
  await page.press('#move-input', 'Enter');
  await waitForMoves(page, START_FEN, 2);
  await page.waitForTimeout(3000);
  const seconds = () => page.$eval('.clock[data-colour="w"]', (c) => {
    const [m, sec] = c.textContent.split(':').map(Number);
    return 60 * m + sec;
  });
  const beforeReload = await seconds();
  // From the start of the reloaded page until the engine is ready, no clock may run.
  await page.addInitScript(() => {
    window.clockRanUnready = false;
    const look = () => {
      if (document.body && document.body.dataset.ready === 'true') return;
      if (document.querySelector('.clock.running')) window.clockRanUnready = true;
      requestAnimationFrame(look);
    };
    requestAnimationFrame(look);
  });
  await page.reload();
  await waitReady(page);
  const afterReload = await seconds();
  check('a reload gives no time back to the side to move', afterReload <= beforeReload && afterReload >= beforeReload - 20,
    `${beforeReload} s before, ${afterReload} s after`);
  const running = await page.evaluate(() => ({ unready: window.clockRanUnready,
    ready: document.querySelector('.clock.running')?.dataset.colour }));
  check('after a reload no clock runs while the engine starts, and the side to move\'s clock runs once it is ready',
    running.unready === false && running.ready === 'w', JSON.stringify(running));
  await page.selectOption('#time-control', 'move-100');
}

// A Chess960 game against the engine from start position 96 (BBQNRNKR): the engine told
// UCI_Chess960, the king dragged onto its rook castles, the PGN's tags, an analysis, a reload.
async function chess960(page) {
  const fen = shredderFen(chess960Fen(96));
  await page.selectOption('#side', 'white');
  await page.selectOption('#time-control', 'move-100');
  check('the start position field is shown for Chess960 only', await page.locator('#start960-label').isHidden());
  await page.selectOption('#variant', 'chess960');
  await page.fill('#start960', '96');
  await page.locator('#start960').dispatchEvent('change');
  check('the start position field is shown for Chess960', await page.locator('#start960-label').isVisible());
  await page.click('#new-game');
  check('a Chess960 new game sets up its numbered start position', (await waitForMoves(page, fen, 0, 5000)) !== null &&
    (await text(page, '#fen')) === fen && /start position 96/.test(await text(page, '#opening')), await text(page, '#fen'));
  await clickMove(page, 'f1', 'g3');
  let position = await waitForMoves(page, fen, 2);
  check('the engine answers a move in a Chess960 game, told UCI_Chess960', position !== null &&
    (await page.evaluate(() => window.torvo.scheduler.values.get('uci_chess960'))) === 'true', JSON.stringify(await listedMoves(page)));
  const kingDests = await shownDestinations(page, 'g1');
  check('the king shows its own rook as where it castles', kingDests.includes('h1') && !kingDests.includes('g1'), JSON.stringify(kingDests));
  await dragMove(page, 'g1', 'h1');
  position = await waitForMoves(page, fen, 4);
  const moves = await listedMoves(page);
  const pieces = await boardPieces(page);
  check('the king dragged onto its rook castles: O-O, the king stays on g1 and the rook goes to f1',
    position !== null && moves[2] === 'O-O' && pieces.includes('g1:white king') && pieces.includes('f1:white rook') &&
      !pieces.some((p) => p.startsWith('h1:')), `${JSON.stringify(moves)} ${JSON.stringify(pieces)}`);
  const pgn = await page.inputValue('#pgn');
  check('the PGN of a Chess960 game has its Variant, SetUp and FEN tags and O-O',
    pgn.includes('[Variant "Chess960"]\n[SetUp "1"]\n[FEN "bbqnrnkr/pppppppp/8/8/8/8/PPPPPPPP/BBQNRNKR w KQkq - 0 1"]') &&
      /\b2\. O-O\b/.test(pgn), pgn);
  await page.reload();
  await waitReady(page);
  check('a reload keeps the Chess960 game', JSON.stringify(await listedMoves(page)) === JSON.stringify(moves) &&
    (await page.inputValue('#variant')) === 'chess960' && (await page.inputValue('#pgn')).includes('[Variant "Chess960"]'));
  await page.selectOption('#side', 'both');
  await page.click('#analyse');
  const analysed = await waitUntil(page, () => /^3\. /.test(document.querySelector('#lines .line-moves')?.textContent || ''), null, 15000);
  check('a Chess960 position is analysed, its line in SAN', analysed, await text(page, '#lines'));
  await page.click('#analyse');
  await page.selectOption('#review-nodes', '250000');
  await page.click('#review');
  const reviewed = await waitUntil(page, () => document.getElementById('review-progress').hidden &&
    document.querySelectorAll('#review-summary p').length >= 2, null, 30000);
  const columns = await page.$$eval('#graph .graph-column', (c) => c.length);
  check('a Chess960 game is reviewed, every position on the graph', reviewed && columns === 5, `${columns} columns`);
  await page.fill('#start960', '960');
  await page.locator('#start960').dispatchEvent('change');
  await page.click('#new-game');
  check('a start position that is no number from 0 to 959 is refused', /No Chess960 start position 960/.test(await text(page, '#start960-error')) &&
    (await listedMoves(page)).length === 4);
  await page.fill('#start960', '');
  await page.locator('#start960').dispatchEvent('change');
  await page.selectOption('#variant', 'standard');
  await page.selectOption('#side', 'white');
  await page.click('#new-game');
  await clickMove(page, 'e2', 'e4');
  check('a standard game after it is standard again, and the engine told so',
    (await waitForMoves(page, START_FEN, 2)) !== null && (await text(page, '#fen')).split(' ')[2] === 'KQkq' &&
      (await page.evaluate(() => window.torvo.scheduler.values.get('uci_chess960'))) === 'false' &&
      !(await page.inputValue('#pgn')).includes('Variant'));
}

// A phone-sized screen: the board fits, nothing scrolls sideways, the coordinates are readable.
async function phone(page) {
  await page.setViewportSize({ width: 390, height: 844 });
  await page.waitForTimeout(300);
  await page.selectOption('#side', 'white');
  await page.selectOption('#time-control', 'move-100');
  await page.click('#new-game');
  const fit = await page.evaluate(() => ({
    board: document.querySelector('cg-board').getBoundingClientRect().width,
    page: document.documentElement.scrollWidth,
    window: window.innerWidth,
    coords: Math.min(...[...document.querySelectorAll('.cg-wrap coords coord')].map((c) => parseFloat(getComputedStyle(c).fontSize))),
  }));
  check('on a phone-sized screen the board fits and the page does not scroll sideways',
    fit.board > 300 && fit.board <= fit.window && fit.page <= fit.window, JSON.stringify(fit));
  check('on a phone-sized screen the coordinates are at least 11 px', fit.coords >= 11, `${fit.coords} px`);
  // The page stays where it is after a move on the board or a step with ▶: the move list
  // scrolls inside its own box, and the board stays on the screen.
  const boardSeen = () => page.evaluate(() => ({ scrollY: window.scrollY,
    top: document.querySelector('cg-board').getBoundingClientRect().top, bottom: document.querySelector('cg-board').getBoundingClientRect().bottom }));
  await page.evaluate(() => window.scrollTo(0, 0));
  await clickMove(page, 'd2', 'd4');
  check('a move on the phone-sized board is played and answered', (await waitForMoves(page, START_FEN, 2)) !== null,
    `${JSON.stringify(await listedMoves(page))} ${await text(page, '#game-status')}`);
  await page.waitForTimeout(200);
  const afterMove = await boardSeen();
  await page.click('#nav-start');
  const stepped = [];
  for (let i = 0; i < 2; ++i) {
    await page.click('#nav-forward');
    stepped.push(await boardSeen());
  }
  check('on a phone-sized screen the page does not scroll after a move or a step with ▶: the board stays in view',
    [afterMove, ...stepped].every((seen) => seen.scrollY === 0 && seen.top >= 0 && seen.bottom <= 844),
    JSON.stringify([afterMove, ...stepped]));
  // The PGN box keeps the export's lines (a move number with its move): on a narrow screen it
  // scrolls sideways instead of breaking them again.
  await importText(page, FORTY_MOVES);
  const box = await page.$eval('#pgn', (area) => ({ scroll: area.scrollWidth, width: area.clientWidth }));
  check('on a phone-sized screen the PGN box does not break the lines of the PGN again', box.scroll > box.width, JSON.stringify(box));
  await page.selectOption('#side', 'white');
  await page.click('#new-game');
  await clickMove(page, 'd2', 'd4');
  await waitForMoves(page, START_FEN, 2);
  await page.waitForTimeout(300);
  await page.screenshot({ path: join(outputDir, 'phone.png'), fullPage: true });
  await page.setViewportSize({ width: 1280, height: 900 });
}

// With the server gone, the page opens from its service worker and plays.
async function offline(page, server) {
  const ready = await waitUntil(page, () => document.body.dataset.offline === 'ready', null, 20000);
  check('the page\'s service worker and web app manifest are in place', ready &&
    (await page.evaluate(() => Boolean(navigator.serviceWorker.controller))) &&
    (await page.getAttribute('link[rel="manifest"]', 'href')) === 'manifest.webmanifest');
  server.closeAllConnections();
  await new Promise((r) => server.close(r));
  await page.reload();
  const loaded = await waitReady(page, 30000);
  check('with the server gone, a reload opens the page and starts the engine', loaded, await text(page, '#engine-status'));
  if (!loaded) return;
  await page.click('#new-game');
  await clickMove(page, 'e2', 'e4');
  check('offline, the engine answers a move', (await waitForMoves(page, START_FEN, 2)) !== null);
}

// Served by a plain static server with service workers refused: no shared memory. A game against
// the engine, an analysis in slices that stops at the end of one.
async function plainHost(browser, root, problems) {
  const server = await plainServer(root);
  const context = await newContext(browser, { serviceWorkers: 'block' });
  try {
    const page = openingPanels(await context.newPage());
    watchProblems(page, problems, 'plain server');
    await page.goto(server.url);
    const ready = await waitReady(page);
    check('served by a plain static server, the engine starts without shared memory', ready &&
      (await page.evaluate(() => !self.crossOriginIsolated && document.body.dataset.engineMode === 'plain')),
      await text(page, '#engine-status'));
    if (!ready) return;
    await page.selectOption('#time-control', 'move-100');
    // A careless player (a capture when there is one, else the first move) against the engine:
    // to the end of the game, or thirty moves.
    let position = new Chess();
    let count = 0;
    for (let i = 0; i < 30 && position && !position.isGameOver(); ++i) {
      const moves = position.moves({ verbose: true });
      const move = moves.find((m) => m.captured) || moves[0];
      await clickMove(page, move.from, move.to);
      if (move.promotion) await page.click('#promotion button[data-piece="q"]');
      const after = new Chess(position.fen());
      after.move(move);
      count += after.isGameOver() ? 1 : 2;
      position = await waitForMoves(page, START_FEN, count);
    }
    const ended = position !== null && position.isGameOver();
    const result = await page.getAttribute('#game-status', 'data-result');
    check('on the plain server a game against the engine is played to its end (or thirty moves)', position !== null &&
      (ended ? result !== '' : count === 60), `${count} moves, ${await text(page, '#game-status')}`);
    console.log(`        (${count} moves: ${await text(page, '#game-status')})`);
    await page.click('#new-game');
    count = 0;
    await page.selectOption('#side', 'both');
    await page.click('#analyse');
    const analysed = await waitUntil(page, () => document.querySelectorAll('#lines .line').length > 0 &&
      /depth ([4-9]|\d\d)/.test(document.getElementById('think-stats').textContent), null, 15000);
    check('on the plain server the analysis shows its lines', analysed, await text(page, '#lines'));
    await page.waitForTimeout(1500); // a few slices
    const before = await page.evaluate(() => performance.now());
    await page.click('#move-now');
    const idle = await waitUntil(page, () => !window.torvo.busy(), null, 5000);
    const took = (await page.evaluate(() => performance.now())) - before;
    check(`on the plain server stop takes effect at the end of the slice (within ${LONGEST_SLICE_MS + 1000} ms)`,
      idle && took < LONGEST_SLICE_MS + 1000, `${took.toFixed(0)} ms`);
    check('on the plain server the stopped analysis keeps its lines and makes no move',
      (await page.$$eval('#lines .line', (l) => l.length)) > 0 && (await listedMoves(page)).length === count);
    await page.screenshot({ path: join(outputDir, 'plain-server.png') });
  } finally {
    await context.close();
    server.close();
  }
}

// A plain static server, service workers allowed: the page's worker adds the isolation headers
// and the page, reloaded once, runs the engine with shared memory.
async function isolatedByServiceWorker(browser, root, problems) {
  const server = await plainServer(root);
  const context = await newContext(browser);
  try {
    const page = openingPanels(await context.newPage());
    watchProblems(page, problems, 'service worker');
    await page.goto(server.url);
    const ready = await waitReady(page);
    check('on a plain server the service worker isolates the page and the engine runs with shared memory', ready &&
      (await page.evaluate(() => self.crossOriginIsolated && document.body.dataset.engineMode === 'shared')),
      await text(page, '#engine-status'));
  } finally {
    await context.close();
    server.close();
  }
}

// The engine's files cannot be had: the page says why and what to do, and the controls that
// need the engine stay off.
async function engineMissing(browser, url) {
  const context = await newContext(browser, { serviceWorkers: 'block' });
  try {
    // Every engine build's WebAssembly: the page loads the one the browser runs best.
    await context.route('**/*.wasm', (route) => route.abort());
    const page = openingPanels(await context.newPage());
    await page.goto(url);
    const failed = await waitUntil(page, () => document.body.dataset.ready === 'failed', null, 30000);
    const status = await text(page, '#engine-status');
    check('without its WebAssembly the page says the engine could not start and what to do', failed &&
      /could not start/.test(status) && /Reload/.test(status), status);
    check('without the engine its controls are off', await page.evaluate(() =>
      ['new-game', 'analyse', 'review', 'move-now'].every((id) => document.getElementById(id).disabled)));
  } finally {
    await context.close();
  }
}

// A game on a 1+0 clock: the page's time is moved on a minute while the person is to move.
async function flagFall(browser, url) {
  const context = await newContext(browser, { serviceWorkers: 'block' });
  try {
    const page = openingPanels(await context.newPage());
    await page.clock.install();
    await page.goto(url);
    if (!(await waitReady(page))) {
      check('the 1+0 game starts', false);
      return;
    }
    await page.selectOption('#side', 'white');
    await page.selectOption('#time-control', '1+0');
    await page.click('#new-game');
    await page.evaluate(() => {
      const engine = window.torvo.engine;
      const send = engine.send.bind(engine);
      window.goLines = [];
      engine.send = (line) => {
        if (line.startsWith('go')) window.goLines.push(line);
        send(line);
      };
    });
    const clocks = await page.evaluate(() => [...document.querySelectorAll('.clock')].map((c) => !c.hidden && c.textContent));
    check('a game on a clock shows both clocks', JSON.stringify(clocks) === JSON.stringify(['1:00', '1:00']), JSON.stringify(clocks));
    const names = await page.$$eval('.clock', (c) => c.map((e) => e.getAttribute('aria-label')));
    check('the clocks are named for screen readers', JSON.stringify(names) === JSON.stringify(['Black\'s clock: 1:00', 'White\'s clock: 1:00']),
      JSON.stringify(names));
    // Moves typed: chessground's pointer handling reads the clock that is faked here.
    await page.fill('#move-input', 'e4');
    await page.press('#move-input', 'Enter');
    const answered = await waitForMoves(page, START_FEN, 2);
    const goLines = await page.evaluate(() => window.goLines);
    check('the engine plays on its own clock: its search gets both clocks and increments', answered !== null &&
      goLines.length === 1 && /^go wtime \d+ btime \d+ winc 0 binc 0$/.test(goLines[0]) &&
      Number(goLines[0].split(' ')[4]) <= 60000, JSON.stringify(goLines));
    await page.clock.fastForward(61000);
    const flagged = await poll(page, () => document.getElementById('game-status').dataset.result === '0-1');
    check('on a 1+0 clock the game ends by flag fall', flagged && /time is up/.test(await text(page, '#game-status')),
      await text(page, '#game-status'));
    await page.fill('#move-input', 'd4');
    await page.press('#move-input', 'Enter');
    await page.waitForTimeout(300);
    check('after the flag fall the clock shows zero and no move can be made', (await listedMoves(page)).length === 2 &&
      (await page.evaluate(() => document.querySelector('.clock[data-colour="w"]').textContent)) === '0:00.0');
  } finally {
    await context.close();
  }
}

// ---- the test

// ---- the engine's builds: which one loads, its threads, and the same search as the native build

// The native engine this checkout built (scripts/test.sh builds build/ first), or TORVO_NATIVE.
const NATIVE_ENGINE = process.env.TORVO_NATIVE || resolve(here, '..', '..', 'build', 'torvo');
const SAME_SEARCH_DEPTH = 12;
const sameSearch = (threads) => ['setoption name OwnBook value false', 'setoption name Hash value 16',
  `setoption name Threads value ${threads}`, 'ucinewgame', `position fen ${MIDDLE_GAME}`, `go depth ${SAME_SEARCH_DEPTH}`];
// The node count of the last "info ... nodes N" line, and the move of "bestmove".
function searchResult(lines) {
  let nodes = null;
  for (const line of lines) {
    const words = line.split(/\s+/);
    if (words[0] === 'info' && words.includes('nodes')) nodes = Number(words[words.indexOf('nodes') + 1]);
  }
  const best = lines.find((l) => l.startsWith('bestmove'));
  return { nodes, move: best ? best.split(/\s+/)[1] : null };
}

function nativeSearch() {
  return new Promise((resolvePromise) => {
    const child = spawn(NATIVE_ENGINE, ['uci'], { cwd: tmpdir(), stdio: ['pipe', 'pipe', 'ignore'] });
    let out = '';
    child.on('error', () => resolvePromise({ nodes: null, move: null }));
    child.stdout.on('data', (chunk) => {
      out += chunk;
      if (/^bestmove/m.test(out)) {
        child.stdin.end('quit\n');
        resolvePromise(searchResult(out.split('\n')));
      }
    });
    child.stdin.write(sameSearch(1).map((l) => `${l}\n`).join(''));
  });
}

// The page's engine runs lines; resolves with what it printed up to "bestmove".
async function pageSearch(page, lines) {
  return searchResult(await page.evaluate(async (commands) => {
    const engine = window.torvo.engine;
    const printed = [];
    const keep = engine.onLine;
    engine.onLine = (text) => printed.push(text);
    const done = engine.expect('bestmove');
    for (const line of commands) engine.send(line);
    await done;
    engine.onLine = keep;
    return printed;
  }, lines));
}

// Opens address in a fresh context and returns the page once the engine is ready, with the
// engine builds whose WebAssembly it fetched.
async function openBuild(browser, address) {
  const context = await newContext(browser, { serviceWorkers: 'block' });
  const page = await context.newPage();
  const fetched = [];
  page.on('request', (request) => {
    const name = new URL(request.url()).pathname.split('/').pop();
    if (name.endsWith('.wasm')) fetched.push(name);
  });
  await page.goto(address);
  const ready = await waitReady(page);
  const build = await page.evaluate(() => document.body.dataset.engineBuild);
  return { context, page, ready, build, fetched };
}

async function engineBuilds(browser, url, root) {
  const native = await nativeSearch();
  check(`the native engine searched the middle game to depth ${SAME_SEARCH_DEPTH}`, native.nodes > 0, NATIVE_ENGINE);
  const plain = await plainServer(root);
  try {
    for (const [what, address, expected, wasm] of [
      ['an isolated page in chromium', url, 'threads', 'torvo-threads.wasm'],
      ['a page without shared memory', plain.url, 'simd', 'torvo.wasm'],
      ['a browser that reports no SIMD ("?simd=off")', `${url}?simd=off`, 'plain', 'torvo-plain.wasm'],
    ]) {
      const { context, page, ready, build, fetched } = await openBuild(browser, address);
      try {
        check(`${what} loads the engine build "${expected}" (${wasm}) and no other`,
          ready && build === expected && fetched.length === 1 && fetched[0] === wasm, `${build}: ${fetched.join(', ')}`);
        if (!ready) continue;
        const result = await pageSearch(page, sameSearch(1));
        check(`the build "${expected}" searches the same nodes as the native build (depth ${SAME_SEARCH_DEPTH}, one thread)`,
          result.nodes !== null && result.nodes === native.nodes && result.move === native.move,
          `${result.nodes} ${result.move}, native ${native.nodes} ${native.move}`);
        if (expected !== 'threads') continue;
        const threads = await page.evaluate(() => ({
          processors: navigator.hardwareConcurrency,
          max: window.torvo.scheduler.option('Threads').max,
          offered: [...document.querySelectorAll('#threads option')].map((o) => Number(o.value)).filter((v) => v > 0),
          disabled: document.getElementById('threads').disabled,
        }));
        check('with threads the setting offers one to each processor the browser reports',
          threads.processors > 1 && threads.max === Math.min(threads.processors, 32) && !threads.disabled &&
          threads.offered.length === threads.max, JSON.stringify(threads));
        const two = await pageSearch(page, sameSearch(2));
        const position = new Chess(MIDDLE_GAME);
        const legal = position.moves({ verbose: true }).some((m) => m.lan === two.move);
        check('a search with 2 threads returns a legal move', legal && two.nodes > 0, JSON.stringify(two));
      } finally {
        await context.close();
      }
    }
  } finally {
    plain.close();
  }
}

// ONLY=name,name runs only those parts (while working on one of them).
const only = process.env.ONLY ? process.env.ONLY.split(',') : null;
const wanted = (part) => !only || only.includes(part.name);

async function main() {
  mkdirSync(outputDir, { recursive: true });
  const root = resolve(here, '..', 'dist');
  const { server, url } = await startServer(0);
  const profile = mkdtempSync(join(tmpdir(), 'torvo-chromium-'));
  const problems = [];
  const started = Date.now();
  const persistent = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath, headless: true, viewport: { width: 1280, height: 900 }, acceptDownloads: true, args: CHROMIUM_ARGS,
  });
  try {
    const page = openingPanels(persistent.pages()[0] || (await persistent.newPage()));
    watchProblems(page, problems, 'serve.mjs');
    await page.goto(url);
    const ready = await waitReady(page);
    check('the page loads and the engine answers uci and isready', ready, await text(page, '#engine-status'));
    if (!ready) return;
    for (const part of [playing, analysisBoard, strength, review, layout, reviewAgain, annotatedGame, boardEditor, boardMoved, severalGames, keyboardGame, dailyTools, reloadKeeps, chess960, looks, phone].filter(wanted)) {
      const begin = Date.now();
      await part(page);
      console.log(`        (${part.name}: ${((Date.now() - begin) / 1000).toFixed(1)} s)`);
    }
    if (wanted(offline)) await offline(page, server);
  } finally {
    await persistent.close();
    server.close();
    rmSync(profile, { recursive: true, force: true });
  }
  const browser = await chromium.launch({ executablePath: chromiumPath, headless: true, args: CHROMIUM_ARGS });
  try {
    const { server: again, url: url2 } = await startServer(0);
    try {
      if (wanted(plainHost)) await plainHost(browser, root, problems);
      if (wanted(isolatedByServiceWorker)) await isolatedByServiceWorker(browser, root, problems);
      if (wanted(engineMissing)) await engineMissing(browser, url2);
      if (wanted(flagFall)) await flagFall(browser, url2);
      if (wanted(engineBuilds)) await engineBuilds(browser, url2, root);
    } finally {
      again.close();
    }
  } finally {
    await browser.close();
  }
  check('no page or console errors', problems.length === 0, problems.join('; '));
  console.log(`        (the browser test took ${((Date.now() - started) / 1000).toFixed(0)} s)`);
}

try {
  await main();
} catch (error) {
  check('the browser test ran to its end', false, error.stack || String(error));
}
console.log(`screenshots: ${outputDir}`);
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 && passed > 0 ? 0 : 1);
