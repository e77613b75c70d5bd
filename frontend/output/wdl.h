// The win, draw and loss chances that UCI_ShowWDL shows after a score: a model
// of the engine's own games, which maps the score (for the side to move) and the
// material on the board to per mille chances for the side to move.
//
// With s the score in centipawns (held within +-kWdlClipCp) and x the material of
// both sides (P=1, N=B=3, R=5, Q=9, held within 0..78) divided by 78:
//     a(x) = kA0 + kA1 x + kA2 x^2,   b(x) = kB0 + kB1 x + kB2 x^2
//     P(win) = 1 / (1 + e^(-(s - a) / b)),   P(loss) = 1 / (1 + e^(-(-s - a) / b))
// and the draw takes what remains. Few pieces mean many draws at a small
// advantage; a mate score is a sure win or loss.
#ifndef TORVO_FRONTEND_OUTPUT_WDL_H
#define TORVO_FRONTEND_OUTPUT_WDL_H

#include "core/position.h"

namespace wdl {
// The fit of bench/wdl-fit.py on the games of bench/results/ (74,762 scored
// moves of full-strength Torvo players in 920 games), as printed by
//     bench/wdl-fit.py --engine build/torvo
constexpr double kA0 = 355.84;
constexpr double kA1 = -868.22;
constexpr double kA2 = 612.50;
constexpr double kB0 = 161.50;
constexpr double kB1 = -276.87;
constexpr double kB2 = 341.12;

constexpr int kMaterialMax = 78;  // the start position's material
constexpr int kClipCp = 2000;     // the fit's scores are held within +-20 pawns
constexpr int kPerMille = 1000;
}  // namespace wdl

struct Wdl {
    int win, draw, loss;  // per mille for the side to move, summing to 1000
};

// The chances of the side to move at score (centipawns, or a mate score) with
// material units on the board (see materialUnits).
Wdl wdlOf(int score, int material);

// The material of both sides: pawns 1, knights and bishops 3, rooks 5, queens 9.
int materialUnits(const Position& pos);

#endif
