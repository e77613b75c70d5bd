// The two clocks of a game with a time control: base time and increment per move, the side to
// move's clock running. Times are in milliseconds, read from performance.now().

/** @typedef {'w' | 'b'} Colour */

/** The time controls on offer: minutes + seconds of increment, or a fixed time per engine move. */
export const TIME_CONTROLS = [
  { id: '1+0', label: '1 + 0 (bullet)', baseMs: 60000, incMs: 0 },
  { id: '3+2', label: '3 + 2 (blitz)', baseMs: 180000, incMs: 2000 },
  { id: '5+3', label: '5 + 3 (blitz)', baseMs: 300000, incMs: 3000 },
  { id: '15+10', label: '15 + 10 (rapid)', baseMs: 900000, incMs: 10000 },
  { id: 'move-100', label: 'no clock · engine 0.1 s a move', moveMs: 100 },
  { id: 'move-500', label: 'no clock · engine 0.5 s a move', moveMs: 500 },
  { id: 'move-1000', label: 'no clock · engine 1 s a move', moveMs: 1000 },
  { id: 'move-3000', label: 'no clock · engine 3 s a move', moveMs: 3000 },
  { id: 'move-10000', label: 'no clock · engine 10 s a move', moveMs: 10000 },
];

/** @param {string} id */
export function timeControl(id) {
  return TIME_CONTROLS.find((t) => t.id === id) || TIME_CONTROLS[6];
}

export class Clocks {
  /** @param {number} baseMs @param {number} incMs */
  constructor(baseMs, incMs) {
    this.incMs = incMs;
    /** @type {Record<Colour, number>} time left when the clock last stopped */
    this.left = { w: baseMs, b: baseMs };
    /** @type {Colour | null} */
    this.running = null;
    this.since = 0;
  }

  /** @param {Colour} colour */
  remaining(colour, now = performance.now()) {
    return this.left[colour] - (this.running === colour ? now - this.since : 0);
  }

  /** @param {Colour} colour starts colour's clock (the other stops) */
  start(colour, now = performance.now()) {
    this.pause(now);
    this.running = colour;
    this.since = now;
  }

  pause(now = performance.now()) {
    if (this.running) this.left[this.running] -= now - this.since;
    this.running = null;
  }

  /**
   * A move was made by colour: its clock stops and gains the increment, the other one runs.
   * @param {Colour} colour
   */
  moved(colour, now = performance.now()) {
    if (this.running === colour) this.pause(now);
    this.left[colour] += this.incMs;
    this.start(colour === 'w' ? 'b' : 'w', now);
  }

  /** The colour whose time is up, or null. */
  flagged(now = performance.now()) {
    if (this.running && this.remaining(this.running, now) <= 0) return this.running;
    return null;
  }

  save(now = performance.now()) {
    return { incMs: this.incMs, left: { w: this.remaining('w', now), b: this.remaining('b', now) }, running: this.running };
  }

  /** @param {any} saved what save() returned; a running clock runs on from now */
  static load(saved) {
    const clocks = new Clocks(0, saved.incMs);
    clocks.left = { w: Number(saved.left.w), b: Number(saved.left.b) };
    if (saved.running === 'w' || saved.running === 'b') clocks.start(saved.running);
    return clocks;
  }
}

/** @param {number} ms "1:05", "0:09.4" under ten seconds */
export function clockText(ms) {
  const t = Math.max(0, ms);
  const minutes = Math.floor(t / 60000);
  const seconds = Math.floor((t % 60000) / 1000);
  const tenths = Math.floor((t % 1000) / 100);
  return t < 10000 ? `${minutes}:${String(seconds).padStart(2, '0')}.${tenths}` : `${minutes}:${String(seconds).padStart(2, '0')}`;
}
