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
    /** @type {Colour | null} a clock stopped by a reload, to start again when moves can be made */
    this.waiting = null;
  }

  /** @param {Colour} colour */
  remaining(colour, now = performance.now()) {
    return this.left[colour] - (this.running === colour ? now - this.since : 0);
  }

  /** @param {Colour} colour starts colour's clock (the other stops) */
  start(colour, now = performance.now()) {
    this.pause(now);
    this.waiting = null;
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

  /**
   * For a reload: the times left when the running clock started (the last move) and the wall
   * clock's time of that moment, so that the time since then is charged however long ago the
   * page last drew or saved.
   */
  save(now = performance.now(), wall = Date.now()) {
    // A clock waiting for the page to take moves again is charged nothing more.
    return { incMs: this.incMs, left: { ...this.left }, running: this.running || this.waiting,
      since: this.running ? wall - (now - this.since) : null };
  }

  /**
   * The clocks of save(): the side that was to move is charged the time since its clock started
   * and its clock is left stopped (waiting holds it) until the page can take moves again.
   * @param {any} saved what save() returned
   */
  static load(saved, wall = Date.now()) {
    const clocks = new Clocks(0, Number(saved.incMs) || 0);
    clocks.left = { w: Number(saved.left.w), b: Number(saved.left.b) };
    if (saved.running === 'w' || saved.running === 'b') {
      const colour = /** @type {Colour} */ (saved.running);
      if (typeof saved.since === 'number') clocks.left[colour] -= Math.max(0, wall - saved.since);
      clocks.waiting = colour;
    }
    return clocks;
  }

  /** Starts the clock that load() left waiting. */
  resume(now = performance.now()) {
    if (this.waiting && !this.running) this.start(this.waiting, now);
    this.waiting = null;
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
