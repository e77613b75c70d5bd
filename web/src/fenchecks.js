// Checks of a FEN that chess.js leaves to the page: its fields written as FEN writes them (eight
// ranks of eight squares, the side to move, castling, en passant, the two counters), each fault
// said in words, and positions no game can reach: more pieces than the missing pawns could have
// promoted to, and checks no last move can give (three checkers, or two with no bishop, rook or
// queen among them: a double check is always a line piece uncovered by the other's move).

/** @typedef {import('./chess960.js').BoardSquare} BoardSquare */

const RANKS = 8;
const FILES = 8;
const MOST_FIELDS = 6; // placement, side to move, castling, en passant, halfmove clock, move number
const PAWNS = 8; // a side's pawns at the start, each of which may promote
/** How many of each piece a side starts with; a bishop counts once for each colour of square. */
const START_COUNT = /** @type {const} */ ({ q: 1, r: 2, n: 2, light: 1, dark: 1 });
const PIECE_NAMES = /** @type {const} */ ({
  q: ['queen', 'queens'], r: ['rook', 'rooks'], n: ['knight', 'knights'],
  light: ['light-squared bishop', 'light-squared bishops'], dark: ['dark-squared bishop', 'dark-squared bishops'],
});
const LINE_PIECES = 'brq';
const ROLE_NAMES = /** @type {Record<string, string>} */ ({ p: 'pawn', n: 'knight', b: 'bishop', r: 'rook', q: 'queen', k: 'king' });

/** Whether a text is meant as a FEN rather than a PGN: its first word has a "/" (PGN's only one is the result 1/2-1/2). @param {string} text */
export function looksLikeFen(text) {
  const first = text.trim().split(/\s+/)[0] || '';
  return first.includes('/') && first !== '1/2-1/2' && !first.startsWith('[');
}

/**
 * Why a FEN is not written as FEN is, in words, or null when its fields are well formed. The
 * castling field may name rooks by their files (X-FEN, Shredder-FEN); the two counters may be
 * left out (chess.js supplies them).
 * @param {string} fen
 */
export function fenSyntaxProblem(fen) {
  const fields = fen.trim().split(/\s+/);
  if (fields.length > MOST_FIELDS) return `it has ${fields.length} fields, ${MOST_FIELDS} at most`;
  const ranks = fields[0].split('/');
  if (ranks.length !== RANKS) return `the board has ${ranks.length} ranks, not ${RANKS}`;
  for (const [i, rank] of ranks.entries()) {
    const number = RANKS - i;
    let squares = 0;
    for (const c of rank) {
      if (/[1-8]/.test(c)) squares += Number(c);
      else if (/[pnbrqkPNBRQK]/.test(c)) squares += 1;
      else return `rank ${number} has "${c}", which is neither a piece (pnbrqk, PNBRQK) nor a number of empty squares (1 to 8)`;
    }
    if (squares !== FILES) return `rank ${number} ("${rank}") has ${squares} squares, not ${FILES}`;
  }
  if (fields.length < 2) return 'the side to move (w or b) is missing after the board';
  const [, turn, castling = '-', passant = '-', halfmoves = '0', moveNumber = '1'] = fields;
  if (turn !== 'w' && turn !== 'b') return `the side to move is "${turn}", not w or b`;
  if (castling !== '-' && (!/^[KQkqA-Ha-h]{1,4}$/.test(castling) || new Set(castling).size !== castling.length)) {
    return `the castling field "${castling}" is neither - nor up to four different letters of KQkq (or rooks' files)`;
  }
  if (passant !== '-' && !/^[a-h][36]$/.test(passant)) return `the en passant field "${passant}" is neither - nor a square of the third or sixth rank`;
  if (!/^\d+$/.test(halfmoves)) return `the halfmove clock "${halfmoves}" is not a number`;
  if (!/^[1-9]\d*$/.test(moveNumber)) return `the move number "${moveNumber}" is not a number from 1 up`;
  return null;
}

/** @param {number} count @param {readonly [string, string]} names */
const counted = (count, [one, many]) => `${count} ${count === 1 ? one : many}`;

/** @param {string} square whether it is a light square ("a1" is dark) */
const isLight = (square) => (square.charCodeAt(0) - 'a'.charCodeAt(0) + Number(square[1])) % 2 === 0;

/**
 * Why a side has more pieces than promotions allow, or null: every piece beyond the starting set
 * (a second queen, a third knight, a second bishop on squares of one colour) was a pawn.
 * @param {BoardSquare[][]} board chess.js's board()
 */
export function promotionProblem(board) {
  for (const [colour, name] of /** @type {const} */ ([['w', 'White'], ['b', 'Black']])) {
    /** @type {Record<string, number>} */
    const count = { p: 0, q: 0, r: 0, n: 0, light: 0, dark: 0 };
    for (const square of board.flat()) {
      if (!square || square.color !== colour || square.type === 'k') continue;
      const key = square.type === 'b' ? (isLight(square.square) ? 'light' : 'dark') : square.type;
      count[key] += 1;
    }
    const beyond = /** @type {(keyof typeof START_COUNT)[]} */ (Object.keys(START_COUNT)).filter((k) => count[k] > START_COUNT[k]);
    const promoted = beyond.reduce((sum, k) => sum + count[k] - START_COUNT[k], 0);
    const missing = PAWNS - count.p;
    if (promoted > missing) {
      const pieces = beyond.map((k) => counted(count[k], PIECE_NAMES[k])).join(', ');
      return `${name} has more pieces than promotions allow: ${pieces} with ${counted(count.p, ['pawn', 'pawns'])} ` +
        `(${promoted} promoted, but ${missing === 0 ? 'no pawn is' : `only ${counted(missing, ['pawn is', 'pawns are'])}`} missing)`;
    }
  }
  return null;
}

/**
 * Why the check on the side to move cannot have been given by one move, or null.
 * @param {{ turn(): 'w' | 'b', board(): BoardSquare[][], attackers(square: any, colour: 'w' | 'b'): string[] }} chess
 */
export function checkProblem(chess) {
  const turn = chess.turn();
  const king = chess.board().flat().find((s) => s && s.type === 'k' && s.color === turn);
  if (!king) return null;
  const checkers = chess.attackers(king.square, turn === 'w' ? 'b' : 'w');
  if (checkers.length < 2) return null;
  const side = turn === 'w' ? 'White' : 'Black';
  const by = checkers.map((square) => {
    const piece = /** @type {BoardSquare} */ (chess.board().flat().find((s) => s && s.square === square));
    return { square, type: piece ? piece.type : '' };
  });
  const named = by.map((c) => `${ROLE_NAMES[c.type]} ${c.square}`).join(', ');
  if (checkers.length > 2) return `the ${side} king is in check from ${checkers.length} pieces (${named}): one move gives two checks at most`;
  if (!by.some((c) => LINE_PIECES.includes(c.type))) {
    return `the ${side} king is in double check from ${named}: a double check needs a bishop, rook or queen uncovered by the other piece's move`;
  }
  return null;
}
