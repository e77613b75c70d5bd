// What went wrong, in words, from whatever was thrown (an Error or anything else).

/** @param {unknown} thrown */
export function messageOf(thrown) {
  return thrown instanceof Error ? thrown.message : String(thrown);
}
