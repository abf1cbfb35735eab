#include "HtmlTextConverter.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Tag rules, tried in order against the lower-cased start of the tag; the
// first whose text is a prefix of the tag wins, so "pre" must come before "p"
// and "/pre" before nothing that would shadow it.
enum class TagAction { PreOn, BlankLine, PreOff, LineBreak, SkipOn, SkipOff };

struct TagRule {
    const char* prefix;
    size_t length;
    TagAction action;
};

constexpr TagRule kTagRules[] = {
    {"pre", 3, TagAction::PreOn},        {"p", 1, TagAction::BlankLine},
    {"/pre", 4, TagAction::PreOff},      {"/tr", 3, TagAction::LineBreak},
    {"br", 2, TagAction::LineBreak},     {"/h", 2, TagAction::LineBreak},
    {"li", 2, TagAction::LineBreak},     {"style", 5, TagAction::SkipOn},
    {"/style", 6, TagAction::SkipOff},   {"script", 6, TagAction::SkipOn},
    {"/script", 7, TagAction::SkipOff},
};

constexpr bool RulesFitTagPrefix() {
    for (const TagRule& rule : kTagRules)
        if (rule.length > HtmlTextConverter::kTagPrefix)
            return false;
    return true;
}
static_assert(RulesFitTagPrefix(), "the tag buffer must hold the longest rule");

// Only ASCII letters fold: every rule is ASCII, and no code page folds a byte
// of 0x80 or above into an ASCII letter.
inline char FoldCase(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c);
}

inline bool IsReferenceNameByte(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '#';
}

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

// The byte a numeric reference ("#65", "#x41") stands for, or -1 when it is
// malformed or outside the printable ASCII range; 160 (no-break space) gives a
// plain space. Large numbers saturate instead of wrapping.
int NumericReferenceByte(const char* name, size_t length) {
    size_t i = 1;
    int base = 10;
    if (length > 1 && (name[1] == 'x' || name[1] == 'X')) {
        base = 16;
        i = 2;
    }
    if (i == length)
        return -1;
    long value = 0;
    for (; i < length; ++i) {
        int d = DigitValue(static_cast<unsigned char>(name[i]), base);
        if (d < 0)
            return -1;
        value = value * base + d;
        if (value > 0xFFFF)
            value = 0xFFFF;
    }
    if (value == 160)
        return ' ';
    return (value >= 32 && value <= 126) ? static_cast<int>(value) : -1;
}

// Named references that stand for one ASCII byte.
struct NamedReference {
    const char* name;
    size_t length;
    char byte;
};

constexpr NamedReference kNamedReferences[] = {
    {"nbsp", 4, ' '}, {"amp", 3, '&'},   {"lt", 2, '<'},
    {"gt", 2, '>'},   {"quot", 4, '"'}, {"apos", 4, '\''},
};

// Scanners: each returns the first byte in [p, end) that the fast path must
// hand to the byte-by-byte rules, or end.

// Plain text: TAB, LF, CR, '&', '<', or the first space of two in a row.
inline const char* ScanText(const char* p, const char* end) {
#if defined(__SSE2__)
    const __m128i tab = _mm_set1_epi8('\t'), lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r');
    const __m128i amp = _mm_set1_epi8('&'), lt = _mm_set1_epi8('<'), sp = _mm_set1_epi8(' ');
    while (end - p >= 17) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
        __m128i m = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, tab), _mm_cmpeq_epi8(v, lf)),
                                 _mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, amp)));
        m = _mm_or_si128(m, _mm_cmpeq_epi8(v, lt));
        m = _mm_or_si128(m, _mm_and_si128(_mm_cmpeq_epi8(v, sp), _mm_cmpeq_epi8(w, sp)));
        int mask = _mm_movemask_epi8(m);
        if (mask != 0)
            return p + __builtin_ctz(static_cast<unsigned>(mask));
        p += 16;
    }
#endif
    for (; p < end; ++p) {
        char c = *p;
        if (c == '\t' || c == '\n' || c == '\r' || c == '&' || c == '<')
            return p;
        if (c == ' ' && p + 1 < end && p[1] == ' ')
            return p;
    }
    return end;
}

// Preformatted text: TAB, '&' or '<'; spaces, CR and LF pass as they are.
inline const char* ScanPreformatted(const char* p, const char* end) {
#if defined(__SSE2__)
    const __m128i tab = _mm_set1_epi8('\t'), amp = _mm_set1_epi8('&'), lt = _mm_set1_epi8('<');
    while (end - p >= 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i m = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, tab), _mm_cmpeq_epi8(v, amp)),
                                 _mm_cmpeq_epi8(v, lt));
        int mask = _mm_movemask_epi8(m);
        if (mask != 0)
            return p + __builtin_ctz(static_cast<unsigned>(mask));
        p += 16;
    }
#endif
    for (; p < end; ++p)
        if (*p == '\t' || *p == '&' || *p == '<')
            return p;
    return end;
}

// The rest of a tag whose testable start is complete: '<', '>', and in
// preformatted mode CR and LF, which are written even inside a tag.
inline const char* ScanTagEnd(const char* p, const char* end, bool preformatted) {
#if defined(__SSE2__)
    const __m128i lt = _mm_set1_epi8('<'), gt = _mm_set1_epi8('>');
    const __m128i cr = _mm_set1_epi8(preformatted ? '\r' : '<');
    const __m128i lf = _mm_set1_epi8(preformatted ? '\n' : '<');
    while (end - p >= 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i m = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, lt), _mm_cmpeq_epi8(v, gt)),
                                 _mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf)));
        int mask = _mm_movemask_epi8(m);
        if (mask != 0)
            return p + __builtin_ctz(static_cast<unsigned>(mask));
        p += 16;
    }
#endif
    for (; p < end; ++p) {
        char c = *p;
        if (c == '<' || c == '>' || (preformatted && (c == '\r' || c == '\n')))
            return p;
    }
    return end;
}

} // namespace

HtmlTextConverter::HtmlTextConverter(IByteSink& sink)
    : m_sink(sink), m_out(new char[kOutputBufferSize]) {}

HtmlTextConverter::~HtmlTextConverter() = default;

bool HtmlTextConverter::Feed(const char* data, size_t size) {
    const char* p = data;
    const char* end = data + size;
    while (p < end && !m_failed) {
        // Fast paths copy or skip whole runs; each stops at the first byte
        // that needs the full rules below.
        if (!m_inEntity) {
            if (m_inTag)
                p = FeedTag(p, end);
            else if (m_skipping)
                p = FeedSkipped(p, end);
            else if (m_preformatted)
                p = FeedPreformatted(p, end);
            else
                p = FeedText(p, end);
            if (p == end)
                break;
        }
        Step(static_cast<unsigned char>(*p++));
    }
    return !m_failed;
}

bool HtmlTextConverter::Finish() {
    if (m_inEntity)
        AbandonReference();
    m_inTag = false;
    Flush();
    return !m_failed;
}

// One byte through the full rules. A reference being collected sees the byte
// first; then script and style content is dropped, runs of spaces collapse,
// and the byte itself is dispatched.
void HtmlTextConverter::Step(unsigned char c) {
    if (m_inEntity) {
        if (c == ';') {
            EndReference();
            return;
        }
        if (IsReferenceNameByte(c) && m_entityLength < kMaxReferenceName) {
            m_entityBuffer[m_entityLength++] = static_cast<char>(c);
            return;
        }
        // Not a reference after all: its bytes are text, and this byte is
        // processed as if no reference had started.
        AbandonReference();
    }

    if (m_skipping && !m_inTag && c != '<')
        return;

    if (m_afterSpace) {
        if (c == ' ')
            return;
        m_afterSpace = false;
    }

    switch (c) {
    case '\t':
        return;
    case '\n':
    case '\r':
        if (m_preformatted)
            Put(static_cast<char>(c));
        return;
    case ' ':
        if (!m_skipping && !m_inTag)
            Put(' ');
        if (!m_preformatted)
            m_afterSpace = true;
        return;
    case '&':
        if (m_inTag)
            return;
        m_inEntity = true;
        m_entityLength = 0;
        return;
    case ';':
        if (!m_skipping && !m_inTag)
            Put(';');
        return;
    case '<':
        m_inTag = true;
        m_tagLength = 0;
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
            if (m_tagLength < kTagPrefix)
                m_tagBuffer[m_tagLength++] = FoldCase(c);
            return;
        }
        if (!m_skipping)
            Put(static_cast<char>(c));
        return;
    }
}

// Plain text outside tags: copy up to the next markup byte or double space.
const char* HtmlTextConverter::FeedText(const char* p, const char* end) {
    if (m_afterSpace) {
        while (p < end && *p == ' ')
            ++p;
        if (p == end)
            return p;
        m_afterSpace = false;
    }
    const char* stop = ScanText(p, end);
    if (stop < end && *stop == ' ') {
        // Keep the first space of the run; the rules swallow the rest.
        Put(p, static_cast<size_t>(stop - p) + 1);
        m_afterSpace = true;
        return stop + 1;
    }
    Put(p, static_cast<size_t>(stop - p));
    m_afterSpace = stop > p && stop[-1] == ' ';
    return stop;
}

const char* HtmlTextConverter::FeedPreformatted(const char* p, const char* end) {
    if (m_afterSpace)
        return p;
    const char* stop = ScanPreformatted(p, end);
    Put(p, static_cast<size_t>(stop - p));
    return stop;
}

// Inside a tag only its first bytes matter; once they are collected the rest
// is skipped up to the end of the tag.
const char* HtmlTextConverter::FeedTag(const char* p, const char* end) {
    if (m_tagLength < kTagPrefix)
        return p;
    return ScanTagEnd(p, end, m_preformatted);
}

const char* HtmlTextConverter::FeedSkipped(const char* p, const char* end) {
    const void* lt = std::memchr(p, '<', static_cast<size_t>(end - p));
    return lt ? static_cast<const char*>(lt) : end;
}

void HtmlTextConverter::EndTag() {
    for (const TagRule& rule : kTagRules) {
        if (m_tagLength < rule.length || std::memcmp(m_tagBuffer, rule.prefix, rule.length) != 0)
            continue;
        switch (rule.action) {
        case TagAction::PreOn:
            m_preformatted = true;
            break;
        case TagAction::BlankLine:
            Put("\r\n\r\n", 4);
            break;
        case TagAction::PreOff:
            m_preformatted = false;
            break;
        case TagAction::LineBreak:
            Put("\r\n", 2);
            break;
        case TagAction::SkipOn:
            m_skipping = true;
            break;
        case TagAction::SkipOff:
            m_skipping = false;
            break;
        }
        return;
    }
}

// A complete reference: known names and printable numeric references write
// their byte as text (never read again as markup); any other name writes
// nothing. A written space does not start a run of swallowed spaces.
void HtmlTextConverter::EndReference() {
    m_inEntity = false;
    if (m_entityLength > 0 && m_entityBuffer[0] == '#') {
        int byte = NumericReferenceByte(m_entityBuffer, m_entityLength);
        if (byte >= 0)
            Put(static_cast<char>(byte));
        return;
    }
    for (const NamedReference& ref : kNamedReferences) {
        if (ref.length == m_entityLength && std::memcmp(ref.name, m_entityBuffer, ref.length) == 0) {
            Put(ref.byte);
            return;
        }
    }
}

void HtmlTextConverter::AbandonReference() {
    m_inEntity = false;
    Put('&');
    Put(m_entityBuffer, m_entityLength);
}

void HtmlTextConverter::Put(char c) {
    if (m_outUsed == kOutputBufferSize)
        Flush();
    m_out[m_outUsed++] = c;
}

void HtmlTextConverter::Put(const char* data, size_t size) {
    if (size > kOutputBufferSize - m_outUsed) {
        Flush();
        if (size >= kOutputBufferSize) {
            if (!m_failed && !m_sink.Write(data, size))
                m_failed = true;
            return;
        }
    }
    std::memcpy(m_out.get() + m_outUsed, data, size);
    m_outUsed += size;
}

void HtmlTextConverter::Flush() {
    if (m_outUsed > 0 && !m_failed && !m_sink.Write(m_out.get(), m_outUsed))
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

std::string ConvertHtmlText(std::string_view html) {
    std::string text;
    StringSink sink(text);
    HtmlTextConverter converter(sink);
    converter.Feed(html.data(), html.size());
    converter.Finish();
    return text;
}
