// PGN in and out: a text of one or more games split into games, one game read into a game tree
// (its main line and tags; chess.js reads the movetext), and a game tree written as PGN with its
// variations and, after a review, the evaluations and marks as comments.
import { Chess } from 'chess.js';
import { GameTree, START_FEN } from './gametree.js';
import { sanOf } from './notation.js';
import { MARK_SIGNS } from './review.js';

/** @typedef {import('./gametree.js').GameNode} GameNode */

const ROSTER = ['Event', 'Site', 'Date', 'Round', 'White', 'Black', 'Result'];
const MARK_WORD = { inaccuracy: 'Inaccuracy', mistake: 'Mistake', blunder: 'Blunder' };

/**
 * The games of a PGN text, each as its own text: a game begins at a tag line that follows
 * movetext (or the text's first line) and holds what comes up to the next such tag line.
 * @param {string} text
 * @returns {string[]}
 */
export function splitGames(text) {
  const games = [];
  let lines = [];
  let inMoves = false;
  for (const line of text.replace(/\r\n?/g, '\n').split('\n')) {
    const isTag = /^\s*\[\w+\s+".*"\]\s*$/.test(line);
    if (isTag && inMoves) {
      games.push(lines.join('\n'));
      lines = [];
      inMoves = false;
    }
    if (!isTag && line.trim() !== '') inMoves = true;
    lines.push(line);
  }
  if (lines.some((l) => l.trim() !== '')) games.push(lines.join('\n'));
  return games.map((g) => g.trim()).filter(Boolean);
}

/**
 * The tags of a game text, read without the moves (for choosing among several games).
 * @param {string} game
 * @returns {Record<string, string>}
 */
export function readTags(game) {
  /** @type {Record<string, string>} */
  const tags = {};
  for (const m of game.matchAll(/^\s*\[(\w+)\s+"((?:[^"\\]|\\.)*)"\]\s*$/gm)) tags[m[1]] = m[2].replace(/\\(.)/g, '$1');
  return tags;
}

/**
 * A one-line name of a game: "White – Black, Result (Event, Date)".
 * @param {Record<string, string>} tags
 */
export function gameTitle(tags) {
  const known = (/** @type {string | undefined} */ v) => (v && v !== '?' && !/^\?+\.\?+\.\?+$/.test(v) ? v : '');
  const where = [known(tags.Event), known(tags.Date)].filter(Boolean).join(', ');
  return `${known(tags.White) || '?'} – ${known(tags.Black) || '?'}, ${tags.Result || '*'}${where ? ` (${where})` : ''}`;
}

/**
 * One game's text as a game tree (its main line; variations and comments are left out).
 * Throws an Error that says what is wrong when the text is not a game.
 * @param {string} game
 */
export function readGame(game) {
  const chess = new Chess();
  try {
    chess.loadPgn(game);
  } catch (error) {
    throw new Error(`not a game in PGN: ${String(error.message || error).split('\n')[0]}`, { cause: error });
  }
  const tags = readTags(game);
  const fen = tags.SetUp === '1' && tags.FEN ? tags.FEN : START_FEN;
  const tree = new GameTree(fen, tags);
  for (const move of chess.history({ verbose: true })) {
    if (!tree.play(move, 'replace')) throw new Error(`the move ${move.san} is not legal`);
  }
  tree.current = tree.root;
  return tree;
}

/**
 * A score from White's side as PGN's %eval: pawns ("0.35", "-1.20") or mates ("#3", "#-2").
 * @param {import('./uci.js').Score} score
 */
export function evalText(score) {
  return score.kind === 'mate' ? `#${score.value}` : (score.value / 100).toFixed(2);
}

/**
 * The game as PGN: the tags (the seven required ones first, SetUp and FEN for a set-up start),
 * the moves with their variations, and for reviewed moves the evaluation, the mark and the
 * better move as comments. Lines are at most 80 characters.
 * @param {GameTree} tree
 * @param {Record<string, string>} tags tags to write over the tree's own
 */
export function writePgn(tree, tags = {}) {
  /** @type {Record<string, string>} */
  const all = { ...tree.headers, ...tags, Result: tree.result() };
  for (const name of ROSTER) if (!all[name]) all[name] = '?';
  if (tree.startFen !== START_FEN) {
    all.SetUp = '1';
    all.FEN = tree.startFen;
  } else {
    delete all.SetUp;
    delete all.FEN;
  }
  const names = [...ROSTER, ...Object.keys(all).filter((n) => !ROSTER.includes(n))];
  const head = names.map((n) => `[${n} "${String(all[n]).replace(/[\\"]/g, '\\$&')}"]`).join('\n');

  /** @type {string[]} */
  const tokens = [];
  /** @param {GameNode} node @param {boolean} forceNumber */
  const moveTokens = (node, forceNumber) => {
    const chess = node.parent ? node.parent.fen.split(' ') : [];
    const white = chess[1] === 'w';
    const number = Number(chess[5]);
    if (white) tokens.push(`${number}.`);
    else if (forceNumber) tokens.push(`${number}...`);
    tokens.push(node.san + (node.mark ? MARK_SIGNS[node.mark] : ''));
    const comment = [];
    if (node.eval) comment.push(`[%eval ${evalText(node.eval.score)}]`);
    if (node.mark && node.parent && node.parent.eval) {
      comment.push(`${MARK_WORD[node.mark]}. ${sanOf(node.parent.fen, node.parent.eval.best)} was best.`);
    }
    if (comment.length > 0) tokens.push(`{ ${comment.join(' ')} }`);
    return comment.length > 0;
  };
  /** @param {GameNode} from the node whose children follow @param {boolean} forceNumber */
  const line = (from, forceNumber) => {
    let node = from;
    let force = forceNumber;
    while (node.children.length > 0) {
      const [main, ...others] = node.children;
      const commented = moveTokens(main, force);
      force = commented;
      for (const other of others) {
        tokens.push('(');
        moveTokens(other, true);
        line(other, false);
        tokens.push(')');
        force = true;
      }
      node = main;
    }
  };
  line(tree.root, true);
  tokens.push(all.Result);
  const lines = [];
  let current = '';
  for (const token of tokens) {
    const glue = current === '' || current.endsWith('(') || token === ')' ? '' : ' ';
    if (current.length + glue.length + token.length > 80 && current !== '') {
      lines.push(current);
      current = token;
    } else {
      current += glue + token;
    }
  }
  if (current) lines.push(current);
  return `${head}\n\n${lines.join('\n')}\n`;
}
