// The page in a real browser: Debian's chromium, driven by playwright-core. Moves are played by
// clicking and dragging on the board; the board drawn by chessground and the move list are
// checked against the rules after every move the engine answers. Also: stop (during an analysis
// and as "move now"), take back, new game, set-up from a FEN, the book moves, a game end with its
// PGN, and the layout on a phone-sized screen. Screenshots go to the output folder.
//
//   node test/browser-test.mjs [OUTPUT_DIR]    (the page must be built: scripts/web.sh --build-only)
//
// Prints one line per check and ends with "N passed, N failed"; the exit status is 1 on failure.
import { chromium } from 'playwright-core';
import { Chess } from 'chess.js';
import { mkdirSync, mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { startServer } from '../serve.mjs';

const outputDir = resolve(process.argv[2] || 'test-output');
const chromiumPath = process.env.CHROMIUM || '/usr/bin/chromium';
const START_FEN = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1';
// Quiet middle game, far from any book line: the engine has to think.
const MIDDLE_GAME = 'r2q1rk1/pp2bppp/2n1bn2/3p4/3P4/2NBPN2/PP3PPP/R1BQ1RK1 w - - 4 10';
// White mates with Ra8.
const BACK_RANK_MATE = '6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1';
// White promotes on b8.
const PROMOTION = '4k3/1P6/8/8/8/8/P7/4K3 w - - 0 1';
const STOP_LIMIT_MS = 200;
const BAD_SETUPS = [
  ['three ranks', '8/8/8 w - - 0 1'],
  ['no black king', '8/8/8/8/8/8/8/4K3 w - - 0 1'],
  ['the side not to move in check', '4k3/8/8/8/8/8/8/4R1K1 w - - 0 1'],
];

let passed = 0;
let failed = 0;

function check(name, condition, detail = '') {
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

// The SAN moves of the move list ("1. e4 e5" items, or "… e5" first after a set-up with Black
// to move).
async function listedMoves(page) {
  const items = await page.$$eval('#moves li', (lis) => lis.map((li) => li.textContent));
  return items.flatMap((text) => text.replace('…', '').trim().split(/\s+/)).filter(Boolean);
}

// Replays the listed moves from fen with the rules library: the position they lead to, or null
// when a listed move is not legal.
function replay(fen, moves) {
  const chess = new Chess(fen);
  for (const san of moves) {
    try {
      chess.move(san);
    } catch (error) {
      return null;
    }
  }
  return chess;
}

// Waits until the move list holds `count` moves and the board shows the position they lead to;
// returns that position (null on time-out).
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

// ---- acting on the board

async function squareCentre(page, square) {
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
  const dests = await page.evaluate(() =>
    [...document.querySelectorAll('cg-board square.move-dest')].map((s) => s.cgKey).sort());
  await page.mouse.click(a.x, a.y); // deselect
  return dests;
}

async function setUp(page, fen) {
  await page.fill('#fen-input', fen);
  await page.click('#fen-form button');
}

async function waitUntil(page, predicate, arg, timeout = 30000) {
  try {
    await page.waitForFunction(predicate, arg, { timeout, polling: 50 });
    return true;
  } catch (error) {
    return false;
  }
}

// ---- the test

async function main() {
  mkdirSync(outputDir, { recursive: true });
  const { server, url } = await startServer(0);
  const profile = mkdtempSync(join(tmpdir(), 'torvo-chromium-'));
  const browser = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath,
    headless: true,
    viewport: { width: 1280, height: 900 },
    args: [
      '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync',
    ],
  });
  const problems = [];
  try {
    const page = browser.pages()[0] || (await browser.newPage());
    page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
    page.on('console', (message) => {
      if (message.type() === 'error') problems.push(`console error: ${message.text()}`);
    });

    // Loading.
    await page.goto(url);
    const ready = await waitUntil(page, () => document.body.dataset.ready === 'true', null, 60000);
    check('the page loads and the engine answers uci and isready', ready,
      await page.textContent('#engine-status'));
    if (!ready) return;
    check('the page is cross-origin isolated', await page.evaluate(() => self.crossOriginIsolated));
    check('the page found its opening book',
      !(await page.textContent('#engine-status')).includes('no opening book'));
    check('the start position is on the board',
      JSON.stringify(await boardPieces(page)) === JSON.stringify(expectedPieces(new Chess())));
    check('the book moves of the start position are listed',
      /%/.test(await page.textContent('#book')), await page.textContent('#book'));
    check('the knight on g1 shows its legal moves',
      JSON.stringify(await shownDestinations(page, 'g1')) === JSON.stringify(['f3', 'h3']));

    // Playing as White at the fastest level: one move by clicking, one by dragging.
    await page.selectOption('#level', '100');
    await clickMove(page, 'e2', 'e4');
    let position = await waitForMoves(page, START_FEN, 2);
    check('a move clicked on the board is played and the engine answers', position !== null,
      JSON.stringify(await listedMoves(page)));
    check('the move list starts with e4', (await listedMoves(page))[0] === 'e4');
    await dragMove(page, 'g1', 'f3');
    position = await waitForMoves(page, START_FEN, 4);
    const afterDrag = await listedMoves(page);
    check('a move dragged on the board is played and the engine answers',
      position !== null && afterDrag[2] === 'Nf3', JSON.stringify(afterDrag));
    check('the FEN shown is the position of the board',
      position !== null && (await page.textContent('#fen')) === position.fen());
    const illegalBefore = await listedMoves(page);
    await dragMove(page, 'f3', 'f6');
    await page.waitForTimeout(300);
    check('an illegal drag changes nothing',
      JSON.stringify(await listedMoves(page)) === JSON.stringify(illegalBefore) &&
        (await waitForMoves(page, START_FEN, 4, 2000)) !== null);

    // Take back: the engine's reply and the person's move go.
    await page.click('#take-back');
    position = await waitForMoves(page, START_FEN, 2, 5000);
    check('take back removes the engine\'s reply and the last move played',
      position !== null && position.turn() === 'w');

    // New game.
    await page.click('#new-game');
    check('new game empties the move list and sets up the start position',
      (await waitForMoves(page, START_FEN, 0, 5000)) !== null);

    // Stop during an analysis: the engine stops within STOP_LIMIT_MS, and no move is made.
    await setUp(page, MIDDLE_GAME);
    await page.click('#analyse');
    const deep = await waitUntil(page, () => Number(document.getElementById('think-depth').textContent) >= 4,
      null, 30000);
    check('the analysis shows its depth, score and line in SAN', deep &&
      /^[≥≤ ]*[+-]?\d+\.\d\d$|#/.test(await page.textContent('#think-score')) &&
      /^10\. /.test(await page.textContent('#think-pv')), await page.textContent('#think-pv'));
    // A move made during the analysis: the analysis goes on with the new position.
    await clickMove(page, 'h2', 'h3');
    const followed = await waitUntil(page, () => /^10… /.test(document.getElementById('think-pv').textContent),
      null, 30000);
    check('a move made during the analysis is analysed next', followed &&
      JSON.stringify(await listedMoves(page)) === JSON.stringify(['h3']), await page.textContent('#think-pv'));
    await page.evaluate(() => { window.torvo.engine.lastStopLatency = null; });
    await page.click('#stop');
    const stopped = await waitUntil(page, () => window.torvo.engine.lastStopLatency !== null, null, 5000);
    const analysisLatency = await page.evaluate(() => window.torvo.engine.lastStopLatency);
    check(`stop ends the analysis within ${STOP_LIMIT_MS} ms`,
      stopped && analysisLatency < STOP_LIMIT_MS, `${analysisLatency} ms`);
    console.log(`        (stop answered after ${analysisLatency?.toFixed(1)} ms)`);
    check('the stopped analysis made no move', (await listedMoves(page)).length === 1);
    await page.click('#take-back');
    check('after stop the stop button is off', await page.isDisabled('#stop'));

    // Stop as "move now": the engine plays White at 10 s a move and is stopped after a second.
    await page.selectOption('#level', '10000');
    await page.selectOption('#side', 'black');
    await page.waitForTimeout(1000);
    await page.evaluate(() => { window.torvo.engine.lastStopLatency = null; });
    await page.click('#stop');
    position = await waitForMoves(page, MIDDLE_GAME, 1, 2000);
    const moveLatency = await page.evaluate(() => window.torvo.engine.lastStopLatency);
    check(`stop makes the engine play its best move within ${STOP_LIMIT_MS} ms`,
      position !== null && moveLatency !== null && moveLatency < STOP_LIMIT_MS, `${moveLatency} ms`);
    console.log(`        (stop answered after ${moveLatency?.toFixed(1)} ms)`);
    check('the board turned to Black\'s side',
      await page.locator('.cg-wrap').evaluate((el) => el.classList.contains('orientation-black')));
    check('no book moves are listed for the set-up position',
      (await page.textContent('#book')).includes('no book moves'), await page.textContent('#book'));
    await page.screenshot({ path: join(outputDir, 'analysis.png') });

    // A game end played on the board, and its PGN.
    await page.selectOption('#side', 'white');
    await setUp(page, BACK_RANK_MATE);
    await page.waitForTimeout(200);
    await clickMove(page, 'a1', 'a8');
    position = await waitForMoves(page, BACK_RANK_MATE, 1, 5000);
    check('a mate played on the board ends the game', position !== null && position.isCheckmate() &&
      (await page.getAttribute('#game-status', 'data-result')) === '1-0',
      await page.textContent('#game-status'));
    const pgn = await page.inputValue('#pgn');
    check('the PGN has the set-up position, the move and the result',
      pgn.includes(`[FEN "${BACK_RANK_MATE}"]`) && pgn.includes('[Result "1-0"]') && /1\. Ra8#\s+1-0/.test(pgn),
      pgn);
    await page.click('#copy-pgn');
    check('copy PGN reports the copy', await waitUntil(page,
      () => document.getElementById('copy-note').textContent !== '', null, 5000));
    for (const [what, fen] of BAD_SETUPS) {
      await setUp(page, fen);
      const shown = !(await page.isHidden('#fen-error'));
      check(`a set-up is refused (${what}) and the game stays`, shown &&
        (await waitForMoves(page, BACK_RANK_MATE, 1, 2000)) !== null, await page.textContent('#fen-error'));
    }

    // A promotion chosen on the board, and the engine's answer to it.
    await page.selectOption('#level', '100');
    await setUp(page, PROMOTION);
    await page.waitForTimeout(200);
    await dragMove(page, 'b7', 'b8');
    const chooser = await waitUntil(page, () => !document.getElementById('promotion').hidden, null, 5000);
    await page.click('#promotion button[data-piece="n"]');
    position = await waitForMoves(page, PROMOTION, 2, 30000);
    check('a pawn reaching the last rank becomes the piece chosen, and the engine answers',
      chooser && position !== null && (await listedMoves(page))[0] === 'b8=N',
      JSON.stringify(await listedMoves(page)));

    await page.click('#new-game');
    check('new game clears the engine\'s thinking',
      (await page.textContent('#think-pv')) === '' && (await page.textContent('#think-depth')) === '–');
    await page.waitForTimeout(300); // the pieces' animation
    await page.screenshot({ path: join(outputDir, 'board.png') });

    // A phone-sized screen: the board fits the width, nothing scrolls sideways, a move plays.
    await page.setViewportSize({ width: 390, height: 844 });
    await page.waitForTimeout(300);
    await page.evaluate(() => window.dispatchEvent(new Event('resize')));
    const fit = await page.evaluate(() => ({
      board: document.querySelector('cg-board').getBoundingClientRect().width,
      page: document.documentElement.scrollWidth,
      window: window.innerWidth,
    }));
    check('on a phone-sized screen the board fits and the page does not scroll sideways',
      fit.board > 300 && fit.board <= fit.window && fit.page <= fit.window, JSON.stringify(fit));
    await page.selectOption('#level', '100');
    await clickMove(page, 'd2', 'd4');
    check('a move on the phone-sized board is played and answered',
      (await waitForMoves(page, START_FEN, 2)) !== null);
    await page.screenshot({ path: join(outputDir, 'phone.png'), fullPage: true });

    check('no page or console errors', problems.length === 0, problems.join('; '));
  } finally {
    await browser.close();
    server.close();
    rmSync(profile, { recursive: true, force: true });
  }
}

try {
  await main();
} catch (error) {
  check('the browser test ran to its end', false, error.stack || String(error));
}
console.log(`screenshots: ${outputDir}`);
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 && passed > 0 ? 0 : 1);
