#include "core/position.h"

Position pos;
Position gameHistory[kHistoryCapacity];
MoveEntry moveStack[kMoveStackSize];
int plyStart[kMaxPly + 1];

namespace {
struct SquareBits {
    Bitboard b[65];
    constexpr SquareBits() : b() {
        for (int s = 0; s < 64; ++s) b[s] = Bitboard(1) << s;
        b[64] = 0;
    }
};
constexpr SquareBits kSquareBits{};
}  // namespace

const Bitboard squareBit[65] = {
#define S(n) kSquareBits.b[n]
    S(0),  S(1),  S(2),  S(3),  S(4),  S(5),  S(6),  S(7),  S(8),  S(9),  S(10), S(11), S(12),
    S(13), S(14), S(15), S(16), S(17), S(18), S(19), S(20), S(21), S(22), S(23), S(24), S(25),
    S(26), S(27), S(28), S(29), S(30), S(31), S(32), S(33), S(34), S(35), S(36), S(37), S(38),
    S(39), S(40), S(41), S(42), S(43), S(44), S(45), S(46), S(47), S(48), S(49), S(50), S(51),
    S(52), S(53), S(54), S(55), S(56), S(57), S(58), S(59), S(60), S(61), S(62), S(63), S(64)
#undef S
};

int pieceOn(int sq, int c) {
    Bitboard b = squareBit[sq];
    for (int p = Pawn; p <= King; ++p)
        if (pos.pieces[p][c] & b) return p;
    return 0;
}
