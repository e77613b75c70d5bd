// The page's state: the settings, the game, the clocks, the review and the engine, shared by the
// page's modules, and the questions about the game they all ask (whose move, is it over, may the
// person move). What was saved before a reload is restored here.
import { rulesOf } from './chess960.js';
import { Clocks } from './clock.js';
import { GameTree, boardEndText, boardResult } from './gametree.js';
import { DEFAULT_REVIEW_NODES, judge } from './review.js';
import { Sounds } from './sound.js';
import { loadState } from './storage.js';
import { messageOf } from './errors.js';

/**
 * @typedef {import('./gametree.js').GameNode} GameNode
 * @typedef {import('./panels.js').Line} Line
 * @typedef {import('./review.js').ReviewRun} ReviewRun
 * @typedef {import('./engine.js').Engine} Engine
 * @typedef {import('./scheduler.js').Scheduler} Scheduler
 */

// Milliseconds from the start of the navigation: the board drawn, the engine loaded (book
// fetched, WebAssembly compiled), the engine's answer to "isready" (the board can be played).
export const timings = { boardShown: /** @type {number | null} */ (null), engineLoaded: /** @type {number | null} */ (null),
  engineReady: /** @type {number | null} */ (null) };
export const $ = (/** @type {string} */ id) => /** @type {any} */ (document.getElementById(id));

const saved = loadState();
export const settings = {
  side: 'white', // the colour the person plays: 'white', 'black' or 'both'
  timeControl: 'move-1000',
  strength: 0, // index into the strength levels (0: full strength)
  multiPv: 3,
  analysing: false,
  muted: false,
  orientation: /** @type {'white' | 'black'} */ ('white'),
  branch: 'variation',
  reviewNodes: DEFAULT_REVIEW_NODES, // the nodes of a review's search of each position
  showThinking: false, // the engine's lines while it thinks about its move in a game against it
  analysisLimit: '', // '' until stopped, 'depth-N' or 'time-MS'
  hashMb: 0, // the engine's table in MB (0: the engine's default)
  threads: 0, // the engine's threads (0: the engine's default)
  premoves: true, // a move made while the engine thinks, played when it has moved
  boardTheme: 'brown', // the squares' colours: 'brown', 'blue' or 'green'
  pieceSet: 'cburnett', // 'cburnett' (drawn pieces) or 'glyphs' (the chess signs of the font)
  variant: 'standard', // what a new game is: 'standard' or 'chess960'
  start960: '', // a Chess960 new game's start position, 0 to 959 ('': a random one)
  threat: false, // the threat view: the opponent's best move if it were their turn
  ...(saved ? saved.settings : {}),
};

/** @typedef {typeof settings} Settings */

export const app = {
  tree: new GameTree(),
  /** @type {Clocks | null} */
  clocks: null,
  /** @type {ReviewRun | null} */
  reviewRun: null,
  /** @type {ReturnType<typeof judge> | null} */
  reviewSummary: null,
  /** The engine's lines for one position: node id, lines by number. */
  shown: { nodeId: -1, multiPv: 0, lines: /** @type {Map<number, Line>} */ (new Map()), stats: '',
    kind: /** @type {'move' | 'analysis'} */ ('analysis') },
  engineReady: false,
  /** The key of the last analysis that ended by its own limit (depth or time). */
  analysisDone: '',
  /** @type {import('./learn.js').Lesson | null} learning from the review's marked moves */
  lesson: null,
  /** The board is being set up in the editor: no moves, no engine work. */
  editing: false,
  /** @type {Engine | null} */
  engine: null,
  /** @type {Scheduler | null} */
  scheduler: null,
  /** What the screen reader is told of the last move. */
  announce: '',
  /** @type {Map<string, import('./openings.js').Opening> | null} the opening names, once loaded */
  openings: null,
  /** @type {string[]} games of the last PGN imported */
  importedGames: [],
  /** @type {Map<string, import('./threat.js').Threat>} the threats found, by the FEN searched (threat.js) */
  threats: new Map(),
  /** The node whose best move is to be played once the engine has found it (space), or -1. */
  bestAsked: -1,
};
try {
  if (saved && saved.game) app.tree = GameTree.load(saved.game);
  if (saved && saved.clocks) app.clocks = Clocks.load(saved.clocks);
} catch (error) {
  console.warn(`the saved game could not be restored: ${messageOf(error)}`);
}
app.reviewSummary = app.tree.mainline().some((n) => n.eval) ? judge(app.tree) : null;

/** @type {Map<string, { san: string, share: number }[]>} book moves by FEN */
export const bookCache = new Map();
export const sounds = new Sounds(settings.muted);

export function engineColour() {
  if (settings.side === 'white') return 'b';
  if (settings.side === 'black') return 'w';
  return null;
}

/** @param {GameNode} node */
export const turnOf = (node) => /** @type {'w' | 'b'} */ (node.fen.split(' ')[1]);

/** @type {WeakMap<GameNode, { result: string, text: string } | null>} */
const ruleEnds = new WeakMap();

/** The end of the game at the node by the rules of the board, or null. @param {GameNode} node */
export function ruleEnd(node) {
  // A node's position and the moves before it never change: the rules' verdict is kept.
  let verdict = ruleEnds.get(node);
  if (verdict === undefined) {
    const chess = app.tree.chessAt(node);
    const text = boardEndText(chess);
    verdict = text ? { result: /** @type {string} */ (boardResult(chess)), text } : null;
    ruleEnds.set(node, verdict);
  }
  return verdict;
}

/** The end of the game at the node, by the rules or (at the end of the main line) by flag or resignation. */
export function endAt(node = app.tree.current) {
  const verdict = ruleEnd(node);
  if (verdict) return verdict;
  if (app.tree.ending && node === app.tree.lineEnd(app.tree.root)) return app.tree.ending;
  return null;
}

/** The sides whose mistakes a lesson goes through: the person's, or both when they play both. */
export function learnerSides() {
  const colour = engineColour();
  return /** @type {('w' | 'b')[]} */ (colour ? [colour === 'w' ? 'b' : 'w'] : ['w', 'b']);
}

/** A lesson asks for a move in the position looked at. */
export function lessonHere() {
  const lesson = app.lesson;
  return Boolean(lesson && lesson.items[lesson.index].parent === app.tree.current && lesson.state !== 'right' && lesson.state !== 'shown');
}

/** The person's game against the engine goes on at the current node. */
export function engineToMove() {
  const colour = engineColour();
  return Boolean(colour && app.engineReady && turnOf(app.tree.current) === colour && app.tree.current.children.length === 0 &&
    !endAt() && !app.reviewRun);
}

export function movableColour() {
  if (app.editing) return undefined;
  // A lesson's position takes a move from the side that erred, whoever it is.
  if (lessonHere()) return turnOf(app.tree.current) === 'w' ? 'white' : 'black';
  if (!app.engineReady && settings.side !== 'both') return undefined;
  if (endAt() || engineToMove()) return undefined;
  if (engineColour() && turnOf(app.tree.current) === engineColour()) return undefined;
  return turnOf(app.tree.current) === 'w' ? 'white' : 'black';
}

export function legalDests() {
  const dests = new Map();
  for (const move of rulesOf(app.tree.current.fen).moves({ verbose: true })) {
    if (!dests.has(move.from)) dests.set(move.from, []);
    dests.get(move.from).push(move.to);
    // Castling is also the king put on its rook (the board turns that into the castling move); a
    // Chess960 castling is only that.
    if (/[kq]/.test(move.flags) && !app.tree.chess960) dests.get(move.from).push(`${move.flags.includes('k') ? 'h' : 'a'}${move.to[1]}`);
  }
  return dests;
}

export function branchMode() {
  return settings.side === 'both' ? settings.branch : 'replace';
}

/**
 * The engine's thinking about its own move is kept from the person it plays (it would give its
 * plan away) unless they ask for it, or turn the analysis on.
 */
function thinkingShown() {
  return app.shown.kind !== 'move' || settings.showThinking || settings.analysing;
}

/** The search statistics of the position looked at ("depth 12/18 · 1,234 nodes · ..."). */
export function currentStats() {
  return app.shown.nodeId === app.tree.current.id && thinkingShown() ? app.shown.stats : '';
}

export function currentLines() {
  if (app.shown.nodeId !== app.tree.current.id || !thinkingShown()) return [];
  return [...app.shown.lines.values()].sort((a, b) => a.multipv - b.multipv);
}
