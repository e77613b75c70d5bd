// Mate scores in the table count from the stored position, not from the
// root: a mate found n plies below a node is stored as n plies from it.
#ifndef TORVO_SEARCH_STRONG_TABLESCORE_H
#define TORVO_SEARCH_STRONG_TABLESCORE_H

#include "search/search.h"

constexpr int scoreToTable(int score, int ply) {
    return score > kMateBound ? score + ply : score < -kMateBound ? score - ply : score;
}
constexpr int scoreFromTable(int score, int ply) {
    return score > kMateBound ? score - ply : score < -kMateBound ? score + ply : score;
}

#endif
