#include "HtmlTextConverter.h"

#include <cstring>

#include "CharacterReferences.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The fast paths are small and called from one loop; keeping them inline
// lets the loop move from text to tag and back without calls.
#if defined(__GNUC__)
#define MORVANE_INLINE inline __attribute__((always_inline))
#else
#define MORVANE_INLINE inline
#endif

namespace {

// Tag rules, tried in order against the lower-cased start of the tag; the
// first whose text is a prefix of the tag wins, so "pre" must come before "p"
// and "/pre" before nothing that would shadow it.
enum class TagAction { PreOn, BlankLine, PreOff, LineBreak, SkipOn, SkipOff };

struct TagRule {
    const char* prefix;
    TagAction action;
};

constexpr TagRule kTagRules[] = {
    {"pre", TagAction::PreOn},      {"p", TagAction::BlankLine},
    {"/pre", TagAction::PreOff},    {"/tr", TagAction::LineBreak},
    {"br", TagAction::LineBreak},   {"/h", TagAction::LineBreak},
    {"li", TagAction::LineBreak},   {"style", TagAction::SkipOn},
    {"/style", TagAction::SkipOff}, {"script", TagAction::SkipOn},
    {"/script", TagAction::SkipOff},
};
constexpr size_t kRuleCount = sizeof kTagRules / sizeof kTagRules[0];

// Each rule packed like m_tagStart, with a mask over its length. Bytes past
// the collected ones are zero and no rule byte is, so a tag shorter than a
// rule never matches it.
struct PackedRule {
    uint64_t value = 0;
    uint64_t mask = 0;
};
struct PackedRules {
    PackedRule rule[kRuleCount];
};
constexpr PackedRules PackRules() {
    PackedRules packed;
    for (size_t r = 0; r < kRuleCount; ++r) {
        const char* text = kTagRules[r].prefix;
        for (size_t i = 0; text[i] != '\0'; ++i) {
            packed.rule[r].value |= static_cast<uint64_t>(static_cast<unsigned char>(text[i]))
                                    << (8 * i);
            packed.rule[r].mask |= uint64_t{0xFF} << (8 * i);
        }
    }
    return packed;
}
constexpr PackedRules kPackedRules = PackRules();

constexpr bool RulesFitTagPrefix() {
    for (const TagRule& rule : kTagRules) {
        size_t length = 0;
        while (rule.prefix[length] != '\0')
            ++length;
        if (length == 0 || length > HtmlTextConverter::kTagPrefix)
            return false;
    }
    return true;
}
static_assert(RulesFitTagPrefix(), "the tag start must hold the longest rule");

// The rules that can match a tag, looked up by its first two bytes: a bit
// set in rule order. Most tags start with bytes no rule starts with ("td",
// "/a", "span") and are dismissed without a comparison.
struct RuleLookup {
    unsigned char row[256] = {}; // 0: no rule starts with this byte; else row + 1
    uint16_t rules[kRuleCount][256] = {};
};
constexpr RuleLookup MakeRuleLookup() {
    RuleLookup lookup;
    unsigned char rows = 0;
    for (size_t r = 0; r < kRuleCount; ++r) {
        const unsigned char first = static_cast<unsigned char>(kTagRules[r].prefix[0]);
        if (lookup.row[first] == 0)
            lookup.row[first] = ++rows;
        const unsigned char second = static_cast<unsigned char>(kTagRules[r].prefix[1]);
        for (unsigned b = 0; b < 256; ++b) {
            // A one-byte rule matches whatever follows it.
            if (second == 0 || b == second)
                lookup.rules[lookup.row[first] - 1][b] |= static_cast<uint16_t>(1u << r);
        }
    }
    return lookup;
}
constexpr RuleLookup kRuleLookup = MakeRuleLookup();
static_assert(kRuleCount <= 16, "rule sets are 16-bit masks");

// The rules that agree with the first two bytes of a tag start.
inline unsigned CandidateRules(uint64_t start) {
    const unsigned row = kRuleLookup.row[start & 0xFF];
    return row == 0 ? 0 : kRuleLookup.rules[row - 1][(start >> 8) & 0xFF];
}

// Whether some rule agrees with the first `length` bytes of a tag start (a
// shorter rule must agree with all of itself). With one byte known, any
// second byte may still come.
inline bool CouldMatchRule(uint64_t start, size_t length) {
    if (length == 1)
        return kRuleLookup.row[start & 0xFF] != 0;
    const uint64_t known = ~uint64_t{0} >> (64 - 8 * length);
    for (unsigned candidates = CandidateRules(start); candidates != 0; candidates &= candidates - 1) {
        const PackedRule& rule = kPackedRules.rule[__builtin_ctz(candidates)];
        if (((start ^ rule.value) & rule.mask & known) == 0)
            return true;
    }
    return false;
}

// What a byte inside a tag does while the tag's start is collected: joins
// it, is passed over (spaces, tabs, '&', ';' and, outside preformatted
// text, line ends), or stops the fast loop ('<', '>', and line ends in
// preformatted text, which are written even inside a tag).
enum TagByte : unsigned char { TagJoin, TagPass, TagStop };
struct TagByteClasses {
    TagByte of[2][256] = {};
};
constexpr TagByteClasses MakeTagByteClasses() {
    TagByteClasses classes;
    for (int pre = 0; pre < 2; ++pre) {
        for (const char c : {' ', '\t', '&', ';', '\r', '\n'})
            classes.of[pre][static_cast<unsigned char>(c)] = TagPass;
        for (const char c : {'<', '>'})
            classes.of[pre][static_cast<unsigned char>(c)] = TagStop;
    }
    classes.of[1][static_cast<unsigned char>('\r')] = TagStop;
    classes.of[1][static_cast<unsigned char>('\n')] = TagStop;
    return classes;
}
constexpr TagByteClasses kTagByteClasses = MakeTagByteClasses();

// Only ASCII letters fold: every rule is ASCII, and no code page folds a byte
// of 0x80 or above into an ASCII letter.
inline char FoldCase(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c);
}

// Adds byte number `length` of a tag, lower-cased, to its packed start.
inline uint64_t PackTagByte(uint64_t start, size_t length, unsigned char c) {
    return start | static_cast<uint64_t>(static_cast<unsigned char>(FoldCase(c))) << (8 * length);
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
inline bool IsSpaceCharacter(char32_t c) {
    return c == 0x20 || c == 0xA0 || c == 0x09 || c == 0x0A || c == 0x0C || c == 0x0D;
}

// White space as the separation after a line end sees it.
inline bool IsWhiteByte(int c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A Unicode scalar value that is not a control character: the characters a
// reference may write.
inline bool IsWritableCharacter(char32_t c) {
    return c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF) && c >= 0x20 && !(c >= 0x7F && c <= 0x9F);
}

size_t EncodeUtf8(char32_t c, char* out) {
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<char>(0xC0 | (c >> 6));
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (c >> 12));
        out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (c >> 18));
    out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (c & 0x3F));
    return 4;
}

// Encoding declarations: a tag whose raw bytes begin with "meta" and hold
// charset=LABEL, or begin with "?xml" and hold encoding="LABEL".
inline bool IsDeclarationSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
}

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
        char c = text[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != word[i])
            return false;
    }
    return true;
}

inline bool BeginsDeclaration(const char* tag) {
    return StartsWithFolded(tag, 4, "meta") || StartsWithFolded(tag, 4, "?xml");
}

// The encoding a declaring tag names, if it names one the Standard knows.
// Only the first key followed by '=' counts; an XML declaration's label
// must be quoted.
bool DeclaredEncoding(const char* tag, size_t length, Encoding& encoding) {
    const bool xml = tag[0] == '?';
    const char* key = xml ? "encoding" : "charset";
    const size_t keyLength = xml ? 8 : 7;
    for (size_t i = 0; i + keyLength <= length; ++i) {
        if (!StartsWithFolded(tag + i, length - i, key))
            continue;
        size_t j = i + keyLength;
        while (j < length && IsDeclarationSpace(tag[j]))
            ++j;
        if (j == length || tag[j] != '=')
            continue;
        ++j;
        while (j < length && IsDeclarationSpace(tag[j]))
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

// Scanners: each returns the first byte in [p, end) that the fast path must
// hand to the byte-by-byte rules, or end.

// Plain text: TAB, LF, CR, '&', '<', or the first space of two in a row.
// The block scan also stops at the other bytes below 0x0E (rare control
// bytes), which the caller copies like any text.
inline const char* ScanText(const char* p, const char* end) {
#if defined(__SSE2__)
    const __m128i control = _mm_set1_epi8(0x0D), amp = _mm_set1_epi8('&');
    const __m128i lt = _mm_set1_epi8('<'), sp = _mm_set1_epi8(' ');
    while (end - p >= 17) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
        __m128i m = _mm_cmpeq_epi8(_mm_min_epu8(v, control), v);
        m = _mm_or_si128(m, _mm_or_si128(_mm_cmpeq_epi8(v, amp), _mm_cmpeq_epi8(v, lt)));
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

// Preformatted text: '&' or '<'; spaces, tabs, CR and LF pass as they are.
inline const char* ScanPreformatted(const char* p, const char* end) {
#if defined(__SSE2__)
    const __m128i amp = _mm_set1_epi8('&'), lt = _mm_set1_epi8('<');
    while (end - p >= 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i m = _mm_or_si128(_mm_cmpeq_epi8(v, amp), _mm_cmpeq_epi8(v, lt));
        int mask = _mm_movemask_epi8(m);
        if (mask != 0)
            return p + __builtin_ctz(static_cast<unsigned>(mask));
        p += 16;
    }
#endif
    for (; p < end; ++p)
        if (*p == '&' || *p == '<')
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

HtmlTextConverter::HtmlTextConverter(IByteSink& sink, const ConverterOptions& options)
    : m_sink(sink),
      m_options(options),
      m_encoding(options.encoding),
      m_declarationBuffer(new char[kMaxDeclaration]),
      m_out(new char[kOutputBufferSize]) {}

HtmlTextConverter::~HtmlTextConverter() = default;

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

    // Every byte of a tag counts for a declaration, white space included.
    if (m_inTag && m_declaration != Declaration::No && c != '<' && c != '>')
        CollectDeclarationByte(c);

    if (m_afterSpace) {
        if (c == ' ')
            return;
        m_afterSpace = false;
    }

    switch (c) {
    case '\t':
        // In preformatted text a tab is kept like a space there; elsewhere
        // it only separates words.
        if (m_preformatted) {
            if (!m_skipping && !m_inTag)
                Put('\t');
        } else if (!m_inTag) {
            LeaveSeparation();
        }
        return;
    case '\n':
    case '\r':
        if (m_preformatted)
            Put(static_cast<char>(c));
        else if (!m_inTag)
            LeaveSeparation();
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
            if (m_tagLength < kTagPrefix)
                AddToTag(c);
            return;
        }
        if (!m_skipping)
            Put(static_cast<char>(c));
        return;
    }
}

// A line end or tab outside tags writes nothing itself, but the words on
// either side of it must not run together.
void HtmlTextConverter::LeaveSeparation() {
    const int last = m_outUsed > 0 ? static_cast<unsigned char>(m_out[m_outUsed - 1]) : m_lastFlushed;
    if (last >= 0 && !IsWhiteByte(last))
        m_separation = true;
}

// Called with the byte about to be written while a separation is pending.
void HtmlTextConverter::SettleSeparation(char next) {
    m_separation = false;
    if (!IsWhiteByte(static_cast<unsigned char>(next)))
        Put(' ');
}

void HtmlTextConverter::Put(char c) {
    if (m_separation)
        SettleSeparation(c);
    if (m_outUsed == kOutputBufferSize)
        Flush();
    m_out[m_outUsed++] = c;
}

// Copies a run of input that ends before `end`. Short runs, the common case
// between tags, are copied as one 16-byte block when both the input and the
// output buffer have room for it; only `size` bytes count.
MORVANE_INLINE void HtmlTextConverter::PutRun(const char* data, size_t size, const char* end) {
    if (m_separation && size > 0)
        SettleSeparation(data[0]);
#if defined(__SSE2__)
    if (size <= 16 && end - data >= 16 && kOutputBufferSize - m_outUsed >= 16) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(m_out.get() + m_outUsed),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(data)));
        m_outUsed += size;
        return;
    }
#endif
    (void)end;
    Put(data, size);
}

MORVANE_INLINE void HtmlTextConverter::Put(const char* data, size_t size) {
    if (m_separation && size > 0)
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

// A short tag whose name runs straight to its '>' ("td>", "/span>", "br>"),
// read in one 16-byte block: most tags in real pages are of this kind. `p`
// is just past the '<'. Returns the position after the '>' when the tag was
// taken whole, otherwise `p` with the tag open for the byte-by-byte rules.
MORVANE_INLINE const char* HtmlTextConverter::QuickTag(const char* p, const char* end) {
#if defined(__SSE2__)
    if (end - p < 16)
        return p;
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const unsigned closes =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('>'))));
    if (closes == 0)
        return p;
    const unsigned length = static_cast<unsigned>(__builtin_ctz(closes));
    if (length > kTagPrefix)
        return p;
    // Bytes the tag rules would drop or act on (space, TAB, CR, LF, '<', '&',
    // ';'): leave those tags to them. All bytes up to 0x20 count, which sends
    // the odd control byte the slow way too.
    const __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(0x20)), v);
    __m128i special = _mm_or_si128(low, _mm_cmpeq_epi8(v, _mm_set1_epi8('<')));
    special = _mm_or_si128(special, _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('&')),
                                                 _mm_cmpeq_epi8(v, _mm_set1_epi8(';'))));
    if ((static_cast<unsigned>(_mm_movemask_epi8(special)) & ((1u << length) - 1)) != 0)
        return p;
    // Fold A to Z: a byte is upper case when byte - 'A' is below 26.
    const __m128i offset = _mm_sub_epi8(v, _mm_set1_epi8('A'));
    const __m128i upper = _mm_cmpeq_epi8(_mm_min_epu8(offset, _mm_set1_epi8(25)), offset);
    const __m128i folded = _mm_or_si128(v, _mm_and_si128(upper, _mm_set1_epi8(0x20)));
    uint64_t start;
    _mm_storel_epi64(reinterpret_cast<__m128i*>(&start), folded);
    // Little-endian byte order matches the packing of m_tagStart.
    start = length == 0 ? 0 : start & (~uint64_t{0} >> (64 - 8 * length));
    m_tagStart = start;
    m_tagLength = length;
    m_inTag = false;
    if (CandidateRules(start) != 0)
        EndTag();
    return p + length + 1;
#else
    (void)end;
    return p;
#endif
}

// Plain text outside tags: copy up to the next markup byte, drop tabs and
// line ends, collapse runs of spaces, and open tags.
MORVANE_INLINE const char* HtmlTextConverter::FeedText(const char* p, const char* end) {
    for (;;) {
        if (m_afterSpace) {
            while (p < end && *p == ' ')
                ++p;
            if (p == end)
                return p;
            m_afterSpace = false;
        }
        const char* stop = ScanText(p, end);
        if (stop == end) {
            Put(p, static_cast<size_t>(end - p));
            m_afterSpace = end > p && end[-1] == ' ';
            return end;
        }
        switch (*stop) {
        case ' ':
            // Keep the first space of the run; the rest are swallowed.
            PutRun(p, static_cast<size_t>(stop - p) + 1, end);
            m_afterSpace = true;
            break;
        case '<': {
            PutRun(p, static_cast<size_t>(stop - p), end);
            StartTag();
            const char* next = QuickTag(stop + 1, end);
            // Tags often follow each other: stay here while the text goes on.
            if (m_inTag || m_skipping || m_preformatted)
                return next;
            p = next;
            continue;
        }
        case '&':
            PutRun(p, static_cast<size_t>(stop - p), end);
            m_afterSpace = false;
            return stop;
        case '\t':
        case '\n':
        case '\r':
            // Not written, but they end a run of spaces and keep the words
            // on either side apart.
            PutRun(p, static_cast<size_t>(stop - p), end);
            m_afterSpace = false;
            LeaveSeparation();
            break;
        default:
            // Another control byte: text like any other.
            PutRun(p, static_cast<size_t>(stop - p) + 1, end);
            m_afterSpace = false;
            break;
        }
        p = stop + 1;
    }
}

MORVANE_INLINE const char* HtmlTextConverter::FeedPreformatted(const char* p, const char* end) {
    if (m_afterSpace)
        return p;
    const char* stop = ScanPreformatted(p, end);
    Put(p, static_cast<size_t>(stop - p));
    if (stop == end || *stop == '&')
        return stop;
    StartTag();
    return stop + 1;
}

// Inside a tag only its first bytes matter; once they are collected the rest
// is skipped up to the end of the tag.
MORVANE_INLINE const char* HtmlTextConverter::FeedTag(const char* p, const char* end) {
    // A tag that may declare the encoding goes byte by byte through the
    // rules, which keep its raw bytes; most tags are ruled out by their
    // first four bytes right here.
    if (m_declaration != Declaration::No) {
        if (m_declaration != Declaration::Undecided || m_declarationLength != 0 || end - p < 4 ||
            BeginsDeclaration(p))
            return p;
        m_declaration = Declaration::No;
    }
    for (;;) {
        const TagByte* classes = kTagByteClasses.of[m_preformatted ? 1 : 0];
        // Work on local copies: the loop runs for nearly every tag.
        uint64_t start = m_tagStart;
        size_t length = m_tagLength;
        while (length < kTagPrefix && p < end) {
            const unsigned char c = static_cast<unsigned char>(*p);
            const TagByte kind = classes[c];
            if (kind == TagStop)
                break;
            // A space would also start a run of swallowed spaces, but inside
            // a tag nothing is written and the '<' or '>' that comes next
            // ends the run anyway.
            if (kind == TagJoin) {
                start = PackTagByte(start, length++, c);
                // Once no rule can match, the rest of the tag is not needed:
                // most tags ("a href", "span class") are known by then.
                if (length <= 2 && !CouldMatchRule(start, length))
                    length = kTagPrefix;
            }
            ++p;
        }
        m_tagStart = start;
        m_tagLength = length;
        if (length == kTagPrefix)
            p = ScanTagEnd(p, end, m_preformatted);
        if (p == end)
            return p;
        // '<' restarts the tag and '>' ends it, as in Step.
        m_afterSpace = false;
        if (*p == '<') {
            // A new tag starts: it may be a declaration, which the check at
            // the top decides.
            StartTag();
            return p + 1;
        } else if (*p == '>') {
            m_inTag = false;
            EndTag();
            return p + 1;
        } else {
            return p;
        }
    }
}

// A reference being collected: name bytes, and the common cases that follow
// a name, handled without leaving the loop. Anything else goes to Step,
// which gives up the reference.
MORVANE_INLINE const char* HtmlTextConverter::FeedReference(const char* p, const char* end) {
    for (;;) {
        while (p < end && m_entityLength < kMaxReferenceName &&
               IsReferenceNameByte(static_cast<unsigned char>(*p)))
            m_entityBuffer[m_entityLength++] = *p++;
        if (p == end)
            return p;
        if (*p == ';') {
            EndReference();
            ++p;
            if (p == end || *p != '&')
                return p;
        } else if (*p == '&') {
            // "&&": the first is text, the second starts a new reference.
            AbandonReference();
            if (m_entityLength == 0) {
                // A run of them: all but the last are text.
                const char* run = p;
                while (p + 1 < end && p[1] == '&')
                    ++p;
                Put(run, static_cast<size_t>(p - run));
            }
        } else {
            return p;
        }
        m_inEntity = true;
        m_entityLength = 0;
        ++p;
    }
}

// Script and style content: everything up to the next tag is dropped.
MORVANE_INLINE const char* HtmlTextConverter::FeedSkipped(const char* p, const char* end) {
    const void* lt = std::memchr(p, '<', static_cast<size_t>(end - p));
    if (!lt)
        return end;
    StartTag();
    return QuickTag(static_cast<const char*>(lt) + 1, end);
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

// Keeps a raw byte of a tag that may declare the encoding; after four bytes
// it is known whether the tag can.
void HtmlTextConverter::CollectDeclarationByte(unsigned char c) {
    if (m_declarationLength < kMaxDeclaration)
        m_declarationBuffer[m_declarationLength++] = static_cast<char>(c);
    if (m_declaration == Declaration::Undecided && m_declarationLength == 4)
        m_declaration = BeginsDeclaration(m_declarationBuffer.get()) ? Declaration::Collecting
                                                                       : Declaration::No;
}

// The first declaration the Standard understands names the encoding of every
// reference after it; later ones change nothing.
void HtmlTextConverter::EndDeclaration() {
    Encoding declared;
    if (DeclaredEncoding(m_declarationBuffer.get(), m_declarationLength, declared)) {
        m_encoding = declared;
        m_encodingSettled = true;
    }
}

// Three bytes EF BB BF at the very start make the input UTF-8, whatever it
// declares later.
void HtmlTextConverter::CheckByteOrderMark(const char* data, size_t size) {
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

MORVANE_INLINE void HtmlTextConverter::AddToTag(unsigned char c) {
    m_tagStart = PackTagByte(m_tagStart, m_tagLength++, c);
}

void HtmlTextConverter::EndTag() {
    if (m_declaration == Declaration::Collecting)
        EndDeclaration();
    m_declaration = Declaration::No;
    // Rules are tried in order (bit order); the first that matches wins.
    for (unsigned candidates = CandidateRules(m_tagStart); candidates != 0;
         candidates &= candidates - 1) {
        const unsigned r = static_cast<unsigned>(__builtin_ctz(candidates));
        if ((m_tagStart & kPackedRules.rule[r].mask) != kPackedRules.rule[r].value)
            continue;
        switch (kTagRules[r].action) {
        case TagAction::PreOn:
            m_preformatted = true;
            break;
        case TagAction::BlankLine:
            if (m_options.lfLineBreaks)
                Put("\n\n", 2);
            else
                Put("\r\n\r\n", 4);
            break;
        case TagAction::PreOff:
            m_preformatted = false;
            break;
        case TagAction::LineBreak:
            if (m_options.lfLineBreaks)
                Put('\n');
            else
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

// One character of a decoded reference in the output encoding; 0 when it
// cannot be written there. Printable ASCII is written as itself, as text
// that is never read again as markup.
size_t HtmlTextConverter::EncodeReferenceCharacter(char32_t c, char* out) {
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

// A complete reference writes its character(s) in the output encoding; a
// white-space character writes one space that starts no run of swallowed
// spaces. A reference that names nothing, or whose character cannot be
// written, stays exactly as it stood, so no letter is lost.
void HtmlTextConverter::EndReference() {
    m_inEntity = false;
    char32_t characters[2];
    int count = 0;
    if (m_entityLength > 0 && m_entityBuffer[0] == '#') {
        const long value = NumericReferenceValue(m_entityBuffer, m_entityLength);
        if (value >= 0) {
            characters[0] = NumericReferenceCharacter(static_cast<unsigned long>(value));
            count = 1;
        }
    } else {
        count = LookUpNamedReference(std::string_view(m_entityBuffer, m_entityLength), characters);
    }
    if (count == 1 && IsSpaceCharacter(characters[0])) {
        Put(' ');
        return;
    }
    char bytes[2 * ICharacterEncoder::kMaxBytes];
    size_t size = 0;
    for (int i = 0; i < count; ++i) {
        const size_t n = EncodeReferenceCharacter(characters[i], bytes + size);
        if (n == 0) {
            size = 0;
            break;
        }
        size += n;
    }
    if (size > 0) {
        for (size_t i = 0; i < size; ++i)
            Put(bytes[i]);
        return;
    }
    Put('&');
    Put(m_entityBuffer, m_entityLength);
    Put(';');
}

void HtmlTextConverter::AbandonReference() {
    m_inEntity = false;
    Put('&');
    if (m_entityLength > 0)
        Put(m_entityBuffer, m_entityLength);
}

// A run larger than the output buffer goes to the sink as it is.
void HtmlTextConverter::WriteThrough(const char* data, size_t size) {
    m_lastFlushed = static_cast<unsigned char>(data[size - 1]);
    if (!m_failed && !m_sink.Write(data, size))
        m_failed = true;
}

void HtmlTextConverter::Flush() {
    if (m_outUsed == 0)
        return;
    m_lastFlushed = static_cast<unsigned char>(m_out[m_outUsed - 1]);
    if (!m_failed && !m_sink.Write(m_out.get(), m_outUsed))
        m_failed = true;
    m_outUsed = 0;
}

bool HtmlTextConverter::Feed(const char* data, size_t size) {
    const char* p = data;
    const char* end = data + size;
    if (m_bytesSeen < 3)
        CheckByteOrderMark(data, size);
    if (m_options.byteRulesOnly) {
        while (p < end && !m_failed)
            Step(static_cast<unsigned char>(*p++));
        return !m_failed;
    }
    while (p < end && !m_failed) {
        // Fast paths copy or skip whole runs and handle the common markup
        // bytes themselves. One that cannot take the next byte returns
        // without progress, and Step, which is right for any byte in any
        // state, takes it.
        const char* next;
        if (m_inEntity)
            next = FeedReference(p, end);
        else if (m_inTag)
            next = FeedTag(p, end);
        else if (m_skipping)
            next = FeedSkipped(p, end);
        else if (m_preformatted)
            next = FeedPreformatted(p, end);
        else
            next = FeedText(p, end);
        if (next != p)
            p = next;
        else
            Step(static_cast<unsigned char>(*p++));
    }
    return !m_failed;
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
