/*
 * Brings the accumulator at ply up to date if needed, then clamps the network's output from it.
 */
#include "search/strong/neteval.h"

namespace {
// Clamps in 64 bits, before narrowing to int could change the value.
int heldScore(std::int64_t score) {
    return int(score < -kNetworkScoreLimit  ? -kNetworkScoreLimit
               : score > kNetworkScoreLimit ? kNetworkScoreLimit
                                            : score);
}
}  // namespace

int networkEvaluation(NetworkStack& stack, const Network& net, const Position& pos, int ply) {
    if (!stack.computed[ply]) {
        int from = ply;
        while (from > 0 && !stack.computed[from]) --from;
        if (!stack.computed[from]) {
            // pos is the board at ply, so only that accumulator can be made from it; earlier plies
            // stay uncomputed.
            refreshAccumulator(net, pos, stack.accumulators[ply]);
        } else {
            // The side that moved at each ply between: the side to move now, every other ply.
            for (int p = from; p < ply; ++p) {
                // With ply 5 and White to move, p = 4 was Black's move and p = 3 White's.
                const int mover = pos.side ^ ((ply - p) & 1);
                updateAccumulator(net, stack.accumulators[p], stack.accumulators[p + 1], stack.moves[p], mover);
                stack.computed[p + 1] = true;
            }
        }
        stack.computed[ply] = true;
    }
    return heldScore(networkOutput(net, stack.accumulators[ply], pos.side));
}

int networkEvaluationOf(const Network& net, const Position& pos) { return heldScore(evaluateNetwork(net, pos)); }
