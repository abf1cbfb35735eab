#pragma once

#include <cstddef>
#include <optional>

#include "Encoding.h"

// Which encoding a page's decoded references are written in, decided once
// from the start of the page before it is converted, so that the text file
// never holds two encodings.

// How much of a page's start decides its encoding: the first read of a file
// or stream, which the conversion reads anyway.
constexpr size_t kEncodingBlock = 64 * 1024;

// What decided the encoding, in the order the evidence is looked for.
enum class EncodingEvidence : unsigned char {
    ByteOrderMark, // EF BB BF at the very start: UTF-8
    Declaration,   // a charset or encoding declaration in the first block
    Chosen,        // the encoding the user chose (morvane-convert --charset)
    Utf8Bytes,     // the first block's bytes are UTF-8, or ASCII only
    LegacyBytes,   // some byte of the first block is not UTF-8: the legacy encoding
};

struct EncodingDecision {
    Encoding encoding = Encoding::Utf8;
    EncodingEvidence evidence = EncodingEvidence::Utf8Bytes;

    // The page named its encoding (a byte order mark or a declaration): no
    // later declaration changes it. An encoding chosen or guessed still
    // gives way to a declaration that first appears after the first block.
    bool Settled() const {
        return evidence == EncodingEvidence::ByteOrderMark ||
               evidence == EncodingEvidence::Declaration;
    }
};

// Decides the encoding of a page from its first bytes: `data` holds the
// input's first `size` bytes as read (of which the first kEncodingBlock
// count), and `endOfInput` says whether the input ends there. The first
// evidence wins:
// 1. a UTF-8 byte order mark;
// 2. the first encoding declaration the conversion itself would find, in a
//    tag that ends within the block;
// 3. `chosen`, when the user chose an encoding;
// 4. the block's bytes: UTF-8 when every byte of 0x80 and above belongs to
//    well-formed UTF-8 (a sequence cut off where the block is cut counts as
//    well-formed; one cut off where the input ends does not), or when there
//    is no such byte; otherwise `legacy`.
EncodingDecision DecideEncoding(const char* data, size_t size, bool endOfInput,
                                std::optional<Encoding> chosen, Encoding legacy);

// The length of the longest start of `data` that is well-formed UTF-8 as
// Unicode defines it (no overlong forms, no surrogates, nothing past
// U+10FFFF). Equal to `size` when all of it is; a sequence cut off at the
// end counts when `cutAtEnd` is set.
size_t WellFormedUtf8Length(const char* data, size_t size, bool cutAtEnd);

namespace converter_detail {

// The encoding a declaring tag names, if it names one the Encoding Standard
// knows: `tag` holds the raw bytes after its '<' ("meta ..." or "?xml ..."),
// at most converter_limits::kMaxDeclaration of them. Only the first key
// followed by '=' counts; an XML declaration's label must be quoted.
bool DeclaredEncoding(const char* tag, size_t length, Encoding& encoding);

} // namespace converter_detail
