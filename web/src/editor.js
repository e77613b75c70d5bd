// The board editor: pieces placed from a palette and removed, dragged about or off the board;
// the side to move, the castling rights (offered only with king and rook at home) and the en
// passant square (offered only behind a pawn that may just have moved two squares). "Play from
// here" checks the position as the FEN box does (position.js) before the game starts from it.
import { fenProblem } from './position.js';

/** @typedef {{ role: string, color: 'white' | 'black' }} Piece */

export const EMPTY_PLACEMENT = '8/8/8/8/8/8/8/8';

/**
 * The pieces of a FEN's first field by square: { e1: 'K', ... }.
 * @param {string} placement
 * @returns {Record<string, string>}
 */
export function piecesOf(placement) {
  /** @type {Record<string, string>} */
  const pieces = {};
  placement.split('/').forEach((row, i) => {
    let file = 0;
    for (const c of row) {
      if (/\d/.test(c)) file += Number(c);
      else pieces[`${'abcdefgh'[file++]}${8 - i}`] = c;
    }
  });
  return pieces;
}

/**
 * The castling rights that the placement allows (king and rook on their squares).
 * @param {string} placement
 */
export function possibleCastling(placement) {
  const p = piecesOf(placement);
  return [['K', 'e1', 'h1', 'K', 'R'], ['Q', 'e1', 'a1', 'K', 'R'], ['k', 'e8', 'h8', 'k', 'r'], ['q', 'e8', 'a8', 'k', 'r']]
    .filter(([, king, rook, k, r]) => p[king] === k && p[rook] === r).map(([right]) => right);
}

/**
 * The squares en passant may take on: behind a pawn of the side not to move that stands on its
 * fourth rank with the two squares behind it empty.
 * @param {string} placement
 * @param {'w' | 'b'} turn
 */
export function possiblePassant(placement, turn) {
  const p = piecesOf(placement);
  const [pawn, rank, over, from] = turn === 'w' ? ['p', '5', '6', '7'] : ['P', '4', '3', '2'];
  return [...'abcdefgh'].filter((f) => p[f + rank] === pawn && !p[f + over] && !p[f + from]).map((f) => f + over);
}

/**
 * The FEN of the editor's choices, with the rights and square the placement cannot have left out.
 * @param {string} placement
 * @param {'w' | 'b'} turn
 * @param {string[]} castling
 * @param {string} passant
 */
export function editedFen(placement, turn, castling, passant) {
  const possible = possibleCastling(placement);
  const rights = 'KQkq'.split('').filter((r) => castling.includes(r) && possible.includes(r)).join('') || '-';
  const square = possiblePassant(placement, turn).includes(passant) ? passant : '-';
  return `${placement} ${turn} ${rights} ${square} 0 1`;
}

export class Editor {
  /**
   * @param {HTMLElement} panel the editor's controls
   * @param {{ ground: () => any, done: (fen: string) => void, closed: () => void }} hooks
   *   ground: the chessground of the board; done: a position to play from; closed: editing ended
   */
  constructor(panel, hooks) {
    this.panel = panel;
    this.hooks = hooks;
    /** @type {Piece | 'delete' | null} the palette's choice (null: pieces are dragged) */
    this.tool = null;
    this.open = false;
    this.q = (/** @type {string} */ selector) => /** @type {any} */ (panel.querySelector(selector));
    for (const button of panel.querySelectorAll('[data-tool]')) {
      button.addEventListener('click', () => this.choose(/** @type {HTMLElement} */ (button).dataset.tool || ''));
    }
    this.q('[data-action="start"]').addEventListener('click', () => this.load('rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1'));
    this.q('[data-action="clear"]').addEventListener('click', () => this.load(`${EMPTY_PLACEMENT} w - - 0 1`));
    this.q('[data-action="done"]').addEventListener('click', () => this.finish());
    this.q('[data-action="cancel"]').addEventListener('click', () => this.close());
    for (const input of panel.querySelectorAll('select, input')) input.addEventListener('change', () => this.refresh());
  }

  /** Opens the editor on a position. @param {string} fen */
  start(fen) {
    this.open = true;
    this.panel.hidden = false;
    this.q('.editor-error').hidden = true;
    this.load(fen);
    this.choose('');
  }

  /** @param {string} fen */
  load(fen) {
    const [placement, turn, castling, passant] = fen.split(' ');
    this.q('[name="turn"]').value = turn;
    for (const box of this.panel.querySelectorAll('[name="castling"]')) {
      /** @type {HTMLInputElement} */ (box).checked = castling.includes(/** @type {HTMLInputElement} */ (box).value);
    }
    this.passant = passant;
    this.hooks.ground().set({ fen: placement, lastMove: undefined, check: false });
    this.refresh();
  }

  /** The palette: '' to drag pieces, 'delete', or a piece as "white-queen". @param {string} tool */
  choose(tool) {
    if (tool === 'delete') this.tool = 'delete';
    else if (tool) {
      const [color, role] = tool.split('-');
      this.tool = { color: /** @type {'white' | 'black'} */ (color), role };
    } else this.tool = null;
    for (const button of this.panel.querySelectorAll('[data-tool]')) {
      button.setAttribute('aria-pressed', String(/** @type {HTMLElement} */ (button).dataset.tool === tool));
    }
    const ground = this.hooks.ground();
    ground.selectSquare(null);
    // Dragging is for the drag tool alone: with a piece or delete chosen a click places or removes.
    ground.set({ movable: { free: true, color: this.tool ? undefined : 'both', dests: undefined } });
  }

  /** A square clicked on the board while editing. @param {string} key */
  clicked(key) {
    if (!this.open || !this.tool) return;
    const ground = this.hooks.ground();
    const diff = new Map([[key, this.tool === 'delete' ? undefined : { ...this.tool }]]);
    ground.setPieces(diff);
    ground.selectSquare(null);
    this.refresh();
  }

  placement() {
    return /** @type {string} */ (this.hooks.ground().getFen());
  }

  fen() {
    const turn = /** @type {'w' | 'b'} */ (this.q('[name="turn"]').value);
    const castling = [...this.panel.querySelectorAll('[name="castling"]:checked')].map((b) => /** @type {HTMLInputElement} */ (b).value);
    const passantSelect = this.q('[name="passant"]');
    return editedFen(this.placement(), turn, castling, passantSelect.value || this.passant || '-');
  }

  /** Offers the castling rights and en passant squares the placement allows, and shows the FEN. */
  refresh() {
    if (!this.open) return;
    const placement = this.placement();
    const turn = /** @type {'w' | 'b'} */ (this.q('[name="turn"]').value);
    const possible = possibleCastling(placement);
    for (const box of this.panel.querySelectorAll('[name="castling"]')) {
      const input = /** @type {HTMLInputElement} */ (box);
      input.disabled = !possible.includes(input.value);
      if (input.disabled) input.checked = false;
    }
    const select = this.q('[name="passant"]');
    const wanted = select.value || this.passant || '-';
    this.passant = '';
    select.textContent = '';
    for (const square of ['-', ...possiblePassant(placement, turn)]) {
      const option = document.createElement('option');
      option.value = square;
      option.textContent = square === '-' ? 'none' : square;
      select.appendChild(option);
    }
    select.value = [...select.options].some((o) => o.value === wanted) ? wanted : '-';
    this.q('.editor-fen').textContent = this.fen();
  }

  finish() {
    const fen = this.fen();
    const problem = fenProblem(fen);
    const error = this.q('.editor-error');
    if (problem) {
      error.textContent = `Not a position to play from: ${problem}`;
      error.hidden = false;
      return;
    }
    this.close();
    this.hooks.done(fen);
  }

  close() {
    this.open = false;
    this.panel.hidden = true;
    this.tool = null;
    this.hooks.ground().set({ movable: { free: false } });
    this.hooks.closed();
  }
}
