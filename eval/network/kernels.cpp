#include "eval/network/kernels.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__)) && defined(__SSE2__)
#define TORVO_NETWORK_SSE2 1
#include <immintrin.h>
#else
#define TORVO_NETWORK_SSE2 0
#endif
// AVX2 as a version of its own, chosen at run time, on x86-64 (the 32-bit
// build stays with SSE2); a build made for AVX2 uses it throughout.
#if TORVO_NETWORK_SSE2 && (defined(__x86_64__) || defined(__AVX2__))
#define TORVO_NETWORK_AVX2 1
#define TORVO_AVX2_TARGET __attribute__((target("avx2")))
#else
#define TORVO_NETWORK_AVX2 0
#endif
// WebAssembly's 128-bit SIMD where the build is made for it (-msimd128): a
// module either validates with its SIMD instructions or not at all, so there
// is nothing to choose at run time.
#if defined(__wasm_simd128__)
#define TORVO_NETWORK_WASM128 1
#include <wasm_simd128.h>
#else
#define TORVO_NETWORK_WASM128 0
#endif

namespace network {
namespace {

std::int16_t clampTo(std::int16_t x, std::int16_t qa) { return x < 0 ? std::int16_t(0) : x > qa ? qa : x; }

void updatePlain(std::int16_t* out, const std::int16_t* in, const std::int16_t* const* adds, int addCount,
                 const std::int16_t* const* subs, int subCount, int n) {
    for (int i = 0; i < n; ++i) {
        // Unsigned arithmetic wraps as the vector lanes do.
        std::uint16_t v = std::uint16_t(in[i]);
        for (int k = 0; k < addCount; ++k) v = std::uint16_t(v + std::uint16_t(adds[k][i]));
        for (int k = 0; k < subCount; ++k) v = std::uint16_t(v - std::uint16_t(subs[k][i]));
        out[i] = std::int16_t(v);
    }
}

std::int64_t dotPlain(const std::int16_t* x, const std::int16_t* w, int n, std::int16_t qa, Activation activation) {
    std::int64_t sum = 0;
    for (int i = 0; i < n; ++i) {
        const std::int64_t a = clampTo(x[i], qa);
        sum += (activation == SquaredClippedRelu ? a * a : a) * w[i];
    }
    return sum;
}

#if TORVO_NETWORK_SSE2
void updateSse2(std::int16_t* out, const std::int16_t* in, const std::int16_t* const* adds, int addCount,
                const std::int16_t* const* subs, int subCount, int n) {
    for (int i = 0; i < n; i += 8) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i));
        for (int k = 0; k < addCount; ++k)
            v = _mm_add_epi16(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(adds[k] + i)));
        for (int k = 0; k < subCount; ++k)
            v = _mm_sub_epi16(v, _mm_loadu_si128(reinterpret_cast<const __m128i*>(subs[k] + i)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), v);
    }
}

// The four 32-bit lanes of v as two pairs of 64-bit lanes, added to sum.
__m128i addWidened(__m128i sum, __m128i v) {
    const __m128i sign = _mm_srai_epi32(v, 31);
    sum = _mm_add_epi64(sum, _mm_unpacklo_epi32(v, sign));
    return _mm_add_epi64(sum, _mm_unpackhi_epi32(v, sign));
}

// a * t for four 32-bit lanes, a in [0, 32767] and |t| < 2^30, added to sum in
// 64 bits: t = h * 2^16 + l with l in [0, 65535], a * h by the 16-bit
// multiply-add (a's and h's values fit 16 bits), a * l by the unsigned
// 32-bit multiply.
__m128i addProducts(__m128i sum, __m128i a, __m128i t) {
    const __m128i h = _mm_srai_epi32(t, 16);
    const __m128i l = _mm_and_si128(t, _mm_set1_epi32(0xFFFF));
    // a's high half is 0, and h's is its sign: the multiply-add gives a * h.
    const __m128i ah = _mm_madd_epi16(a, h);
    const __m128i sign = _mm_srai_epi32(ah, 31);
    sum = _mm_add_epi64(sum, _mm_slli_epi64(_mm_unpacklo_epi32(ah, sign), 16));
    sum = _mm_add_epi64(sum, _mm_slli_epi64(_mm_unpackhi_epi32(ah, sign), 16));
    sum = _mm_add_epi64(sum, _mm_mul_epu32(a, l));
    return _mm_add_epi64(sum, _mm_mul_epu32(_mm_srli_epi64(a, 32), _mm_srli_epi64(l, 32)));
}

std::int64_t sumLanes(__m128i sum) {
    alignas(16) std::int64_t lanes[2];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), sum);
    return lanes[0] + lanes[1];
}

std::int64_t dotSse2(const std::int16_t* x, const std::int16_t* w, int n, std::int16_t qa, Activation activation) {
    const __m128i zero = _mm_setzero_si128(), top = _mm_set1_epi16(qa);
    __m128i sum = zero;
    for (int i = 0; i < n; i += 8) {
        const __m128i a =
            _mm_min_epi16(_mm_max_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(x + i)), zero), top);
        const __m128i wv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + i));
        if (activation == ClippedRelu) {
            sum = addWidened(sum, _mm_madd_epi16(a, wv));
        } else {
            // a * w exactly in 32 bits, then a times that in 64.
            const __m128i low = _mm_mullo_epi16(a, wv), high = _mm_mulhi_epi16(a, wv);
            sum = addProducts(sum, _mm_unpacklo_epi16(a, zero), _mm_unpacklo_epi16(low, high));
            sum = addProducts(sum, _mm_unpackhi_epi16(a, zero), _mm_unpackhi_epi16(low, high));
        }
    }
    return sumLanes(sum);
}
#endif

#if TORVO_NETWORK_AVX2
TORVO_AVX2_TARGET void updateAvx2(std::int16_t* out, const std::int16_t* in, const std::int16_t* const* adds,
                                  int addCount, const std::int16_t* const* subs, int subCount, int n) {
    for (int i = 0; i < n; i += 16) {
        __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i));
        for (int k = 0; k < addCount; ++k)
            v = _mm256_add_epi16(v, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(adds[k] + i)));
        for (int k = 0; k < subCount; ++k)
            v = _mm256_sub_epi16(v, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(subs[k] + i)));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), v);
    }
}

TORVO_AVX2_TARGET std::int64_t dotAvx2(const std::int16_t* x, const std::int16_t* w, int n, std::int16_t qa,
                                       Activation activation) {
    const __m256i zero = _mm256_setzero_si256(), top = _mm256_set1_epi16(qa);
    __m256i sum = zero;  // four 64-bit lanes
    for (int i = 0; i < n; i += 16) {
        const __m256i a =
            _mm256_min_epi16(_mm256_max_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(x + i)), zero), top);
        const __m256i wv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(w + i));
        if (activation == ClippedRelu) {
            // Each 32-bit pair sum a * w + a' * w' fits: |a| <= 32767, |w| <= 32768.
            const __m256i p = _mm256_madd_epi16(a, wv);
            sum = _mm256_add_epi64(sum, _mm256_cvtepi32_epi64(_mm256_castsi256_si128(p)));
            sum = _mm256_add_epi64(sum, _mm256_cvtepi32_epi64(_mm256_extracti128_si256(p, 1)));
        } else {
            // a * w exactly in 32 bits, then a times that in 64 (even lanes, then odd).
            const __m256i low = _mm256_mullo_epi16(a, wv), high = _mm256_mulhi_epi16(a, wv);
            const __m256i t0 = _mm256_unpacklo_epi16(low, high), t1 = _mm256_unpackhi_epi16(low, high);
            const __m256i a0 = _mm256_unpacklo_epi16(a, zero), a1 = _mm256_unpackhi_epi16(a, zero);
            sum = _mm256_add_epi64(sum, _mm256_mul_epi32(a0, t0));
            sum = _mm256_add_epi64(sum, _mm256_mul_epi32(_mm256_srli_epi64(a0, 32), _mm256_srli_epi64(t0, 32)));
            sum = _mm256_add_epi64(sum, _mm256_mul_epi32(a1, t1));
            sum = _mm256_add_epi64(sum, _mm256_mul_epi32(_mm256_srli_epi64(a1, 32), _mm256_srli_epi64(t1, 32)));
        }
    }
    // Unaligned: the Windows build cannot align its stack to 32 bytes.
    std::int64_t lanes[4];
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(lanes), sum);
    return lanes[0] + lanes[1] + lanes[2] + lanes[3];
}
#endif

#if TORVO_NETWORK_WASM128
void updateWasm128(std::int16_t* out, const std::int16_t* in, const std::int16_t* const* adds, int addCount,
                   const std::int16_t* const* subs, int subCount, int n) {
    for (int i = 0; i < n; i += 8) {
        v128_t v = wasm_v128_load(in + i);
        for (int k = 0; k < addCount; ++k) v = wasm_i16x8_add(v, wasm_v128_load(adds[k] + i));
        for (int k = 0; k < subCount; ++k) v = wasm_i16x8_sub(v, wasm_v128_load(subs[k] + i));
        wasm_v128_store(out + i, v);
    }
}

// The two 64-bit lanes of sum plus the four 32-bit lanes of v, sign-extended.
v128_t addWidened(v128_t sum, v128_t v) {
    sum = wasm_i64x2_add(sum, wasm_i64x2_extend_low_i32x4(v));
    return wasm_i64x2_add(sum, wasm_i64x2_extend_high_i32x4(v));
}

std::int64_t dotWasm128(const std::int16_t* x, const std::int16_t* w, int n, std::int16_t qa, Activation activation) {
    const v128_t zero = wasm_i16x8_splat(0), top = wasm_i16x8_splat(qa);
    v128_t sum = wasm_i64x2_splat(0);
    for (int i = 0; i < n; i += 8) {
        const v128_t a = wasm_i16x8_min(wasm_i16x8_max(wasm_v128_load(x + i), zero), top);
        const v128_t wv = wasm_v128_load(w + i);
        if (activation == ClippedRelu) {
            // Each 32-bit pair sum a * w + a' * w' fits: |a| <= 32767, |w| <= 32768.
            sum = addWidened(sum, wasm_i32x4_dot_i16x8(a, wv));
        } else {
            // a * w exactly in 32 bits (|a * w| < 2^30), then a times that exactly in 64
            // (below 2^45): the extending multiplies, low lanes then high.
            const v128_t t0 = wasm_i32x4_extmul_low_i16x8(a, wv), t1 = wasm_i32x4_extmul_high_i16x8(a, wv);
            const v128_t a0 = wasm_u32x4_extend_low_u16x8(a), a1 = wasm_u32x4_extend_high_u16x8(a);
            sum = wasm_i64x2_add(sum, wasm_i64x2_extmul_low_i32x4(a0, t0));
            sum = wasm_i64x2_add(sum, wasm_i64x2_extmul_high_i32x4(a0, t0));
            sum = wasm_i64x2_add(sum, wasm_i64x2_extmul_low_i32x4(a1, t1));
            sum = wasm_i64x2_add(sum, wasm_i64x2_extmul_high_i32x4(a1, t1));
        }
    }
    return wasm_i64x2_extract_lane(sum, 0) + wasm_i64x2_extract_lane(sum, 1);
}
#endif

constexpr Kernels kPlain{updatePlain, dotPlain};
#if TORVO_NETWORK_SSE2
constexpr Kernels kSse2{updateSse2, dotSse2};
#endif
#if TORVO_NETWORK_AVX2
constexpr Kernels kAvx2{updateAvx2, dotAvx2};
#endif
#if TORVO_NETWORK_WASM128
constexpr Kernels kWasm128{updateWasm128, dotWasm128};
#endif

bool processorHasAvx2() {
#if TORVO_NETWORK_AVX2 && defined(__AVX2__)
    return true;
#elif TORVO_NETWORK_AVX2
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

SimdPath bestPath() {
    if (processorHasAvx2()) return SimdPath::Avx2;
    if (TORVO_NETWORK_SSE2) return SimdPath::Sse2;
    return TORVO_NETWORK_WASM128 ? SimdPath::Wasm128 : SimdPath::Plain;
}

const SimdPath kActivePath = bestPath();

}  // namespace

const char* simdPathName(SimdPath path) {
    switch (path) {
        case SimdPath::Sse2: return "sse2";
        case SimdPath::Avx2: return "avx2";
        case SimdPath::Wasm128: return "wasm128";
        default: return "plain";
    }
}

bool simdPathAvailable(SimdPath path) {
    switch (path) {
        case SimdPath::Sse2: return TORVO_NETWORK_SSE2 != 0;
        case SimdPath::Avx2: return processorHasAvx2();
        case SimdPath::Wasm128: return TORVO_NETWORK_WASM128 != 0;
        default: return true;
    }
}

SimdPath activeSimdPath() { return kActivePath; }

const Kernels& kernelsFor(SimdPath path) {
    if (!simdPathAvailable(path)) return kPlain;
#if TORVO_NETWORK_AVX2
    if (path == SimdPath::Avx2) return kAvx2;
#endif
#if TORVO_NETWORK_SSE2
    if (path == SimdPath::Sse2) return kSse2;
#endif
#if TORVO_NETWORK_WASM128
    if (path == SimdPath::Wasm128) return kWasm128;
#endif
    return kPlain;
}

}  // namespace network
