// The page: a board and panels over a game tree, and Torvo (WebAssembly, in a worker) spoken to in
// UCI. chess.js knows the rules on this side (legal moves, SAN, game end), with Chess960's castling
// from chess960.js (its start positions, X-FEN and Shredder-FEN too); the engine chooses its
// own moves, analyses, reviews and lists its book moves. The modules:
//   app.js        the page's state and the questions about it   boot.js      start-up, engine mode
//   controller.js the only writer of the state: what the person   controls.js  the controls, read and
//                 does, the moves, what the engine brings back;                handed to the controller
//                 update(): draw, engine work, save
//   view.js       drawing the page from the state (draws only)   searches.js  what the engine is asked (reads only)
//   gametree.js   the game and the position looked at            board.js     the board, arrows, names
//   scheduler.js  one search at a time, in either engine mode    panels.js    moves, lines, bar, book
//   engine.js     the worker and its input (ring.js)             review.js    review, marks, graph
//   learn.js      lessons on the review's marks                  editor.js    the board editor
//   tools.js      copy FEN, the share link (share.js), variations   hotkeys.js   the keys
//                 promoted and deleted, the threat view (threat.js), promotion.js the promotion chooser
//                 the graph's label (graphtip.js)
//   pgn.js PGN in and out; clock.js clocks; notation.js scores, SAN and typed moves; position.js the
//   FEN checks (with fenchecks.js); uci.js the engine's lines; sound.js, storage.js, errors.js; sw.js the service worker
import { app, timings } from './app.js';
import { fillSelects, loadOpenings, startEngine } from './boot.js';
import './controls.js';
import { openSharedAddress, shareLink } from './tools.js';
import { update } from './controller.js';
import './style.css';

// For the browser test and the speed measurement.
window.torvo = {
  timings,
  engine: null,
  scheduler: null,
  fen: () => app.tree.current.fen,
  history: () => app.tree.path().map((n) => n.san),
  mainline: () => app.tree.mainline().map((n) => n.san),
  busy: () => Boolean(app.scheduler && app.scheduler.busy()),
  shareLink,
  lesson: () => {
    const lesson = app.lesson;
    if (!lesson) return null;
    const node = lesson.items[lesson.index];
    return { index: lesson.index, count: lesson.items.length, state: lesson.state, played: node.uci,
      best: node.parent && node.parent.eval ? node.parent.eval.best : '' };
  },
};

fillSelects();
openSharedAddress();
update();
startEngine();
loadOpenings();
