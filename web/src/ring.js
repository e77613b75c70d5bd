// The engine's standard input in the browser: a ring of bytes in a SharedArrayBuffer. The page
// writes command lines into it; the engine's worker takes bytes out, sleeping with Atomics.wait
// while the ring is empty. One writer (the page) and one reader (the worker).
//
// Layout: three 32-bit words, then the bytes. Word 0 is the write position, word 1 the read
// position (both count bytes modulo RING_BYTES; the ring is empty when they are equal and holds
// at most RING_BYTES - 1 bytes), word 2 is 1 once the writer has closed the input.

export const RING_BYTES = 1 << 16;
const HEADER_BYTES = 12;
const WRITE = 0;
const READ = 1;
const CLOSED = 2;

export function createRing() {
  return new SharedArrayBuffer(HEADER_BYTES + RING_BYTES);
}

// Copies as many bytes of `bytes` (a Uint8Array) into the ring as fit and wakes the reader;
// returns how many were taken.
/** @param {SharedArrayBuffer} ring @param {Uint8Array} bytes */
export function writeRing(ring, bytes) {
  const control = new Int32Array(ring, 0, 3);
  const data = new Uint8Array(ring, HEADER_BYTES, RING_BYTES);
  const write = Atomics.load(control, WRITE);
  const read = Atomics.load(control, READ);
  const free = (read - write - 1 + RING_BYTES) % RING_BYTES;
  const count = Math.min(free, bytes.length);
  for (let i = 0; i < count; ++i) data[(write + i) % RING_BYTES] = bytes[i];
  if (count > 0) {
    Atomics.store(control, WRITE, (write + count) % RING_BYTES);
    Atomics.notify(control, WRITE);
  }
  return count;
}

// Ends the input: once the reader has taken every byte, it sees the end.
/** @param {SharedArrayBuffer} ring */
export function closeRing(ring) {
  const control = new Int32Array(ring, 0, 3);
  Atomics.store(control, CLOSED, 1);
  Atomics.notify(control, WRITE);
}

// Copies up to `room` waiting bytes into heap[dest...] and returns their number. When the ring
// is empty it returns 0 at once, or with `wait` sleeps until bytes arrive; -1 once the input is
// closed and empty. Only a worker may wait (the page's main thread must never block).
/**
 * @param {SharedArrayBuffer} ring @param {Uint8Array} heap @param {number} dest @param {number} room
 * @param {number | boolean} wait
 */
export function readRing(ring, heap, dest, room, wait) {
  const control = new Int32Array(ring, 0, 3);
  const data = new Uint8Array(ring, HEADER_BYTES, RING_BYTES);
  for (;;) {
    const write = Atomics.load(control, WRITE);
    const read = Atomics.load(control, READ);
    if (write !== read) {
      const count = Math.min(room, (write - read + RING_BYTES) % RING_BYTES);
      for (let i = 0; i < count; ++i) heap[dest + i] = data[(read + i) % RING_BYTES];
      Atomics.store(control, READ, (read + count) % RING_BYTES);
      return count;
    }
    if (Atomics.load(control, CLOSED)) return -1;
    if (!wait) return 0;
    Atomics.wait(control, WRITE, write);
  }
}
