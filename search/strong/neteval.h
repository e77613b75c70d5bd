// The strong search's evaluation by the network (when the limits name one):
// the accumulator of every ply on the worker's stack, derived lazily from the
// nearest ply before it that has one, through the moves made since (the Move
// word says which inputs leave and arrive; a null move changes none), or
// made from the board when no ply before it has one.
#ifndef TORVO_SEARCH_STRONG_NETEVAL_H
#define TORVO_SEARCH_STRONG_NETEVAL_H

#include "core/types.h"
#include "eval/network/network.h"
#include "eval/strong/strongeval.h"
#include "search/search.h"
#include "search/strong/state.h"

// A network's score as the search takes it: inside the mate bounds.
constexpr int kNetworkScoreLimit = kMateBound - 1;

// The network's score of the board's position at ply, for the side to move.
int networkEvaluation(NetworkStack& stack, const Network& net, const Position& pos, int ply);

// The network's score of a position from its pieces alone, held like networkEvaluation's.
int networkEvaluationOf(const Network& net, const Position& pos);

// The strong search's static evaluation of the position at ply: the network's
// when the limits name one, the linear evaluation's otherwise.
inline int strongEvaluation(const Network* net, const Position& pos, StrongState& st, int ply) {
    return net ? networkEvaluation(st.network, *net, pos, ply) : evaluateStrong(pos, st.eval);
}

// Before move m (0: the null move) is made at ply: the next ply's accumulator
// is to be derived through it.
inline void noteMoveForNetwork(StrongState& st, int ply, Move m) {
    st.network.moves[ply] = m;
    st.network.computed[ply + 1] = false;
}

#endif
