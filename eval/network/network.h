// The evaluation network: 768 piece-square inputs seen from each side, one
// hidden layer of N neurons kept as an accumulator per side (16-bit), a
// clipped or squared clipped activation and one output, all in integer
// arithmetic. The file format (README, "The evaluation network") is read by
// loadNetwork; every build computes the same integers, whichever of the
// processor's vector instructions it uses (kernels.h).
#ifndef TORVO_EVAL_NETWORK_NETWORK_H
#define TORVO_EVAL_NETWORK_NETWORK_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/position.h"
#include "core/types.h"

namespace network {

constexpr char kMagic[8] = {'T', 'O', 'R', 'V', 'O', 'N', 'N', '1'};
constexpr std::uint32_t kVersion = 1;
constexpr int kInputs = 768;     // 2 colours * 6 pieces * 64 squares, from one side's view
constexpr int kHiddenStep = 16;  // the hidden size is a multiple of this (every vector width divides it)
constexpr int kMinHidden = 16;
constexpr int kMaxHidden = 1024;
constexpr std::size_t kHeaderBytes = 40;
// QA is the clamp of a 16-bit accumulator; scale is bounded so that every
// step of the output stays inside 64 bits.
constexpr std::int32_t kMaxQa = 32767;
constexpr std::int32_t kMaxScale = 1000000;

enum Activation : std::uint32_t {
    ClippedRelu = 0,         // clamp(x, 0, QA)
    SquaredClippedRelu = 1,  // clamp(x, 0, QA)^2
};

}  // namespace network

struct Network {
    int hidden = 0;  // N
    network::Activation activation = network::ClippedRelu;
    std::int32_t qa = 0, qb = 0, scale = 0;
    std::vector<std::int16_t> weights;  // [feature * N + neuron]
    std::vector<std::int16_t> biases;   // [neuron]
    std::vector<std::int16_t> output;   // N for the side to move, then N for the other side
    std::int32_t outputBias = 0;
};

// The size in bytes of a network file with hidden size n.
constexpr std::size_t networkFileSize(int n) {
    return network::kHeaderBytes + std::size_t(network::kInputs) * n * 2 + std::size_t(n) * 2 + 2 * std::size_t(n) * 2 +
           4 + 4;
}

// CRC-32 (the zlib polynomial) of size bytes.
std::uint32_t crc32Of(const std::uint8_t* bytes, std::size_t size);

// Reads a network file held in memory into out. False, with the reason in
// plain English (and out untouched), when the bytes are no network this
// engine can use.
bool loadNetwork(const std::uint8_t* bytes, std::size_t size, Network& out, std::string& reason);

// The bytes of a network file (the inverse of loadNetwork, checksum included).
std::vector<std::uint8_t> networkBytes(const Network& net);

// The input of a piece of colour c and type t (Pawn..King) on square s, seen
// from side p.
constexpr int featureIndex(int p, int c, int t, int s) {
    return ((c == p ? 0 : 6) + (t - 1)) * 64 + (p == White ? s : s ^ 56);
}

// Both sides' hidden layers before the activation, [side][neuron] with the
// absolute sides (White, Black), each bias plus the weights of its side's
// active inputs.
struct alignas(32) Accumulator {
    std::int16_t values[2][network::kMaxHidden];
};

// The accumulator of pos, from its pieces.
void refreshAccumulator(const Network& net, const Position& pos, Accumulator& acc);

// child = parent after move m of side `mover` (the Move word's piece, squares,
// capture and promotion; castling moves the rook, en passant takes the pawn
// behind the target). A null move is m == 0.
void updateAccumulator(const Network& net, const Accumulator& parent, Accumulator& child, Move m, int mover);

// The network's score of a position whose accumulator is acc, in centipawns
// for the side to move.
std::int64_t networkOutput(const Network& net, const Accumulator& acc, int sideToMove);

// refreshAccumulator then networkOutput.
std::int64_t evaluateNetwork(const Network& net, const Position& pos);

#endif
