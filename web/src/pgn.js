// PGN in and out: a text of one or more games split into games, one game read into a game tree
// (its main line and tags; chess.js reads the movetext), and a game tree written as PGN with its
// variations and, after a review, the evaluations and marks as comments.
import { isChess960Variant, xFen } from './chess960.js';
import { GameTree, START_FEN } from './gametree.js';
import { MATED_CP, sanOf } from './notation.js';
import { MARK_SIGNS } from './review.js';
import { messageOf } from './errors.js';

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

/** The move marks of PGN's NAGs 1 to 6, written after the move. */
export const NAG_GLYPHS = ['', '!', '?', '!!', '??', '!?', '?!'];

/**
 * A comment's text split into its commands ("[%clk 0:02:59]" as "%clk 0:02:59") and the rest.
 * @param {string} text
 */
function splitComment(text) {
  const commands = [...text.matchAll(/\[(%\w+[^\]]*)\]/g)].map((m) => m[1].trim().replace(/\s+/g, ' '));
  const rest = text.replace(/\[%\w+[^\]]*\]/g, ' ').replace(/\s+/g, ' ').trim();
  return { commands, rest };
}

/**
 * Adds a comment's text and commands to a node (or the tree's root: a comment before the moves).
 * @param {GameNode} node
 * @param {string} text
 */
function addComment(node, text) {
  const { commands, rest } = splitComment(text);
  if (commands.length > 0) node.commands = [...(node.commands || []), ...commands];
  if (rest) node.comment = node.comment ? `${node.comment} ${rest}` : rest;
}

/**
 * One game's text as a game tree: its tags, its moves with their variations, comments
 * ("{...}" and ";..." to the end of the line), NAGs ("$1" and the marks "!", "?", "!!", "??",
 * "!?", "?!") and the commands in comments ("[%clk ...]", "[%eval ...]"). A move of the main
 * line that is not legal is an error; what cannot be kept (a null move, a move of a variation
 * that is not legal and the rest of that variation, a word that is not a move) is left out and
 * listed in the tree's `dropped`. A game whose Variant tag says Chess960 (or Fischerandom) is
 * one, from its FEN tag (X-FEN or Shredder-FEN; the standard start position without one). Throws
 * an Error that says what is wrong when the text is not a game.
 * @param {string} game
 */
export function readGame(game) {
  const tags = readTags(game);
  const fen = tags.SetUp === '1' && tags.FEN ? tags.FEN : tags.FEN || START_FEN;
  let tree;
  try {
    tree = new GameTree(fen, tags, isChess960Variant(tags.Variant));
  } catch (error) {
    throw new Error(`not a game in PGN: the start position ${fen} is not one (${messageOf(error).split('\n')[0]})`, { cause: error });
  }
  /** @type {string[]} */
  const dropped = [];
  const movetext = game.replace(/\r\n?/g, '\n').split('\n')
    .filter((line) => !/^\s*\[\w+\s+".*"\]\s*$/.test(line) && !line.startsWith('%')).join('\n');
  const tokens = movetext.match(/\{[^}]*\}?|;[^\n]*|\(|\)|\$\d+|1-0|0-1|1\/2-1\/2|\*|[^\s{}();$]+/g) || [];
  // Where the next move is played from, the last move played, and whether the rest of this
  // variation is being skipped; one entry per open variation.
  let from = tree.root;
  let last = /** @type {GameNode | null} */ (null);
  let skipping = false;
  /** @type {{ from: GameNode, last: GameNode | null, skipping: boolean }[]} */
  const stack = [];
  /** @type {string[]} */
  let pending = [];
  for (const token of tokens) {
    if (token.startsWith('{') || token.startsWith(';')) {
      if (skipping) continue;
      const text = token.startsWith('{') ? token.replace(/^\{|\}$/g, '') : token.slice(1);
      if (last || stack.length === 0) addComment(last || from, text);
      else pending.push(text); // before a variation's first move: kept with that move
    } else if (token === '(') {
      stack.push({ from, last, skipping });
      if (!skipping) {
        if (!last || !last.parent) {
          dropped.push('a variation with no move before it');
          skipping = true;
        } else {
          from = last.parent;
          last = null;
        }
      }
    } else if (token === ')') {
      const outer = stack.pop();
      if (!outer) {
        dropped.push('a ")" with no "(" before it');
        continue;
      }
      ({ from, last, skipping } = outer);
      pending = [];
    } else if (/^\$\d+$/.test(token)) {
      if (!skipping && last) last.nags = [...(last.nags || []), Number(token.slice(1))];
    } else if (/^(1-0|0-1|1\/2-1\/2|\*)$/.test(token)) {
      // the result: the tags have it
    } else {
      const word = token.replace(/^\d+\.+/, '');
      if (word === '' || skipping) continue;
      const [, san, glyph] = /** @type {RegExpMatchArray} */ (word.match(/^(.*?)([!?]{1,2})?$/));
      if (san === '') {
        if (last && glyph && NAG_GLYPHS.includes(glyph)) last.nags = [...(last.nags || []), NAG_GLYPHS.indexOf(glyph)];
        continue;
      }
      tree.current = from;
      const node = /^(--|Z0|0000|@@@@)$/.test(san) ? null : tree.playSan(san, 'variation');
      if (!node) {
        const [, turn, , , , number] = from.fen.split(' ');
        const where = `${number}${turn === 'w' ? '.' : '...'} ${san}`;
        const nullMove = /^(--|Z0|0000|@@@@)$/.test(san);
        if (stack.length === 0 && !nullMove) throw new Error(`not a game in PGN: the move ${where} is not legal`);
        dropped.push(`${nullMove ? 'the null move' : 'the move'} ${where} and what follows it in its ${stack.length === 0 ? 'game' : 'variation'}`);
        skipping = true;
        continue;
      }
      if (glyph) node.nags = [...(node.nags || []), NAG_GLYPHS.indexOf(glyph)];
      for (const text of pending) addComment(node, text);
      pending = [];
      from = node;
      last = node;
    }
  }
  tree.current = tree.root;
  tree.ending = null;
  tree.dropped = dropped;
  return tree;
}

/**
 * A score from White's side as PGN's %eval: pawns ("0.35", "-1.20") or mates ("#3", "#-2").
 * @param {import('./uci.js').Score} score
 */
export function evalText(score) {
  if (score.kind === 'mate') return `#${score.value}`;
  // A position the rules have ended in mate (its score stands for a win): mate in 0.
  if (Math.abs(score.value) >= MATED_CP) return score.value > 0 ? '#0' : '#-0';
  return (score.value / 100).toFixed(2);
}

/**
 * The game as PGN: the tags (the seven required ones first, SetUp and FEN for a set-up start;
 * for a Chess960 game Variant "Chess960", SetUp and its start in X-FEN, the standard one too),
 * the moves with their variations, and for reviewed moves the evaluation, the mark and the
 * better move as comments. Lines are at most 80 characters.
 * @param {GameTree} tree
 * @param {Record<string, string>} tags tags to write over the tree's own
 */
export function writePgn(tree, tags = {}) {
  /** @type {Record<string, string>} */
  const all = { ...tree.headers, ...tags, Result: tree.result() };
  for (const name of ROSTER) if (!all[name]) all[name] = '?';
  if (tree.chess960) {
    all.Variant = 'Chess960';
    all.SetUp = '1';
    all.FEN = xFen(tree.startFen);
  } else if (tree.startFen !== START_FEN) {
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
  /** @param {GameNode} node the comment after node's move (or before the moves, for the root) */
  const commentOf = (node) => {
    const parts = [];
    if (node.eval) parts.push(`[%eval ${evalText(node.eval.score)}]`);
    // A review's evaluation takes the place of one the game came with.
    for (const command of node.commands || []) if (!(node.eval && command.startsWith('%eval'))) parts.push(`[${command}]`);
    if (node.comment) parts.push(node.comment.replace(/[{}]/g, ''));
    if (node.mark && node.parent && node.parent.eval) {
      parts.push(`${MARK_WORD[node.mark]}. ${sanOf(node.parent.fen, node.parent.eval.best)} was best.`);
    }
    return parts.length > 0 ? `{ ${parts.join(' ')} }` : '';
  };
  /** @param {GameNode} node @param {boolean} forceNumber */
  const moveTokens = (node, forceNumber) => {
    const chess = node.parent ? node.parent.fen.split(' ') : [];
    const white = chess[1] === 'w';
    const number = Number(chess[5]);
    // A review's mark is the move's mark; NAGs 1 to 6 (the same kind) give way to it.
    const nags = (node.nags || []).filter((n) => !(node.mark && n >= 1 && n <= 6));
    const glyph = node.mark ? MARK_SIGNS[node.mark] : nags.length > 0 && nags[0] <= 6 ? NAG_GLYPHS[nags[0]] : '';
    const rest = nags.filter((n, i) => !(i === 0 && glyph && !node.mark)).map((n) => `$${n}`);
    // A move number and its move stay on one line.
    const prefix = white ? `${number}. ` : forceNumber ? `${number}... ` : '';
    tokens.push(prefix + node.san + glyph, ...rest);
    const comment = commentOf(node);
    if (comment) tokens.push(comment);
    return comment !== '';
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
  const opening = commentOf(tree.root);
  if (opening) tokens.push(opening);
  line(tree.root, true);
  tokens.push(all.Result);
  const lines = [];
  let current = '';
  // A variation's "(" goes on the line of its first move.
  const joined = tokens.reduce((out, token) => {
    if (out.length > 0 && out[out.length - 1] === '(') out[out.length - 1] += token;
    else out.push(token);
    return out;
  }, /** @type {string[]} */ ([]));
  for (const token of joined) {
    const glue = current === '' || token === ')' ? '' : ' ';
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
