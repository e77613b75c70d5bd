// Reading the engine's UCI output: the lines the page relies on are parsed here and nowhere
// else (test/uci-lines.test.mjs holds captured engine lines for each of them).

/**
 * @typedef {{ kind: 'cp' | 'mate', value: number, bound: '' | 'lower' | 'upper' }} Score
 *   A score from the side to move's point of view: centipawns, or moves to mate (negative when
 *   the side to move is mated).
 * @typedef {{ depth?: number, seldepth?: number, multipv: number, score?: Score, nodes?: number,
 *   nps?: number, time?: number, hashfull?: number, pv: string[] }} Info
 * @typedef {{ name: string, type: string, default?: string, min?: number, max?: number,
 *   vars: string[] }} Option
 * @typedef {{ move: string, share: number }} BookMove
 */

const NUMBER_FIELDS = ['depth', 'seldepth', 'multipv', 'nodes', 'nps', 'time', 'hashfull'];
const UCI_MOVE = /^[a-h][1-8][a-h][1-8][qrbn]?$/;

/** @param {string} text */
export function words(text) {
  return text.trim().split(/\s+/).filter(Boolean);
}

/** @param {string} move */
export function isUciMove(move) {
  return UCI_MOVE.test(move);
}

/**
 * An "info" line with search figures (not "info string"), or null. A line without "multipv"
 * belongs to line 1.
 * @param {string} text
 * @returns {Info | null}
 */
export function parseInfo(text) {
  const w = words(text);
  if (w[0] !== 'info' || w.includes('string')) return null;
  /** @type {Info} */
  const info = { multipv: 1, pv: [] };
  for (let i = 1; i < w.length; ++i) {
    const key = w[i];
    if (NUMBER_FIELDS.includes(key)) {
      const value = Number(w[i + 1]);
      if (Number.isFinite(value)) /** @type {Record<string, any>} */ (info)[key] = value;
      i += 1;
    } else if (key === 'score') {
      const kind = w[i + 1];
      const value = Number(w[i + 2]);
      if ((kind === 'cp' || kind === 'mate') && Number.isFinite(value)) {
        info.score = { kind, value, bound: '' };
        i += 2;
        if (w[i + 1] === 'lowerbound' || w[i + 1] === 'upperbound') {
          info.score.bound = w[i + 1] === 'lowerbound' ? 'lower' : 'upper';
          i += 1;
        }
      }
    } else if (key === 'lowerbound' || key === 'upperbound') {
      if (info.score) info.score.bound = key === 'lowerbound' ? 'lower' : 'upper';
    } else if (key === 'pv') {
      info.pv = w.slice(i + 1).filter(isUciMove);
      break;
    }
  }
  return info;
}

/**
 * "bestmove M [ponder P]": the move, or '' when there is none ("0000", "(none)"); null for any
 * other line.
 * @param {string} text
 */
export function parseBestMove(text) {
  const w = words(text);
  if (w[0] !== 'bestmove') return null;
  return w[1] && isUciMove(w[1]) ? w[1] : '';
}

/**
 * "option name N type T [default D] [min A] [max B] [var V]...", or null.
 * @param {string} text
 * @returns {Option | null}
 */
export function parseOption(text) {
  const w = words(text);
  if (w[0] !== 'option' || w[1] !== 'name') return null;
  const keys = ['type', 'default', 'min', 'max', 'var'];
  /** @type {Record<string, string[]>} */
  const parts = { name: [] };
  let key = 'name';
  /** @type {string[]} */
  const vars = [];
  for (const word of w.slice(2)) {
    if (keys.includes(word) && !(key === 'name' && word !== 'type')) {
      key = word;
      if (key === 'var') vars.push('');
      else parts[key] = [];
    } else if (key === 'var') {
      vars[vars.length - 1] = vars[vars.length - 1] ? `${vars[vars.length - 1]} ${word}` : word;
    } else {
      parts[key].push(word);
    }
  }
  if (!parts.type) return null;
  /** @type {Option} */
  const option = { name: parts.name.join(' '), type: parts.type.join(' '), vars };
  if (parts.default) option.default = parts.default.join(' ');
  if (parts.min && Number.isFinite(Number(parts.min[0]))) option.min = Number(parts.min[0]);
  if (parts.max && Number.isFinite(Number(parts.max[0]))) option.max = Number(parts.max[0]);
  return option;
}

/**
 * The answer to "book": "info string book e2e4 39 d2d4 36 ..." gives the moves and their shares
 * in whole percent, "info string book none" an empty list; null for any other line.
 * @param {string} text
 * @returns {BookMove[] | null}
 */
export function parseBook(text) {
  const w = words(text);
  if (w[0] !== 'info' || w[1] !== 'string' || w[2] !== 'book') return null;
  const rest = w.slice(3);
  if (rest.length === 1 && rest[0] === 'none') return [];
  if (rest.length === 0 || rest.length % 2 !== 0) return null;
  const moves = [];
  for (let i = 0; i < rest.length; i += 2) {
    if (!isUciMove(rest[i]) || !/^\d+$/.test(rest[i + 1])) return null;
    moves.push({ move: rest[i], share: Number(rest[i + 1]) });
  }
  return moves;
}

/**
 * Any other "info string" text, or null. The engine's announcement of its book moves
 * ("Bookmoves: ...") is its own note for a console and is not for the page's reader: it comes
 * back as kind 'bookmoves'; a refused position or move as kind 'refused'.
 * @param {string} text
 * @returns {{ kind: 'bookmoves' | 'refused' | 'note', text: string } | null}
 */
export function parseInfoString(text) {
  const w = words(text);
  if (w[0] !== 'info' || w[1] !== 'string' || parseBook(text)) return null;
  const rest = w.slice(2).join(' ');
  if (/^bookmoves\b/i.test(rest)) return { kind: 'bookmoves', text: rest };
  if (/^(not a legal position|illegal move)/.test(rest)) return { kind: 'refused', text: rest };
  return { kind: 'note', text: rest };
}

/**
 * "id name Torvo 1.0": the name, else null.
 * @param {string} text
 */
export function parseIdName(text) {
  const w = words(text);
  return w[0] === 'id' && w[1] === 'name' ? w.slice(2).join(' ') : null;
}
