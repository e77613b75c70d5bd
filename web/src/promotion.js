// The promotion chooser on the board: the four pieces a pawn may become, drawn as the board
// draws them in a column of squares from the promotion square towards the middle of the board
// (queen, knight, rook, bishop). A click chooses; Escape, or a press anywhere else, cancels, and
// the pawn goes back to where it stood. The pieces' pictures are those the board's style sheet
// gives its own (the font's chess signs with that piece set).

/** @typedef {'white' | 'black'} Side */

const ROLE_NAMES = /** @type {Record<string, string>} */ ({ q: 'queen', n: 'knight', r: 'rook', b: 'bishop' });
const SIGNS = /** @type {Record<string, string>} */ ({ q: '♛', n: '♞', r: '♜', b: '♝' });
// From the promotion square inwards: the most wanted first.
const COLUMN_ORDER = ['q', 'n', 'r', 'b'];
const BOARD_SQUARES = 8;
// A press that opened the chooser (the pawn put down) is not a press elsewhere.
const OPENING_PRESS_MS = 100;

/**
 * The rows (0 at the top of the board as seen) of the chooser's pieces, in COLUMN_ORDER, and
 * its column, for a pawn promoting on square with the board seen from orientation.
 * @param {string} square
 * @param {Side} orientation
 */
export function chooserPlaces(square, orientation) {
  const file = square.charCodeAt(0) - 'a'.charCodeAt(0);
  const rank = Number(square[1]) - 1;
  const column = orientation === 'white' ? file : BOARD_SQUARES - 1 - file;
  const row = orientation === 'white' ? BOARD_SQUARES - 1 - rank : rank;
  const inwards = row === 0 ? 1 : -1;
  return { column, rows: COLUMN_ORDER.map((_, i) => row + i * inwards) };
}

/**
 * The picture the board's style sheet gives a piece ("url(...)"), or "none" (the font's signs):
 * read from a piece put on a board of its own for a moment.
 * @param {string} className the piece's colour and role ("white queen")
 */
function boardPicture(className) {
  const wrap = document.createElement('div');
  wrap.className = 'cg-wrap';
  wrap.style.visibility = 'hidden';
  const piece = wrap.appendChild(document.createElement('piece'));
  piece.className = className;
  document.body.appendChild(wrap);
  const image = getComputedStyle(piece).backgroundImage;
  wrap.remove();
  return image;
}

export class PromotionChooser {
  /**
   * @param {HTMLElement} element the chooser's box, with a button for each piece (data-piece)
   * @param {{ choose: (piece: string) => void, cancel: () => void }} hooks
   */
  constructor(element, hooks) {
    this.element = element;
    this.hooks = hooks;
    this.openedAt = 0;
    // Placed over the board by the page's coordinates, whatever box the layout puts it in.
    document.body.appendChild(element);
    const label = element.querySelector('span');
    if (label) label.classList.add('visually-hidden');
    for (const button of /** @type {NodeListOf<HTMLButtonElement>} */ (element.querySelectorAll('button[data-piece]'))) {
      const role = ROLE_NAMES[button.dataset.piece || ''];
      button.setAttribute('aria-label', `Promote to a ${role}`);
      button.title = role[0].toUpperCase() + role.slice(1);
      button.textContent = '';
      button.appendChild(document.createElement('piece')).className = role;
      button.addEventListener('click', () => {
        this.close();
        hooks.choose(/** @type {string} */ (button.dataset.piece));
      });
    }
    document.addEventListener('keydown', (event) => {
      if (this.isOpen() && event.key === 'Escape') {
        event.preventDefault();
        this.cancel();
      }
    });
    document.addEventListener('pointerdown', (event) => {
      if (!this.isOpen() || performance.now() - this.openedAt < OPENING_PRESS_MS) return;
      if (!element.contains(/** @type {Node} */ (event.target))) this.cancel();
    }, { capture: true });
  }

  isOpen() {
    return !this.element.hidden;
  }

  /**
   * Shows the pieces of colour over the board at square.
   * @param {string} square
   * @param {Side} colour
   * @param {HTMLElement} board the board's squares (their box on the screen)
   * @param {Side} orientation
   */
  open(square, colour, board, orientation) {
    const box = board.getBoundingClientRect();
    const size = box.width / BOARD_SQUARES;
    const { column, rows } = chooserPlaces(square, orientation);
    const top = Math.min(...rows);
    Object.assign(this.element.style, {
      position: 'absolute', left: `${box.left + window.scrollX + column * size}px`, top: `${box.top + window.scrollY + top * size}px`,
      width: `${size}px`, height: `${COLUMN_ORDER.length * size}px`,
    });
    for (const button of /** @type {NodeListOf<HTMLButtonElement>} */ (this.element.querySelectorAll('button[data-piece]'))) {
      const row = rows[COLUMN_ORDER.indexOf(button.dataset.piece || '')];
      Object.assign(button.style, { top: `${(row - top) * size}px`, width: `${size}px`, height: `${size}px` });
      const piece = button.dataset.piece || '';
      const drawn = /** @type {HTMLElement} */ (button.firstElementChild);
      drawn.className = `${colour} ${ROLE_NAMES[piece]}`;
      const image = boardPicture(drawn.className);
      drawn.style.backgroundImage = image;
      drawn.textContent = image === 'none' ? SIGNS[piece] : '';
    }
    this.element.hidden = false;
    this.openedAt = performance.now();
    /** @type {HTMLElement | null} */ (this.element.querySelector('button[data-piece="q"]'))?.focus();
  }

  close() {
    this.element.hidden = true;
  }

  cancel() {
    this.close();
    this.hooks.cancel();
  }
}
