#include "movegen/movegen.h"

#include "core/bits.h"
#include "core/position.h"
#include "movegen/attacks.h"
#include "search/state.h"

const int captureOrderValue[8] = {0, 10, 20, 30, 40, 50, 60, 10};

namespace {
constexpr Bitboard kFileA = 0x0101010101010101ULL;
constexpr Bitboard kFileH = kFileA << 7;
constexpr Bitboard kRank2 = 0xFFULL << 8;
constexpr Bitboard kRank7 = 0xFFULL << 48;
constexpr Bitboard kLastRanks = 0xFFULL | (0xFFULL << 56);

constexpr int kCaptureBase = 1000000;  // minus the mover's code: the cheaper attacker first
constexpr int kQueenPromotionBonus = 600000;
constexpr int kPrimaryKiller = 700001;
constexpr int kSecondaryKiller = 700000;
constexpr int kUnderPromotionScore[6] = {0, 0, -2, -3, -4, 0};  // by promotion piece

// Everything the scoring of one generator call needs, read once.
struct Context {
    int side, enemy;
    Bitboard enemyPawns;
    Move killer0, killer1;
    MoveEntry* out;
};

inline void add(Context& c, int piece, int from, int to, int captured, int promotion) {
    Move m = packMove(piece, from, to, captured, promotion);
    int history = search.historyScore[from][to];
    int score;
    if (promotion) {
        if (promotion == Queen)
            score = kQueenPromotionBonus +
                    (captured ? history + kCaptureBase - Pawn + captureOrderValue[captured] : history);
        else
            score = kUnderPromotionScore[promotion];
    } else if (captured) {
        score = history + kCaptureBase - piece + captureOrderValue[captured];
        // A piece that takes something much cheaper on a square an enemy pawn
        // guards is likely to be lost: try it last.
        if (piece != Pawn) {
            int gain = pieceValue[captured] - pieceValue[piece];
            if (pieceValue[captured] < pieceValue[piece] - 50 && gain < -200 &&
                (pawnGuard[to][c.enemy] & c.enemyPawns))
                score = -captureOrderValue[piece];
        }
    } else {
        score = history;
    }
    if (m == c.killer0) score = kPrimaryKiller;
    if (m == c.killer1) score = kSecondaryKiller;
    c.out->move = m;
    c.out->score = score;
    ++c.out;
}

inline void addPawnMove(Context& c, int from, int to, int captured) {
    if (squareBit[to] & kLastRanks) {
        add(c, Pawn, from, to, captured, Queen);
        add(c, Pawn, from, to, captured, Rook);
        add(c, Pawn, from, to, captured, Bishop);
        add(c, Pawn, from, to, captured, Knight);
    } else {
        add(c, Pawn, from, to, captured, 0);
    }
}

template <int Piece>
inline Bitboard pieceTargets(int from, Bitboard occ) {
    if constexpr (Piece == Knight) return knightAttacks[from];
    if constexpr (Piece == Bishop) return bishopTargets(from, occ);
    if constexpr (Piece == Rook) return rookTargets(from, occ);
    if constexpr (Piece == Queen) return queenTargets(from, occ);
    if constexpr (Piece == King) return kingAttacks[from];
}

// Every move of the side's pieces of one kind onto targetMask, by square.
template <int Piece>
void addMovesOf(Context& c, Bitboard targetMask, Bitboard occ) {
    for (Bitboard b = pos.pieces[Piece][c.side]; b;) {
        int f = popLowest(b);
        for (Bitboard t = pieceTargets<Piece>(f, occ) & targetMask; t;) {
            int to = popLowest(t);
            add(c, Piece, f, to, capturedOn(to, c.enemy), 0);
        }
    }
}

// Piece moves onto targetMask, in the order knights, bishops, rooks, queens, king.
void addPieceMoves(Context& c, Bitboard targetMask, Bitboard occ) {
    addMovesOf<Knight>(c, targetMask, occ);
    addMovesOf<Bishop>(c, targetMask, occ);
    addMovesOf<Rook>(c, targetMask, occ);
    addMovesOf<Queen>(c, targetMask, occ);
    addMovesOf<King>(c, targetMask, occ);
}

// Pawn captures: first towards the h-file, then towards the a-file.
void addPawnCaptures(Context& c) {
    const Position& p = pos;
    Bitboard pawns = p.pieces[Pawn][c.side];
    Bitboard targets = p.pieces[0][c.enemy] | squareBit[p.epSquare];
    int towardsH = c.side == White ? 9 : -7;
    int towardsA = c.side == White ? 7 : -9;
    Bitboard fromH = pawns & ~kFileH, fromA = pawns & ~kFileA;
    Bitboard hits = (c.side == White ? fromH << 9 : fromH >> 7) & targets;
    while (hits) {
        int to = popLowest(hits);
        addPawnMove(c, to - towardsH, to, to == p.epSquare ? int(EnPassantPawn) : capturedOn(to, c.enemy));
    }
    hits = (c.side == White ? fromA << 7 : fromA >> 9) & targets;
    while (hits) {
        int to = popLowest(hits);
        addPawnMove(c, to - towardsA, to, to == p.epSquare ? int(EnPassantPawn) : capturedOn(to, c.enemy));
    }
}

Context makeContext(int p) {
    Context c;
    c.side = pos.side;
    c.enemy = pos.side ^ 1;
    c.enemyPawns = pos.pieces[Pawn][c.enemy];
    c.killer0 = search.killers[search.ply][0];
    c.killer1 = search.killers[search.ply][1];
    c.out = moveStack + plyStart[p];
    return c;
}

int finish(const Context& c, int p) {
    plyStart[p + 1] = int(c.out - moveStack);
    return plyStart[p + 1] - plyStart[p];
}

// Castling, king-side before queen-side; the king may not pass or land on an
// attacked square, and b1/b8 only need to be empty.
void addCastling(Context& c, Bitboard occ) {
    const Position& p = pos;
    if (p.inCheck) return;
    int rights = p.castling;
    if (c.side == White) {
        if ((rights & 1) && !(occ & 0x60ULL) && !squareAttacked(5, Black, occ) &&
            !squareAttacked(6, Black, occ))
            add(c, King, p.kingSquare[White], 6, 0, 0);
        if ((rights & 2) && !(occ & 0x0EULL) && !squareAttacked(3, Black, occ) &&
            !squareAttacked(2, Black, occ))
            add(c, King, p.kingSquare[White], 2, 0, 0);
    } else {
        if ((rights & 4) && !(occ & (0x60ULL << 56)) && !squareAttacked(61, White, occ) &&
            !squareAttacked(62, White, occ))
            add(c, King, p.kingSquare[Black], 62, 0, 0);
        if ((rights & 8) && !(occ & (0x0EULL << 56)) && !squareAttacked(59, White, occ) &&
            !squareAttacked(58, White, occ))
            add(c, King, p.kingSquare[Black], 58, 0, 0);
    }
}
}  // namespace

int generateMoves(int p) {
    Context c = makeContext(p);
    const Position& ps = pos;
    Bitboard occ = occupancy(), empty = ~occ;
    addPieceMoves(c, ~ps.pieces[0][c.side], occ);
    addCastling(c, occ);

    Bitboard pawns = ps.pieces[Pawn][c.side];
    int forward = c.side == White ? 8 : -8;
    Bitboard single = (c.side == White ? pawns << 8 : pawns >> 8) & empty;
    for (Bitboard t = single; t;) {
        int to = popLowest(t);
        addPawnMove(c, to - forward, to, 0);
    }
    Bitboard starters = pawns & (c.side == White ? kRank2 : kRank7);
    Bitboard step1 = (c.side == White ? starters << 8 : starters >> 8) & empty;
    Bitboard step2 = (c.side == White ? step1 << 8 : step1 >> 8) & empty;
    for (Bitboard t = step2; t;) {
        int to = popLowest(t);
        add(c, Pawn, to - 2 * forward, to, 0, 0);
    }
    addPawnCaptures(c);
    return finish(c, p);
}

int generateCaptures(int p) {
    Context c = makeContext(p);
    const Position& ps = pos;
    Bitboard occ = occupancy();
    addPieceMoves(c, ps.pieces[0][c.enemy], occ);

    Bitboard pawns = ps.pieces[Pawn][c.side] & (c.side == White ? kRank7 : kRank2);
    int forward = c.side == White ? 8 : -8;
    for (Bitboard b = pawns; b;) {
        int from = popLowest(b);
        if (!(occ & squareBit[from + forward])) addPawnMove(c, from, from + forward, 0);
    }
    addPawnCaptures(c);
    return finish(c, p);
}
