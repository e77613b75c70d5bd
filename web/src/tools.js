// The page's daily tools, wired to their controls: copy the FEN, copy a share link and open one,
// promote and delete variations in the move list, the threat view, the keys (hotkeys.js) and
// the review graph's label (graphtip.js). What they change goes through the controller.
import { $, app, settings } from './app.js';
import { deleteFrom, flip, goTo, navigate, openShared, playBest, promoteVariation, setSetting, toggleThreat } from './controller.js';
import { messageOf } from './errors.js';
import { labelGraph } from './graphtip.js';
import { listenForKeys, variationStep } from './hotkeys.js';
import { shareHash, sharedTree } from './share.js';

/**
 * Puts text on the clipboard: by the clipboard API, else (refused: no permission, no secure
 * page) by the browser's copy command on a hidden text box. False when both are refused.
 * @param {string} text
 */
export async function copyText(text) {
  try {
    await navigator.clipboard.writeText(text);
    return true;
  } catch {
    const box = document.createElement('textarea');
    box.value = text;
    box.setAttribute('readonly', '');
    box.className = 'visually-hidden';
    document.body.appendChild(box);
    box.select();
    let copied;
    try {
      copied = document.execCommand('copy');
    } catch {
      copied = false;
    }
    box.remove();
    return copied;
  }
}

/** Selects an element's text, for a copy by hand. @param {HTMLElement} element */
function selectText(element) {
  const range = document.createRange();
  range.selectNodeContents(element);
  const selection = getSelection();
  if (selection) {
    selection.removeAllRanges();
    selection.addRange(range);
  }
}

/** The page's address with the share link of the line looked at. */
export function shareLink() {
  return `${location.origin}${location.pathname}${location.search}#${shareHash(app.tree)}`;
}

/** @param {string} what @param {string} text @param {HTMLElement | null} shown where the text is on the page */
async function copied(what, text, shown) {
  const note = $('tools-note');
  if (await copyText(text)) {
    note.textContent = `${what} copied`;
    return;
  }
  if (shown) selectText(shown);
  note.textContent = shown ? `The browser refused the copy: the ${what} is selected, copy it with Ctrl+C` : `The browser refused the copy: ${text}`;
}

$('copy-fen').addEventListener('click', () => copied('FEN', app.tree.current.fen, $('fen')));
$('copy-link').addEventListener('click', () => copied('link', shareLink(), null));
$('promote-variation').addEventListener('click', () => promoteVariation(app.tree.current));
$('delete-move').addEventListener('click', () => deleteFrom(app.tree.current));
$('threat').addEventListener('click', () => toggleThreat());

/**
 * Opens the share link in the page's address, if it has one; the address loses it then (a reload
 * keeps the game as played on from there). A broken link is said under the import box.
 */
export function openSharedAddress() {
  let tree;
  try {
    tree = sharedTree(location.hash);
  } catch (problem) {
    $('import-error').textContent = `Not opened: the link is broken, ${messageOf(problem)}`;
    $('import-error').hidden = false;
    // The import box is in the PGN panel, which is closed until opened.
    $('pgn-panel').open = true;
    return;
  }
  if (!tree) return;
  history.replaceState(null, '', `${location.pathname}${location.search}`);
  openShared(tree);
}

window.addEventListener('hashchange', () => openSharedAddress());

/** @param {-1 | 1} step */
function toVariation(step) {
  const node = variationStep(app.tree.current, step);
  if (node) goTo(node);
}

listenForKeys({
  start: () => navigate('start'),
  back: () => navigate('back'),
  forward: () => navigate('forward'),
  end: () => navigate('end'),
  up: () => toVariation(-1),
  down: () => toVariation(1),
  best: () => playBest(),
  engine: () => {
    if (app.engineReady) setSetting('analysing', !settings.analysing);
  },
  threat: () => toggleThreat(),
  flip: () => flip(),
  type: () => $('move-input').focus(),
});

labelGraph($('graph'), () => [app.tree.root, ...app.tree.mainline()]);
