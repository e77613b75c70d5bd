#include "movegen/legal.h"

#include "core/attacks.h"
#include "core/bits.h"
#include "core/castling.h"
#include "core/position.h"
#include "movegen/makemove.h"
#include "movegen/movegen.h"

namespace {

// The pieces, of either colour, that stand alone between square k and a slider
// of `straight` (rooks, queens) or `diagonal` (bishops, queens) on a line to k.
Bitboard loneBlockers(int k, Bitboard straight, Bitboard diagonal, Bitboard occ) {
    Bitboard result = 0;
    for (Bitboard snipers = (straight & rookRays[k]) | (diagonal & bishopRays[k]); snipers;) {
        const Bitboard between = betweenSquares[k][popLowest(snipers)] & occ;
        if (between && !(between & (between - 1))) result |= between;
    }
    return result;
}

// The generated moves of a position, a list of the question's own.
struct MoveList {
    MoveEntry entries[kMaxMovesPerPly];
    int count;
    explicit MoveList(const Position& pos) : count(generateMoves(pos, entries)) {}
};

// A board of the question's own on which candidates are made and taken back.
struct Trial {
    Position record;
    Board board;
    explicit Trial(const Position& pos) { startBoard(board, pos, &record, 1); }
    bool legal(Move m) {
        if (!makeMove(board, m)) return false;
        takeBack(board);
        return true;
    }
};

}  // namespace

bool isLegal(const Position& pos, Move m) { return Trial(pos).legal(m); }

bool isGenerated(const Position& pos, Move m) {
    const int side = pos.side, enemy = side ^ 1;
    const int piece = movePiece(m), from = moveFrom(m), to = moveTo(m);
    const int captured = moveCaptured(m), promotion = movePromotion(m);
    if (isCastlingMove(m)) {
        // Only the word the generator writes: a Chess960 king's target may hold its rook or the king itself.
        if (pos.inCheck || piece != King || from != pos.kingSquare[side]) return false;
        for (int wing = kKingSide; wing <= kQueenSide; ++wing) {
            const CastlingRule rule = castlingRuleOf(pos, side, wing);
            if (castlingMove(pos, rule) == m) return castlingAllowed(pos, rule, enemy, occupancy(pos));
        }
        return false;
    }
    if (piece < Pawn || piece > King || !(pos.pieces[piece][side] & squareBit[from]) ||
        (pos.pieces[0][side] & squareBit[to]))
        return false;
    const Bitboard occ = occupancy(pos);
    if (piece == Pawn) {
        const bool lastRank = (squareBit[to] & (kRank1 | kRank8)) != 0;
        if (lastRank ? promotion < Knight || promotion > Queen : promotion != 0) return false;
        const int forward = pawnStepForward(side);
        if (to == from + forward) return captured == 0 && !(occ & squareBit[to]);
        if (to == from + 2 * forward)
            return captured == 0 && (squareBit[from] & (side == White ? kRank2 : kRank7)) &&
                   !(occ & (squareBit[to] | squareBit[from + forward]));
        if (!(pawnAttacks[from][side] & squareBit[to])) return false;
        if (to == pos.epSquare) return captured == EnPassantPawn;
        return captured != 0 && captured == capturedOn(pos, to, enemy);
    }
    if (promotion) return false;
    if (captured != capturedOn(pos, to, enemy)) return false;
    Bitboard targets = 0;
    switch (piece) {
        case Knight: targets = pieceTargets<Knight>(from, occ); break;
        case Bishop: targets = pieceTargets<Bishop>(from, occ); break;
        case Rook: targets = pieceTargets<Rook>(from, occ); break;
        case Queen: targets = pieceTargets<Queen>(from, occ); break;
        default: targets = pieceTargets<King>(from, occ); break;
    }
    return (targets & squareBit[to]) != 0;
}

bool isLegalHere(const Position& pos, Move m) { return isGenerated(pos, m) && isLegal(pos, m); }

Move findLegalMove(const Position& pos, int from, int to, int promotion) {
    const MoveList list(pos);
    for (int i = 0; i < list.count; ++i) {
        const Move m = list.entries[i].move;
        // A Chess960 castling is also named as the king taking its own rook.
        const bool named = moveTo(m) == to || ((m & kChess960CastlingFlag) && castlingRookFrom(m) == to);
        if (moveFrom(m) == from && named && movePromotion(m) == promotion) return isLegal(pos, m) ? m : 0;
    }
    return 0;
}

int legalMoves(const Position& pos, Move* out) {
    MoveEntry list[kMaxMovesPerPly];
    const int n = generateMoves(pos, list);
    int count = 0;
    for (int i = 0; i < n; ++i)
        if (isLegal(pos, list[i].move)) out[count++] = list[i].move;
    return count;
}

int countLegalMoves(const Position& pos, int enough) {
    const MoveList list(pos);
    Trial trial(pos);
    int legal = 0;
    for (int i = 0; i < list.count && legal < enough; ++i)
        if (trial.legal(list.entries[i].move)) ++legal;
    return legal;
}

void glanceAtPosition(const Position& pos, Glance& g) {
    const int s = pos.side, e = s ^ 1;
    const Bitboard occ = occupancy(pos);
    const int enemyKing = pos.kingSquare[e];
    const Bitboard pinned = loneBlockers(pos.kingSquare[s], pos.pieces[Rook][e] | pos.pieces[Queen][e],
                                         pos.pieces[Bishop][e] | pos.pieces[Queen][e], occ);
    const Bitboard uncovering = loneBlockers(enemyKing, pos.pieces[Rook][s] | pos.pieces[Queen][s],
                                             pos.pieces[Bishop][s] | pos.pieces[Queen][s], occ);
    g.needsMake = (pinned | uncovering) & pos.pieces[0][s];
    findCheckSquares(pos, g.checkSquares);
}

void findCheckSquares(const Position& pos, Bitboard (&checkSquares)[7]) {
    // The enemy king never stands attacked here: set-up refuses such positions
    // and a legal move never leaves its own king attacked.
    const int enemyKing = pos.kingSquare[pos.side ^ 1];
    const Bitboard occ = occupancy(pos);
    const Bitboard diagonal = bishopTargets(enemyKing, occ);
    const Bitboard straight = rookTargets(enemyKing, occ);
    checkSquares[0] = 0;
    checkSquares[Pawn] = pawnGuard[enemyKing][pos.side];
    checkSquares[Knight] = knightAttacks[enemyKing];
    checkSquares[Bishop] = diagonal;
    checkSquares[Rook] = straight;
    checkSquares[Queen] = diagonal | straight;
    checkSquares[King] = 0;
}

int keepCheckAnswers(const Position& pos, MoveEntry* moves, int count) {
    const int s = pos.side, e = s ^ 1, king = pos.kingSquare[s];
    const Bitboard occ = occupancy(pos);
    const Bitboard checkers = attackersTo(pos, king, occ) & pos.pieces[0][e];
    if (!checkers) return count;
    // Against two checkers only the king can move.
    const Bitboard answers = checkers & (checkers - 1) ? 0 : checkers | betweenSquares[king][lowestSquare(checkers)];
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        const Move m = moves[i].move;
        if (movePiece(m) == King || (answers & squareBit[moveTo(m)]) || (answers && moveCaptured(m) == EnPassantPawn))
            moves[kept++] = moves[i];
    }
    return kept;
}

Verdict glanceAtMove(const Position& pos, const Glance& g, Move m) {
    const int piece = movePiece(m), from = moveFrom(m), to = moveTo(m);
    if ((g.needsMake & squareBit[from]) || (g.checkSquares[piece] & squareBit[to]) ||
        moveCaptured(m) == EnPassantPawn || movePromotion(m) || isCastlingMove(m))
        return Verdict::NeedsMake;
    if (piece == King && squareAttacked(pos, to, pos.side ^ 1, occupancy(pos) ^ squareBit[from]))
        return Verdict::Illegal;
    return Verdict::LegalWithoutCheck;
}

Move firstLegalMove(const Position& pos, const Move* allowed, int count) {
    const MoveList list(pos);
    Trial trial(pos);
    for (int i = 0; i < list.count; ++i) {
        const Move m = list.entries[i].move;
        bool wanted = allowed == nullptr;
        for (int k = 0; k < count && !wanted; ++k) wanted = allowed[k] == m;
        if (wanted && trial.legal(m)) return m;
    }
    return 0;
}
