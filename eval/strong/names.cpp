// The features' names, for the comments of the weight table.
#include <cstdio>

#include "eval/strong/strongeval.h"

namespace {

using namespace strongeval;

struct Block {
    int first, count;
    const char* name;
};

constexpr Block kBlocks[] = {
    {kMaterial, 5, "material"},
    {kPieceSquare, 6 * 32, "square"},
    {kDoubled, 1, "doubled pawn"},
    {kIsolated, 1, "isolated pawn"},
    {kUnsupported, 1, "unsupported pawn"},
    {kDefended, 1, "defended pawn"},
    {kPhalanx, 1, "pawn beside a pawn"},
    {kPassed, 8, "passed pawn, rank"},
    {kPassedFree, 8, "passed pawn with a free path, rank"},
    {kPassedOwnKing, 8, "passed pawn: own king's distance, rank"},
    {kPassedEnemyKing, 8, "passed pawn: enemy king's distance, rank"},
    {kKnightMobility, 9, "knight mobility"},
    {kBishopMobility, 14, "diagonal mobility"},
    {kRookMobility, 15, "straight mobility"},
    {kTropism, 8, "distance to the enemy king"},
    {kShelterNear, 1, "shelter pawn, near"},
    {kShelterFar, 1, "shelter pawn, far"},
    {kBlockedC, 1, "blocked c-pawn"},
    {kBlockedCentre, 1, "blocked centre pawn"},
    {kRookHalfOpen, 1, "rook on a half-open file"},
    {kRookOpen, 1, "rook on an open file"},
    {kQueenHalfOpen, 1, "queen on a half-open file"},
    {kQueenOpen, 1, "queen on an open file"},
    {kBishopPair, 1, "bishop pair"},
    {kKingOpenFiles, 1, "open file by the king"},
    {kKingZoneAttacks, 4, "king zone attacks by"},
    {kKingAttackers, 5, "king zone attackers"},
    {kPawnThreat, 1, "pawn attacks a piece"},
    {kMinorThreat, 1, "minor attacks a rook or queen"},
    {kRookThreat, 1, "rook attacks a queen"},
    {kHangingPawn, 1, "hanging pawn"},
    {kHangingPiece, 1, "hanging piece"},
    {kTempo, 1, "tempo"},
    {kKingDistance, 1, "kings' distance, side to move"},
    {kMopUpEdge, 1, "bare king's distance from the centre, side ahead"},
    {kMopUpKings, 1, "kings' distance, side ahead"},
};

constexpr const char* kPieces[] = {"pawn", "knight", "bishop", "rook", "queen", "king"};

}  // namespace

const char* strongFeatureName(int feature) {
    // One buffer per thread is enough for a comment written at once.
    static thread_local char text[96];
    for (const Block& b : kBlocks) {
        if (feature < b.first || feature >= b.first + b.count) continue;
        const int i = feature - b.first;
        if (b.count == 1) return b.name;
        if (b.first == kMaterial)
            std::snprintf(text, sizeof text, "%s %s", b.name, kPieces[i]);
        else if (b.first == kPieceSquare)
            std::snprintf(text, sizeof text, "%s %s %c%d", b.name, kPieces[i / 32], 'a' + i % 32 % 4, i % 32 / 4 + 1);
        else if (b.first == kKingZoneAttacks)
            std::snprintf(text, sizeof text, "%s %s", b.name, kPieces[i + 1]);
        else if (b.first == kKingAttackers)
            std::snprintf(text, sizeof text, "%s %d%s", b.name, i + 1, i == 4 ? "+" : "");
        else if (b.first >= kPassed && b.first <= kPassedEnemyKing)
            std::snprintf(text, sizeof text, "%s %d", b.name, i + 1);
        else
            std::snprintf(text, sizeof text, "%s %d", b.name, i);
        return text;
    }
    return "?";
}
