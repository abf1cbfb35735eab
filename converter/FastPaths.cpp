// The converter's fast paths: the rules of Step, applied to runs of bytes
// in the common states, with vector scans where 16 bytes are at hand.
//
// Conventions:
// - Feed picks a path by state: FeedReference while a reference is open,
//   FeedTag inside a tag, FeedSkipped in script and style content,
//   FeedPreformatted in <pre>, FeedText otherwise.
// - A path consumes bytes exactly as Step would and returns the first byte
//   it did not consume. Returning the position it was given hands that one
//   byte to Step, which is right for any byte in any state; then Feed picks
//   again. No path reads a byte twice.
// - What a path may change: the output (through Put and PutRun, which settle
//   a pending separation first), m_afterSpace, m_separation (through
//   LeaveSeparation), and the tag through StartTag and EndTag or
//   ApplyTagRule; FeedReference also the reference through EndReference and
//   AbandonReference. m_preformatted and m_skipping change only in a tag
//   rule; a path that applied one returns unless its own state still holds.
// - A tag that may declare the encoding (it begins "meta" or "?xml" while the
//   encoding is still open) always goes through Step, which keeps its raw
//   bytes. In preformatted text a line end inside a tag is handed to Step,
//   which writes it.
// - A tag whose first two bytes rule out every rule and every declaration
//   (tags::MayNeedRules) only has its end looked for; while it stays open,
//   its start is kept as one that matches no rule.
// - Which bytes matter comes from ByteClasses.h. Vector code reads whole
//   16-byte blocks only where 16 bytes remain before the chunk's end; the
//   last bytes of a chunk take the scalar loops.

#include "HtmlTextConverter.h"

#include <cstring>

#include "ConverterInline.h"

using converter_detail::BeginsDeclaration;
using converter_detail::PackNameByte;
using converter_detail::PackTagByte;

namespace {

constexpr ptrdiff_t kBlock = static_cast<ptrdiff_t>(simd::kBlock);

// Plain text: the first byte of kTextMarkup, of at most kTextControlLimit,
// or the first space of two in a row; end when there is none.
MORVANE_INLINE const char* ScanText(const char* p, const char* end) {
    // Each block also looks at the byte after it, for a space pair.
    while (simd::kVectors && end - p > kBlock) {
        const simd::Block v = simd::Load(p);
        const simd::Matches spacePairs = simd::Equal(v, ' ') & simd::Equal(simd::Load(p + 1), ' ');
        const simd::Mask stops = simd::Bits(simd::AnyOf(v, bytes::kTextMarkup) |
                                            simd::AtMost(v, bytes::kTextControlLimit) | spacePairs);
        if (stops != 0)
            return p + simd::LowestBit(stops);
        p += kBlock;
    }
    for (; p < end; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (bytes::In(c, bytes::kTextMarkup) || c <= bytes::kTextControlLimit)
            return p;
        if (c == ' ' && p + 1 < end && p[1] == ' ')
            return p;
    }
    return end;
}

// The first byte of `stops` in [p, end), or end.
template <size_t N>
MORVANE_INLINE const char* ScanFor(const char* p, const char* end, const char (&stops)[N]) {
    while (simd::kVectors && end - p >= kBlock) {
        const simd::Mask found = simd::Bits(simd::AnyOf(simd::Load(p), stops));
        if (found != 0)
            return p + simd::LowestBit(found);
        p += kBlock;
    }
    for (; p < end; ++p)
        if (bytes::In(static_cast<unsigned char>(*p), stops))
            return p;
    return end;
}

// Preformatted text runs up to a tag or a reference.
MORVANE_INLINE const char* ScanPreformatted(const char* p, const char* end) {
    return ScanFor(p, end, bytes::kPreformattedMarkup);
}

// The rest of a tag whose start is decided: the first byte that ends or
// restarts it, and in preformatted text a line end, which is written even
// inside a tag.
MORVANE_INLINE const char* ScanTagEnd(const char* p, const char* end, bool preformatted) {
    return preformatted ? ScanFor(p, end, bytes::kPreformattedTagEnds)
                        : ScanFor(p, end, bytes::kTagEnds);
}

// What a byte inside a tag does while the tag's start is collected: joins
// it, is passed over, or stops the collecting loop (the tag ends or
// restarts, or a line end in preformatted text must be written).
enum TagByte : unsigned char { TagJoin, TagPass, TagStop };
struct TagByteClasses {
    TagByte of[2][256] = {};
};
constexpr TagByteClasses MakeTagByteClasses() {
    TagByteClasses classes;
    for (int pre = 0; pre < 2; ++pre) {
        for (const char c : bytes::kNotInTagStart)
            classes.of[pre][static_cast<unsigned char>(c)] = TagPass;
        for (const char c : bytes::kTagEnds)
            classes.of[pre][static_cast<unsigned char>(c)] = TagStop;
        if (pre)
            for (const char c : bytes::kPreformattedTagEnds)
                classes.of[pre][static_cast<unsigned char>(c)] = TagStop;
    }
    return classes;
}
constexpr TagByteClasses kTagByteClasses = MakeTagByteClasses();

} // namespace

// A tag just opened at `p` (after its '<'), read from one 16-byte block.
// Most tags of real pages are taken whole here: a screen on their first
// two bytes shows that no rule can match most of them, and only their end
// is looked for; the others have their start decide their rule. Returns
// - the position after the '>' when the tag ended and its rule was applied;
// - the position of a '<' that restarts it (it wrote nothing; the caller
//   starts the new tag there);
// - with the tag's rule decided and its state set for FeedTag, `end` when
//   the tag goes on past the chunk, or the position of a line end inside it
//   in preformatted text, which Step writes;
// - otherwise, with the tag left open (m_inTag) for FeedTag and Step, the
//   position its bytes go on from: when its start needs the careful way (a
//   rule agrees so far but white space or '&' interrupts the start, a
//   control byte, a possible declaration) or fewer than 16 bytes are left.
MORVANE_INLINE const char* HtmlTextConverter::FastTag(const char* p, const char* end) {
    for (;;) {
        if (!simd::kVectors || end - p < kBlock) {
            StartTag();
            return p;
        }
        if (*p != '<')
            break;
        // Each '<' restarts the tag: only the last of a run counts.
        p += simd::LowestBit(~simd::Bits(simd::Equal(simd::Load(p), '<')));
    }
    int rule = tags::kNoRule;
    uint64_t start = 0; // a start no rule matches, for the tags the screen lets by
    const char* close;
    if (!tags::MayNeedRules(p)) {
        close = ScanTagEnd(p, end, m_preformatted);
    } else {
        if (!m_encodingSettled && BeginsDeclaration(p)) {
            StartTag();
            return p;
        }
        const simd::Block v = simd::Load(p);
        const simd::Matches endMatches = m_preformatted
                                             ? simd::AnyOf(v, bytes::kPreformattedTagEnds)
                                             : simd::AnyOf(v, bytes::kTagEnds);
        const simd::Mask stops =
            simd::Bits(endMatches | simd::AnyOf(v, bytes::kNotInTagStartPrintable) |
                       simd::AtMost(v, bytes::kTagControlLimit));
        // The bytes before the first stop all join the tag's start; when that
        // stop ends the tag, the start is complete.
        const unsigned plain = stops != 0 ? simd::LowestBit(stops) : static_cast<unsigned>(kBlock);
        const size_t known = plain < tags::kPrefix ? plain : tags::kPrefix;
        const bool complete =
            plain < kBlock && bytes::In(static_cast<unsigned char>(p[plain]), bytes::kTagEnds);
        if (known > 0)
            start = bytes::FoldWord(simd::LoadWord(p)) & (~uint64_t{0} >> (64 - 8 * known));
        rule = tags::DecideRule(start, known, complete);
        if (rule == tags::kUndecided) {
            StartTag();
            return p;
        }
        if (complete)
            close = p + plain;
        else if (const simd::Mask ends = simd::Bits(endMatches))
            close = p + simd::LowestBit(ends);
        else
            close = ScanTagEnd(p + kBlock, end, m_preformatted);
    }
    m_afterSpace = false;
    if (close == end || (*close != '<' && *close != '>')) {
        // The rest of the tag is passed over; its rule is already known.
        m_inTag = true;
        m_tagStart = start;
        m_tagLength = tags::kPrefix;
        m_declaration = Declaration::No;
        return close;
    }
    m_inTag = false;
    if (*close == '<')
        return close;
    if (rule != tags::kNoRule)
        ApplyTagRule(rule);
    return close + 1;
}

// Plain text outside tags: copy up to the next markup byte, keep words
// apart at line ends and tabs, collapse runs of spaces, and take the tags in
// between through FastTag.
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
            const char* next = FastTag(stop + 1, end);
            // Tags often follow each other: stay here while the text goes on.
            // The three states are tested at once, as one branch.
            for (;;) {
                if (m_inTag | m_skipping | m_preformatted)
                    return next;
                if (next == end || *next != '<')
                    break;
                next = FastTag(next + 1, end);
            }
            p = next;
            continue;
        }
        case '&':
            PutRun(p, static_cast<size_t>(stop - p), end);
            return stop;
        case '\t':
        case '\n':
        case '\r': {
            // Not written, but they end a run of spaces and keep the words
            // on either side apart. The white space that follows (the
            // indentation of the next line, more line ends) is taken here
            // byte by byte: a space is written once, settling the
            // separation, and starts a run; a line end or tab ends the run.
            PutRun(p, static_cast<size_t>(stop - p), end);
            LeaveSeparation();
            const char* q = stop + 1;
            bool afterSpace = false;
            for (; q < end; ++q) {
                const char c = *q;
                if (c == ' ') {
                    if (!afterSpace)
                        Put(' ');
                    afterSpace = true;
                } else if (c == '\n' || c == '\r' || c == '\t') {
                    afterSpace = false;
                    LeaveSeparation();
                } else {
                    break;
                }
            }
            m_afterSpace = afterSpace;
            p = q;
            continue;
        }
        default:
            // Another control byte: text like any other.
            PutRun(p, static_cast<size_t>(stop - p) + 1, end);
            break;
        }
        p = stop + 1;
    }
}

MORVANE_INLINE const char* HtmlTextConverter::FeedPreformatted(const char* p, const char* end) {
    if (m_afterSpace)
        return p;
    const char* stop = ScanPreformatted(p, end);
    PutRun(p, static_cast<size_t>(stop - p), end);
    if (stop == end || *stop == '&')
        return stop;
    return FastTag(stop + 1, end);
}

// Inside a tag only its first bytes matter; once they decide its rule the
// rest is skipped up to the end of the tag.
MORVANE_INLINE const char* HtmlTextConverter::FeedTag(const char* p, const char* end) {
    if (m_declaration != Declaration::No) {
        // Step keeps the raw bytes of a possible declaration; most tags are
        // ruled out by their first four bytes right here.
        if (m_declaration != Declaration::Undecided || m_declarationLength != 0 || end - p < 4 ||
            BeginsDeclaration(p))
            return p;
        m_declaration = Declaration::No;
    }
    const TagByte* classes = kTagByteClasses.of[m_preformatted ? 1 : 0];
    // Work on local copies: the loop runs for every tag FastTag leaves open.
    uint64_t start = m_tagStart;
    size_t length = m_tagLength;
    while (length < tags::kPrefix && p < end) {
        const unsigned char c = static_cast<unsigned char>(*p);
        const TagByte kind = classes[c];
        if (kind == TagStop)
            break;
        // A space would also start a run of swallowed spaces, but inside a
        // tag nothing is written and the '<' or '>' that comes next ends
        // the run anyway.
        if (kind == TagJoin) {
            start = PackTagByte(start, length++, c);
            // Once the rule is known, the rest of the start is not needed.
            if (tags::DecideRule(start, length, false) != tags::kUndecided)
                length = tags::kPrefix;
        }
        ++p;
    }
    m_tagStart = start;
    m_tagLength = length;
    if (length == tags::kPrefix)
        p = ScanTagEnd(p, end, m_preformatted);
    if (p == end)
        return p;
    // '<' restarts the tag and '>' ends it, as in Step; a line end in
    // preformatted text goes to Step to be written.
    m_afterSpace = false;
    if (*p == '<')
        return FastTag(p + 1, end);
    if (*p == '>') {
        m_inTag = false;
        EndTag();
        return p + 1;
    }
    return p;
}

// A reference being collected: name bytes, and the common cases that follow
// a name, handled without leaving the loop. Anything else goes to Step,
// which gives up the reference.
MORVANE_INLINE const char* HtmlTextConverter::FeedReference(const char* p, const char* end) {
    for (;;) {
        // Local copies: stores into the name buffer could alias members.
        size_t length = m_referenceLength;
        uint64_t word = m_referenceWord;
        while (p < end && length < kMaxReferenceName &&
               bytes::IsReferenceName(static_cast<unsigned char>(*p))) {
            word = PackNameByte(word, length, static_cast<unsigned char>(*p));
            m_referenceName[length++] = *p++;
        }
        m_referenceLength = length;
        m_referenceWord = word;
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
            if (m_referenceLength == 0) {
                // A run of them: all but the last are text.
                const char* run = p;
                while (p + 1 < end && p[1] == '&')
                    ++p;
                Put(run, static_cast<size_t>(p - run));
            }
        } else {
            return p;
        }
        m_inReference = true;
        m_referenceLength = 0;
        m_referenceWord = 0;
        ++p;
    }
}

// Script and style content: everything up to the next tag is dropped; the
// tags themselves still count.
MORVANE_INLINE const char* HtmlTextConverter::FeedSkipped(const char* p, const char* end) {
    while (p < end) {
        const void* lt = std::memchr(p, '<', static_cast<size_t>(end - p));
        if (!lt)
            return end;
        const char* open = static_cast<const char*>(lt) + 1;
        const char* next = FastTag(open, end);
        if (m_inTag || !m_skipping)
            return next;
        p = next;
    }
    return p;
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
        const char* next;
        if (m_inReference)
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
