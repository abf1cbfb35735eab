#pragma once

// Which bytes the converter's rules treat specially, each set written once.
// The byte-by-byte rules and the fast paths' scanners, scalar and vector
// alike, test the sets below, so a scanner cannot pass over a byte the rules
// act on, and a byte added to a set is picked up by both.

#include <cstddef>
#include <cstdint>

namespace bytes {

// Whether a byte is in a set, for the scalar scanners. Every comparison is
// made, with no early exit: what follows a tag or a stop is unpredictable,
// and branches on it would be mispredicted.
template <size_t N> constexpr bool In(unsigned char c, const char (&set)[N]) {
    bool found = false;
    for (size_t i = 0; i < N; ++i)
        found |= c == static_cast<unsigned char>(set[i]);
    return found;
}

// A tag opens at '<' (outside a tag, or restarting one); a reference opens
// at '&' in text.
constexpr char kTagOpen = '<';
constexpr char kReferenceOpen = '&';

// Text, plain or preformatted, runs up to a tag or a reference. Plain text
// also stops at a byte of at most kTextControlLimit (the separators below,
// and the rare other control bytes, which the fast path copies like any
// text), and at a run of spaces: the scanner finds the first space of two.
// In preformatted text spaces, tabs and line ends pass as they are.
constexpr char kMarkup[] = {kTagOpen, kReferenceOpen};
constexpr unsigned char kTextControlLimit = 0x0D;

// A set of bytes made of others, as a char array like the sets written out.
template <size_t N> struct ByteList { char bytes[N]; };
template <size_t N, size_t M>
constexpr ByteList<N + M> Join(const char (&first)[N], const char (&second)[M]) {
    ByteList<N + M> joined = {};
    for (size_t i = 0; i < N; ++i)
        joined.bytes[i] = first[i];
    for (size_t i = 0; i < M; ++i)
        joined.bytes[N + i] = second[i];
    return joined;
}

// TAB, CR and LF in text are not written: they keep the words on either
// side apart. In preformatted text they are written, and line ends even
// inside a tag.
constexpr char kSeparators[] = {'\t', '\r', '\n'};
constexpr char kLineEnds[] = {'\r', '\n'};

// A tag ends at '>', or restarts at '<'. In preformatted text its line ends
// are written even inside it.
constexpr char kTagEnds[] = {kTagOpen, '>'};
constexpr ByteList<sizeof kTagEnds + sizeof kLineEnds> kPreformattedTagEndList =
    Join(kTagEnds, kLineEnds);
inline constexpr const auto& kPreformattedTagEnds = kPreformattedTagEndList.bytes;

// Bytes that never join a tag's start: white space (space and the
// separators), '&' and ';'.
constexpr char kNotInTagStartPrintable[] = {'&', ';'};
constexpr char kSpaceAndNotInTagStartPrintable[] = {' ', '&', ';'};
constexpr ByteList<sizeof kSeparators + sizeof kSpaceAndNotInTagStartPrintable> kNotInTagStartList =
    Join(kSeparators, kSpaceAndNotInTagStartPrintable);
inline constexpr const auto& kNotInTagStart = kNotInTagStartList.bytes;
// The fast tag path finds them as kNotInTagStartPrintable and every byte up
// to kTagControlLimit, which also sends a tag holding a control byte the
// careful way.
constexpr unsigned char kTagControlLimit = 0x20;
// Whether the fast tag path stops a tag's start at byte `c`.
constexpr bool InterruptsFastTagStart(unsigned char c) {
    return In(c, kNotInTagStartPrintable) || c <= kTagControlLimit;
}

// Whether each byte of `part` is in `whole`.
template <size_t N, size_t M> constexpr bool AllIn(const char (&part)[N], const char (&whole)[M]) {
    for (const char c : part) {
        bool found = false;
        for (const char w : whole)
            found |= c == w;
        if (!found)
            return false;
    }
    return true;
}

constexpr bool TextSetsAgree() {
    for (const char c : kSeparators)
        if (static_cast<unsigned char>(c) > kTextControlLimit)
            return false;
    return AllIn(kLineEnds, kSeparators);
}
static_assert(TextSetsAgree(), "the text scanner must stop at every separator, and line ends "
                               "are separators");

constexpr bool TagStartSetsAgree() {
    for (const char c : kNotInTagStart)
        if (static_cast<unsigned char>(c) > kTagControlLimit &&
            !In(static_cast<unsigned char>(c), kNotInTagStartPrintable))
            return false;
    return true;
}
static_assert(TagStartSetsAgree(),
              "the fast tag path must see every byte left out of a tag's start");

// A tag's name, after one optional leading '/', runs up to the first of
// these bytes (or the tag's end, '>', or a '<' that restarts the tag).
constexpr char kTagNameEnds[] = {' ', '\t', '\r', '\n', '\f', '/', '<', '>'};

// Tags that may declare the encoding begin with these four bytes, letters
// in any case.
constexpr char kDeclaringTags[][5] = {"meta", "?xml"};

// White space inside a charset declaration and around a charset label:
// ASCII white space as HTML and the Encoding Standard know it, TAB, LF, FF,
// CR and space. Labels are trimmed of it, and a declaration may hold it
// around its '='. (Text and tags go by kSeparators and kNotInTagStart.)
constexpr bool IsDeclarationWhiteSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

// The bytes of a reference's name: ASCII letters, digits and '#'.
constexpr bool IsReferenceNameByte(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '#';
}

// The same as a table, for the loop that collects names.
struct ByteTable {
    bool of[256] = {};
};
constexpr ByteTable MakeReferenceNameTable() {
    ByteTable table;
    for (unsigned c = 0; c < 256; ++c)
        table.of[c] = IsReferenceNameByte(static_cast<unsigned char>(c));
    return table;
}
constexpr ByteTable kReferenceName = MakeReferenceNameTable();

inline bool IsReferenceName(unsigned char c) {
    return kReferenceName.of[c];
}

// Tag names and charset declarations are ASCII: only A to Z fold, here for
// eight bytes at once (byte i at bits 8i..8i+7). No code page folds a byte
// of 0x80 or above into an ASCII letter.
constexpr uint64_t FoldWord(uint64_t w) {
    constexpr uint64_t kOnes = 0x0101010101010101u;
    constexpr uint64_t kHigh = 0x8080808080808080u;
    // A byte below 0x80 is upper case when adding 0x80 - 'A' sets its high
    // bit and adding 0x80 - 'Z' - 1 does not.
    const uint64_t low = w & ~kHigh;
    const uint64_t atLeastA = low + kOnes * (0x80 - 'A');
    const uint64_t aboveZ = low + kOnes * (0x80 - 'Z' - 1);
    const uint64_t upper = (atLeastA & ~aboveZ) & ~w & kHigh;
    return w | (upper >> 2);
}

constexpr unsigned char FoldCase(unsigned char c) {
    return static_cast<unsigned char>(FoldWord(c));
}

// The capital of a lower-case ASCII letter, any other byte as it is: with
// `c`, the bytes that FoldCase folds to a lower-case `c`.
constexpr unsigned char Capital(unsigned char c) {
    return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - ('a' - 'A')) : c;
}

constexpr bool FoldsOnlyAtoZ() {
    for (unsigned c = 0; c < 256; ++c) {
        const unsigned expected = (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c;
        if (FoldCase(static_cast<unsigned char>(c)) != expected ||
            FoldCase(Capital(static_cast<unsigned char>(expected))) != expected)
            return false;
        // Neighbours in a word must not disturb each other.
        const uint64_t word = 0x5A41C15B40DA7F00u | c;
        if ((FoldWord(word) & 0xFF) != expected || (FoldWord(word) >> 8) != 0x7A61C15B40DA7Fu)
            return false;
    }
    return true;
}
static_assert(FoldsOnlyAtoZ(), "only A to Z fold, byte by byte");

} // namespace bytes
