#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "CharacterEncoder.h"
#include "Encoding.h"
#include "EncodingSniff.h"
#include "InstructionSet.h"
#include "TagRules.h"

// Where converted text goes. Write returns false when the bytes could not be
// written; the converter then stops writing and reports the failure.
class IByteSink {
public:
    virtual bool Write(const char* data, size_t size) = 0;

protected:
    ~IByteSink() = default;
};

// How a conversion writes what it decodes and the line breaks it makes.
struct ConverterOptions {
    // The encoding the user chose for pages that name none (morvane-convert
    // --charset); a page's byte order mark or declaration still holds over
    // it. Unset: the page's own bytes decide (DecideEncoding).
    std::optional<Encoding> chosenEncoding;
    // The encoding of pages that name none and whose bytes are not UTF-8,
    // when the user chose none: the system's legacy encoding
    // (SystemLegacyEncoding).
    Encoding legacyEncoding = Encoding::Windows1252;
    // Writes references in encodings other than UTF-8. Without one, such
    // references stay as they were written.
    ICharacterEncoder* encoder = nullptr;
    // The line breaks that tag rules write: CR LF, or a single LF.
    bool lfLineBreaks = false;
    // Every byte goes through the plain byte-by-byte rules, with no fast
    // path. Slow; tests use it as the reference the fast engine must match.
    bool byteRulesOnly = false;
    // The most the fast paths may use of the processor's instruction sets,
    // which are found at run time. Tests lower it to check every path on
    // one processor.
    InstructionSet instructionSet = InstructionSet::Avx512;
};

// The markup-stripping state machine. It drops tags, keeps text, turns a few
// tags into line breaks (CR LF) or blank lines (CR LF CR LF), skips script and
// style content, collapses runs of spaces, keeps words apart where a line end,
// a tab or a block-level tag (<div>, </td>, ...) separated them, and decodes
// character references. It never decodes a
// character set: every byte that is not markup passes through unchanged, so
// ANSI double-byte text and UTF-8 survive. A decoded reference is written in
// the document's own encoding (a byte order mark or a charset declaration
// names it; otherwise what DecideEncoding found for the input's first block),
// or kept as written when that encoding cannot hold it.
//
// Input arrives in chunks of any size; the output does not depend on where
// the chunks are split. Memory stays constant: a tag keeps only the bytes its
// rules can test (and the first kMaxDeclaration bytes of a tag that may
// declare the encoding), a reference at most kMaxReferenceName bytes.
class HtmlTextConverter {
public:
    // Longer references are not references: "&" and the bytes go out as text.
    static constexpr size_t kMaxReferenceName = 32;
    // Browsers look for a charset declaration in the first 1024 bytes of a
    // page; a declaring tag longer than that is not looked at further.
    static constexpr size_t kMaxDeclaration = 1024;

    // Starts in `start`, what DecideEncoding found for the input's first
    // block: a settled encoding stays, any other gives way to the first
    // declaration the input holds.
    HtmlTextConverter(IByteSink& sink, const ConverterOptions& options,
                      const EncodingDecision& start);
    // Starts in the chosen encoding, or UTF-8, until the input names its own.
    explicit HtmlTextConverter(IByteSink& sink, const ConverterOptions& options = {});
    ~HtmlTextConverter();
    HtmlTextConverter(const HtmlTextConverter&) = delete;
    HtmlTextConverter& operator=(const HtmlTextConverter&) = delete;

    // Converts the next chunk. Returns false once the sink has failed.
    bool Feed(const char* data, size_t size);
    // Ends the input: an unfinished reference is written as text, an
    // unfinished tag is dropped, and buffered output goes to the sink.
    // Returns false when any write failed.
    bool Finish();

    bool Failed() const { return m_failed; }

private:
    // The rules, one byte at a time: right for any byte in any state.
    void Step(unsigned char c);
    // The fast paths (FastPaths.cpp): the same rules for runs of bytes.
    const char* FeedText(const char* p, const char* end);
    const char* FeedPreformatted(const char* p, const char* end);
    const char* FeedTag(const char* p, const char* end);
    const char* FeedSkipped(const char* p, const char* end);
    const char* FeedReference(const char* p, const char* end);
    const char* FastTag(const char* p, const char* end);
    const char* FeedStretches(const char* p, const char* end);
    template <bool kPreformatted, InstructionSet kSet>
    const char* Stretches(const char* p, const char* end);
    template <bool kPreformatted> const char* StretchesSse2(const char* p, const char* end);
    template <bool kPreformatted> const char* StretchesSsse3(const char* p, const char* end);
    template <bool kPreformatted> const char* StretchesAvx2(const char* p, const char* end);
    template <bool kPreformatted> const char* StretchesAvx512(const char* p, const char* end);
    struct TagDecision;
    template <bool kPreformatted> TagDecision DecideTag(const char* tag) const;
    template <bool kPreformatted>
    TagDecision DecideTagCached(const char* tag, uint64_t stopsAfter, uint64_t state);

    void StartTag();
    void EndTag();
    void FinishTag(int rule, bool block);
    void ApplyTagRule(int rule);
    void CollectDeclarationByte(unsigned char c);
    void EndDeclaration();
    void CheckByteOrderMark(const char* data, size_t size);
    struct Decoded;
    void EndReference();
    void WriteReference(const char* name, size_t length);
    void AbandonReference();
    size_t EncodeReferenceCharacter(char32_t c, char* out);
    void LeaveSeparation();
    void SettleSeparation(char next);

    void Put(char c);
    void Put(const char* data, size_t size);
    void PutRun(const char* data, size_t size, const char* end);
    void WriteThrough(const char* data, size_t size);
    void Flush();

    IByteSink& m_sink;
    const ConverterOptions m_options;
    const InstructionSet m_instructionSet; // what the fast paths use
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
        char bytes[4] = {};
        unsigned char size = 0;
    };
    RuleText m_ruleText[tags::kRuleCount];

    // The stretches' recent decisions on what to do with a tag, by its
    // start and the state (DecideTagCached): pages repeat the same few tags.
    // Tags decided by their first 7 bytes or fewer, nearly all, have a word
    // for key and decision: the bytes in its low 56 bits, the state above
    // them, the decision in the top bits. Longer ones ("</section>") have
    // two words for key: the tag's first 8 bytes in `head`; in `rest` its
    // next 4 (bits 0..31) and the state; their decision is kept apart.
    struct TagCache {
        static constexpr unsigned kBits = 8;
        static constexpr uint64_t kMix = 0x9E3779B97F4A7C15u;
        static constexpr unsigned kShortBytes = 7;
        static constexpr unsigned kStateShift[2] = {56, 32};                    // short, long
        static constexpr uint64_t kFilled = 1, kPreformatted = 2, kSettled = 4; // << shift
        static constexpr unsigned kDecisionShift = 59;
        static constexpr uint64_t kShortKey = (uint64_t{1} << kDecisionShift) - 1;
        static constexpr unsigned kRestBytes = 4;
        uint64_t shortSlot[size_t{1} << kBits] = {};
        struct Key {
            uint64_t head = 0;
            uint64_t rest = 0;
        };
        Key key[size_t{1} << kBits] = {};
        unsigned char decision[size_t{1} << kBits] = {};
    };
    TagCache m_tagCache;

    // The last reference decoded, for pages that repeat one.
    static constexpr size_t kNotRemembered = ~size_t{0};
    struct Decoded {
        enum Kind : unsigned char { Space, Text, AsWritten };
        uint64_t name = 0; // as m_referenceWord
        size_t nameLength = kNotRemembered;
        Encoding encoding = Encoding::Utf8;
        Kind kind = AsWritten;
        size_t size = 0;
        char bytes[2 * ICharacterEncoder::kMaxBytes] = {};
    };
    Decoded m_lastReference;
    Decoded::Kind Decode(char* bytes, size_t& size);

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

// Converts a whole text in memory, its encoding decided as for a file;
// handy for tests and small inputs.
std::string ConvertHtmlText(std::string_view html, const ConverterOptions& options = {});
