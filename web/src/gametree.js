// The game on the page: a tree of moves from a start position, with the position being looked at
// (the current node). The main line is the chain of first children; other children are
// variations. Moves are checked by chess.js (with Chess960's castling from chess960.js); the tree keeps each node's SAN, UCI and FEN, and
// what a review found there.
import { Chess960, isChess960Fen, isChess960Variant, rulesOf } from './chess960.js';
import { playUci } from './notation.js';

export const START_FEN = 'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1';

/**
 * @typedef {import('./uci.js').Score} Score
 * @typedef {{ score: Score, best: string, depth: number }} NodeEval  score from White's side
 * @typedef {'inaccuracy' | 'mistake' | 'blunder'} Mark
 * @typedef {{ comment?: string, nags?: number[], commands?: string[] }} Notes  what a PGN said
 *   of a move: its comment, its NAGs ($1 "!", $2 "?"...) and its commands ("%clk 0:02:59")
 * @typedef {{ id: number, san: string, uci: string, fen: string, ply: number,
 *   parent: GameNode | null, children: GameNode[], eval?: NodeEval, mark?: Mark,
 *   drop?: number } & Notes} GameNode
 * @typedef {{ san: string, children: SavedNode[], eval?: NodeEval } & Notes} SavedNode
 */

/** @type {(keyof Notes)[]} */
export const NOTE_FIELDS = ['comment', 'nags', 'commands'];

let nextId = 1;

/**
 * @param {string} fen @param {GameNode | null} parent @param {string} san @param {string} uci
 * @returns {GameNode}
 */
function makeNode(fen, parent, san, uci) {
  return { id: nextId++, san, uci, fen, ply: parent ? parent.ply + 1 : 0, parent, children: [] };
}

export class GameTree {
  /**
   * @param {string} [startFen]
   * @param {Record<string, string>} [headers] PGN tags of an imported game
   * @param {boolean} [chess960] a Chess960 game (so is one whose tags or start position say it)
   */
  constructor(startFen = START_FEN, headers = {}, chess960 = false) {
    /** Castling is Chess960's: the positions keep their rights in Shredder-FEN. */
    this.chess960 = chess960 || isChess960Variant(headers.Variant) || isChess960Fen(startFen);
    this.startFen = (this.chess960 ? new Chess960(startFen) : rulesOf(startFen)).fen();
    this.headers = { ...headers };
    /** @type {GameNode} */
    this.root = makeNode(this.startFen, null, '', '');
    this.root.ply = 0;
    this.current = this.root;
    /** How the game ended outside the rules of the board ("White resigns", "Black wins on time"). */
    this.ending = /** @type {{ result: string, text: string } | null} */ (null);
    /** @type {string[]} what a PGN read into the tree had that it could not keep */
    this.dropped = [];
  }

  /** @param {GameNode} node the nodes from the root's first move to node */
  path(node = this.current) {
    const nodes = [];
    for (let n = node; n.parent; n = n.parent) nodes.push(n);
    return nodes.reverse();
  }

  mainline() {
    const nodes = [];
    for (let n = this.root; n.children.length > 0; n = n.children[0]) nodes.push(n.children[0]);
    return nodes;
  }

  /** @param {GameNode} node */
  isMainline(node) {
    for (let n = node; n.parent; n = n.parent) if (n.parent.children[0] !== n) return false;
    return true;
  }

  /** The last node of the line through node (following first children). */
  lineEnd(node = this.current) {
    let n = node;
    while (n.children.length > 0) n = n.children[0];
    return n;
  }

  /** @param {GameNode} node the rules with the game up to node (they know repetitions) */
  chessAt(node = this.current) {
    const chess = rulesOf(this.startFen);
    for (const n of this.path(node)) chess.move(n.san);
    return chess;
  }

  /** @param {GameNode} node */
  uciMoves(node = this.current) {
    return this.path(node).map((n) => n.uci);
  }

  /** @param {number} id */
  find(id) {
    const stack = [this.root];
    while (stack.length > 0) {
      const n = /** @type {GameNode} */ (stack.pop());
      if (n.id === id) return n;
      stack.push(...n.children);
    }
    return null;
  }

  /**
   * Plays a move from the current node: a move the tree already has there is followed; a new
   * one is added after the last one, or with replace, takes the place of all that followed.
   * Returns the node reached, or null when the move is not legal.
   * @param {string | { from: string, to: string, promotion?: string }} move UCI or squares
   * @param {'variation' | 'replace'} [mode]
   */
  play(move, mode = 'variation') {
    const uci = typeof move === 'string' ? move : move.from + move.to + (move.promotion || '');
    const chess = rulesOf(this.current.fen);
    const played = playUci(chess, uci);
    if (!played) return null;
    const full = played.from + played.to + (played.promotion || '');
    const known = this.current.children.find((c) => c.uci === full);
    if (known) {
      this.current = known;
      return known;
    }
    const node = makeNode(chess.fen(), this.current, played.san, full);
    if (mode === 'replace') this.current.children = [node];
    else this.current.children.push(node);
    this.current = node;
    this.ending = null;
    return node;
  }

  /**
   * Plays a move given in SAN (keyboard entry, PGN); null when it is not legal.
   * @param {string} san
   * @param {'variation' | 'replace'} [mode]
   */
  playSan(san, mode = 'variation') {
    try {
      return this.play(rulesOf(this.current.fen).move(san), mode);
    } catch {
      return null;
    }
  }

  /**
   * Takes the node and all that follows it out of the tree; the current node moves back.
   * @param {GameNode} node
   */
  cut(node) {
    if (!node.parent) return;
    const parent = node.parent;
    parent.children = parent.children.filter((c) => c !== node);
    for (let n = /** @type {GameNode | null} */ (this.current); n; n = n.parent) {
      if (n === node) {
        this.current = parent;
        break;
      }
    }
    this.ending = null;
  }

  /**
   * Moves the variation node is in one step up: it takes the place of the line it branches from
   * (the main line, when it branches from that). False when node is on the main line.
   * @param {GameNode} node
   */
  promote(node) {
    let start = node;
    while (start.parent && start.parent.children[0] === start) start = start.parent;
    const parent = start.parent;
    if (!parent) return false;
    parent.children = [start, ...parent.children.filter((c) => c !== start)];
    this.ending = null;
    return true;
  }

  /** @param {GameNode} node */
  goTo(node) {
    this.current = node;
  }

  back() {
    if (this.current.parent) this.current = this.current.parent;
  }

  forward() {
    if (this.current.children.length > 0) this.current = this.current.children[0];
  }

  toStart() {
    this.current = this.root;
  }

  toEnd() {
    this.current = this.lineEnd(this.current);
  }

  /**
   * The result of the game at the end of the main line: "1-0", "0-1", "1/2-1/2" or "*".
   */
  result() {
    if (this.ending) return this.ending.result;
    return boardResult(this.chessAt(this.lineEnd(this.root))) || this.headers.Result || '*';
  }

  /** For the page's storage: the moves (SAN) with their review, and the start position. */
  save() {
    /** @param {GameNode} n @returns {SavedNode} */
    const saveNode = (n) => {
      /** @type {SavedNode} */
      const out = { san: n.san, children: n.children.map(saveNode) };
      if (n.eval) out.eval = n.eval;
      for (const field of NOTE_FIELDS) if (n[field] !== undefined) /** @type {any} */ (out)[field] = n[field];
      return out;
    };
    return {
      startFen: this.startFen,
      chess960: this.chess960,
      headers: this.headers,
      ending: this.ending,
      root: saveNode(this.root),
      current: this.uciMoves(),
    };
  }

  /** @param {any} saved what save() returned; throws when it does not describe a game */
  static load(saved) {
    const tree = new GameTree(saved.startFen, saved.headers || {}, Boolean(saved.chess960));
    /** @param {GameNode} node @param {SavedNode} data */
    const loadNode = (node, data) => {
      if (data.eval) node.eval = data.eval;
      for (const field of NOTE_FIELDS) if (data[field] !== undefined) /** @type {any} */ (node)[field] = data[field];
      for (const child of data.children || []) {
        tree.current = node;
        const made = tree.playSan(child.san, 'variation');
        if (!made) throw new Error(`saved move ${child.san} is not legal`);
        loadNode(made, child);
      }
    };
    loadNode(tree.root, saved.root);
    tree.current = tree.root;
    for (const uci of saved.current || []) {
      const next = tree.current.children.find((c) => c.uci === uci);
      if (!next) break;
      tree.current = next;
    }
    tree.ending = saved.ending || null;
    return tree;
  }
}

/**
 * The result that the rules give a position (with its game's history), or null while it goes on.
 * @param {import('./chess960.js').Rules} chess
 */
export function boardResult(chess) {
  if (chess.isCheckmate()) return chess.turn() === 'w' ? '0-1' : '1-0';
  if (chess.isDraw() || chess.isStalemate()) return '1/2-1/2';
  return null;
}

/** @param {import('./chess960.js').Rules} chess how the game ended by the rules, or null */
export function boardEndText(chess) {
  if (chess.isCheckmate()) return `Checkmate: ${chess.turn() === 'w' ? 'Black' : 'White'} wins`;
  if (chess.isStalemate()) return 'Stalemate: draw';
  if (chess.isInsufficientMaterial()) return 'Draw by insufficient material';
  if (chess.isThreefoldRepetition()) return 'Draw by threefold repetition';
  if (chess.isDrawByFiftyMoves()) return 'Draw by the fifty-move rule';
  return null;
}
