#include "EncodingSniff.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "ByteClasses.h"
#include "ConverterOptions.h"
#include "TagRules.h"

namespace {

// Encoding declarations: a tag whose raw bytes begin with "meta" and hold
// charset=LABEL, or begin with "?xml" and hold encoding="LABEL".
inline bool IsLabelByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.' || c == ':';
}

// Whether `text` starts with the lower-case ASCII `word`, letters in any case.
bool StartsWithFolded(const char* text, size_t length, const char* word) {
    size_t i = 0;
    for (; word[i] != '\0'; ++i) {
        if (i == length)
            return false;
        if (bytes::FoldCase(static_cast<unsigned char>(text[i])) !=
            static_cast<unsigned char>(word[i]))
            return false;
    }
    return true;
}

// The first declaration the conversion would act on among the tags that
// end between `p` and `end`. Tags are found as the conversion finds them:
// every '<' starts one, a later '<' restarts it and '>' ends it, in text,
// script and comments alike; only a tag whose raw bytes begin with "meta"
// or "?xml" may declare, and its first kMaxDeclaration bytes are read.
bool FindDeclaration(const char* p, const char* end, Encoding& encoding) {
    for (;;) {
        const void* open = std::memchr(p, bytes::kTagOpen, static_cast<size_t>(end - p));
        if (!open)
            return false;
        const char* tag = static_cast<const char*>(open) + 1;
        if (end - tag < 4)
            return false;
        if (!tags::BeginsDeclaration(tag)) {
            p = tag;
            continue;
        }
        const char* close = tag + 4;
        while (close < end && *close != bytes::kTagEnds[0] && *close != bytes::kTagEnds[1])
            ++close;
        if (close == end)
            return false;
        if (*close == bytes::kTagOpen) {
            p = close;
            continue;
        }
        const size_t length =
            std::min(static_cast<size_t>(close - tag), converter_limits::kMaxDeclaration);
        if (converter_detail::DeclaredEncoding(tag, length, encoding))
            return true;
        p = close + 1;
    }
}

} // namespace

namespace converter_detail {

bool DeclaredEncoding(const char* tag, size_t length, Encoding& encoding) {
    const bool xml = tag[0] == '?';
    const char* key = xml ? "encoding" : "charset";
    const size_t keyLength = xml ? 8 : 7;
    for (size_t i = 0; i + keyLength <= length; ++i) {
        if (!StartsWithFolded(tag + i, length - i, key))
            continue;
        size_t j = i + keyLength;
        while (j < length && bytes::IsDeclarationWhiteSpace(tag[j]))
            ++j;
        if (j == length || tag[j] != '=')
            continue;
        ++j;
        while (j < length && bytes::IsDeclarationWhiteSpace(tag[j]))
            ++j;
        if (j < length && (tag[j] == '"' || tag[j] == '\''))
            ++j;
        else if (xml)
            return false;
        size_t k = j;
        while (k < length && IsLabelByte(tag[k]))
            ++k;
        if (!EncodingFromLabel(std::string_view(tag + j, k - j), encoding) ||
            encoding == Encoding::Replacement)
            return false;
        // As for a meta tag in HTML: a page that reached us as bytes is not
        // UTF-16, and x-user-defined is read as windows-1252.
        if (encoding == Encoding::Utf16Be || encoding == Encoding::Utf16Le)
            encoding = Encoding::Utf8;
        else if (encoding == Encoding::XUserDefined)
            encoding = Encoding::Windows1252;
        return true;
    }
    return false;
}

} // namespace converter_detail

size_t WellFormedUtf8Length(const char* data, size_t size, bool cutAtEnd) {
    const unsigned char* s = reinterpret_cast<const unsigned char*>(data);
    size_t i = 0;
    while (i < size) {
        // Pages are mostly ASCII: eight bytes at a time while they are.
        if (size - i >= 8) {
            uint64_t word;
            std::memcpy(&word, s + i, 8);
            if ((word & 0x8080808080808080u) == 0) {
                i += 8;
                continue;
            }
        }
        const unsigned char lead = s[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // The well-formed sequences: the lead byte gives the length and the
        // range of the second byte, which rules out overlong forms (E0, F0),
        // surrogates (ED) and code points past U+10FFFF (F4); every later
        // byte is 80..BF.
        size_t length;
        unsigned char low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0)
                low = 0xA0;
            else if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F;
        } else {
            return i;
        }
        for (size_t k = 1; k < length; ++k) {
            if (i + k == size)
                return cutAtEnd ? size : i;
            const unsigned char next = s[i + k];
            if (next < low || next > high)
                return i;
            low = 0x80;
            high = 0xBF;
        }
        i += length;
    }
    return size;
}

EncodingDecision DecideEncoding(const char* data, size_t size, bool endOfInput,
                                std::optional<Encoding> chosen, Encoding legacy) {
    const bool cut = !endOfInput || size > kEncodingBlock;
    size = std::min(size, kEncodingBlock);
    if (size >= 3 && std::memcmp(data, "\xEF\xBB\xBF", 3) == 0)
        return {Encoding::Utf8, EncodingEvidence::ByteOrderMark};
    Encoding declared;
    if (FindDeclaration(data, data + size, declared))
        return {declared, EncodingEvidence::Declaration};
    if (chosen)
        return {*chosen, EncodingEvidence::Chosen};
    if (WellFormedUtf8Length(data, size, cut) == size)
        return {Encoding::Utf8, EncodingEvidence::Utf8Bytes};
    return {legacy, EncodingEvidence::LegacyBytes};
}
