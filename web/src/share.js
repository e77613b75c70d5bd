// The share link: the game's start position, the moves of the line looked at and the position
// looked at in it, written in the page's address after the "#":
//   #fen=4k3/8/8/8/8/8/4P3/4K3_w_-_-_0_1&moves=e2e4,e8e7&ply=1&variant=chess960
// fen (spaces written as "_") is left out for the standard start position, ply (the number of
// moves up to the position looked at) when that is the line's last, variant for standard chess.
// The moves are UCI, from the start to the end of the line through the position looked at (a
// Chess960 castling is the king taking its rook); other variations are not in the link.
import { isChess960Fen } from './chess960.js';
import { GameTree, START_FEN } from './gametree.js';
import { fenProblem } from './position.js';

const UCI_MOVE = /^[a-h][1-8][a-h][1-8][qrbn]?$/;
const CHESS960 = 'chess960';

/** The share link's part after "#" for the line looked at in tree. @param {GameTree} tree */
export function shareHash(tree) {
  const line = tree.path(tree.lineEnd(tree.current));
  const params = [];
  if (tree.startFen !== START_FEN || tree.chess960) params.push(`fen=${tree.startFen.replace(/ /g, '_')}`);
  params.push(`moves=${line.map((n) => n.uci).join(',')}`);
  if (tree.current.ply !== line.length) params.push(`ply=${tree.current.ply}`);
  if (tree.chess960) params.push(`variant=${CHESS960}`);
  return params.join('&');
}

/**
 * What a share link's part after "#" holds, or null when it is no share link (neither fen nor
 * moves). Throws an Error that says what is wrong with a link that is one.
 * @param {string} hash with or without its "#"
 * @returns {{ fen: string, chess960: boolean, moves: string[], ply: number } | null}
 */
export function readShareHash(hash) {
  const params = new URLSearchParams(hash.replace(/^#/, ''));
  if (!params.has('fen') && !params.has('moves')) return null;
  const fen = (params.get('fen') || START_FEN).replace(/_/g, ' ').trim();
  const variant = params.get('variant');
  if (variant !== null && variant !== CHESS960 && variant !== 'standard') throw new Error(`the variant ${variant} is not one the page plays`);
  const chess960 = variant === CHESS960 || isChess960Fen(fen);
  const problem = fenProblem(fen, chess960);
  if (problem) throw new Error(`its position is not valid: ${problem}`);
  const moves = (params.get('moves') || '').split(',').filter(Boolean);
  const bad = moves.find((m) => !UCI_MOVE.test(m));
  if (bad !== undefined) throw new Error(`"${bad}" is not a move in UCI (e2e4, e7e8q)`);
  const plyText = params.get('ply');
  const ply = plyText === null ? moves.length : Number(plyText);
  if (!/^\d+$/.test(plyText ?? '0') || ply > moves.length) throw new Error(`ply ${plyText} is not from 0 to its ${moves.length} moves`);
  return { fen, chess960, moves, ply };
}

/**
 * The game of a share link, at the position it looks at; null when the address is no share link.
 * Throws an Error that says what is wrong (a move that is not legal says which).
 * @param {string} hash
 */
export function sharedTree(hash) {
  const shared = readShareHash(hash);
  if (!shared) return null;
  const tree = new GameTree(shared.fen, {}, shared.chess960);
  shared.moves.forEach((uci, i) => {
    const [, turn, , , , number] = tree.current.fen.split(' ');
    if (!tree.play(uci)) throw new Error(`its move ${number}${turn === 'w' ? '.' : '...'} ${uci} (move ${i + 1} of the link) is not legal`);
  });
  tree.goTo(tree.path()[shared.ply - 1] || tree.root);
  return tree;
}
