// What survives a reload: the settings, the board's orientation, the game with its review and
// the clocks, kept in the browser's local storage under one key.
const KEY = 'torvo-chess';
const VERSION = 1;

/** @returns {any} what was saved, or null */
export function loadState() {
  try {
    const saved = JSON.parse(localStorage.getItem(KEY) || 'null');
    return saved && saved.version === VERSION ? saved : null;
  } catch {
    return null;
  }
}

/** @param {any} state */
export function saveState(state) {
  try {
    localStorage.setItem(KEY, JSON.stringify({ ...state, version: VERSION }));
  } catch {
    // Storage full or not allowed (a private window): the page works without it.
  }
}

export function clearState() {
  try {
    localStorage.removeItem(KEY);
  } catch {
    // nothing kept, nothing to clear
  }
}
