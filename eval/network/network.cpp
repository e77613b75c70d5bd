/*
 * Converts between the bytes of a network file and a Network, and computes a position's score from
 * one in integer arithmetic. loadNetwork checks header, size and checksum before decoding a
 * weight, so the rest can rely on a hidden size that is a multiple of 16 and fits Accumulator, and
 * on nonzero divisors. Scoring has two steps: refreshAccumulator builds both sides' sums from the
 * pieces, or updateAccumulator derives them from the parent position's, then networkOutput reduces
 * them to one number. The vector work goes through a kernel table picked at first use.
 */
#include "eval/network/network.h"

#include <cstring>

#include "core/bits.h"
#include "core/castling.h"
#include "eval/network/kernels.h"

namespace {

// CRC-32 of the zlib polynomial, a byte at a time.
struct CrcTable {
    std::uint32_t entry[256];
    constexpr CrcTable() : entry() {
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            // The polynomial is in reflected form, so bits leave at the low end. For i = 128,
            // seven shifts bring c to 1 and the eighth step leaves 0xEDB88320 as the entry.
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            entry[i] = c;
        }
    }
};
constexpr CrcTable kCrc{};

// Little-endian reads and writes.
std::uint32_t u32At(const std::uint8_t* p) {
    // Each byte is widened before its shift: as a plain int, a top byte of 0x80 or more would be
    // shifted into the sign bit. Reading by bytes also works at any alignment and host byte order.
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}
std::int32_t i32At(const std::uint8_t* p) { return std::int32_t(u32At(p)); }
std::int16_t i16At(const std::uint8_t* p) { return std::int16_t(std::uint16_t(p[0] | p[1] << 8)); }

void putU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) out.push_back(std::uint8_t(v >> (8 * k)));
}
void putI16s(std::vector<std::uint8_t>& out, const std::vector<std::int16_t>& values) {
    for (std::int16_t v : values) {
        out.push_back(std::uint8_t(std::uint16_t(v)));
        out.push_back(std::uint8_t(std::uint16_t(v) >> 8));
    }
}

// Moves the caller's p past what it read, so successive calls read successive arrays. It checks no
// bounds; loadNetwork has compared the file's size first.
void readI16s(const std::uint8_t*& p, std::vector<std::int16_t>& values, std::size_t count) {
    values.resize(count);
    for (std::size_t i = 0; i < count; ++i, p += 2) values[i] = i16At(p);
}

// The header's fields: in range, or the reason they are not.
std::string headerTrouble(const std::uint8_t* b) {
    using namespace network;
    if (u32At(b + 8) != kVersion) return "unknown version " + std::to_string(u32At(b + 8)) + " (expected 1)";
    if (u32At(b + 12) != std::uint32_t(kInputs))
        return "wrong number of inputs " + std::to_string(u32At(b + 12)) + " (expected 768)";
    const std::uint32_t n = u32At(b + 16);
    // Tested unsigned, so a huge value fails the upper bound instead of turning negative. Zero
    // passes the multiple test and is caught by the minimum.
    if (n % kHiddenStep != 0 || n < std::uint32_t(kMinHidden) || n > std::uint32_t(kMaxHidden))
        return "hidden size " + std::to_string(n) + " is not a multiple of 16 from 16 to 1024";
    if (u32At(b + 20) > SquaredClippedRelu) return "unknown activation " + std::to_string(u32At(b + 20));
    const std::int32_t qa = i32At(b + 24), qb = i32At(b + 28), scale = i32At(b + 32);
    if (qa < 1 || qa > kMaxQa) return "QA " + std::to_string(qa) + " is not from 1 to 32767";
    if (qb < 1) return "QB " + std::to_string(qb) + " is not positive";
    if (scale < 1 || scale > kMaxScale) return "scale " + std::to_string(scale) + " is not from 1 to 1000000";
    if (u32At(b + 36) != 0) return "reserved field is not 0";
    return {};
}

// The weight column of a piece of colour c and type t on square s, seen from side p.
const std::int16_t* columnOf(const Network& net, int p, int c, int t, int s) {
    // A column is net.hidden consecutive weights. With Black's pawn on square 52 seen from Black,
    // the feature is 52 ^ 56 = 12, so at hidden size 256 the column starts at weight 3072.
    return net.weights.data() + std::size_t(featureIndex(p, c, t, s)) * net.hidden;
}

const network::Kernels& kernels() {
    static const network::Kernels& chosen = network::kernelsFor(network::activeSimdPath());
    return chosen;
}

}  // namespace

std::uint32_t crc32Of(const std::uint8_t* bytes, std::size_t size) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) c = kCrc.entry[(c ^ bytes[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

bool loadNetwork(const std::uint8_t* bytes, std::size_t size, Network& out, std::string& reason) {
    using namespace network;
    if (size < sizeof kMagic || std::memcmp(bytes, kMagic, sizeof kMagic) != 0) {
        reason = "not a network file (bad magic)";
        return false;
    }
    if (size < kHeaderBytes) {
        reason = "truncated header (" + std::to_string(size) + " bytes)";
        return false;
    }
    reason = headerTrouble(bytes);
    if (!reason.empty()) return false;
    const int n = int(u32At(bytes + 16));
    const std::size_t expected = networkFileSize(n);
    // The match must be exact, which keeps every read below inside the buffer. Hidden size 16
    // needs 40 + 24576 + 32 + 64 + 4 + 4 = 24720 bytes.
    if (size != expected) {
        reason = (size < expected ? "truncated: " : "wrong size: ") + std::to_string(size) +
                 " bytes where hidden size " + std::to_string(n) + " needs " + std::to_string(expected);
        return false;
    }
    const std::uint32_t stored = u32At(bytes + size - 4), computed = crc32Of(bytes, size - 4);
    if (stored != computed) {
        reason = "bad checksum";
        return false;
    }
    // Filled apart and moved into out only at the end, so that a failure leaves the caller's
    // network as it was.
    Network net;
    net.hidden = n;
    net.activation = Activation(u32At(bytes + 20));
    net.qa = i32At(bytes + 24);
    net.qb = i32At(bytes + 28);
    net.scale = i32At(bytes + 32);
    const std::uint8_t* p = bytes + kHeaderBytes;
    // These reads follow the order of the arrays in the file, which networkBytes must match.
    readI16s(p, net.weights, std::size_t(kInputs) * n);
    readI16s(p, net.biases, std::size_t(n));
    readI16s(p, net.output, 2 * std::size_t(n));
    net.outputBias = i32At(p);
    out = std::move(net);
    reason.clear();
    return true;
}

std::vector<std::uint8_t> networkBytes(const Network& net) {
    std::vector<std::uint8_t> out(network::kMagic, network::kMagic + sizeof network::kMagic);
    for (std::uint32_t v :
         {network::kVersion, std::uint32_t(network::kInputs), std::uint32_t(net.hidden), std::uint32_t(net.activation),
          std::uint32_t(net.qa), std::uint32_t(net.qb), std::uint32_t(net.scale), 0u})
        putU32(out, v);
    putI16s(out, net.weights);
    putI16s(out, net.biases);
    putI16s(out, net.output);
    putU32(out, std::uint32_t(net.outputBias));
    // The checksum is computed before putU32 appends it, so it covers every byte but its own four,
    // as loadNetwork expects.
    putU32(out, crc32Of(out.data(), out.size()));
    return out;
}

void refreshAccumulator(const Network& net, const Position& pos, Accumulator& acc) {
    // The columns of every piece on the board, added to the biases a batch at a time.
    constexpr int kBatch = 32;
    const std::int16_t* columns[2][kBatch];
    int count = 0;
    for (int c = White; c <= Black; ++c)
        for (int t = Pawn; t <= King; ++t)
            for (Bitboard b = pos.pieces[t][c]; b;) {
                const int s = popLowest(b);
                columns[White][count] = columnOf(net, White, c, t, s);
                columns[Black][count] = columnOf(net, Black, c, t, s);
                ++count;
            }
    for (int p = White; p <= Black; ++p) {
        kernels().update(acc.values[p], net.biases.data(), columns[p], count < kBatch ? count : kBatch, nullptr, 0,
                         net.hidden);
        // A board holds at most 32 pieces; more (a set-up position) are added in more batches.
        for (int from = kBatch; from < count; from += kBatch) {
            const int more = count - from < kBatch ? count - from : kBatch;
            kernels().update(acc.values[p], acc.values[p], columns[p] + from, more, nullptr, 0, net.hidden);
        }
    }
}

void updateAccumulator(const Network& net, const Accumulator& parent, Accumulator& child, Move m, int mover) {
    // No piece moves, and the sums are kept by absolute colour, so a plain copy is right; only the
    // side passed to networkOutput changes. The copy needs parent and child to be separate
    // objects.
    if (m == 0) {
        for (int p = White; p <= Black; ++p)
            std::memcpy(child.values[p], parent.values[p], sizeof(std::int16_t) * std::size_t(net.hidden));
        return;
    }
    const int piece = movePiece(m), from = moveFrom(m), to = moveTo(m);
    const int captured = moveCaptured(m), promotion = movePromotion(m);
    const int enemy = mover ^ 1;
    // At most two inputs leave and two arrive (castling; a capture with promotion: two leave, one arrives).
    struct Input {
        int c, t, s;
    } added[2], removed[2];
    int addCount = 0, removeCount = 0;
    removed[removeCount++] = {mover, piece, from};
    added[addCount++] = {mover, promotion ? promotion : piece, to};
    // This code is tested before ordinary captures, which would use it as a piece type on the
    // target square. A white pawn taking en passant on square 43 removes the pawn on 35.
    if (captured == EnPassantPawn)
        removed[removeCount++] = {enemy, Pawn, mover == White ? to - 8 : to + 8};
    else if (captured)
        removed[removeCount++] = {enemy, captured, to};
    if (isCastlingMove(m)) {
        // Castling: the rook jumps too. In Chess960 the king may stay where it
        // is (its input leaves and comes back) and either piece may land on
        // the other's square: a piece's input is its type's, so the four
        // inputs stay apart.
        removed[removeCount++] = {mover, Rook, castlingRookFrom(m)};
        added[addCount++] = {mover, Rook, castlingRookTo(m)};
    }
    for (int p = White; p <= Black; ++p) {
        const std::int16_t* adds[2];
        const std::int16_t* subs[2];
        for (int k = 0; k < addCount; ++k) adds[k] = columnOf(net, p, added[k].c, added[k].t, added[k].s);
        for (int k = 0; k < removeCount; ++k) subs[k] = columnOf(net, p, removed[k].c, removed[k].t, removed[k].s);
        // The 16-bit sums wrap, so the order of additions and subtractions does not matter and the
        // result equals a full refresh, with no error building up over a line of moves.
        kernels().update(child.values[p], parent.values[p], adds, addCount, subs, removeCount, net.hidden);
    }
}

std::int64_t networkOutput(const Network& net, const Accumulator& acc, int sideToMove) {
    const network::Kernels& k = kernels();
    const int n = net.hidden;
    const std::int16_t qa = std::int16_t(net.qa);
    // The output weights are ordered by who moves, not by colour: the first n go with the side to
    // move, the next n with its opponent.
    const std::int64_t v = k.dot(acc.values[sideToMove], net.output.data(), n, qa, net.activation) +
                           k.dot(acc.values[sideToMove ^ 1], net.output.data() + n, n, qa, net.activation);
    // Squaring leaves one factor of qa too many, which is divided out before the bias is added.
    // With qa 255, qb 64, scale 400 and no bias, v = 2080800 gives 8160, and 8160 * 400 / 16320 =
    // 200.
    const std::int64_t sum =
        net.activation == network::SquaredClippedRelu ? v / net.qa + net.outputBias : v + net.outputBias;
    // Multiplying before dividing keeps the precision. The limits on hidden size, qa and scale
    // hold the product inside 64 bits, and the division truncates towards zero.
    return sum * net.scale / (std::int64_t(net.qa) * net.qb);
}

std::int64_t evaluateNetwork(const Network& net, const Position& pos) {
    // Needs no initial values: the refresh writes the first net.hidden entries of each side, and
    // networkOutput reads no others.
    Accumulator acc;
    refreshAccumulator(net, pos, acc);
    return networkOutput(net, acc, pos.side);
}
