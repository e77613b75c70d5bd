// Makes the page's table of opening names (src/openings.tsv) from the ECO classification file of
// Debian's pgn-extract package (/usr/share/pgn-extract/eco.pgn, GPL-3+; compiled by Ewart Shaw,
// Franz Hemmer and others, distributed with pgn-extract by David J. Barnes). Each line of the
// table is a position (the first four fields of its FEN), its ECO code and its name ("Opening:
// Variation"); of several lines reaching the same position, the first is kept.
//
//   node tools/make-openings.mjs [ECO_PGN] [OUT]
import { readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { Chess } from 'chess.js';
import { readTags, splitGames } from '../src/pgn.js';

const here = dirname(fileURLToPath(import.meta.url));
const input = process.argv[2] || '/usr/share/pgn-extract/eco.pgn';
const output = process.argv[3] || join(here, '..', 'src', 'openings.tsv');

// The file opens with a comment on where it comes from: the games follow.
const text = readFileSync(input, 'latin1').replace(/^\{[^}]*\}/, '');
const seen = new Set();
const lines = [];
for (const game of splitGames(text)) {
  const tags = readTags(game);
  const chess = new Chess();
  const moves = game.split('\n').filter((l) => !l.startsWith('[')).join(' ')
    .replace(/\d+\.+/g, ' ').replace(/\*|1-0|0-1|1\/2-1\/2/g, ' ').split(/\s+/).filter(Boolean);
  for (const san of moves) chess.move(san);
  const position = chess.fen().split(' ').slice(0, 4).join(' ');
  if (seen.has(position) || !tags.ECO || !tags.Opening) continue;
  seen.add(position);
  const name = [tags.Opening, tags.Variation].filter(Boolean).join(': ').replace(/\s+/g, ' ');
  lines.push(`${position}\t${tags.ECO}\t${name}`);
}
writeFileSync(output, `${lines.join('\n')}\n`);
console.log(`make-openings.mjs: ${lines.length} positions written to ${output}`);
