#pragma once

// HtmlTextConverter's small members that both the rules (HtmlTextConverter.cpp)
// and the fast paths (FastPaths.cpp) call on every run of text or tag, kept
// inline so neither pays a call for them. Internal to the engine.

#include <cstring>

#include "ByteClasses.h"
#include "HtmlTextConverter.h"
#include "Simd.h"
#include "TagRules.h"

namespace converter_detail {

// White space as the separation after a line end sees it: space, TAB, CR
// and LF, looked up as bits of one word rather than by four branches.
inline bool IsWhiteByte(int c) {
    constexpr uint64_t kWhite = uint64_t{1} << ' ' | uint64_t{1} << '\t' | uint64_t{1} << '\r' |
                                uint64_t{1} << '\n';
    return (static_cast<unsigned>(c) < 64) & ((kWhite >> (static_cast<unsigned>(c) & 63)) & 1);
}

// Whether a tag's first four raw bytes make it one that may declare the
// encoding: "meta" or "?xml", letters in any case.
inline bool BeginsDeclaration(const char* tag) {
    const uint64_t four = simd::LoadWord4(tag);
    const uint64_t folded = bytes::FoldWord(four);
    return folded == 0x6174656Du /* "meta" */ || folded == 0x6C6D783Fu /* "?xml" */;
}

// Adds byte number `length` of a tag, lower-cased, to its packed start.
inline uint64_t PackTagByte(uint64_t start, size_t length, unsigned char c) {
    return start | static_cast<uint64_t>(bytes::FoldCase(c)) << (8 * length);
}

// Adds byte number `length` of a reference's name to the word that holds
// its first 8 bytes (later bytes stay in the name buffer only).
inline uint64_t PackNameByte(uint64_t word, size_t length, unsigned char c) {
    return length < 8 ? word | static_cast<uint64_t>(c) << (8 * length) : word;
}

} // namespace converter_detail

// Called with the byte about to be written while a separation is pending.
inline void HtmlTextConverter::SettleSeparation(char next) {
    m_separation = false;
    if (!converter_detail::IsWhiteByte(static_cast<unsigned char>(next)))
        Put(' ');
}

MORVANE_INLINE void HtmlTextConverter::Put(char c) {
    if (m_separation)
        SettleSeparation(c);
    if (m_outUsed == kOutputBufferSize)
        Flush();
    m_out[m_outUsed++] = c;
}

MORVANE_INLINE void HtmlTextConverter::Put(const char* data, size_t size) {
    if (size == 0)
        return;
    if (m_separation)
        SettleSeparation(data[0]);
    if (size > kOutputBufferSize - m_outUsed) {
        Flush();
        if (size >= kOutputBufferSize) {
            WriteThrough(data, size);
            return;
        }
    }
    std::memcpy(m_out.get() + m_outUsed, data, size);
    m_outUsed += size;
}

// Copies a run of input that ends before `end`. Short runs, the common case
// between tags, are copied as one 16-byte block when both the input and the
// output buffer have room for it; only `size` bytes count.
MORVANE_INLINE void HtmlTextConverter::PutRun(const char* data, size_t size, const char* end) {
    // Short runs, and empty ones (a tag right after a tag), store a whole
    // block, and a pending separation is settled without a branch: runs of
    // every length come mixed, and branches on them would be mispredicted.
    if (size <= simd::kBlock && static_cast<size_t>(end - data) >= simd::kBlock &&
        kOutputBufferSize - m_outUsed > simd::kBlock) {
        char* out = m_out.get() + m_outUsed;
        const size_t space = (m_separation && size > 0 &&
                              !converter_detail::IsWhiteByte(static_cast<unsigned char>(data[0])))
                                 ? 1
                                 : 0;
        out[0] = ' ';
        simd::Store(out + space, simd::Load(data));
        m_outUsed += space + size;
        m_separation = m_separation && size == 0;
        return;
    }
    Put(data, size);
}

// A complete reference writes its character(s) in the output encoding; a
// white-space character writes one space that starts no run of swallowed
// spaces. A reference that names nothing, or whose character cannot be
// written, stays exactly as it stood, so no letter is lost.
MORVANE_INLINE void HtmlTextConverter::EndReference() {
    m_inEntity = false;
    // Pages repeat the same few references (&nbsp;, &amp;): the last one
    // decoded is remembered with the encoding it was decoded for.
    Decoded& last = m_lastReference;
    const uint64_t name = m_entityWord;
    if (m_entityLength != last.nameLength || name != last.name || m_encoding != last.encoding) {
        last.kind = Decode(last.bytes, last.size);
        last.name = name;
        last.nameLength = m_entityLength <= 8 ? m_entityLength : kNotRemembered;
        last.encoding = m_encoding;
    }
    switch (last.kind) {
    case Decoded::Space:
        Put(' ');
        break;
    case Decoded::Text:
        for (size_t i = 0; i < last.size; ++i)
            Put(last.bytes[i]);
        break;
    case Decoded::AsWritten:
        Put('&');
        Put(m_entityBuffer, m_entityLength);
        Put(';');
        break;
    }
}

// A '<' outside a tag: it ends any run of spaces and starts collecting.
MORVANE_INLINE void HtmlTextConverter::StartTag() {
    m_afterSpace = false;
    m_inTag = true;
    m_tagStart = 0;
    m_tagLength = 0;
    m_declaration = m_encodingSettled ? Declaration::No : Declaration::Undecided;
    m_declarationLength = 0;
}
