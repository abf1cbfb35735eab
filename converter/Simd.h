#pragma once

// The few vector operations the engine's scanners use, on blocks of 16
// bytes. With SSE2 (every x86-64 processor, and the 32-bit Windows build,
// which is compiled for it) each is one or two instructions; other compilers
// and processors get plain loops with the same results. Nothing else in the
// engine uses intrinsics or compiler builtins.

#include <cstddef>
#include <cstdint>
#include <cstring>

// MORVANE_NO_VECTORS builds the plain loops even where SSE2 is there, so
// the tests can check them against the rules.
#if (defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)) &&          \
    !defined(MORVANE_NO_VECTORS)
#define MORVANE_SSE2 1
#include <emmintrin.h>
#endif

#if defined(__GNUC__)
#define MORVANE_INLINE inline __attribute__((always_inline))
#else
#define MORVANE_INLINE inline
#endif

namespace simd {

constexpr size_t kBlock = 16;

// Bit i of a mask stands for byte i of a block.
using Mask = uint32_t;

#if defined(MORVANE_SSE2)

// Whether blocks are real vectors. Without them the scanners go byte by
// byte, which is faster than building masks a byte at a time.
constexpr bool kVectors = true;

struct Block {
    __m128i v;
};

// Which bytes of a block matched, byte by byte; Bits turns it into a Mask.
// Matches combine before they become bits: one movemask per scan.
struct Matches {
    __m128i v;
};

MORVANE_INLINE Block Load(const char* p) {
    return {_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))};
}

MORVANE_INLINE void Store(char* out, Block b) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), b.v);
}

// Bytes equal to `c`.
MORVANE_INLINE Matches Equal(Block b, char c) {
    return {_mm_cmpeq_epi8(b.v, _mm_set1_epi8(c))};
}

// Bytes of at most `limit`, compared as unsigned.
MORVANE_INLINE Matches AtMost(Block b, unsigned char limit) {
    const __m128i top = _mm_set1_epi8(static_cast<char>(limit));
    return {_mm_cmpeq_epi8(_mm_min_epu8(b.v, top), b.v)};
}

MORVANE_INLINE Matches operator|(Matches a, Matches b) {
    return {_mm_or_si128(a.v, b.v)};
}
MORVANE_INLINE Matches operator&(Matches a, Matches b) {
    return {_mm_and_si128(a.v, b.v)};
}

MORVANE_INLINE Mask Bits(Matches m) {
    return static_cast<Mask>(_mm_movemask_epi8(m.v));
}

#else

constexpr bool kVectors = false;

struct Block {
    unsigned char byte[kBlock];
};

struct Matches {
    Mask bits;
};

inline Block Load(const char* p) {
    Block b;
    std::memcpy(b.byte, p, kBlock);
    return b;
}

inline void Store(char* out, Block b) {
    std::memcpy(out, b.byte, kBlock);
}

inline Matches Equal(Block b, char c) {
    Mask m = 0;
    for (size_t i = 0; i < kBlock; ++i)
        m |= static_cast<Mask>(b.byte[i] == static_cast<unsigned char>(c)) << i;
    return {m};
}

inline Matches AtMost(Block b, unsigned char limit) {
    Mask m = 0;
    for (size_t i = 0; i < kBlock; ++i)
        m |= static_cast<Mask>(b.byte[i] <= limit) << i;
    return {m};
}

inline Matches operator|(Matches a, Matches b) {
    return {a.bits | b.bits};
}
inline Matches operator&(Matches a, Matches b) {
    return {a.bits & b.bits};
}

inline Mask Bits(Matches m) {
    return m.bits;
}

#endif

// Bytes equal to any of `set`.
template <size_t N> MORVANE_INLINE Matches AnyOf(Block b, const char (&set)[N]) {
    Matches m = Equal(b, set[0]);
    for (size_t i = 1; i < N; ++i)
        m = m | Equal(b, set[i]);
    return m;
}

// The index of the lowest set bit; `m` must not be 0.
MORVANE_INLINE unsigned LowestBit(uint32_t m) {
#if defined(__GNUC__)
    return static_cast<unsigned>(__builtin_ctz(m));
#else
    unsigned i = 0;
    while ((m & 1) == 0) {
        m >>= 1;
        ++i;
    }
    return i;
#endif
}

// Eight bytes as a little-endian word: byte i at bits 8i..8i+7.
MORVANE_INLINE uint64_t LoadWord(const char* p) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
#else
    uint64_t w = 0;
    for (int i = 7; i >= 0; --i)
        w = (w << 8) | static_cast<unsigned char>(p[i]);
    return w;
#endif
}

// Four bytes as a little-endian word; at compile time too, for constants
// such as the words a declaring tag begins with.
constexpr uint64_t LoadWord4(const char* p) {
    uint64_t w = 0;
    for (int i = 3; i >= 0; --i)
        w = (w << 8) | static_cast<unsigned char>(p[i]);
    return w;
}

} // namespace simd
