// What pieces attack: the leaper and pawn tables (computed at compile time),
// the sliding-piece tables with their fixed-shift magic lookups (built once by
// initAttacks at start-up, before any position exists) and the square-attacked
// test that make move, castling and position set-up share.
#ifndef TORVO_CORE_ATTACKS_H
#define TORVO_CORE_ATTACKS_H

#include "core/geometry.h"
#include "core/position.h"
#include "core/types.h"

namespace attacks_detail {

constexpr int kKnightSteps[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
constexpr int kKingSteps[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
constexpr int kWhitePawnSteps[2][2] = {{1, -1}, {1, 1}};
constexpr int kBlackPawnSteps[2][2] = {{-1, -1}, {-1, 1}};
constexpr int kBishopSteps[4][2] = {{1, -1}, {1, 1}, {-1, -1}, {-1, 1}};
constexpr int kRookSteps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};

// Every square on the rays from sq, up to the board edge.
constexpr Bitboard emptyBoardRays(int sq, const int (&dirs)[4][2]) {
    Bitboard result = 0;
    for (const auto& d : dirs)
        for (int r = rankOf(sq) + d[0], f = fileOf(sq) + d[1]; r >= 0 && r < 8 && f >= 0 && f < 8; r += d[0], f += d[1])
            result |= Bitboard(1) << makeSquare(f, r);
    return result;
}

struct Leapers {
    Bitboard knight[64], king[64], pawn[64][2], guard[64][2], bishopRays[64], rookRays[64];
    Bitboard between[64][64];
    constexpr Leapers() : knight(), king(), pawn(), guard(), bishopRays(), rookRays(), between() {
        using geometry_detail::stepTargets;
        for (int sq = 0; sq < 64; ++sq) {
            knight[sq] = stepTargets(sq, kKnightSteps);
            king[sq] = stepTargets(sq, kKingSteps);
            pawn[sq][White] = stepTargets(sq, kWhitePawnSteps);
            pawn[sq][Black] = stepTargets(sq, kBlackPawnSteps);
            // A white pawn attacks sq from the squares a black pawn on sq would attack.
            guard[sq][White] = pawn[sq][Black];
            guard[sq][Black] = pawn[sq][White];
            bishopRays[sq] = emptyBoardRays(sq, kBishopSteps);
            rookRays[sq] = emptyBoardRays(sq, kRookSteps);
            // Walking each ray, every square reached gets the squares passed on the way.
            for (const auto& d : kKingSteps) {
                Bitboard passed = 0;
                for (int r = rankOf(sq) + d[0], f = fileOf(sq) + d[1]; r >= 0 && r < 8 && f >= 0 && f < 8;
                     r += d[0], f += d[1]) {
                    between[sq][makeSquare(f, r)] = passed;
                    passed |= Bitboard(1) << makeSquare(f, r);
                }
            }
        }
    }
};

inline constexpr Leapers kLeapers{};

}  // namespace attacks_detail

inline constexpr const Bitboard (&knightAttacks)[64] = attacks_detail::kLeapers.knight;
inline constexpr const Bitboard (&kingAttacks)[64] = attacks_detail::kLeapers.king;
// [sq][c]: the squares a pawn of colour c on sq attacks.
inline constexpr const Bitboard (&pawnAttacks)[64][2] = attacks_detail::kLeapers.pawn;
// [sq][c]: the squares from which a pawn of colour c attacks sq.
inline constexpr const Bitboard (&pawnGuard)[64][2] = attacks_detail::kLeapers.guard;
// Slider rays on an empty board: a cheap first test before a magic lookup.
inline constexpr const Bitboard (&bishopRays)[64] = attacks_detail::kLeapers.bishopRays;
inline constexpr const Bitboard (&rookRays)[64] = attacks_detail::kLeapers.rookRays;
// [a][b]: the squares strictly between a and b when they share a rank, file or
// diagonal; empty otherwise (and for neighbours).
inline constexpr const Bitboard (&betweenSquares)[64][64] = attacks_detail::kLeapers.between;

// Sliding-piece tables, indexed [square][magic index].
extern Bitboard bishopAttacks[64][512];
extern Bitboard rookAttacks[64][4096];

struct Magic {
    Bitboard mask;  // the rays without their edge squares
    Bitboard multiplier;
    int shift;
};
extern Magic bishopMagic[64];
extern Magic rookMagic[64];

// Builds the sliding tables; called at start-up before any position exists.
// They never change, so a later call (a run started again) returns at once.
// False when two occupancies of a square collide with different attacks (the
// magic numbers do not fit): the tables cannot be trusted.
bool initAttacks();

inline Bitboard bishopTargets(int sq, Bitboard occ) {
    const Magic& m = bishopMagic[sq];
    return bishopAttacks[sq][((occ & m.mask) * m.multiplier) >> (m.shift & 63)];
}
inline Bitboard rookTargets(int sq, Bitboard occ) {
    const Magic& m = rookMagic[sq];
    return rookAttacks[sq][((occ & m.mask) * m.multiplier) >> (m.shift & 63)];
}
inline Bitboard queenTargets(int sq, Bitboard occ) { return bishopTargets(sq, occ) | rookTargets(sq, occ); }

// The squares a knight, bishop, rook, queen or king (Piece) on sq attacks when
// the board holds occ.
template <int Piece>
inline Bitboard pieceTargets(int sq, Bitboard occ) {
    static_assert(Piece >= Knight && Piece <= King, "a piece other than a pawn");
    if constexpr (Piece == Knight) return knightAttacks[sq];
    if constexpr (Piece == Bishop) return bishopTargets(sq, occ);
    if constexpr (Piece == Rook) return rookTargets(sq, occ);
    if constexpr (Piece == Queen) return queenTargets(sq, occ);
    if constexpr (Piece == King) return kingAttacks[sq];
}

// The pieces of both colours in position p that attack sq when the board holds
// occ (pieces outside occ included: callers that take pieces off mask them).
inline Bitboard attackersTo(const Position& p, int sq, Bitboard occ) {
    const Bitboard diagonal =
        p.pieces[Bishop][White] | p.pieces[Bishop][Black] | p.pieces[Queen][White] | p.pieces[Queen][Black];
    const Bitboard straight =
        p.pieces[Rook][White] | p.pieces[Rook][Black] | p.pieces[Queen][White] | p.pieces[Queen][Black];
    return (pawnGuard[sq][White] & p.pieces[Pawn][White]) | (pawnGuard[sq][Black] & p.pieces[Pawn][Black]) |
           (knightAttacks[sq] & (p.pieces[Knight][White] | p.pieces[Knight][Black])) |
           (kingAttacks[sq] & (p.pieces[King][White] | p.pieces[King][Black])) | (bishopTargets(sq, occ) & diagonal) |
           (rookTargets(sq, occ) & straight);
}

// Whether colour c attacks sq in position p when the board holds occ.
inline bool squareAttacked(const Position& p, int sq, int c, Bitboard occ) {
    if (pawnAttacks[sq][c ^ 1] & p.pieces[Pawn][c]) return true;
    if (knightAttacks[sq] & p.pieces[Knight][c]) return true;
    if (kingAttacks[sq] & p.pieces[King][c]) return true;
    const Bitboard straight = (p.pieces[Rook][c] | p.pieces[Queen][c]) & rookRays[sq];
    if (straight && (rookTargets(sq, occ) & straight)) return true;
    const Bitboard diagonal = (p.pieces[Bishop][c] | p.pieces[Queen][c]) & bishopRays[sq];
    return diagonal && (bishopTargets(sq, occ) & diagonal);
}

#endif
