// Chess960 on the page: the 960 start positions in Scharnagl's numbering (0 to 959, 518 the
// standard one), castling rights as the rooks' files (X-FEN and Shredder-FEN read and written),
// and the rules of a Chess960 position. chess.js knows every move but castling: a Chess960
// position is handed to it without castling rights, and castling (the king and a rook anywhere on
// the back rank, to the c or g file and the d or f file) is added here, as the king taking its
// own rook ("b1a1", "e1h1", "g1h1" for a king that stays on g1), the form UCI uses with
// UCI_Chess960 on. A position of a Chess960 game keeps its rights in Shredder-FEN ("HAha"), so
// rulesOf knows it by its FEN; without castling rights the rules are those of chess.
import { Chess } from 'chess.js';

export const CHESS960_COUNT = 960;
export const STANDARD_CHESS960 = 518;

const FILES = 'abcdefgh';
const KING_TARGET = { k: 'g', q: 'c' };
const ROOK_TARGET = { k: 'f', q: 'd' };
// Where the knights go among the five squares the bishops and queen left, by the number's last digit.
const KNIGHT_PLACES = [[0, 1], [0, 2], [0, 3], [0, 4], [1, 2], [1, 3], [1, 4], [2, 3], [2, 4], [3, 4]];

/**
 * @typedef {'w' | 'b'} Colour
 * @typedef {{ type: string, color: Colour }} Piece
 * @typedef {{ color: Colour, from: string, to: string, piece: string, captured?: string, promotion?: string,
 *   flags: string, san: string, lan: string, before: string, after: string }} MoveRecord
 * @typedef {{ square: string, type: string, color: Colour } | null} BoardSquare
 * @typedef {{ fen(): string, turn(): Colour, moveNumber(): number, get(square: string): Piece | undefined,
 *   board(): BoardSquare[][], inCheck(): boolean, isCheckmate(): boolean, isStalemate(): boolean, isDraw(): boolean,
 *   isInsufficientMaterial(): boolean, isThreefoldRepetition(): boolean, isDrawByFiftyMoves(): boolean,
 *   moves(options: { verbose: true }): MoveRecord[],
 *   move(move: string | { from: string, to: string, promotion?: string }): MoveRecord }} Rules
 *   what the page asks of the rules, from chess.js or a Chess960 position
 */

/**
 * White's back rank of start position number (0..959), a-file first ("RNBQKBNR" for 518).
 * @param {number} number
 */
export function backRank(number) {
  if (!Number.isInteger(number) || number < 0 || number >= CHESS960_COUNT) throw new Error(`no Chess960 start position ${number} (0 to 959)`);
  /** @type {string[]} */
  const rank = Array(8).fill('');
  let n = number;
  rank[2 * (n % 4) + 1] = 'B'; // the light-squared bishop: b, d, f or h
  n = Math.floor(n / 4);
  rank[2 * (n % 4)] = 'B'; // the dark-squared bishop: a, c, e or g
  n = Math.floor(n / 4);
  const free = () => rank.flatMap((p, i) => (p ? [] : [i]));
  rank[free()[n % 6]] = 'Q';
  n = Math.floor(n / 6);
  const left = free();
  for (const place of KNIGHT_PLACES[n]) rank[left[place]] = 'N';
  const [rook1, king, rook2] = free();
  rank[rook1] = 'R';
  rank[king] = 'K';
  rank[rook2] = 'R';
  return rank.join('');
}

/** The FEN of start position number, castling rights in X-FEN (KQkq). @param {number} number */
export function chess960Fen(number) {
  const rank = backRank(number);
  return `${rank.toLowerCase()}/pppppppp/8/8/8/8/PPPPPPPP/${rank} w KQkq - 0 1`;
}

/** The number of the start position whose FEN is fen (its back ranks), or -1. @param {string} fen */
export function chess960Number(fen) {
  const match = /^([rnbqk]{8})\/pppppppp\/8\/8\/8\/8\/PPPPPPPP\/([RNBQK]{8}) w /.exec(fen.trim());
  if (!match || match[1].toUpperCase() !== match[2]) return -1;
  for (let n = 0; n < CHESS960_COUNT; ++n) if (backRank(n) === match[2]) return n;
  return -1;
}

/**
 * The start position a text chooses: its number, or null for a random one (an empty text).
 * Throws an Error that says so for a text that is no number from 0 to 959.
 * @param {string} text
 */
export function chess960Choice(text) {
  const trimmed = text.trim();
  if (trimmed === '') return null;
  if (!/^\d{1,3}$/.test(trimmed) || Number(trimmed) >= CHESS960_COUNT) {
    throw new Error(`No Chess960 start position ${trimmed}: a number from 0 to 959, or nothing for a random one`);
  }
  return Number(trimmed);
}

/** A random start position's number. */
export const randomChess960 = () => Math.floor(Math.random() * CHESS960_COUNT);

/** Whether a PGN Variant tag names Chess960 ("Chess960", "Fischerandom", "Chess 960", "Fischer Random"). @param {string | undefined} variant */
export const isChess960Variant = (variant) => /^\s*(chess\s*960|fischer\s*random)\s*$/i.test(variant || '');

/** Whether fen's castling field names rooks by their files (Shredder-FEN, or X-FEN's inner rooks). @param {string} fen */
export const isChess960Fen = (fen) => /[A-Ha-h]/.test(fen.trim().split(/\s+/)[2] || '');

/** @param {string[]} fields @param {string} castling fen's fields with another castling field */
const withCastling = (fields, castling) => [fields[0], fields[1], castling, ...fields.slice(3)].join(' ');

/**
 * The pieces of a FEN's first field by square ("e1" -> "K").
 * @param {string} placement
 */
function squaresOf(placement) {
  /** @type {Map<string, string>} */
  const squares = new Map();
  placement.split('/').forEach((row, i) => {
    let file = 0;
    for (const c of row) {
      if (/\d/.test(c)) file += Number(c);
      else squares.set(`${FILES[file++]}${8 - i}`, c);
    }
  });
  return squares;
}

/**
 * The castling rights of a FEN as the squares of their rooks ("h1", "a8"...); each letter of the
 * field is K or Q (the outermost rook on that side of the king), k or q, or a rook's file
 * (upper case White's). Throws an Error that says which right has no king or rook for it.
 * @param {string} fen
 */
export function castlingRooks(fen) {
  const fields = fen.trim().split(/\s+/);
  const squares = squaresOf(fields[0]);
  const field = fields[2] || '-';
  /** @type {string[]} */
  const rooks = [];
  if (field === '-') return rooks;
  for (const right of field) {
    const white = right === right.toUpperCase();
    const rank = white ? '1' : '8';
    const king = [...FILES].findIndex((f) => squares.get(f + rank) === (white ? 'K' : 'k'));
    const isRook = (/** @type {number} */ f) => squares.get(FILES[f] + rank) === (white ? 'R' : 'r');
    if (king < 0) throw new Error(`castling right ${right} without the king on its first rank`);
    let file = -1;
    const letter = right.toLowerCase();
    if (letter === 'k') for (let f = 7; f > king && file < 0; --f) file = isRook(f) ? f : -1;
    else if (letter === 'q') for (let f = 0; f < king && file < 0; ++f) file = isRook(f) ? f : -1;
    else if (FILES.includes(letter) && isRook(FILES.indexOf(letter)) && FILES.indexOf(letter) !== king) file = FILES.indexOf(letter);
    if (file < 0) throw new Error(`castling right ${right} without its rook on the first rank`);
    const square = FILES[file] + rank;
    if (!rooks.includes(square)) rooks.push(square);
  }
  return rooks;
}

/**
 * A castling field for the rooks given: Shredder-FEN (every right by its file, "HAha") or X-FEN
 * (K or Q for the outermost rook on its side, the file for an inner one).
 * @param {string} placement a FEN's first field
 * @param {string[]} rooks
 * @param {boolean} shredder
 */
export function castlingField(placement, rooks, shredder) {
  const squares = squaresOf(placement);
  let field = '';
  for (const white of [true, false]) {
    const rank = white ? '1' : '8';
    const king = [...FILES].findIndex((f) => squares.get(f + rank) === (white ? 'K' : 'k'));
    const own = rooks.filter((r) => r[1] === rank).map((r) => FILES.indexOf(r[0])).sort((a, b) => b - a);
    for (const file of own) {
      const side = file > king ? 'k' : 'q';
      const beyond = [...FILES].some((f, i) => (side === 'k' ? i > file : i < file) && squares.get(f + rank) === (white ? 'R' : 'r'));
      const letter = shredder || beyond ? FILES[file] : side;
      field += white ? letter.toUpperCase() : letter;
    }
  }
  return field || '-';
}

/** fen with its castling rights in Shredder-FEN ("HAha"). @param {string} fen */
export function shredderFen(fen) {
  const fields = fen.trim().split(/\s+/);
  return withCastling(fields, castlingField(fields[0], castlingRooks(fen), true));
}

/** fen with its castling rights in X-FEN ("KQkq"). @param {string} fen */
export function xFen(fen) {
  const fields = fen.trim().split(/\s+/);
  return withCastling(fields, castlingField(fields[0], castlingRooks(fen), false));
}

/** The key of a position for repetitions: pieces, side to move, castling and en passant. @param {string} fen */
const positionKey = (fen) => fen.split(' ').slice(0, 4).join(' ');

/** A Chess960 position, with the rules that chess.js has and castling on top. */
export class Chess960 {
  /** @param {string} fen castling in X-FEN or Shredder-FEN; throws when it is not a position */
  constructor(fen) {
    const fields = fen.trim().split(/\s+/);
    /** @type {string[]} the castling rights' rooks */
    this.rights = castlingRooks(fen);
    this.inner = new Chess(withCastling(fields, '-'));
    /** @type {string[]} the keys of the positions played through, for repetitions */
    this.keys = [positionKey(this.fen())];
  }

  fen() {
    const fields = this.inner.fen().split(' ');
    return withCastling(fields, castlingField(fields[0], this.rights, true));
  }

  turn() {
    return this.inner.turn();
  }

  moveNumber() {
    return this.inner.moveNumber();
  }

  /** @param {string} square */
  get(square) {
    return this.inner.get(/** @type {any} */ (square));
  }

  board() {
    return this.inner.board();
  }

  inCheck() {
    return this.inner.inCheck();
  }

  /**
   * The castling moves of the side to move: for each right, the squares between the king and its
   * target and the rook and its target empty but for those two, no square the king crosses
   * (start and target too) attacked, and the king not in check once the rook stands on its square.
   * @returns {MoveRecord[]}
   */
  castlingMoves() {
    const colour = this.turn();
    const enemy = colour === 'w' ? 'b' : 'w';
    const rank = colour === 'w' ? '1' : '8';
    const kingFile = FILES.indexOf(this.kingSquare(colour)[0]);
    /** @type {MoveRecord[]} */
    const out = [];
    if (this.inCheck()) return out;
    for (const rook of this.rights.filter((r) => r[1] === rank)) {
      const rookFile = FILES.indexOf(rook[0]);
      const side = rookFile > kingFile ? 'k' : 'q';
      const kingTo = FILES.indexOf(KING_TARGET[side]);
      const rookTo = FILES.indexOf(ROOK_TARGET[side]);
      const span = (/** @type {number} */ a, /** @type {number} */ b) => {
        const files = [];
        for (let f = Math.min(a, b); f <= Math.max(a, b); ++f) files.push(f);
        return files;
      };
      const crossed = [...span(kingFile, kingTo), ...span(rookFile, rookTo)];
      if (crossed.some((f) => f !== kingFile && f !== rookFile && this.get(FILES[f] + rank))) continue;
      if (span(kingFile, kingTo).some((f) => this.inner.isAttacked(/** @type {any} */ (FILES[f] + rank), enemy))) continue;
      const after = this.castledFen(colour, kingFile, rookFile, kingTo, rookTo);
      const plain = after.split(' ');
      plain[2] = '-';
      const replied = new Chess(plain.join(' '));
      plain[1] = colour;
      if (new Chess(plain.join(' ')).inCheck()) continue;
      const san = (side === 'k' ? 'O-O' : 'O-O-O') + (replied.isCheckmate() ? '#' : replied.inCheck() ? '+' : '');
      const from = FILES[kingFile] + rank;
      out.push({ color: colour, from, to: rook, piece: 'k', flags: side, san, lan: from + rook, before: this.fen(), after });
    }
    return out;
  }

  /** @param {Colour} colour */
  kingSquare(colour) {
    for (const row of this.board()) for (const s of row) if (s && s.type === 'k' && s.color === colour) return s.square;
    throw new Error(`no ${colour === 'w' ? 'white' : 'black'} king`);
  }

  /**
   * The position after castling (king and rook on their files, the other side to move), castling
   * field in Shredder-FEN.
   * @param {Colour} colour @param {number} kingFile @param {number} rookFile @param {number} kingTo @param {number} rookTo
   */
  castledFen(colour, kingFile, rookFile, kingTo, rookTo) {
    const rank = colour === 'w' ? '1' : '8';
    const board = new Chess(withCastling(this.inner.fen().split(' '), '-'));
    const king = /** @type {any} */ (board.remove(/** @type {any} */ (FILES[kingFile] + rank)));
    const rook = /** @type {any} */ (board.remove(/** @type {any} */ (FILES[rookFile] + rank)));
    board.put(king, /** @type {any} */ (FILES[kingTo] + rank));
    board.put(rook, /** @type {any} */ (FILES[rookTo] + rank));
    const fields = board.fen().split(' ');
    const rights = this.rights.filter((r) => r[1] !== rank);
    const number = Number(fields[5]) + (colour === 'b' ? 1 : 0);
    const placement = fields[0];
    return [placement, colour === 'w' ? 'b' : 'w', castlingField(placement, rights, true), '-', String(Number(fields[4]) + 1), String(number)].join(' ');
  }

  /** @param {{ verbose: true }} [options] @returns {MoveRecord[]} */
  moves(options) {
    return [...this.inner.moves({ verbose: true }).map((m) => this.record(m)), ...this.castlingMoves()];
  }

  /** A chess.js move with the position after it as this page writes it. @param {import('chess.js').Move} move */
  record(move) {
    const fields = move.after.split(' ');
    const rights = this.rightsAfter(move.color, move.piece, move.from, move.to);
    return { color: move.color, from: move.from, to: move.to, piece: move.piece, captured: move.captured, promotion: move.promotion,
      flags: move.flags, san: move.san, lan: move.lan, before: this.fen(), after: withCastling(fields, castlingField(fields[0], rights, true)) };
  }

  /** The rights left after a move: a king's move takes its side's, a rook's or a capture on a rook's square takes that one. @param {Colour} colour @param {string} piece @param {string} from @param {string} to */
  rightsAfter(colour, piece, from, to) {
    const rank = colour === 'w' ? '1' : '8';
    return this.rights.filter((r) => !(piece === 'k' && r[1] === rank) && r !== from && r !== to);
  }

  /**
   * Plays a move (SAN, or squares with castling as the king taking its rook), as chess.js does:
   * the move played, or an Error thrown when it is not legal.
   * @param {string | { from: string, to: string, promotion?: string }} move
   */
  move(move) {
    const castling = this.castlingMoves();
    let played;
    if (typeof move === 'string') {
      const text = move.trim().replace(/0/g, 'O').replace(/[+#!?]+$/, '');
      played = castling.find((m) => m.san.replace(/[+#]$/, '') === text);
      if (!played && /^O-O/.test(text)) throw new Error(`Invalid move: ${move}`);
    } else {
      played = castling.find((m) => m.from === move.from && m.to === move.to);
    }
    if (played) {
      this.inner.load(withCastling(played.after.split(' '), '-'));
      this.rights = castlingRooks(played.after);
    } else {
      const before = this.fen();
      const made = this.inner.move(/** @type {any} */ (move));
      this.rights = this.rightsAfter(made.color, made.piece, made.from, made.to);
      played = { ...this.recordOf(made), before };
    }
    this.keys.push(positionKey(this.fen()));
    return played;
  }

  /** @param {import('chess.js').Move} made a move chess.js has just played */
  recordOf(made) {
    return { color: made.color, from: made.from, to: made.to, piece: made.piece, captured: made.captured, promotion: made.promotion,
      flags: made.flags, san: made.san, lan: made.lan, before: '', after: this.fen() };
  }

  isCheckmate() {
    return this.inner.isCheckmate();
  }

  isStalemate() {
    return !this.inCheck() && this.moves().length === 0;
  }

  isInsufficientMaterial() {
    return this.inner.isInsufficientMaterial();
  }

  isThreefoldRepetition() {
    const key = this.keys[this.keys.length - 1];
    return this.keys.filter((k) => k === key).length >= 3;
  }

  isDrawByFiftyMoves() {
    return this.inner.isDrawByFiftyMoves();
  }

  isDraw() {
    return this.isDrawByFiftyMoves() || this.isStalemate() || this.isInsufficientMaterial() || this.isThreefoldRepetition();
  }
}

/**
 * The rules of a position: a Chess960 one when its castling rights name files (as a Chess960
 * game writes them), chess.js's otherwise. Throws when fen is not a position.
 * @param {string} fen
 * @returns {Rules}
 */
export function rulesOf(fen) {
  return isChess960Fen(fen) ? new Chess960(fen) : /** @type {Rules} */ (/** @type {unknown} */ (new Chess(fen)));
}
