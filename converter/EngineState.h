#pragma once

#include <cstring>
#include <memory>

#include "ByteClasses.h"
#include "CharacterEncoder.h"
#include "ConverterOptions.h"
#include "EncodingSniff.h"
#include "Simd.h"
#include "TagRules.h"

// The converter's state, and what every way of converting does to it: the
// output and its pending separation, a tag's start and end, applying a tag
// rule, references and the encoding. The byte-by-byte rules (ByteRules.h)
// and the fast paths over them (FastPaths.h) build on it, in that order;
// the small members called on every run of text or tag are defined inline
// at the end of this header. Internal to the engine.
class EngineState {
public:
    static constexpr size_t kMaxReferenceName = converter_limits::kMaxReferenceName;
    static constexpr size_t kMaxDeclaration = converter_limits::kMaxDeclaration;

    bool Failed() const { return m_failed; }

protected:
    EngineState(IByteSink& sink, const ConverterOptions& options, const EncodingDecision& start);
    ~EngineState() = default;
    EngineState(const EngineState&) = delete;
    EngineState& operator=(const EngineState&) = delete;

    // A tag: its start, a start decided and left open, its end.
    void StartTag();
    void LeaveTagOpen(uint64_t start, bool block);
    void FinishTag(int rule, bool block);
    void ApplyTagRule(int rule);
    // A reference: its start, its end, and giving it up as text.
    void BeginReference();
    void EndReference();
    void AbandonReference();
    // The first bytes of the input may be a byte order mark.
    void CheckByteOrderMark(const char* data, size_t size);
    // What keeps words apart, and the output.
    bool AfterWord() const;
    void LeaveSeparation();
    void SettleSeparation(char next);
    void Put(char c);
    void Put(const char* data, size_t size);
    void PutRun(const char* data, size_t size, const char* end);
    void WriteThrough(const char* data, size_t size);
    void Flush();

    IByteSink& m_sink;
    const ConverterOptions m_options;
    bool m_failed = false;

    // The state of the pass.
    bool m_inTag = false;
    bool m_skipping = false;
    bool m_inReference = false;
    bool m_preformatted = false;
    bool m_afterSpace = false;
    // A TAB, CR or LF, or a block tag, separated the last written byte from
    // what comes next: a space goes out before the next byte written, unless
    // that byte is white space itself.
    bool m_separation = false;
    // The tag's first bytes, lower-cased, packed with byte i at bits 8i..8i+7
    // so the rules compare with one mask each; the rest of the tag is not kept.
    uint64_t m_tagStart = 0;
    size_t m_tagLength = 0; // bytes in m_tagStart, at most tags::kPrefix
    // Whether the tag is a block tag (tags::IsBlockTag), once that is known;
    // until then its first raw bytes are kept to decide it when it ends.
    enum class BlockTag : unsigned char { Undecided, Yes, No };
    BlockTag m_blockTag = BlockTag::Undecided;
    unsigned char m_tagRawLength = 0;
    char m_tagRaw[tags::kBlockTagBytes] = {};
    char m_referenceName[kMaxReferenceName] = {};
    size_t m_referenceLength = 0;
    // The name's first 8 bytes packed into a word (byte i at bits 8i..8i+7,
    // zero past the name), so a name compares without reading the buffer.
    uint64_t m_referenceWord = 0;

    // What each tag rule writes (a line break or a blank line, in the
    // chosen line-break form), or nothing (size 0).
    struct RuleText {
        char bytes[2 * tags::kMaxLineBreaks] = {};
        unsigned char size = 0;
    };
    RuleText m_ruleText[tags::kRuleCount];

    // What a reference writes: one space, the bytes of its character(s),
    // or itself as it stood.
    struct DecodedReference {
        enum Kind : unsigned char { Space, Text, AsWritten };
        Kind kind = AsWritten;
        size_t size = 0;
        char bytes[2 * ICharacterEncoder::kMaxBytes] = {};
    };
    void Decode(DecodedReference& decoded);
    size_t EncodeReferenceCharacter(char32_t c, char* out);
    void WriteReference(const DecodedReference& decoded, const char* name, size_t length);

    // The last reference decoded, for pages that repeat one (not used by
    // the reference mode, which decodes each).
    static constexpr size_t kNotRemembered = ~size_t{0};
    struct ReferenceCache {
        uint64_t name = 0; // as m_referenceWord
        size_t nameLength = kNotRemembered;
        Encoding encoding = Encoding::Utf8;
        DecodedReference decoded;
    };
    ReferenceCache m_referenceCache;

    // The encoding references are written in, and whether the input has
    // settled it (then no further declaration is looked for).
    Encoding m_encoding;
    bool m_encodingSettled = false;
    unsigned m_bytesSeen = 0;    // of the input, counted up to 3 for the byte order mark
    bool m_byteOrderMark = true; // the input so far agrees with EF BB BF
    // The raw bytes of a tag that may declare the encoding.
    enum class Declaration : unsigned char { No, Undecided, Collecting };
    Declaration m_declaration = Declaration::No;
    size_t m_declarationLength = 0;
    std::unique_ptr<char[]> m_declarationBuffer;

    // Output is gathered here and handed to the sink in large writes.
    static constexpr size_t kOutputBufferSize = 64 * 1024;
    std::unique_ptr<char[]> m_out;
    size_t m_outUsed = 0;
    // The last byte handed to the sink, or -1 before any.
    int m_lastFlushed = -1;
};

namespace converter_detail {

// Whether a byte already keeps the words on either side of it apart: space
// and the separators. A separation needs no space next to one. Looked up as
// bits of one word rather than by a branch for each.
constexpr uint64_t WordBreakBytes() {
    uint64_t white = uint64_t{1} << ' ';
    for (const char c : bytes::kSeparators)
        white |= uint64_t{1} << static_cast<unsigned char>(c);
    return white;
}
inline bool IsWordBreakByte(int c) {
    constexpr uint64_t kWhite = WordBreakBytes();
    return (static_cast<unsigned>(c) < 64) & ((kWhite >> (static_cast<unsigned>(c) & 63)) & 1);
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

// Whether the last byte written belongs to a word: only then does a
// separator or a block tag leave a separation.
inline bool EngineState::AfterWord() const {
    const int last =
        m_outUsed > 0 ? static_cast<unsigned char>(m_out[m_outUsed - 1]) : m_lastFlushed;
    return last >= 0 && !converter_detail::IsWordBreakByte(last);
}

// Called with the byte about to be written while a separation is pending.
inline void EngineState::SettleSeparation(char next) {
    m_separation = false;
    if (!converter_detail::IsWordBreakByte(static_cast<unsigned char>(next)))
        Put(' ');
}

MORVANE_INLINE void EngineState::Put(char c) {
    if (m_separation)
        SettleSeparation(c);
    if (m_outUsed == kOutputBufferSize)
        Flush();
    m_out[m_outUsed++] = c;
}

MORVANE_INLINE void EngineState::Put(const char* data, size_t size) {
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
MORVANE_INLINE void EngineState::PutRun(const char* data, size_t size, const char* end) {
    constexpr size_t kShortRun = 4 * simd::kBlock;
    // Short runs, and empty ones (a tag right after a tag), store whole
    // blocks, and a pending separation is settled without a branch: runs of
    // every length come mixed, and branches on them would be mispredicted.
    if (size <= kShortRun && static_cast<size_t>(end - data) >= kShortRun &&
        kOutputBufferSize - m_outUsed > kShortRun) {
        char* out = m_out.get() + m_outUsed;
        const bool separation = m_separation;
        const bool nonEmpty = size > 0;
        const size_t space =
            separation & nonEmpty &
            !converter_detail::IsWordBreakByte(static_cast<unsigned char>(data[0]));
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
MORVANE_INLINE void EngineState::EndReference() {
    m_inReference = false;
    if (m_options.byteRulesOnly) {
        DecodedReference decoded;
        Decode(decoded);
        WriteReference(decoded, m_referenceName, m_referenceLength);
        return;
    }
    // Pages repeat the same few references (&nbsp;, &amp;): the last one
    // decoded is remembered with the encoding it was decoded for.
    ReferenceCache& last = m_referenceCache;
    const uint64_t name = m_referenceWord;
    if (m_referenceLength != last.nameLength || name != last.name || m_encoding != last.encoding) {
        Decode(last.decoded);
        last.name = name;
        last.nameLength = m_referenceLength <= 8 ? m_referenceLength : kNotRemembered;
        last.encoding = m_encoding;
    }
    WriteReference(last.decoded, m_referenceName, m_referenceLength);
}

// Writes what a decoded reference writes; `name` is its name as it stood,
// for one kept as written.
MORVANE_INLINE void EngineState::WriteReference(const DecodedReference& decoded, const char* name,
                                                size_t length) {
    switch (decoded.kind) {
    case DecodedReference::Space:
        Put(' ');
        break;
    case DecodedReference::Text:
        for (size_t i = 0; i < decoded.size; ++i)
            Put(decoded.bytes[i]);
        break;
    case DecodedReference::AsWritten:
        Put('&');
        Put(name, length);
        Put(';');
        break;
    }
}

// A '<' outside a tag: it ends any run of spaces and starts collecting.
MORVANE_INLINE void EngineState::StartTag() {
    m_afterSpace = false;
    m_inTag = true;
    m_tagStart = 0;
    m_tagLength = 0;
    m_blockTag = BlockTag::Undecided;
    m_tagRawLength = 0;
    m_declaration = m_encodingSettled ? Declaration::No : Declaration::Undecided;
    m_declarationLength = 0;
}

// A tag whose start is decided goes on past what a fast path took: its
// start, `start`, stands for its rule (0 for one that matches no rule), and
// whether it is a block tag is known; it declares no encoding.
MORVANE_INLINE void EngineState::LeaveTagOpen(uint64_t start, bool block) {
    m_inTag = true;
    m_tagStart = start;
    m_tagLength = tags::kPrefix;
    m_blockTag = block ? BlockTag::Yes : BlockTag::No;
    m_declaration = Declaration::No;
}

// A '&' in text: it ends any run of spaces and starts collecting a name.
MORVANE_INLINE void EngineState::BeginReference() {
    m_afterSpace = false;
    m_inReference = true;
    m_referenceLength = 0;
    m_referenceWord = 0;
}
