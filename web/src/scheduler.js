// What the engine does and when. One search runs at a time; the page says which search it wants
// now (a move of the engine, an analysis of a position, one position of a review, a short probe
// for the best move or a threat) and the
// scheduler stops a search that is no longer wanted, sends the position and options the next one
// needs and starts it once the engine is free. Without shared memory ('plain' mode) the engine
// hears nothing during a search, so an analysis runs in slices of bounded time, one after another
// until it is stopped, and a stop takes effect at the end of the running slice.
import { parseBestMove, parseBook, parseIdName, parseInfo, parseInfoString, parseOption } from './uci.js';

/**
 * @typedef {import('./uci.js').Info} Info
 * @typedef {import('./uci.js').Option} Option
 * @typedef {import('./uci.js').BookMove} BookMove
 * @typedef {{ kind: 'move' | 'analysis' | 'review' | 'probe', key: string, position: string, chess960?: boolean, fen: string,
 *   go?: string, multiPv?: number, elo?: number | null, ownBook?: boolean, fresh?: boolean, options?: Record<string, string>,
 *   onInfo?: (info: Info, job: Job) => void, onDone?: (best: string, job: Job) => void,
 *   discard?: boolean, stopped?: boolean, slices?: number }} Job
 */

// Analysis slices without shared memory: the first is short so that the first lines come at
// once; later ones are longer (the table of the engine keeps what the earlier ones found).
export const FIRST_SLICE_MS = 300;
export const LONGEST_SLICE_MS = 1000;

/**
 * The go command of an analysis limit: 'depth-20' to a depth, 'time-3000' for a time in
 * milliseconds; '' (or anything else) until it is stopped.
 * @param {string} limit
 */
export function analysisLimit(limit) {
  const [kind, value] = limit.split('-');
  if (kind === 'depth' && Number(value) > 0) return `go depth ${Number(value)}`;
  if (kind === 'time' && Number(value) > 0) return `go movetime ${Number(value)}`;
  return '';
}

export class Scheduler {
  /**
   * @param {{ send: (line: string) => void, mode: 'shared' | 'plain' }} engine
   * @param {{ onNote?: (text: string) => void, onChange?: () => void }} [hooks]
   */
  constructor(engine, hooks = {}) {
    this.engine = engine;
    this.hooks = hooks;
    /** @type {Map<string, Option>} the options of the engine's "uci" reply, by lower-case name */
    this.options = new Map();
    this.name = 'the engine';
    /** @type {Job | null} */
    this.running = null;
    /** @type {Job | null} */
    this.next = null;
    /** @type {Map<string, string>} values set with setoption, by lower-case name */
    this.values = new Map();
    this.newGamePending = true;
    /** @type {{ position: string, done: (moves: BookMove[]) => void }[]} book questions not sent yet */
    this.bookWaiting = [];
    /** @type {((moves: BookMove[]) => void)[]} book questions sent, waiting for their answer */
    this.bookAsked = [];
    this.lastPosition = '';
    /** @type {Map<string, string>} options the page chose for every search (Hash, Threads), by name */
    this.chosen = new Map();
    /** @type {Set<string>} options the last search set for itself, set back before the next one */
    this.overridden = new Set();
  }

  /** @param {string} name */
  option(name) {
    return this.options.get(name.toLowerCase()) || null;
  }

  /** Every line of the engine comes here. @param {string} text */
  receive(text) {
    const option = parseOption(text);
    if (option) {
      this.options.set(option.name.toLowerCase(), option);
      return;
    }
    const name = parseIdName(text);
    if (name) {
      this.name = name;
      return;
    }
    const book = parseBook(text);
    if (book) {
      const done = this.bookAsked.shift();
      if (done) done(book);
      return;
    }
    const note = parseInfoString(text);
    if (note) {
      // The engine's announcement of its own book move is not for the reader.
      if (note.kind !== 'bookmoves' && this.hooks.onNote) this.hooks.onNote(note.text);
      return;
    }
    const info = parseInfo(text);
    if (info) {
      const job = this.running;
      if (job && !job.discard && job.onInfo) job.onInfo(info, job);
      return;
    }
    const best = parseBestMove(text);
    if (best !== null) this.onBestMove(best);
  }

  busy() {
    return Boolean(this.running || this.next);
  }

  /**
   * The search the page wants now (null: none). A running search of the same key goes on.
   * @param {Job | null} job
   */
  want(job) {
    if (this.running && !this.running.discard && job && this.running.key === job.key) {
      this.next = null;
      return;
    }
    if (this.running && !this.running.discard) {
      this.running.discard = true;
      if (this.engine.mode === 'shared') this.engine.send('stop');
    }
    this.next = job;
    if (!this.running) this.launch();
    this.changed();
  }

  /**
   * Ends an analysis, or makes the engine play its move now (at the end of the running slice
   * without shared memory).
   */
  stop() {
    const job = this.running;
    if (!job || job.discard) return;
    job.stopped = true;
    if (this.engine.mode === 'shared') this.engine.send('stop');
    this.changed();
  }

  newGame() {
    this.newGamePending = true;
  }

  /**
   * Asks for the book moves of a position (a "position ..." command); done gets them once the
   * engine is free to answer.
   * @param {string} position
   * @param {(moves: BookMove[]) => void} done
   */
  askBook(position, done) {
    this.bookWaiting.push({ position, done });
    if (!this.running) this.sendBookQuestions();
  }

  sendBookQuestions() {
    // The book knows standard chess only.
    if (this.bookWaiting.length > 0 && this.option('UCI_Chess960')) this.setOption('UCI_Chess960', 'false');
    for (const { position, done } of this.bookWaiting) {
      this.sendPosition(position);
      this.bookAsked.push(done);
      this.engine.send('book');
    }
    this.bookWaiting = [];
  }

  /** @param {string} position */
  sendPosition(position) {
    if (this.newGamePending) {
      this.engine.send('ucinewgame');
      this.newGamePending = false;
      this.lastPosition = '';
    }
    this.engine.send(position);
    this.lastPosition = position;
  }

  /**
   * An option for every search from the next one on ('' for the engine's default).
   * @param {string} name
   * @param {string} value
   */
  choose(name, value) {
    const option = this.option(name);
    if (!option) return;
    this.chosen.set(name, value || option.default || '');
  }

  /**
   * Sets an option the engine has, when its value changes.
   * @param {string} name
   * @param {string} value
   */
  setOption(name, value) {
    const option = this.option(name);
    if (!option) return;
    const key = name.toLowerCase();
    const known = this.values.has(key) ? this.values.get(key) : option.default;
    if (known === value) return;
    this.engine.send(`setoption name ${option.name} value ${value}`);
    this.values.set(key, value);
  }

  launch() {
    this.sendBookQuestions();
    const job = this.next;
    this.next = null;
    if (!job) {
      this.changed();
      return;
    }
    // The table's size and the threads, as chosen or as the search needs them, before the search
    // (the engine is idle here); an option the last search set for itself goes back.
    const options = new Map(this.chosen);
    for (const name of this.overridden) if (!options.has(name)) options.set(name, this.option(name)?.default || '');
    for (const [name, value] of Object.entries(job.options || {})) options.set(name, value);
    this.overridden = new Set(Object.keys(job.options || {}));
    for (const [name, value] of options) this.setOption(name, value);
    // A search that starts afresh (a review's) finds nothing of the earlier ones in the table.
    if (job.fresh) this.newGamePending = true;
    if (this.option('MultiPV')) this.setOption('MultiPV', String(job.multiPv || 1));
    // Only the engine's own moves come from its book: an analysis or a review searches.
    if (this.option('OwnBook')) this.setOption('OwnBook', job.ownBook ? 'true' : 'false');
    // A Chess960 game's positions, castling as the king taking its rook, with UCI_Chess960 on.
    if (this.option('UCI_Chess960')) this.setOption('UCI_Chess960', job.chess960 ? 'true' : 'false');
    if (this.option('UCI_LimitStrength') && this.option('UCI_Elo')) {
      this.setOption('UCI_LimitStrength', job.elo ? 'true' : 'false');
      if (job.elo) this.setOption('UCI_Elo', String(job.elo));
    }
    this.sendPosition(job.position);
    this.running = job;
    this.engine.send(this.goCommand(job));
    this.changed();
  }

  /** @param {Job} job */
  goCommand(job) {
    if (job.go) return job.go;
    if (this.engine.mode === 'shared') return 'go infinite';
    const slices = job.slices || 0;
    job.slices = slices + 1;
    return `go movetime ${Math.min(LONGEST_SLICE_MS, FIRST_SLICE_MS * 2 ** slices)}`;
  }

  /** @param {string} best */
  onBestMove(best) {
    const job = this.running;
    this.running = null;
    if (job && !job.discard) {
      if (job.kind === 'analysis' && !job.go && this.engine.mode === 'plain' && !job.stopped && !this.next) {
        // The next slice of the same analysis.
        this.next = job;
      } else if (job.onDone) {
        job.onDone(best, job);
      }
    }
    if (!this.running) this.launch();
  }

  changed() {
    if (this.hooks.onChange) this.hooks.onChange();
  }
}
