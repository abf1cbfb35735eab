#include "EngineState.h"

#include "CharacterReferences.h"
#include "DirectEncoders.h"

// What the byte rules and the fast paths share: the state's start, the end
// of a tag and its rule's effect, decoding references, the byte order mark
// and the output.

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

} // namespace

EngineState::EngineState(IByteSink& sink, const ConverterOptions& options,
                         const EncodingDecision& start)
    : m_sink(sink), m_options(options), m_encoding(start.encoding),
      m_encodingSettled(start.Settled()), m_declarationBuffer(new char[kMaxDeclaration]),
      m_out(new char[kOutputBufferSize]) {
    const char* lineBreak = options.lfLineBreaks ? "\n" : "\r\n";
    for (size_t rule = 0; rule < tags::kRuleCount; ++rule) {
        RuleText& text = m_ruleText[rule];
        for (unsigned line = 0; line < tags::EffectOf(rule).lineBreaks; ++line)
            for (const char* c = lineBreak; *c != '\0'; ++c)
                text.bytes[text.size++] = *c;
    }
}

// A line end or tab outside tags, or a block tag, writes nothing itself,
// but the words on either side of it must not run together.
void EngineState::LeaveSeparation() {
    if (AfterWord())
        m_separation = true;
}

// Three bytes EF BB BF at the very start make the input UTF-8, whatever it
// declares later.
void EngineState::CheckByteOrderMark(const char* data, size_t size) {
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

// A tag has ended: its rule (or tags::kNoRule) acts, and a block tag leaves
// a separation, as a line end does, so the words of two blocks never run
// together. Inside preformatted text that stays on, a tag changes no byte.
void EngineState::FinishTag(int rule, bool block) {
    const bool preformatted = m_preformatted;
    if (rule != tags::kNoRule)
        ApplyTagRule(rule);
    if (block && !(preformatted && m_preformatted))
        LeaveSeparation();
}

// What the rule's effect says: its line breaks, then its state.
void EngineState::ApplyTagRule(int rule) {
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
size_t EngineState::EncodeReferenceCharacter(char32_t c, char* out) {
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
void EngineState::Decode(DecodedReference& decoded) {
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

void EngineState::AbandonReference() {
    m_inReference = false;
    Put('&');
    if (m_referenceLength > 0)
        Put(m_referenceName, m_referenceLength);
}

// A run larger than the output buffer goes to the sink as it is.
void EngineState::WriteThrough(const char* data, size_t size) {
    m_lastFlushed = static_cast<unsigned char>(data[size - 1]);
    if (!m_failed && !m_sink.Write(data, size))
        m_failed = true;
}

void EngineState::Flush() {
    if (m_outUsed == 0)
        return;
    m_lastFlushed = static_cast<unsigned char>(m_out[m_outUsed - 1]);
    if (!m_failed && !m_sink.Write(m_out.get(), m_outUsed))
        m_failed = true;
    m_outUsed = 0;
}
