// Short sounds made with the Web Audio API (no sound files to load): a move, a capture, a check
// and the end of a game. Muted sounds are not played. The last sound asked for is written on the
// page's body (data-sound, data-sounds counts them) for whoever wants to know what was heard.

/** @typedef {'move' | 'capture' | 'check' | 'end'} SoundName */

/** @type {Record<SoundName, [number, number, number][]>} notes: [frequency Hz, start s, length s] */
const NOTES = {
  move: [[660, 0, 0.06]],
  capture: [[330, 0, 0.05], [220, 0.04, 0.08]],
  check: [[880, 0, 0.07], [990, 0.08, 0.09]],
  end: [[523, 0, 0.15], [659, 0.12, 0.15], [784, 0.24, 0.3]],
};

export class Sounds {
  constructor(muted = false) {
    this.muted = muted;
    /** @type {AudioContext | null} */
    this.context = null;
    this.count = 0;
  }

  /** @param {SoundName} name */
  play(name) {
    if (this.muted) return;
    this.count += 1;
    document.body.dataset.sound = name;
    document.body.dataset.sounds = String(this.count);
    try {
      if (!this.context) this.context = new AudioContext();
      const context = this.context;
      if (context.state === 'suspended') context.resume().catch(() => {});
      for (const [frequency, start, length] of NOTES[name]) {
        const oscillator = context.createOscillator();
        const gain = context.createGain();
        oscillator.type = name === 'capture' ? 'triangle' : 'sine';
        oscillator.frequency.value = frequency;
        const at = context.currentTime + start;
        gain.gain.setValueAtTime(0.0001, at);
        gain.gain.exponentialRampToValueAtTime(0.25, at + 0.01);
        gain.gain.exponentialRampToValueAtTime(0.0001, at + length);
        oscillator.connect(gain).connect(context.destination);
        oscillator.start(at);
        oscillator.stop(at + length + 0.02);
      }
    } catch {
      // No audio on this browser: the game goes on silently.
    }
  }
}
