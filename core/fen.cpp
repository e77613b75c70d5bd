// FEN text to a position record: a pure parse that reports the first error it
// meets. Echoing the text, renewing the transposition table and resetting the
// game are the front end's part of setting up a position.
#include "core/fen.h"

#include <cctype>
#include <cstring>

#include "core/attacks.h"
#include "core/bits.h"
#include "core/castling.h"
#include "core/keys.h"

const char* const builtinPositions[kBuiltinPositionCount] = {
    "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 25",
    "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1",
    "r2qk2r/5pbp/p1np4/1p1Npb2/8/N1P5/PP3PPP/R2QKB1R w KQkq - 1 14",
    "r1b2rk1/1pq1bppp/p1nppn2/8/3NP3/1BN1B3/PPP1QPPP/2KR3R w - - 6 11",
    "r3k2r/p1qbnppp/1pn1p3/2ppP3/P2P4/2PB1N2/2P2PPP/R1BQ1RK1 b kq - 5 11",
    "r1b2rk1/2q1bppp/p2p1n2/npp1p3/3PP3/2P2N1P/PPBN1PP1/R1BQR1K1 b - - 2 12",
    "r1bqrnk1/pp2bppp/2p2n2/3p2B1/3P4/2NBPN2/PPQ2PPP/R4RK1 w - - 5 11",
    "rnbq1rk1/pp2ppbp/6p1/8/3PP3/5N2/P3BPPP/1RBQK2R b K - 0 10",
    "2rq1rk1/p2nbppp/bpp1p3/3p4/2PPP3/1PB3P1/P2N1PBP/R2Q1RK1 b - e3 0 13",
    "r1bqnrk1/ppp1npbp/3p2p1/3Pp3/2P1P3/2N1B3/PP2BPPP/R2QNRK1 b - - 4 10",
    "r1bq1rk1/ppp1npbp/2np2p1/4p3/2P5/2NPP1P1/PP2NPBP/R1BQ1RK1 b - - 0 8",
    "rnb1kb1r/1p3ppp/p2ppn2/6B1/3NPP2/q1N5/P1PQ2PP/1R2KB1R w Kkq - 5 10",
    "r2qkb1r/pp1n1ppp/2p2n2/3pp2b/4P3/3P1NPP/PPPN1PB1/R1BQ1RK1 b kq e3 0 8",
    "r2q1rk1/ppp1bppp/1nn1b3/4p3/1P6/P1NP1NP1/4PPBP/R1BQ1RK1 b - b3 0 10",
    "rnbq1rk1/p3ppbp/1p1p1np1/2p5/3P1B2/2P1PN1P/PP2BPP1/RN1QK2R w KQ - 0 8",
    "r1b1qrk1/ppp1p1bp/n2p1np1/3P1p2/2P5/2N2NP1/PP2PPBP/1RBQ1RK1 b - - 2 9",
    "rnbq1rk1/1p2ppbp/2pp1np1/p7/P2PP3/2N2N1P/1PP1BPP1/R1BQ1RK1 b - - 0 8",
    "2kr3r/ppqn1pp1/2pbp2p/7P/3PQ3/5NP1/PPPB1P2/2KR3R w - - 3 16",
    "r3kb1r/pp2pppp/1nnqb3/8/3p4/NBP2N2/PP3PPP/R1BQ1RK1 b kq - 4 10",
    "r2qk2r/5pbp/p1npb3/3Np2Q/2B1Pp2/N7/PP3PPP/R4RK1 b kq - 1 15",
    "r1bqk2r/4bpp1/p2ppn1p/1p6/3BPP2/2N5/PPPQ2PP/2KR1B1R w kq b6 0 12",
    "r1b1k2r/1pq3pp/p1nbpn2/3p4/3P4/2NB1N2/PP3PPP/R1BQ1RK1 w kq - 0 13",
    "rn1q1rk1/pp3ppp/3b4/3p4/3P2b1/2PB1N2/P4PPP/1RBQ1RK1 b - - 2 12",
    "r1b1kb1r/ppp2ppp/2p5/4Pn2/8/2N2N2/PPP2PPP/R1B2RK1 w - - 5 10",
    "r2qrbk1/1b1n1p1p/p2p1np1/1p1Pp3/P1p1P3/2P2NNP/1PB2PP1/R1BQR1K1 w - - 0 17",
    "r2q1rk1/pp1n1ppp/2p1pnb1/8/PbBPP3/2N2N2/1P2QPPP/R1B2RK1 w - - 1 11",
    "r1bq1rk1/1p2bppp/p1n1pn2/8/P1BP4/2N2N2/1P2QPPP/R1BR2K1 b - - 2 11",
    "r1b2rk1/pp3ppp/2n1pn2/q1bp4/2P2B2/P1N1PN2/1PQ2PPP/2KR1B1R b - - 2 10",
    "rnbq1rk1/2pnppbp/p5p1/1p2P3/3P4/1QN2N2/PP3PPP/R1B1KB1R w KQ - 1 10",
    "rnb2rk1/ppp1qppp/3p1n2/3Pp3/2P1P3/5NP1/PP1N1PBP/R2Q1RK1 w - - 1 11",
    "r2q1rk1/pbpn1pp1/1p2pn1p/3p4/2PP3B/P1Q1PP2/1P4PP/R3KBNR w KQ - 1 11",
    "r3qrk1/1ppb1pbn/n2p2pp/p2Pp3/2P1P2B/P1N5/1P1NBPPP/R2Q1RK1 w - - 1 13",
    "8/pppr1kp1/2p4p/8/8/5P2/PPP1RKPP/8 w - - 0 40",
    "8/1pk3pp/p7/3p1p2/8/3KP1P1/PP3P1P/8 w - - 0 50",
    "2q5/8/6Q1/8/1P3k2/8/1K6/8 w - - 0 50",
    "8/4k3/r4pp1/pR6/P4KP1/5P2/8/8 w - - 0 50",
    "8/p1p1k3/1p1p2p1/3Pq2p/2P1P3/1P3QPK/P7/8 w - - 0 50",
    "8/p3ppk1/1p4pp/3nN3/6PP/1P3P2/P3PK2/8 w - - 0 50",
    "7k/pp4pp/2n5/8/8/P7/1P4PP/2K1B3 w - - 0 50",
    "8/8/p4Bp1/1pPb2P1/1P2kp2/P7/5K2/8 w - - 0 50",
    "8/4k3/p1B4p/2K5/1P4bP/8/8/8 w - - 0 50",
    "3R4/1p6/2b5/2P1k2p/p3p2P/P6r/1P2KB2/8 w - - 0 50",
    "3k4/8/8/8/8/8/4P3/4K3 w - -",
};

namespace {
// Longest text each field may have: 64 squares and 7 separators for the
// placement, one letter for the colour, four castling letters, one square.
constexpr int kFieldLimit[4] = {71, 1, 4, 2};

struct Field {
    const char* text;
    int length;
};

// Splits at white space into at most six fields; returns how many were found.
int splitFields(const char* text, Field* fields) {
    int n = 0;
    const char* p = text;
    while (n < 6) {
        while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
        if (!*p) break;
        const char* start = p;
        while (*p && !std::isspace(static_cast<unsigned char>(*p))) ++p;
        fields[n++] = {start, int(p - start)};
    }
    return n;
}

// A counter as the leading decimal integer of its field, held at lowest..highest
// (a value beyond them, however many digits it has, becomes the nearer end);
// false when the field does not start with a number.
bool readCounter(const Field& f, int lowest, int highest, int& value) {
    int i = 0;
    const bool negative = f.length > 0 && f.text[0] == '-';
    if (f.length > 0 && (f.text[0] == '-' || f.text[0] == '+')) ++i;
    if (i >= f.length || f.text[i] < '0' || f.text[i] > '9') return false;
    long long v = 0;
    for (; i < f.length && f.text[i] >= '0' && f.text[i] <= '9'; ++i)
        if (v <= highest) v = v * 10 + (f.text[i] - '0');
    if (negative) v = -v;
    value = v < lowest ? lowest : v > highest ? highest : int(v);
    return true;
}

int pieceFromLetter(char ch, int& colour) {
    static const char kLetters[] = "PNBRQK";
    colour = std::islower(static_cast<unsigned char>(ch)) ? Black : White;
    const char* hit = std::strchr(kLetters, std::toupper(static_cast<unsigned char>(ch)));
    return (hit && ch) ? int(hit - kLetters) + 1 : 0;
}

FenError placePieces(const Field& f, Position& p) {
    if (f.length > kFieldLimit[0]) return FenError::Placement;
    int sq = 56, left = 64, separators = 0, filesInRank = 0;
    for (int i = 0;; ++i) {
        const char ch = i < f.length ? f.text[i] : 0;
        int colour = White, piece = 0;
        if (ch == '/') {
            if (filesInRank != 8) return FenError::Ranks;
            sq -= 16;
            ++separators;
            filesInRank = 0;
            continue;
        }
        if (ch >= '1' && ch <= '8') {
            const int n = ch - '0';
            if (filesInRank + n > 8) return FenError::Ranks;
            sq += n;
            left -= n;
            filesInRank += n;
        } else if ((piece = pieceFromLetter(ch, colour)) != 0) {
            if (filesInRank + 1 > 8) return FenError::Ranks;
            p.pieces[piece][colour] |= squareBit[sq];
            if (piece == King)
                p.kingSquare[colour] = sq;
            else
                p.material[colour] += pieceValue[piece];
            ++sq;
            --left;
            ++filesInRank;
        } else {
            return FenError::Placement;
        }
        if (left <= 0) return separators == 7 ? FenError::None : FenError::Ranks;
    }
}

FenError readColour(const Field& f, Position& p) {
    if (f.length != 1 || (f.text[0] != 'w' && f.text[0] != 'b')) return FenError::Colour;
    p.side = f.text[0] == 'b' ? Black : White;
    return FenError::None;
}

// The square of the outermost rook of colour c on `wing` of its king on its
// back rank, or NoSquare.
int outermostRook(const Position& p, int c, int wing) {
    const int rank = c == White ? 0 : 7, kingFile = fileOf(p.kingSquare[c]);
    const int step = wing == kKingSide ? -1 : 1;
    for (int file = wing == kKingSide ? 7 : 0; file != kingFile; file += step)
        if (p.pieces[Rook][c] & squareBit[makeSquare(file, rank)]) return makeSquare(file, rank);
    return NoSquare;
}

// Whether colour c's king stands on its back rank (a Chess960 king can castle from there only).
bool kingOnBackRank(const Position& p, int c) {
    return (p.pieces[King][c] & (c == White ? kRank1 : kRank8)) != 0 && popCount(p.pieces[King][c]) == 1;
}

// A Chess960 right: colour c's rook on `rook` (NoSquare: none) gives the
// right of its wing; kept only with the king on its back rank.
void addChess960Right(Position& p, int c, int rook) {
    if (rook == NoSquare || !kingOnBackRank(p, c) || rankOf(rook) != rankOf(p.kingSquare[c]) ||
        !(p.pieces[Rook][c] & squareBit[rook]) || rook == p.kingSquare[c])
        return;
    const int wing = fileOf(rook) > fileOf(p.kingSquare[c]) ? kKingSide : kQueenSide;
    p.castling |= castlingRight(c, wing);
    p.castlingRook[castlingIndex(c, wing)] = std::uint8_t(rook);
}

// The castling field of a Chess960 position: X-FEN or Shredder-FEN letters.
FenError readChess960Castling(const Field& f, Position& p) {
    for (int i = 0; i < f.length; ++i) {
        const char ch = f.text[i];
        const int c = std::islower(static_cast<unsigned char>(ch)) ? Black : White;
        const char upper = char(std::toupper(static_cast<unsigned char>(ch)));
        if (upper == 'K' || upper == 'Q') {
            if (kingOnBackRank(p, c))
                addChess960Right(p, c, outermostRook(p, c, upper == 'K' ? kKingSide : kQueenSide));
        } else if (upper >= 'A' && upper <= 'H') {
            addChess960Right(p, c, makeSquare(upper - 'A', c == White ? 0 : 7));
        } else {
            return FenError::Castling;
        }
    }
    return FenError::None;
}

FenError readCastling(const Field& f, Position& p) {
    if (f.length == 0 || f.length > kFieldLimit[2]) return FenError::Castling;
    if (f.text[0] == '-') {
        p.castling = 0;
        return FenError::None;
    }
    if (p.chess960) return readChess960Castling(f, p);
    for (int i = 0; i < f.length; ++i) {
        switch (f.text[i]) {
            case 'K': p.castling |= WhiteKingSide; break;
            case 'Q': p.castling |= WhiteQueenSide; break;
            case 'k': p.castling |= BlackKingSide; break;
            case 'q': p.castling |= BlackQueenSide; break;
            default: return FenError::Castling;
        }
    }
    return FenError::None;
}

FenError readEnPassant(const Field& f, Position& p) {
    if (f.length == 0 || f.length > kFieldLimit[3]) return FenError::EnPassant;
    if (f.text[0] == '-') return FenError::None;
    if (f.length != 2 || f.text[0] < 'a' || f.text[0] > 'h' || f.text[1] < '1' || f.text[1] > '8')
        return FenError::EnPassant;
    const int sq = (f.text[0] - 'a') + 8 * (f.text[1] - '1');
    // Kept only when it can be real: the pawn that made the double step stands
    // in front of the square, the square and the one it came from are empty,
    // and a pawn of the side to move stands beside it, so that the capture is
    // possible.
    const int enemy = p.side ^ 1;
    const int pushed = sq - pawnStepForward(p.side);
    const int origin = sq + pawnStepForward(p.side);
    const Bitboard occ = p.pieces[0][White] | p.pieces[0][Black];
    if (rankOf(sq) == (p.side == White ? 5 : 2) && (p.pieces[Pawn][enemy] & squareBit[pushed]) &&
        !(occ & (squareBit[sq] | squareBit[origin])) && (sideNeighbours[pushed] & p.pieces[Pawn][p.side]))
        p.epSquare = sq;
    return FenError::None;
}

// A castling right is kept only while the king and that rook stand on their
// home squares (a Chess960 reading kept only such rights).
void dropImpossibleCastling(Position& p) {
    if (p.chess960) return;
    for (int c = White; c <= Black; ++c)
        for (const CastlingRule& rule : kCastlingRules[c])
            if (!(p.pieces[King][c] & squareBit[rule.kingFrom]) || !(p.pieces[Rook][c] & squareBit[rule.rookFrom]))
                p.castling &= ~rule.right;
}

// A side starts with these and never gets more: a promotion only turns a pawn
// into a piece.
constexpr int kMaxPawnsPerSide = 8;
constexpr int kMaxMenPerSide = 16;  // pieces and pawns, the king among them

// A position that chess cannot reach in any game: other than one king per
// side, more than 8 pawns or 16 men of a side, a pawn on the first or last
// rank, or the side not to move in check.
bool isLegalPosition(const Position& p) {
    constexpr Bitboard kBackRanks = 0xFFULL | (0xFFULL << 56);
    if (popCount(p.pieces[King][White]) != 1 || popCount(p.pieces[King][Black]) != 1) return false;
    for (int c = White; c <= Black; ++c)
        if (popCount(p.pieces[Pawn][c]) > kMaxPawnsPerSide || popCount(p.pieces[0][c]) > kMaxMenPerSide) return false;
    if ((p.pieces[Pawn][White] | p.pieces[Pawn][Black]) & kBackRanks) return false;
    const Bitboard occ = p.pieces[0][White] | p.pieces[0][Black];
    return !squareAttacked(p, p.kingSquare[p.side ^ 1], p.side, occ);
}

FenError parseFields(const char* text, Position& p, bool chess960) {
    Field fields[6] = {};
    const int count = splitFields(text, fields);
    // Counters that are missing or unreadable count as 0 and 1; once one
    // cannot be read, the next one is not read either.
    int halfMoves = 0, fullMoves = 1;
    if (count > 4 && readCounter(fields[4], 0, kMaxHalfMoveClock, halfMoves) && count > 5)
        readCounter(fields[5], 1, kMaxMoveNumber, fullMoves);

    p = Position{};
    p.chess960 = chess960;
    p.epSquare = NoSquare;
    p.fifty = halfMoves;
    p.moveNumber = fullMoves;

    if (FenError e = placePieces(fields[0], p); e != FenError::None) return e;
    for (int c = White; c <= Black; ++c)
        for (int piece = Pawn; piece <= King; ++piece) p.pieces[0][c] |= p.pieces[piece][c];
    if (count < 2) return FenError::Colour;
    if (FenError e = readColour(fields[1], p); e != FenError::None) return e;
    if (count < 3) return FenError::Castling;
    if (FenError e = readCastling(fields[2], p); e != FenError::None) return e;
    if (count < 4) return FenError::EnPassant;
    return readEnPassant(fields[3], p);
}

void finish(Position& p, Position& out) {
    p.key = computeKey(p);
    const Bitboard occ = p.pieces[0][White] | p.pieces[0][Black];
    p.inCheck = squareAttacked(p, p.kingSquare[p.side], p.side ^ 1, occ);
    out = p;
}
}  // namespace

FenError parseFen(const char* text, Position& out, bool chess960) {
    Position p;
    if (FenError e = parseFields(text, p, chess960); e != FenError::None) return e;
    dropImpossibleCastling(p);
    if (!isLegalPosition(p)) return FenError::Illegal;
    finish(p, out);
    return FenError::None;
}

FenError parseFenRecord(const char* text, Position& out, bool chess960) {
    Position p;
    if (FenError e = parseFields(text, p, chess960); e != FenError::None) return e;
    finish(p, out);
    return FenError::None;
}

const char* writeCastlingField(const Position& pos, char* buf) {
    static const char kLetters[] = "KQkq";
    int n = 0;
    for (int r = 0; r < 4; ++r) {
        if (!(pos.castling & (1 << r))) continue;
        const int c = r / 2, wing = r % 2, rook = pos.castlingRook[r];
        if (!pos.chess960 || rook == outermostRook(pos, c, wing))
            buf[n++] = kLetters[r];
        else
            buf[n++] = char((c == White ? 'A' : 'a') + fileOf(rook));
    }
    if (n == 0) buf[n++] = '-';
    buf[n] = 0;
    return buf;
}

const char* fenErrorMessage(FenError e) {
    switch (e) {
        case FenError::Placement: return "Error al importar posicion: caracter no valido en posicion de piezas.\n";
        case FenError::Ranks: return "Error al importar posicion: no hay ocho filas.\n";
        case FenError::Colour: return "Error al importar posicion: mal definido el turno de juego.\n";
        case FenError::Castling: return "Error al importar posicion: error en los permisos de enroque.\n";
        case FenError::EnPassant: return "Error al importar posicion: error en casilla en-passant.\n";
        case FenError::Illegal: return "Error al importar posicion: posicion ilegal.\n";
        case FenError::None: break;
    }
    return "";
}
