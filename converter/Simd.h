#pragma once

// The vector and bit operations of the engine's fast paths, and the only
// place in the engine that uses intrinsics or compiler builtins:
// - blocks of 16 bytes (Load, Store, Equal, AtMost, AnyOf, Bits) with SSE2,
//   every x86-64 processor's and what the 32-bit Windows build is compiled
//   for; other compilers and processors get plain loops with the same
//   results;
// - for the processors that have them, chosen at run time
//   (ProcessorInstructionSet): the SSSE3 byte shuffle that compacts the
//   bytes kept (Compact), AVX2 blocks of 32 bytes and AVX-512 blocks of 64
//   with their lookups (LoadWide, LoadWhole, LookUp, SharedBits,
//   CompactWhole);
// - bit operations on masks (LowestBit, HighestBit64, CountBits64) and
//   unaligned word loads (LoadWord, LoadWord4, LoadPair).
// The converter's public header does not include it.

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

// SSSE3, AVX2 and AVX-512, for the processors that have them, chosen at run
// time: code that uses them is compiled for them function by function
// (MORVANE_SSSE3_CODE, MORVANE_AVX2_CODE, MORVANE_AVX512_CODE), and runs
// only where ProcessorInstructionSet() says so.
#if defined(MORVANE_SSE2) && defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define MORVANE_LATER_SETS 1
#define MORVANE_SSSE3_CODE __attribute__((target("ssse3")))
// AVX2 code also uses the bit instructions every AVX2 processor has.
#define MORVANE_AVX2_CODE __attribute__((target("avx2,bmi,bmi2,lzcnt,popcnt")))
#define MORVANE_AVX512_CODE                                                                        \
    __attribute__((target("avx2,bmi,bmi2,lzcnt,popcnt,avx512f,avx512bw,avx512vbmi,avx512vbmi2")))
#include <cpuid.h>
#include <immintrin.h>
#endif

#include "InstructionSet.h"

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

// Bytes equal to any of `set`, in a block of either width.
template <class B, size_t N> MORVANE_INLINE auto AnyOf(B b, const char (&set)[N]) {
    auto m = Equal(b, set[0]);
    for (size_t i = 1; i < N; ++i)
        m = m | Equal(b, set[i]);
    return m;
}

// The index of the lowest set bit of a 32- or 64-bit mask; `m` must not
// be 0.
MORVANE_INLINE unsigned LowestBit(uint64_t m) {
#if defined(__GNUC__)
    return static_cast<unsigned>(__builtin_ctzll(m));
#else
    unsigned i = 0;
    for (; (m & 1) == 0; m >>= 1)
        ++i;
    return i;
#endif
}
MORVANE_INLINE unsigned LowestBit(uint32_t m) {
#if defined(__GNUC__)
    return static_cast<unsigned>(__builtin_ctz(m));
#else
    return LowestBit(uint64_t{m});
#endif
}

// The index of the highest set bit; `m` must not be 0.
MORVANE_INLINE unsigned HighestBit64(uint64_t m) {
#if defined(__GNUC__)
    return 63u - static_cast<unsigned>(__builtin_clzll(m));
#else
    unsigned i = 63;
    while ((m >> i) == 0)
        --i;
    return i;
#endif
}

// The number of set bits. Without the POPCNT instruction (x86-64's and the
// 32-bit build's baseline lack it) the builtin is a library call; the
// engine counts rarely, and counts in a few operations.
MORVANE_INLINE unsigned CountBits64(uint64_t m) {
#if defined(__GNUC__) && defined(__POPCNT__)
    return static_cast<unsigned>(__builtin_popcountll(m));
#else
    m = m - ((m >> 1) & 0x5555555555555555u);
    m = (m & 0x3333333333333333u) + ((m >> 2) & 0x3333333333333333u);
    m = (m + (m >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
    return static_cast<unsigned>((m * 0x0101010101010101u) >> 56);
#endif
}

#if defined(MORVANE_LATER_SETS)

// The best of the instruction sets the processor has and the system saves
// the registers of. (HtmlTextConverter also heeds MORVANE_INSTRUCTION_SET.)
inline InstructionSet ProcessorInstructionSet() {
    static const InstructionSet best = [] {
        unsigned a = 0, b = 0, c = 0, d = 0;
        if (__get_cpuid(1, &a, &b, &c, &d) == 0 || (c & bit_SSSE3) == 0)
            return InstructionSet::Sse2;
        // AVX2 needs the system to save the 32-byte registers (XGETBV).
        if ((c & bit_OSXSAVE) == 0 || (c & bit_AVX) == 0)
            return InstructionSet::Ssse3;
        unsigned low = 0, high = 0;
        __asm__("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
        constexpr unsigned kVectorState = 0x06; // the SSE and AVX registers
        constexpr unsigned kWideState = 0xE0;   // AVX-512's mask and upper registers
        // The AVX2 code also uses the bit instructions that come with it.
        const bool popcnt = (c & bit_POPCNT) != 0;
        unsigned extended = 0;
        if (__get_cpuid(0x80000001, &a, &b, &extended, &d) == 0)
            extended = 0;
        if ((low & kVectorState) != kVectorState || __get_cpuid_count(7, 0, &a, &b, &c, &d) == 0 ||
            (b & bit_AVX2) == 0 || (b & bit_BMI) == 0 || (b & bit_BMI2) == 0 || !popcnt ||
            (extended & bit_LZCNT) == 0)
            return InstructionSet::Ssse3;
        if ((low & kWideState) != kWideState || (b & bit_AVX512F) == 0 || (b & bit_AVX512BW) == 0 ||
            (c & bit_AVX512VBMI) == 0 || (c & bit_AVX512VBMI2) == 0)
            return InstructionSet::Avx2;
        return InstructionSet::Avx512;
    }();
    return best;
}

// For each 8-bit mask, the positions of its set bits in order, then 0x80
// (a zero byte), and how many bits are set.
struct CompactTable {
    alignas(16) unsigned char order[256][16];
    unsigned char count[256];
};
constexpr CompactTable MakeCompactTable() {
    CompactTable table = {};
    for (unsigned m = 0; m < 256; ++m) {
        unsigned n = 0;
        for (unsigned i = 0; i < 8; ++i)
            if ((m >> i) & 1)
                table.order[m][n++] = static_cast<unsigned char>(i);
        table.count[m] = static_cast<unsigned char>(n);
        for (; n < 16; ++n)
            table.order[m][n] = 0x80;
    }
    return table;
}
inline constexpr CompactTable kCompact = MakeCompactTable();

// Writes the bytes of a block whose bits are set in `keep` to `out`, in
// order, with no branch; returns the end of what they fill. Writes 8 bytes
// past that end at most.
MORVANE_SSSE3_CODE inline char* Compact(Block b, Mask keep, char* out) {
    const unsigned low = keep & 0xFF;
    const unsigned high = (keep >> 8) & 0xFF;
    const __m128i lowOrder = _mm_load_si128(reinterpret_cast<const __m128i*>(kCompact.order[low]));
    const __m128i highOrder = _mm_add_epi8(
        _mm_load_si128(reinterpret_cast<const __m128i*>(kCompact.order[high])), _mm_set1_epi8(8));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(b.v, lowOrder));
    out += kCompact.count[low];
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_shuffle_epi8(b.v, highOrder));
    return out + kCompact.count[high];
}

// 32-byte blocks, with the operations of the 16-byte ones (Load, Equal,
// operator|, Bits, and so AnyOf).
constexpr size_t kWideBlock = 32;
struct WideBlock {
    __m256i v;
};
struct WideMatches {
    __m256i v;
};
MORVANE_AVX2_CODE inline WideBlock LoadWide(const char* p) {
    return {_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p))};
}
MORVANE_AVX2_CODE inline WideMatches Equal(WideBlock b, char c) {
    return {_mm256_cmpeq_epi8(b.v, _mm256_set1_epi8(c))};
}
MORVANE_AVX2_CODE inline WideMatches operator|(WideMatches a, WideMatches b) {
    return {_mm256_or_si256(a.v, b.v)};
}
MORVANE_AVX2_CODE inline uint32_t Bits(WideMatches m) {
    return static_cast<uint32_t>(_mm256_movemask_epi8(m.v));
}

// 64-byte blocks, whose comparisons give a bit mask at once.
struct WholeBlock {
    __m512i v;
};
struct WholeMatches {
    __mmask64 m;
};
MORVANE_AVX512_CODE inline WholeBlock LoadWhole(const char* p) {
    return {_mm512_loadu_si512(p)};
}
MORVANE_AVX512_CODE inline WholeMatches Equal(WholeBlock b, char c) {
    return {_mm512_cmpeq_epi8_mask(b.v, _mm512_set1_epi8(c))};
}
MORVANE_AVX512_CODE inline WholeMatches operator|(WholeMatches a, WholeMatches b) {
    return {static_cast<__mmask64>(a.m | b.m)};
}
MORVANE_AVX512_CODE inline uint64_t Bits(WholeMatches m) {
    return m.m;
}

// Each byte of a block looked up in `table`, which has an entry for each
// byte below 0x80; bytes of 0x80 and above give `high`.
MORVANE_AVX512_CODE inline WholeBlock LookUp(WholeBlock b, const unsigned char* table,
                                             unsigned char high) {
    const __m512i found =
        _mm512_permutex2var_epi8(_mm512_loadu_si512(table), b.v, _mm512_loadu_si512(table + 64));
    return {_mm512_mask_blend_epi8(_mm512_movepi8_mask(b.v), found,
                                   _mm512_set1_epi8(static_cast<char>(high)))};
}

// The bytes where two blocks share a bit.
MORVANE_AVX512_CODE inline uint64_t SharedBits(WholeBlock a, WholeBlock b) {
    return _mm512_test_epi8_mask(a.v, b.v);
}

// Writes the bytes of a 64-byte block whose bits are set in `keep` to
// `out`, in order; returns the end of what they fill. Writes 64 bytes.
MORVANE_AVX512_CODE inline char* CompactWhole(WholeBlock b, uint64_t keep, char* out) {
    _mm512_storeu_si512(out, _mm512_maskz_compress_epi8(keep, b.v));
    return out + __builtin_popcountll(keep);
}

#else

inline InstructionSet ProcessorInstructionSet() {
    return InstructionSet::Sse2;
}

#endif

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

// Two bytes as a little-endian number: byte 0 + 256 * byte 1.
MORVANE_INLINE unsigned LoadPair(const char* p) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    uint16_t w;
    std::memcpy(&w, p, 2);
    return w;
#else
    return static_cast<unsigned char>(p[0]) + 256u * static_cast<unsigned char>(p[1]);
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
