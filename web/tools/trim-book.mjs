// Makes the page's opening book smaller: of a Polyglot book, keeps the records of the positions
// that the book's own lines reach from the start position within a number of plies, following
// only moves that hold at least a given share of their position's weight. Every kept position
// keeps all its records, so the engine chooses among the same moves with the same weights there.
//
//   node tools/trim-book.mjs IN OUT [--plies P] [--share PERCENT]   (defaults 16 and 5)
//
// The Polyglot keys come from the engine's own table of the book standard's numbers
// (core/random64.cpp), read when this script runs.
import { readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { Chess } from 'chess.js';

const here = dirname(fileURLToPath(import.meta.url));

/** @returns {bigint[]} the 781 numbers of the book standard, in order */
export function readRandom64(file = join(here, '..', '..', 'core', 'random64.cpp')) {
  const numbers = [...readFileSync(file, 'utf8').matchAll(/0x([0-9a-fA-F]{16})ULL/g)].map((m) => BigInt('0x' + m[1]));
  if (numbers.length !== 781) throw new Error(`${file}: ${numbers.length} numbers, not 781`);
  return numbers;
}

const KINDS = 'pnbrqk';
// The page's book: lines of the first 16 plies, moves of at least 5% of their position's weight.
const DEFAULT_PLIES = 16;
const DEFAULT_SHARE = 5;

/**
 * The Polyglot key of a position.
 * @param {Chess} chess
 * @param {bigint[]} random
 */
export function polyglotKey(chess, random) {
  let key = 0n;
  const board = chess.board();
  for (let row = 0; row < 8; ++row) {
    for (let file = 0; file < 8; ++file) {
      const square = board[7 - row][file];
      if (!square) continue;
      const kind = 2 * KINDS.indexOf(square.type) + (square.color === 'w' ? 1 : 0);
      key ^= random[64 * kind + 8 * row + file];
    }
  }
  const [, turn, castling, ep] = chess.fen().split(' ');
  ['K', 'Q', 'k', 'q'].forEach((right, i) => {
    if (castling.includes(right)) key ^= random[768 + i];
  });
  if (ep !== '-') {
    // Only when a pawn of the side to move stands beside the pawn that has just moved.
    const file = ep.charCodeAt(0) - 97;
    const rank = turn === 'w' ? '5' : '4';
    const capturer = turn === 'w' ? 'w' : 'b';
    const beside = [file - 1, file + 1].filter((f) => f >= 0 && f < 8).some((f) => {
      const piece = chess.get(/** @type {any} */ (String.fromCharCode(97 + f) + rank));
      return piece && piece.type === 'p' && piece.color === capturer;
    });
    if (beside) key ^= random[772 + file];
  }
  if (turn === 'w') key ^= random[780];
  return key;
}

/**
 * The move of a book record in coordinates, castling as the king's two-square step.
 * @param {number} code
 * @param {Chess} chess
 */
export function recordMove(code, chess) {
  const sq = (file, row) => String.fromCharCode(97 + file) + (row + 1);
  const from = sq((code >> 6) & 7, (code >> 9) & 7);
  let to = sq(code & 7, (code >> 3) & 7);
  const promotion = ' nbrq'[(code >> 12) & 7].trim();
  const piece = chess.get(/** @type {any} */ (from));
  if (piece && piece.type === 'k') {
    const castles = { e1h1: 'g1', e1a1: 'c1', e8h8: 'g8', e8a8: 'c8' };
    to = castles[from + to] || to;
  }
  return from + to + promotion;
}

/**
 * Writes the trimmed book of input to output; returns a line that says what was kept.
 * @param {string} input
 * @param {string} output
 */
export function trimBook(input, output, maxPlies = DEFAULT_PLIES, sharePercent = DEFAULT_SHARE) {
  const minShare = sharePercent / 100;
  const book = readFileSync(input);
  const count = Math.floor(book.length / 16);
  const keyAt = (i) => book.readBigUInt64BE(16 * i);
  const firstAt = (key) => {
    let lo = 0;
    let hi = count;
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      if (keyAt(mid) < key) lo = mid + 1;
      else hi = mid;
    }
    return lo;
  };
  const random = readRandom64();
  const kept = new Set(); // record indexes
  const seen = new Set(); // keys of the positions walked
  const queue = [{ fen: new Chess().fen(), ply: 0 }];
  while (queue.length > 0) {
    const { fen, ply } = /** @type {{fen: string, ply: number}} */ (queue.shift());
    const chess = new Chess(fen);
    const key = polyglotKey(chess, random);
    if (seen.has(key)) continue;
    seen.add(key);
    const records = [];
    for (let i = firstAt(key); i < count && keyAt(i) === key; ++i) records.push(i);
    if (records.length === 0) continue;
    const total = records.reduce((sum, i) => sum + book.readUInt16BE(16 * i + 10), 0);
    for (const i of records) {
      kept.add(i);
      const weight = book.readUInt16BE(16 * i + 10);
      if (ply + 1 >= maxPlies || total === 0 || weight / total < minShare) continue;
      const move = recordMove(book.readUInt16BE(16 * i + 8), chess);
      const next = new Chess(fen);
      try {
        next.move({ from: move.slice(0, 2), to: move.slice(2, 4), promotion: move[4] });
      } catch {
        continue;
      }
      queue.push({ fen: next.fen(), ply: ply + 1 });
    }
  }
  const indexes = [...kept].sort((a, b) => a - b);
  const out = Buffer.alloc(16 * indexes.length);
  indexes.forEach((i, n) => book.copy(out, 16 * n, 16 * i, 16 * i + 16));
  writeFileSync(output, out);
  return `${indexes.length} of ${count} records (${seen.size} positions walked, ` +
    `${maxPlies} plies, moves of at least ${sharePercent}%), ${out.length} bytes`;
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const [input, output, ...rest] = process.argv.slice(2);
  if (!input || !output) {
    console.error('usage: node tools/trim-book.mjs IN OUT [--plies P] [--share PERCENT]');
    process.exit(2);
  }
  const option = (name, fallback) => {
    const at = rest.indexOf(name);
    return at >= 0 ? Number(rest[at + 1]) : fallback;
  };
  console.log(`trim-book.mjs: ${trimBook(input, output, option('--plies', DEFAULT_PLIES), option('--share', DEFAULT_SHARE))}`);
}
