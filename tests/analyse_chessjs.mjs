// The annotated PGN of `torvo analyse` read by chess.js, the web page's chess library: every
// game of the output loads, keeps every move of its input's main line, and has an [%eval]
// comment after each move; marked moves carry their NAG and a variation that chess.js accepts; the
// input's own comments and [%clk] commands are in the comment that holds the [%eval].
// The input is the engine's match games and a game with comments, clocks, nested variations and
// NAGs.
//
//   node tests/analyse_chessjs.mjs TORVO [WEB_DIR]   (WEB_DIR: the page's folder with its
//                                                      node_modules, default web/)
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const engine = resolve(process.argv[2] || join(here, '..', 'build', 'torvo'));
const web = resolve(process.argv[3] || join(here, '..', 'web'));
const { Chess } = await import(pathToFileURL(join(web, 'node_modules', 'chess.js', 'dist', 'esm', 'chess.js')).href);

const annotatedGame = `[Event "annotated"]
[White "A"]
[Black "B"]
[Result "0-1"]

{Before the first move} 1. f3?! {weak [%clk 0:04:58]} (1. e4 $1 {best by test} e5 (1... c5 2. Nf3 (2. c3
d5) d6 {the Najdorf} 3. d4) 2. Nf3) 1... e5 $1 {[%clk 0:04:57]} 2. g4?? $4 (2. e4) 2... Qh4# 0-1
`;
const results = join(here, '..', 'bench', 'results');
const inputs = readdirSync(results).filter((n) => n.endsWith('.pgn')).sort().slice(0, 2)
  .map((n) => readFileSync(join(results, n), 'utf8'));
const splitGames = (text) => text.split(/\n\s*\n(?=\[)/).map((g) => g.trim()).filter((g) => g.length > 0);
const inputGames = [annotatedGame, ...inputs.flatMap(splitGames)];

const folder = mkdtempSync(join(tmpdir(), 'torvo-chessjs-'));
try {
  const input = join(folder, 'in.pgn');
  writeFileSync(input, inputGames.join('\n\n') + '\n');
  const output = execFileSync(engine, ['analyse', '--no-progress', '--nodes', '3000', input],
    { stdio: ['ignore', 'pipe', 'ignore'] }).toString();
  const outputGames = splitGames(output);
  assert.equal(outputGames.length, inputGames.length, 'one output game per input game');

  let marked = 0;
  outputGames.forEach((text, i) => {
    const read = new Chess();
    read.loadPgn(text);
    // chess.js reads no two comments in a row, which the match games have: the input's moves
    // are read without its comments.
    const original = new Chess();
    original.loadPgn(inputGames[i].replace(/\{[^}]*\}/g, ''));
    assert.deepEqual(read.history(), original.history(), `game ${i + 1}: every move kept`);
    assert.equal(read.getHeaders().GameNumber, String(i + 1), `game ${i + 1}: its number`);
    const evals = read.getComments().filter((c) => /\[%eval (-?\d+\.\d\d|#-?\d+)\]/.test(c.comment));
    // Every position after a move has its evaluation, but a mate on the board.
    const mated = read.isCheckmate() ? 1 : 0;
    assert.equal(evals.length, read.history().length - mated, `game ${i + 1}: an [%eval] after every move`);
    marked += (text.match(/\$[246]\b/g) || []).length;
  });
  assert.ok(marked > 0, 'some moves are marked');
  const annotated = new Chess();
  annotated.loadPgn(outputGames[0]);
  const comments = annotated.getComments().map((c) => c.comment.trim());
  for (const kept of [/^weak \[%clk 0:04:58\] \[%eval -?\d+\.\d\d\]$/, /^\[%clk 0:04:57\] \[%eval -?\d+\.\d\d\]$/])
    assert.ok(comments.some((c) => kept.test(c)), `the input's comment and clock beside the eval: ${kept} in ${comments}`);
  assert.match(outputGames[0], /2\.\s+g4\s+\$4\s+\{ \[%eval #-1\] \}\s+\(\s+2\.\s+e4\s+\)\s+\(\s+2\.\s+\w+\s+\{ \[%eval /,
    'the blunder: its NAG, the input\'s variation and the better move');
  console.log(`ok      ${outputGames.length} annotated games read by chess.js with every move, ${marked} marks`);

  // An output file opens with a header and ends with a footer, "%" escape lines that the PGN
  // standard tells readers to pass over, as the page's reader does (web/src/pgn.js): without them
  // the file is the text above, every game of which chess.js read.
  const file = join(folder, 'out.pgn');
  execFileSync(engine, ['analyse', '--no-progress', '--nodes', '3000', input, '--output', file], { stdio: 'ignore' });
  const lines = readFileSync(file, 'utf8').split('\n');
  const escapes = lines.flatMap((line, i) => (line.startsWith('%') ? [i] : []));
  assert.deepEqual(escapes, [0, lines.length - 2], 'the file\'s % lines: its first and its last');
  assert.equal(lines.filter((line) => !line.startsWith('%')).join('\n'), output, 'the file without them is the output');
  console.log('ok      the output file\'s header and footer are % lines, the rest the games chess.js read');
} finally {
  rmSync(folder, { recursive: true, force: true });
}
