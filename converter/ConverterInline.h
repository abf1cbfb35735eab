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

// White space as the separation after a line end sees it: space and the
// separators, looked up as bits of one word rather than by four branches.
constexpr uint64_t WhiteBytes() {
    uint64_t white = uint64_t{1} << ' ';
    for (const char c : bytes::kSeparators)
        white |= uint64_t{1} << static_cast<unsigned char>(c);
    return white;
}
inline bool IsWhiteByte(int c) {
    constexpr uint64_t kWhite = WhiteBytes();
    return (static_cast<unsigned>(c) < 64) & ((kWhite >> (static_cast<unsigned>(c) & 63)) & 1);
}

// Whether a tag's first four raw bytes make it one that may declare the
// encoding: "meta" or "?xml", letters in any case.
inline bool BeginsDeclaration(const char* tag) {
    constexpr uint64_t kMeta = simd::LoadWord4(bytes::kDeclaringTags[0]);
    constexpr uint64_t kXml = simd::LoadWord4(bytes::kDeclaringTags[1]);
    static_assert(sizeof bytes::kDeclaringTags / sizeof bytes::kDeclaringTags[0] == 2,
                  "each declaring tag is compared here");
    const uint64_t folded = bytes::FoldWord(simd::LoadWord4(tag));
    return folded == kMeta || folded == kXml;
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

// Copies a run of input that ends before `end`. Runs up to kShortRun bytes,
// nearly all of those between tags, are copied in whole 16-byte blocks when
// both the input and the output buffer have room for them; only `size`
// bytes count.
MORVANE_INLINE void HtmlTextConverter::PutRun(const char* data, size_t size, const char* end) {
    constexpr size_t kShortRun = 4 * simd::kBlock;
    // Short runs, and empty ones (a tag right after a tag), store whole
    // blocks, and a pending separation is settled without a branch: runs of
    // every length come mixed, and branches on them would be mispredicted.
    if (size <= kShortRun && static_cast<size_t>(end - data) >= kShortRun &&
        kOutputBufferSize - m_outUsed > kShortRun) {
        char* out = m_out.get() + m_outUsed;
        const bool separation = m_separation;
        const bool nonEmpty = size > 0;
        const size_t space = separation & nonEmpty &
                             !converter_detail::IsWhiteByte(static_cast<unsigned char>(data[0]));
        out[0] = ' ';
        out += space;
        simd::Store(out, simd::Load(data));
        for (size_t i = simd::kBlock; i < size; i += simd::kBlock)
            simd::Store(out + i, simd::Load(data + i));
        m_outUsed += space + size;
        m_separation = separation & !nonEmpty;
        return;
    }
    Put(data, size);
}

// A complete reference writes its character(s) in the output encoding; a
// white-space character writes one space that starts no run of swallowed
// spaces. A reference that names nothing, or whose character cannot be
// written, stays exactly as it stood, so no letter is lost.
MORVANE_INLINE void HtmlTextConverter::EndReference() {
    m_inReference = false;
    // Pages repeat the same few references (&nbsp;, &amp;): the last one
    // decoded is remembered with the encoding it was decoded for.
    Decoded& last = m_lastReference;
    const uint64_t name = m_referenceWord;
    if (m_referenceLength != last.nameLength || name != last.name || m_encoding != last.encoding) {
        last.kind = Decode(last.bytes, last.size);
        last.name = name;
        last.nameLength = m_referenceLength <= 8 ? m_referenceLength : kNotRemembered;
        last.encoding = m_encoding;
    }
    WriteReference(m_referenceName, m_referenceLength);
}

// Writes what the last reference decoded writes; `name` is its name as it
// stood, for one kept as written.
MORVANE_INLINE void HtmlTextConverter::WriteReference(const char* name, size_t length) {
    const Decoded& last = m_lastReference;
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
        Put(name, length);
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
    m_blockTag = BlockTag::Undecided;
    m_tagRawLength = 0;
    m_declaration = m_encodingSettled ? Declaration::No : Declaration::Undecided;
    m_declarationLength = 0;
}
