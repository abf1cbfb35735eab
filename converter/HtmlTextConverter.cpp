#include "HtmlTextConverter.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "CharacterReferences.h"
#include "ConverterEngine.h"
#include "DirectEncoders.h"

// The converter's public face (HtmlTextConverter, which hands each call to
// its ConverterEngine), the conversion rules one byte at a time (Step, with
// the byte-rules mode's own tag decision in EndTag), and what the fast paths
// share with them: applying a tag rule, references, declarations and output.
// The engine's Feed, which picks a fast path by state, is in FastPaths.cpp.

using converter_detail::BeginsDeclaration;
using converter_detail::IsWordBreakByte;
using converter_detail::PackNameByte;
using converter_detail::PackTagByte;

namespace {

inline int DigitValue(unsigned char c, int base) {
    int v = -1;
    if (c >= '0' && c <= '9')
        v = c - '0';
    else if (c >= 'a' && c <= 'f')
        v = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        v = c - 'A' + 10;
    return v < base ? v : -1;
}

// Past the last code point: numbers this large stand for no character.
constexpr unsigned long kBeyondUnicode = 0x110000;

// The value of a numeric reference's name ("#233", "#xE9"), or -1 when it is
// malformed ("#", "#x", "#12a"). Values past U+10FFFF, however many digits
// they have, give kBeyondUnicode.
long NumericReferenceValue(const char* name, size_t length) {
    size_t i = 1;
    int base = 10;
    if (length > 1 && (name[1] == 'x' || name[1] == 'X')) {
        base = 16;
        i = 2;
    }
    if (i == length)
        return -1;
    unsigned long value = 0;
    for (; i < length; ++i) {
        const int d = DigitValue(static_cast<unsigned char>(name[i]), base);
        if (d < 0)
            return -1;
        value = value * static_cast<unsigned long>(base) + static_cast<unsigned long>(d);
        if (value > kBeyondUnicode)
            value = kBeyondUnicode;
    }
    return static_cast<long>(value);
}

// References to these characters write one space, as a no-break space
// does: the text stays readable as plain text.
inline bool WritesAsSpace(char32_t c) {
    return c == 0x20 || c == 0xA0 || c == 0x09 || c == 0x0A || c == 0x0C || c == 0x0D;
}

// A Unicode scalar value that is not a control character: the characters a
// reference may write.
inline bool IsWritableCharacter(char32_t c) {
    return IsScalarValue(c) && c >= 0x20 && !(c >= 0x7F && c <= 0x9F);
}

// The instruction sets the fast paths use: the processor's best, or less
// when the environment variable MORVANE_INSTRUCTION_SET names a lower one
// ("sse2", "ssse3", "avx2", "avx512"), to compare the paths or to rule one
// out when a result looks wrong.
InstructionSet UsableInstructionSet() {
    static const InstructionSet usable = [] {
        InstructionSet best = simd::ProcessorInstructionSet();
        const char* limit = std::getenv("MORVANE_INSTRUCTION_SET");
        if (limit == nullptr)
            return best;
        const std::pair<const char*, InstructionSet> names[] = {
            {"sse2", InstructionSet::Sse2},
            {"ssse3", InstructionSet::Ssse3},
            {"avx2", InstructionSet::Avx2},
            {"avx512", InstructionSet::Avx512},
        };
        for (const auto& name : names)
            if (std::strcmp(limit, name.first) == 0)
                return std::min(best, name.second);
        return best;
    }();
    return usable;
}

} // namespace

// The public face: each call goes to the engine once, whatever its size.
HtmlTextConverter::HtmlTextConverter(IByteSink& sink, const ConverterOptions& options)
    : HtmlTextConverter(sink, options,
                        EncodingDecision{options.chosenEncoding.value_or(Encoding::Utf8),
                                         EncodingEvidence::Chosen}) {}

HtmlTextConverter::HtmlTextConverter(IByteSink& sink, const ConverterOptions& options,
                                     const EncodingDecision& start)
    : m_engine(new ConverterEngine(sink, options, start)) {}

HtmlTextConverter::~HtmlTextConverter() {
    delete m_engine;
}

bool HtmlTextConverter::Feed(const char* data, size_t size) {
    return m_engine->Feed(data, size);
}

bool HtmlTextConverter::Finish() {
    return m_engine->Finish();
}

bool HtmlTextConverter::Failed() const {
    return m_engine->Failed();
}

ConverterEngine::ConverterEngine(IByteSink& sink, const ConverterOptions& options,
                                 const EncodingDecision& start)
    : m_sink(sink), m_options(options),
      m_instructionSet(std::min(options.instructionSet, UsableInstructionSet())),
      m_encoding(start.encoding), m_encodingSettled(start.Settled()),
      m_declarationBuffer(new char[kMaxDeclaration]), m_out(new char[kOutputBufferSize]) {
    const char* lineBreak = options.lfLineBreaks ? "\n" : "\r\n";
    for (size_t rule = 0; rule < tags::kRuleCount; ++rule) {
        RuleText& text = m_ruleText[rule];
        for (unsigned line = 0; line < tags::EffectOf(rule).lineBreaks; ++line)
            for (const char* c = lineBreak; *c != '\0'; ++c)
                text.bytes[text.size++] = *c;
    }
}

bool ConverterEngine::Finish() {
    if (m_inReference)
        AbandonReference();
    m_inTag = false;
    Flush();
    return !m_failed;
}

// One byte through the full rules. A reference being collected sees the byte
// first; then script and style content is dropped, runs of spaces collapse,
// and the byte itself is dispatched.
void ConverterEngine::Step(unsigned char c) {
    if (m_inReference) {
        if (c == ';') {
            EndReference();
            return;
        }
        if (bytes::IsReferenceName(c) && m_referenceLength < kMaxReferenceName) {
            m_referenceWord = PackNameByte(m_referenceWord, m_referenceLength, c);
            m_referenceName[m_referenceLength++] = static_cast<char>(c);
            return;
        }
        // Not a reference after all: its bytes are text, and this byte is
        // processed as if no reference had started.
        AbandonReference();
    }

    if (m_skipping && !m_inTag && c != '<')
        return;

    // Every byte of a tag counts for a declaration and for its name, white
    // space included.
    if (m_inTag && c != '<' && c != '>') {
        if (m_declaration != Declaration::No)
            CollectDeclarationByte(c);
        if (m_blockTag == BlockTag::Undecided && m_tagRawLength < tags::kBlockTagBytes)
            m_tagRaw[m_tagRawLength++] = static_cast<char>(c);
    }

    if (m_afterSpace) {
        if (c == ' ')
            return;
        m_afterSpace = false;
    }

    if (bytes::In(c, bytes::kSeparators)) {
        // In preformatted text a separator is written, and a line end even
        // inside a tag; elsewhere it only keeps words apart.
        if (m_preformatted) {
            if (!m_inTag || bytes::In(c, bytes::kLineEnds))
                Put(static_cast<char>(c));
        } else if (!m_inTag) {
            LeaveSeparation();
        }
        return;
    }

    switch (c) {
    case ' ':
        if (!m_skipping && !m_inTag)
            Put(' ');
        if (!m_preformatted)
            m_afterSpace = true;
        return;
    case '&':
        if (!m_inTag)
            BeginReference();
        return;
    case ';':
        if (!m_skipping && !m_inTag)
            Put(';');
        return;
    case '<':
        StartTag();
        return;
    case '>':
        if (!m_inTag) {
            Put('>');
            return;
        }
        m_inTag = false;
        EndTag();
        return;
    default:
        if (m_inTag) {
            // The reference mode keeps the bytes as they are, and folds
            // them in its own loop.
            if (m_tagLength < tags::kPrefix)
                m_tagStart = m_options.byteRulesOnly
                                 ? m_tagStart | uint64_t{c} << (8 * m_tagLength++)
                                 : PackTagByte(m_tagStart, m_tagLength++, c);
            return;
        }
        if (!m_skipping)
            Put(static_cast<char>(c));
        return;
    }
}

// A line end or tab outside tags, or a block tag, writes nothing itself,
// but the words on either side of it must not run together.
void ConverterEngine::LeaveSeparation() {
    const int last =
        m_outUsed > 0 ? static_cast<unsigned char>(m_out[m_outUsed - 1]) : m_lastFlushed;
    if (last >= 0 && !IsWordBreakByte(last))
        m_separation = true;
}

// Keeps a raw byte of a tag that may declare the encoding; after four bytes
// it is known whether the tag can.
void ConverterEngine::CollectDeclarationByte(unsigned char c) {
    if (m_declarationLength < kMaxDeclaration)
        m_declarationBuffer[m_declarationLength++] = static_cast<char>(c);
    if (m_declaration == Declaration::Undecided && m_declarationLength == 4)
        m_declaration = BeginsDeclaration(m_declarationBuffer.get()) ? Declaration::Collecting
                                                                     : Declaration::No;
}

// The first declaration the Standard understands names the encoding of every
// reference after it; later ones change nothing.
void ConverterEngine::EndDeclaration() {
    Encoding declared;
    if (converter_detail::DeclaredEncoding(m_declarationBuffer.get(), m_declarationLength,
                                           declared)) {
        m_encoding = declared;
        m_encodingSettled = true;
    }
}

// Three bytes EF BB BF at the very start make the input UTF-8, whatever it
// declares later.
void ConverterEngine::CheckByteOrderMark(const char* data, size_t size) {
    static const unsigned char kMark[3] = {0xEF, 0xBB, 0xBF};
    for (size_t i = 0; i < size && m_bytesSeen < 3; ++i, ++m_bytesSeen) {
        if (static_cast<unsigned char>(data[i]) != kMark[m_bytesSeen])
            m_byteOrderMark = false;
    }
    if (m_bytesSeen == 3 && m_byteOrderMark && !m_encodingSettled) {
        m_encoding = Encoding::Utf8;
        m_encodingSettled = true;
    }
}

// A '>' ends the tag: a declaration takes effect, the first rule that
// matches the tag's start acts, and a block tag keeps words apart.
void ConverterEngine::EndTag() {
    if (m_declaration == Declaration::Collecting)
        EndDeclaration();
    m_declaration = Declaration::No;
    if (m_options.byteRulesOnly) {
        // The reference mode: plain loops over the tables.
        unsigned char start[tags::kPrefix];
        for (size_t i = 0; i < m_tagLength; ++i)
            start[i] = static_cast<unsigned char>(m_tagStart >> (8 * i));
        FinishTag(tags::reference::FirstMatchingRule(start, m_tagLength),
                  tags::reference::IsBlockTag(m_tagRaw, m_tagRawLength));
        return;
    }
    const bool block = m_blockTag == BlockTag::Undecided
                           ? tags::IsBlockTag(m_tagRaw, m_tagRawLength)
                           : m_blockTag == BlockTag::Yes;
    FinishTag(tags::DecideRule(m_tagStart, m_tagLength, true), block);
}

// A tag has ended: its rule (or tags::kNoRule) acts, and a block tag leaves
// a separation, as a line end does, so the words of two blocks never run
// together. Inside preformatted text that stays on, a tag changes no byte.
void ConverterEngine::FinishTag(int rule, bool block) {
    const bool preformatted = m_preformatted;
    if (rule != tags::kNoRule)
        ApplyTagRule(rule);
    if (block && !(preformatted && m_preformatted))
        LeaveSeparation();
}

// What the rule's effect says: its line breaks, then its state.
void ConverterEngine::ApplyTagRule(int rule) {
    const tags::Effect& effect = tags::EffectOf(static_cast<size_t>(rule));
    Put(m_ruleText[rule].bytes, m_ruleText[rule].size);
    if (effect.state == tags::State::Preformatted)
        m_preformatted = effect.on;
    else if (effect.state == tags::State::Skipping)
        m_skipping = effect.on;
}

// One character of a decoded reference in the output encoding; 0 when it
// cannot be written there. Printable ASCII is written as itself, as text
// that is never read again as markup.
size_t ConverterEngine::EncodeReferenceCharacter(char32_t c, char* out) {
    if (c >= 0x21 && c <= 0x7E) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (!IsWritableCharacter(c))
        return 0;
    if (m_encoding == Encoding::Utf8)
        return EncodeUtf8(c, out);
    return m_options.encoder ? m_options.encoder->Encode(m_encoding, c, out) : 0;
}

// What the reference in m_referenceName writes: one space, the bytes of its
// character(s) in the output encoding, or itself as it stood.
void ConverterEngine::Decode(DecodedReference& decoded) {
    char32_t characters[2];
    int count = 0;
    if (m_referenceLength > 0 && m_referenceName[0] == '#') {
        const long value = NumericReferenceValue(m_referenceName, m_referenceLength);
        if (value >= 0) {
            characters[0] = NumericReferenceCharacter(static_cast<unsigned long>(value));
            count = 1;
        }
    } else {
        count =
            LookUpNamedReference(std::string_view(m_referenceName, m_referenceLength), characters);
    }
    decoded.size = 0;
    if (count == 1 && WritesAsSpace(characters[0])) {
        decoded.kind = DecodedReference::Space;
        return;
    }
    for (int i = 0; i < count; ++i) {
        const size_t n = EncodeReferenceCharacter(characters[i], decoded.bytes + decoded.size);
        if (n == 0) {
            decoded.kind = DecodedReference::AsWritten;
            return;
        }
        decoded.size += n;
    }
    decoded.kind = decoded.size > 0 ? DecodedReference::Text : DecodedReference::AsWritten;
}

void ConverterEngine::AbandonReference() {
    m_inReference = false;
    Put('&');
    if (m_referenceLength > 0)
        Put(m_referenceName, m_referenceLength);
}

// A run larger than the output buffer goes to the sink as it is.
void ConverterEngine::WriteThrough(const char* data, size_t size) {
    m_lastFlushed = static_cast<unsigned char>(data[size - 1]);
    if (!m_failed && !m_sink.Write(data, size))
        m_failed = true;
}

void ConverterEngine::Flush() {
    if (m_outUsed == 0)
        return;
    m_lastFlushed = static_cast<unsigned char>(m_out[m_outUsed - 1]);
    if (!m_failed && !m_sink.Write(m_out.get(), m_outUsed))
        m_failed = true;
    m_outUsed = 0;
}

namespace {
class StringSink : public IByteSink {
public:
    explicit StringSink(std::string& text) : m_text(text) {}
    bool Write(const char* data, size_t size) override {
        m_text.append(data, size);
        return true;
    }

private:
    std::string& m_text;
};
} // namespace

std::string ConvertHtmlText(std::string_view html, const ConverterOptions& options) {
    std::string text;
    StringSink sink(text);
    HtmlTextConverter converter(sink, options,
                                DecideEncoding(html.data(), html.size(), true,
                                               options.chosenEncoding, options.legacyEncoding));
    converter.Feed(html.data(), html.size());
    converter.Finish();
    return text;
}
