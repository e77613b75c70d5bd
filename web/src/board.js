// The board on the page: chessground draws it and takes the mouse and touch moves; this module
// adds the promotion chooser (promotion.js), the engine's arrows and the board's description for screen
// readers (every piece by its square, and the last move announced).
import { Chessground } from '@lichess-org/chessground';
import { isChess960Fen, rulesOf } from './chess960.js';
import { PromotionChooser } from './promotion.js';

/**
 * @typedef {'white' | 'black'} Side
 * @typedef {{ orig: string, dest?: string, brush: string, modifiers?: { lineWidth?: number } }} Arrow  no dest: a circle
 */

/** @type {Record<string, string>} */
const ROLE_NAMES = { p: 'pawn', n: 'knight', b: 'bishop', r: 'rook', q: 'queen', k: 'king' };
const ORDER = 'kqrbnp';

/**
 * The pieces of a position in words: "White: king g1, queen d1, pawns a2, b2. Black: ...".
 * @param {string} fen
 */
export function describePieces(fen) {
  const chess = rulesOf(fen);
  /** @type {Record<string, Record<string, string[]>>} */
  const byColour = { w: {}, b: {} };
  for (const row of chess.board()) {
    for (const square of row) {
      if (!square) continue;
      (byColour[square.color][square.type] ||= []).push(square.square);
    }
  }
  const side = (/** @type {'w' | 'b'} */ c) => {
    const parts = [];
    for (const type of ORDER) {
      const squares = byColour[c][type];
      if (!squares) continue;
      const name = ROLE_NAMES[type] + (squares.length > 1 ? 's' : '');
      parts.push(`${name} ${squares.sort().join(', ')}`);
    }
    return `${c === 'w' ? 'White' : 'Black'}: ${parts.join('; ')}`;
  };
  return `${side('w')}. ${side('b')}.`;
}

export class BoardView {
  /**
   * @param {HTMLElement} element the board's box
   * @param {{ onMove: (move: { from: string, to: string, promotion?: string }) => void,
   *   promotion: HTMLElement, described: HTMLElement, announced: HTMLElement }} parts
   */
  constructor(element, parts) {
    this.element = element;
    this.parts = parts;
    /** @type {{ from: string, to: string } | null} */
    this.pendingPromotion = null;
    this.fen = '';
    /** @type {Parameters<BoardView['show']>[0] | null} the last view drawn, drawn again when a promotion is cancelled */
    this.view = null;
    this.ground = Chessground(element, {
      coordinates: true,
      movable: { free: false, showDests: true, events: { after: (from, to, meta) => this.onBoardMove(from, to, Boolean(meta && meta.premove)) } },
      draggable: { enabled: true, showGhost: true },
      premovable: { enabled: false },
      highlight: { lastMove: true, check: true },
      animation: { enabled: true, duration: 120 },
      drawable: { enabled: true, visible: true },
      events: { select: (key) => this.onSelect(key), change: () => this.onChange() },
    });
    /** While the board is edited: the editor draws the board and hears its clicks and changes. */
    this.editing = false;
    /** @type {(key: string) => void} */
    this.onSelect = () => {};
    this.onChange = () => {};
    // chessground's own elements mean nothing to a screen reader: the box is described instead.
    element.setAttribute('role', 'img');
    this.hideInside();
    this.chooser = new PromotionChooser(parts.promotion, {
      choose: (piece) => {
        const move = this.pendingPromotion;
        this.closePromotion();
        if (move) parts.onMove({ ...move, promotion: piece });
      },
      // The pawn goes back: the board is drawn again as it was before the move.
      cancel: () => {
        this.closePromotion();
        if (this.view) this.show(this.view);
      },
    });
    // chessground keeps the board's place on the screen until a scroll or a resize tells it
    // otherwise, and the scroll is told a frame late: anything above the board growing, or a click
    // in the frame the page scrolled in, would land on another square. Each press reads the place
    // afresh, before chessground's own listeners on the board inside.
    for (const press of ['mousedown', 'touchstart']) {
      element.addEventListener(press, () => this.ground.state.dom.bounds.clear(), { capture: true, passive: true });
    }
    // The board follows its box's size (a turned phone, a narrower window).
    let width = element.offsetWidth;
    new ResizeObserver(() => {
      if (element.offsetWidth > 0 && element.offsetWidth !== width) {
        width = element.offsetWidth;
        this.ground.redrawAll();
        this.hideInside();
      }
    }).observe(element);
  }

  /**
   * Hands the board to an editor (or takes it back): pieces move freely, a piece dragged off the
   * board goes, no arrows or last move are drawn.
   * @param {boolean} on
   * @param {{ select: (key: string) => void, change: () => void }} [hooks]
   */
  edit(on, hooks) {
    this.editing = on;
    this.onSelect = on && hooks ? hooks.select : () => {};
    this.onChange = on && hooks ? hooks.change : () => {};
    this.closePromotion();
    this.ground.cancelPremove();
    this.ground.setAutoShapes([]);
    this.ground.set({ draggable: { deleteOnDropOff: on }, movable: { free: on, color: on ? 'both' : undefined }, lastMove: undefined });
    if (!on) this.fen = '';
  }

  /** The pieces and squares chessground draws (images) are hidden from screen readers. */
  hideInside() {
    for (const inner of this.element.children) inner.setAttribute('aria-hidden', 'true');
  }

  /** @param {string} from @param {string} to @param {boolean} [premove] a premove played now */
  onBoardMove(from, to, premove = false) {
    const chess = rulesOf(this.fen);
    const piece = chess.get(/** @type {any} */ (from));
    const target = chess.get(/** @type {any} */ (to));
    if (piece && piece.type === 'k' && target && target.type === 'r' && target.color === piece.color) {
      // The king put on its own rook: castling on that side (in Chess960 that is the move itself).
      this.parts.onMove(isChess960Fen(this.fen) ? { from, to } : { from, to: `${to[0] === 'h' ? 'g' : 'c'}${to[1]}` });
      return;
    }
    if (piece && piece.type === 'p' && (to[1] === '8' || to[1] === '1')) {
      // A premove cannot wait for a choice: it becomes a queen.
      if (premove) {
        this.parts.onMove({ from, to, promotion: 'q' });
        return;
      }
      this.pendingPromotion = { from, to };
      const squares = /** @type {HTMLElement} */ (this.element.querySelector('cg-board') || this.element);
      this.chooser.open(to, piece.color === 'w' ? 'white' : 'black', squares, this.ground.state.orientation);
      return;
    }
    this.parts.onMove({ from, to });
  }

  closePromotion() {
    this.pendingPromotion = null;
    this.chooser.close();
  }

  /**
   * @param {{ fen: string, lastMove?: [string, string], check: boolean, movable: Side | undefined,
   *   dests: Map<string, string[]>, orientation: Side, arrows: Arrow[], announce?: string,
   *   premoveFor?: Side }} view  premoveFor: the side that may premove while the other moves
   */
  show(view) {
    if (this.editing) return;
    this.view = view;
    if (view.fen !== this.fen) this.closePromotion();
    this.fen = view.fen;
    const turn = view.fen.split(' ')[1] === 'w' ? 'white' : 'black';
    this.ground.set({
      fen: view.fen,
      orientation: view.orientation,
      turnColor: turn,
      check: view.check,
      lastMove: /** @type {any} */ (view.lastMove),
      movable: { color: view.movable || view.premoveFor, dests: /** @type {any} */ (view.dests) },
      premovable: { enabled: Boolean(view.premoveFor || view.movable) },
    });
    // A premove waits for its side's turn, then is played if it is legal (else it is dropped).
    if (!view.premoveFor && !view.movable) this.ground.cancelPremove();
    else if (view.movable) this.ground.playPremove();
    const square = /^[a-h][1-8]$/;
    const arrows = view.arrows.filter((a) => square.test(a.orig) && (a.dest === undefined || (square.test(a.dest) && a.orig !== a.dest)));
    // A board not laid out (no size yet) cannot place arrows: they come with the next drawing.
    this.ground.setAutoShapes(/** @type {any} */ (this.element.offsetWidth > 0 ? arrows : []));
    const label = `Chess board, seen from ${view.orientation}. ${describePieces(view.fen)} ${turn === 'white' ? 'White' : 'Black'} to move.`;
    this.element.setAttribute('aria-label', label);
    this.hideInside();
    this.parts.described.textContent = label;
    if (view.announce !== undefined && this.parts.announced.textContent !== view.announce) {
      this.parts.announced.textContent = view.announce;
    }
  }
}
