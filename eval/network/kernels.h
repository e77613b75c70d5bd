// The two inner loops of the network, in one version per instruction set:
// the accumulator's update (16-bit lanes, wrapping as the processor's vector
// adds do) and the output's dot product of the activated accumulator with the
// output weights (exact, in 64 bits). Every version gives the same integers.
// AVX2 is chosen at start where the processor has it (x86-64 builds), SSE2
// otherwise on x86 (it is part of x86-64, and the 32-bit build is made for
// it), WebAssembly's 128-bit SIMD in the WebAssembly build (made with
// -msimd128), the plain loop on any other target.
#ifndef TORVO_EVAL_NETWORK_KERNELS_H
#define TORVO_EVAL_NETWORK_KERNELS_H

#include <cstdint>

#include "eval/network/network.h"

namespace network {

enum class SimdPath : std::uint8_t { Plain, Sse2, Avx2, Wasm128 };

// "plain", "sse2", "avx2", "wasm128".
const char* simdPathName(SimdPath path);
// Whether this build has the version and the processor can run it.
bool simdPathAvailable(SimdPath path);
// The fastest available version, chosen once at start.
SimdPath activeSimdPath();

struct Kernels {
    // out[i] = in[i] + sum of adds[k][i] - sum of subs[k][i], for i < n (n a multiple of 16).
    void (*update)(std::int16_t* out, const std::int16_t* in, const std::int16_t* const* adds, int addCount,
                   const std::int16_t* const* subs, int subCount, int n);
    // sum over i < n of w[i] * a(x[i]), a(x) = clamp(x, 0, qa) or its square.
    std::int64_t (*dot)(const std::int16_t* x, const std::int16_t* w, int n, std::int16_t qa, Activation activation);
};

// The version of a path (the plain one when the path is not available).
const Kernels& kernelsFor(SimdPath path);

}  // namespace network

#endif
