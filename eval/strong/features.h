// The strong evaluation as a linear model: every term is a feature whose
// coefficient the position decides (White's count minus Black's) and whose
// middle-game and endgame weights come from eval/strong/weights.h. The
// extraction below is written once, for any sink of (feature, coefficient)
// pairs: the evaluation passes a sink that multiplies by the weights at once,
// the tuner one that keeps the coefficients, so the model the tuner fits is
// the evaluation itself.
#ifndef TORVO_EVAL_STRONG_FEATURES_H
#define TORVO_EVAL_STRONG_FEATURES_H

#include <cstdint>

#include "core/attacks.h"
#include "core/bits.h"
#include "core/geometry.h"
#include "core/position.h"
#include "core/types.h"

namespace strongeval {

// The feature blocks, in the order of the weight table.
constexpr int kMaterial = 0;                           // pawn, knight, bishop, rook, queen
constexpr int kPieceSquare = kMaterial + 5;            // [piece - 1][half-board square], 6 x 32
constexpr int kDoubled = kPieceSquare + 6 * 32;        // a pawn with another of its colour on its file
constexpr int kIsolated = kDoubled + 1;                // no own pawn on the neighbouring files
constexpr int kUnsupported = kIsolated + 1;            // no own pawn beside or behind it, here or next door
constexpr int kDefended = kUnsupported + 1;            // guarded by an own pawn
constexpr int kPhalanx = kDefended + 1;                // an own pawn beside it
constexpr int kPassed = kPhalanx + 1;                  // [relative rank]: no enemy pawn can stop or take it
constexpr int kPassedFree = kPassed + 8;               // [relative rank]: and nothing stands on its way
constexpr int kPassedOwnKing = kPassedFree + 8;        // [relative rank]: own king's distance to its stop square
constexpr int kPassedEnemyKing = kPassedOwnKing + 8;   // [relative rank]: the enemy king's distance to it
constexpr int kKnightMobility = kPassedEnemyKing + 8;  // [safe targets 0..8]
constexpr int kBishopMobility = kKnightMobility + 9;   // [safe diagonal targets 0..13] (queens too)
constexpr int kRookMobility = kBishopMobility + 14;    // [safe straight targets 0..14] (queens too)
constexpr int kTropism = kRookMobility + 15;   // [distance to the enemy king]: knights, bishops, rooks; queens twice
constexpr int kShelterNear = kTropism + 8;     // pawns one square in front of the castled king
constexpr int kShelterFar = kShelterNear + 1;  // and two squares in front
constexpr int kBlockedC = kShelterFar + 1;     // the c-pawn at home with its square ahead taken
constexpr int kBlockedCentre = kBlockedC + 1;  // the d- or e-pawn likewise
constexpr int kRookHalfOpen = kBlockedCentre + 1;  // a rook on a file without own pawns
constexpr int kRookOpen = kRookHalfOpen + 1;       // and without enemy pawns
constexpr int kQueenHalfOpen = kRookOpen + 1;
constexpr int kQueenOpen = kQueenHalfOpen + 1;
constexpr int kBishopPair = kQueenOpen + 1;
constexpr int kKingOpenFiles = kBishopPair + 1;  // the king's file and its neighbours without own pawns
// [knight, bishop, rook, queen]: squares of the enemy king's zone (its square and those around it) attacked
constexpr int kKingZoneAttacks = kKingOpenFiles + 1;
constexpr int kKingAttackers = kKingZoneAttacks + 4;  // [attackers 1..5 or more]: pieces attacking the enemy king zone
constexpr int kPawnThreat = kKingAttackers + 5;       // enemy pieces attacked by own pawns
constexpr int kMinorThreat = kPawnThreat + 1;         // enemy rooks and queens attacked by own knights and bishops
constexpr int kRookThreat = kMinorThreat + 1;         // enemy queens attacked by own rooks
constexpr int kHangingPawn = kRookThreat + 1;         // enemy pawns attacked and not defended
constexpr int kHangingPiece = kHangingPawn + 1;       // enemy pieces attacked and not defended
constexpr int kTempo = kHangingPiece + 1;             // the side to move
constexpr int kKingDistance = kTempo + 1;             // the kings' distance, counted for the side to move
// A side ahead by a rook or more against no pawns drives the bare king to
// the edge and brings its own king near: the weak king's distance from the
// centre and the kings' distance, counted for the side ahead.
constexpr int kMopUpEdge = kKingDistance + 1;
constexpr int kMopUpKings = kMopUpEdge + 1;
constexpr int kFeatureCount = kMopUpKings + 1;

// The game phase: 24 with every knight, bishop, rook and queen on the board,
// 0 with none; the middle-game weights count phase / 24 of the score.
constexpr int kMaxPhase = 24;
// The endgame weights are scaled by scale / kFullScale (drawish material).
constexpr int kFullScale = 64;
// No evaluation reaches the mate scores.
constexpr int kScoreLimit = 8000;

inline int gamePhase(const Position& pos) {
    const int phase = popCount(pos.pieces[Knight][White] | pos.pieces[Knight][Black] | pos.pieces[Bishop][White] |
                               pos.pieces[Bishop][Black]) +
                      2 * popCount(pos.pieces[Rook][White] | pos.pieces[Rook][Black]) +
                      4 * popCount(pos.pieces[Queen][White] | pos.pieces[Queen][Black]);
    return phase < kMaxPhase ? phase : kMaxPhase;
}

// The share of the endgame score the material lets a side win with: a side
// without pawns that is at most a minor piece ahead rarely wins, and bishops
// of opposite colours alone with the pawns halve the score. It depends on the
// material only, never on the weights.
inline int endgameScale(const Position& pos) {
    const int white = pos.material[White], black = pos.material[Black];
    const bool whiteHardly = !pos.pieces[Pawn][White] && white - black <= pieceValue[Bishop];
    const bool blackHardly = !pos.pieces[Pawn][Black] && black - white <= pieceValue[Bishop];
    if (white > black ? whiteHardly : black > white ? blackHardly : whiteHardly && blackHardly) return kFullScale / 4;
    constexpr Bitboard kLightSquares = 0x55AA55AA55AA55AAULL;
    const Bitboard wb = pos.pieces[Bishop][White], bb = pos.pieces[Bishop][Black];
    const bool onlyBishops = white - pieceValue[Pawn] * popCount(pos.pieces[Pawn][White]) == pieceValue[Bishop] &&
                             black - pieceValue[Pawn] * popCount(pos.pieces[Pawn][Black]) == pieceValue[Bishop];
    if (onlyBishops && wb && bb && ((wb & kLightSquares) != 0) != ((bb & kLightSquares) != 0)) return kFullScale / 2;
    return kFullScale;
}

// The score for the side to move from the two sums (White's view), tapered by
// the phase; the endgame sum decides the scale.
inline int taperedScore(const Position& pos, int mg, int eg) {
    const int phase = gamePhase(pos);
    const int scale = endgameScale(pos);
    int score = (mg * phase * kFullScale + eg * (kMaxPhase - phase) * scale) / (kMaxPhase * kFullScale);
    if (score > kScoreLimit) score = kScoreLimit;
    if (score < -kScoreLimit) score = -kScoreLimit;
    return pos.side == White ? score : -score;
}

namespace detail {

// The half-board square of a piece of colour c on sq: its rank seen from its
// own side, its file folded onto files a to d.
struct HalfBoards {
    std::uint8_t of[2][64];
    constexpr HalfBoards() : of() {
        for (int c = White; c <= Black; ++c)
            for (int sq = 0; sq < 64; ++sq) {
                const int rank = c == White ? rankOf(sq) : 7 - rankOf(sq);
                const int file = fileOf(sq) < 4 ? fileOf(sq) : 7 - fileOf(sq);
                of[c][sq] = std::uint8_t(4 * rank + file);
            }
    }
};
inline constexpr HalfBoards kHalfBoards{};
constexpr int halfBoard(int sq, int c) { return kHalfBoards.of[c][sq]; }

constexpr int relativeRank(int sq, int c) { return c == White ? rankOf(sq) : 7 - rankOf(sq); }

inline int kingDistance(int a, int b) {
    const int dr = rankOf(a) > rankOf(b) ? rankOf(a) - rankOf(b) : rankOf(b) - rankOf(a);
    const int df = fileOf(a) > fileOf(b) ? fileOf(a) - fileOf(b) : fileOf(b) - fileOf(a);
    return dr > df ? dr : df;
}

// A sink seen from colour C: Black's counts go in negated.
template <int C, class Sink>
struct Signed {
    Sink& sink;
    void add(int feature, int count) { sink.add(feature, C == White ? count : -count); }
};

// Whether the file of sq is among the files (filesHolding's form).
inline bool onFiles(std::uint8_t files, int sq) { return (files >> fileOf(sq)) & 1; }

constexpr Bitboard bit(int file, int rank) { return Bitboard(1) << (8 * rank + file); }
constexpr Bitboard mirror(Bitboard b) {
    Bitboard flipped = 0;
    for (int rank = 0; rank < 8; ++rank) flipped |= ((b >> (8 * rank)) & 0xFF) << (8 * (7 - rank));
    return flipped;
}

// The castled king's squares and the corner squares its rook must have left,
// on the king's side and on the queen's side, for White and for Black.
constexpr Bitboard kKingSideKing[2] = {bit(5, 0) | bit(6, 0) | bit(7, 0), mirror(bit(5, 0) | bit(6, 0) | bit(7, 0))};
constexpr Bitboard kQueenSideKing[2] = {bit(0, 0) | bit(1, 0) | bit(2, 0), mirror(bit(0, 0) | bit(1, 0) | bit(2, 0))};
constexpr Bitboard kKingSideRook[2] = {bit(6, 0) | bit(7, 0), mirror(bit(6, 0) | bit(7, 0))};
constexpr Bitboard kQueenSideRook[2] = {bit(0, 0) | bit(1, 0), mirror(bit(0, 0) | bit(1, 0))};

// The mobility block of a knight, bishop or rook.
template <int Piece>
constexpr int kMobilityOf = Piece == Knight   ? kKnightMobility
                            : Piece == Bishop ? kBishopMobility
                                              : kRookMobility;

// The squares of the enemy king's zone a piece's targets attack, with that
// piece's weight; a piece that attacks any of them counts among the attackers.
template <int Piece, int c, class Sink>
[[gnu::always_inline]] inline void zoneTerms(Signed<c, Sink>& out, Bitboard targets, Bitboard zone, int& attackers) {
    if (targets & zone) {
        out.add(kKingZoneAttacks + Piece - Knight, popCount(targets & zone));
        ++attackers;
    }
}

// The terms a knight, bishop or rook of colour c on sq has: material, square,
// mobility (its targets that are safe), distance to the enemy king and the
// squares of the enemy king's zone it attacks; it counts among the attackers
// when there are any. Returns its targets.
template <int Piece, int c, class Sink>
[[gnu::always_inline]] inline Bitboard pieceTerms(Signed<c, Sink>& out, int sq, Bitboard occ, Bitboard safe,
                                                  Bitboard zone, int enemyKing, int& attackers) {
    const Bitboard targets = pieceTargets<Piece>(sq, occ);
    out.add(kMaterial + Piece - 1, 1);
    out.add(kPieceSquare + (Piece - 1) * 32 + halfBoard(sq, c), 1);
    out.add(kMobilityOf<Piece> + popCount(targets & safe), 1);
    out.add(kTropism + distance[sq][enemyKing], 1);
    zoneTerms<Piece>(out, targets, zone, attackers);
    return targets;
}

}  // namespace detail

// What the pieces' terms need to know of the pawns (kept by the pawn cache).
struct PawnFacts {
    Bitboard passed[2];         // the passed pawns of each colour
    Bitboard attacks[2];        // the squares each colour's pawns attack
    std::uint8_t pawnFiles[2];  // the files with a pawn of that colour, one bit a file
};

inline void pawnFacts(const Position& pos, PawnFacts& facts) {
    for (int c = White; c <= Black; ++c) {
        const Bitboard own = pos.pieces[Pawn][c], enemy = pos.pieces[Pawn][c ^ 1];
        Bitboard passed = 0;
        for (Bitboard walk = own; walk;) {
            const int sq = popLowest(walk);
            if (!(enemy & passedMask[sq][c])) passed |= squareBit[sq];
        }
        facts.passed[c] = passed;
        facts.pawnFiles[c] = filesHolding(own);
        facts.attacks[c] = pawnAttackSet(own, c);
    }
}

namespace detail {

// The pawn features of colour c's pawns.
template <int c, class Sink>
void pawnFeaturesOf(const Position& pos, Sink& sink) {
    Signed<c, Sink> out{sink};
    const Bitboard own = pos.pieces[Pawn][c], enemy = pos.pieces[Pawn][c ^ 1];
    for (Bitboard walk = own; walk;) {
        const int sq = popLowest(walk);
        out.add(kMaterial, 1);
        out.add(kPieceSquare + halfBoard(sq, c), 1);
        if (own & fileMask[fileOf(sq)] & ~squareBit[sq]) out.add(kDoubled, 1);
        if (!(own & neighbourFiles[sq])) out.add(kIsolated, 1);
        if (!(own & supportMask[sq][c])) out.add(kUnsupported, 1);
        if (own & pawnGuard[sq][c]) out.add(kDefended, 1);
        if (own & sideNeighbours[sq]) out.add(kPhalanx, 1);
        if (!(enemy & passedMask[sq][c])) out.add(kPassed + relativeRank(sq, c), 1);
    }
}

// What the pieces of one colour attack, for the terms that need both colours'.
struct SideAttacks {
    Bitboard all;    // every square the colour attacks
    Bitboard minor;  // those its knights and bishops attack
    Bitboard rook;   // those its rooks attack
    int attackers;   // pieces attacking the enemy king's zone
};

// The terms of colour c's knights, bishops, rooks and queens, and what they attack.
template <int c, class Sink>
[[gnu::always_inline]] inline void pieceActivity(const Position& pos, const PawnFacts& facts, Sink& sink, Bitboard occ,
                                                 SideAttacks& a) {
    Signed<c, Sink> out{sink};
    constexpr int enemy = c ^ 1;
    const int enemyKing = pos.kingSquare[enemy];
    const Bitboard zone = kingAttacks[enemyKing] | squareBit[enemyKing];
    const Bitboard safe = ~(pos.pieces[0][c] | facts.attacks[enemy]);
    Bitboard all = facts.attacks[c] | kingAttacks[pos.kingSquare[c]];
    for (Bitboard walk = pos.pieces[Knight][c]; walk;) {
        const Bitboard targets = pieceTerms<Knight>(out, popLowest(walk), occ, safe, zone, enemyKing, a.attackers);
        all |= targets;
        a.minor |= targets;
    }
    const Bitboard bishops = pos.pieces[Bishop][c];
    if (bishops & (bishops - 1)) out.add(kBishopPair, 1);
    for (Bitboard walk = bishops; walk;) {
        const Bitboard targets = pieceTerms<Bishop>(out, popLowest(walk), occ, safe, zone, enemyKing, a.attackers);
        all |= targets;
        a.minor |= targets;
    }
    const std::uint8_t ownFiles = facts.pawnFiles[c], enemyFiles = facts.pawnFiles[enemy];
    for (Bitboard walk = pos.pieces[Rook][c]; walk;) {
        const int sq = popLowest(walk);
        const Bitboard targets = pieceTerms<Rook>(out, sq, occ, safe, zone, enemyKing, a.attackers);
        if (!onFiles(ownFiles, sq)) {
            out.add(kRookHalfOpen, 1);
            if (!onFiles(enemyFiles, sq)) out.add(kRookOpen, 1);
        }
        all |= targets;
        a.rook |= targets;
    }
    for (Bitboard walk = pos.pieces[Queen][c]; walk;) {
        const int sq = popLowest(walk);
        const Bitboard diagonal = bishopTargets(sq, occ), straight = rookTargets(sq, occ);
        out.add(kMaterial + Queen - 1, 1);
        out.add(kPieceSquare + (Queen - 1) * 32 + halfBoard(sq, c), 1);
        out.add(kBishopMobility + popCount(diagonal & safe), 1);
        out.add(kRookMobility + popCount(straight & safe), 1);
        out.add(kTropism + distance[sq][enemyKing], 2);
        if (!onFiles(ownFiles, sq)) {
            out.add(kQueenHalfOpen, 1);
            if (!onFiles(enemyFiles, sq)) out.add(kQueenOpen, 1);
        }
        const Bitboard targets = diagonal | straight;
        all |= targets;
        zoneTerms<Queen>(out, targets, zone, a.attackers);
    }
    a.all = all;
}

// Colour c's king (its square, shelter, open files), blocked pawns, attacks on
// the enemy king, threats and passed pawns; own and theirs are what each
// colour's pieces attack.
template <int c, class Sink>
[[gnu::always_inline]] inline void kingAndThreats(const Position& pos, const PawnFacts& facts, Sink& sink, Bitboard occ,
                                                  const SideAttacks& own, const SideAttacks& theirs) {
    Signed<c, Sink> out{sink};
    constexpr int enemy = c ^ 1;
    const int king = pos.kingSquare[c];
    const Bitboard ownPawns = pos.pieces[Pawn][c];
    out.add(kPieceSquare + (King - 1) * 32 + halfBoard(king, c), 1);

    // The king's shelter: castled (on its back rank behind the f-, g-, h-
    // or a-, b-, c-pawns, with the corner rook gone) and its pawns.
    constexpr int forward = c == White ? 8 : -8;
    const Bitboard kingSide = kKingSideKing[c], queenSide = kQueenSideKing[c];
    const Bitboard kingBit = squareBit[king];
    Bitboard wing = 0;
    if ((kingBit & kingSide) && !(pos.pieces[Rook][c] & kKingSideRook[c])) wing = kingSide;
    if ((kingBit & queenSide) && !(pos.pieces[Rook][c] & kQueenSideRook[c])) wing = queenSide;
    if (wing) {
        const Bitboard near = forward > 0 ? wing << 8 : wing >> 8;
        const Bitboard far = forward > 0 ? wing << 16 : wing >> 16;
        out.add(kShelterNear, popCount(ownPawns & near));
        out.add(kShelterFar, popCount(ownPawns & far));
    }

    // The c-, d- and e-pawns stuck at home.
    constexpr int home = c == White ? 1 : 6, ahead = c == White ? 2 : 5;
    if ((ownPawns & bit(2, home)) && (occ & bit(2, ahead))) out.add(kBlockedC, 1);
    if ((ownPawns & bit(3, home)) && (occ & bit(3, ahead))) out.add(kBlockedCentre, 1);
    if ((ownPawns & bit(4, home)) && (occ & bit(4, ahead))) out.add(kBlockedCentre, 1);

    // Files next to the king without an own pawn (the first rank's squares stand for the files).
    const Bitboard kingFiles = (fileMask[fileOf(king)] | neighbourFiles[king]) & kRank1;
    out.add(kKingOpenFiles, popCount(kingFiles & ~Bitboard(facts.pawnFiles[c])));

    // Attacks on the enemy king.
    if (own.attackers) out.add(kKingAttackers + (own.attackers < 5 ? own.attackers : 5) - 1, 1);

    // Threats.
    const Bitboard enemyPieces = pos.pieces[0][enemy] & ~pos.pieces[Pawn][enemy] & ~pos.pieces[King][enemy];
    const Bitboard enemyHeavy = pos.pieces[Rook][enemy] | pos.pieces[Queen][enemy];
    if (Bitboard t = facts.attacks[c] & enemyPieces) out.add(kPawnThreat, popCount(t));
    if (Bitboard t = own.minor & enemyHeavy) out.add(kMinorThreat, popCount(t));
    if (Bitboard t = own.rook & pos.pieces[Queen][enemy]) out.add(kRookThreat, popCount(t));
    const Bitboard loose = own.all & ~theirs.all;
    if (Bitboard t = loose & pos.pieces[Pawn][enemy]) out.add(kHangingPawn, popCount(t));
    if (Bitboard t = loose & enemyPieces) out.add(kHangingPiece, popCount(t));

    // Passed pawns: the way ahead and the kings.
    for (Bitboard walk = facts.passed[c]; walk;) {
        const int sq = popLowest(walk);
        const int rank = relativeRank(sq, c);
        const int stop = sq + forward;
        const Bitboard path = passedMask[sq][c] & fileMask[fileOf(sq)];
        if (!(path & occ)) out.add(kPassedFree + rank, 1);
        out.add(kPassedOwnKing + rank, kingDistance(king, stop));
        out.add(kPassedEnemyKing + rank, kingDistance(pos.kingSquare[enemy], stop));
    }
}

}  // namespace detail

// The features that depend on the pawns alone (the pawn cache keeps their sum).
template <class Sink>
void pawnFeatures(const Position& pos, Sink& sink) {
    detail::pawnFeaturesOf<White>(pos, sink);
    detail::pawnFeaturesOf<Black>(pos, sink);
}

// Every other feature; facts are pawnFacts of pos. Always inlined, so that
// the evaluation's version with the population-count instruction has it here
// too; each colour's terms are written for that colour.
template <class Sink>
[[gnu::always_inline]] inline void pieceFeatures(const Position& pos, const PawnFacts& facts, Sink& sink) {
    const Bitboard occ = occupancy(pos);
    detail::SideAttacks white{}, black{};
    detail::pieceActivity<White>(pos, facts, sink, occ, white);
    detail::pieceActivity<Black>(pos, facts, sink, occ, black);
    detail::kingAndThreats<White>(pos, facts, sink, occ, white, black);
    detail::kingAndThreats<Black>(pos, facts, sink, occ, black, white);

    // The side to move: the move it has in hand, and in the endgame the urge
    // to bring its king towards the other one.
    const int toMove = pos.side == White ? 1 : -1;
    sink.add(kTempo, toMove);
    sink.add(kKingDistance, toMove * distance[pos.kingSquare[White]][pos.kingSquare[Black]]);

    const int ahead = pos.material[White] - pos.material[Black];
    if (ahead >= pieceValue[Rook] || -ahead >= pieceValue[Rook]) {
        const int strong = ahead > 0 ? White : Black;
        if (!pos.pieces[Pawn][strong ^ 1]) {
            const int weakKing = pos.kingSquare[strong ^ 1];
            const int file = fileOf(weakKing), rank = rankOf(weakKing);
            const int fromCentre = (file < 4 ? 3 - file : file - 4) + (rank < 4 ? 3 - rank : rank - 4);
            const int sign = strong == White ? 1 : -1;
            sink.add(kMopUpEdge, sign * fromCentre);
            sink.add(kMopUpKings, sign * distance[pos.kingSquare[strong]][weakKing]);
        }
    }
}

}  // namespace strongeval

#endif
