// The converter's fast paths: the rules of Step, applied to runs of bytes
// in the common states, with vector scans where 16 bytes are at hand.
//
// Conventions:
// - FeedFast picks a path by state: FeedReference while a reference is open,
//   FeedTag inside a tag, FeedSkipped in script and style content,
//   FeedPreformatted in <pre>, FeedText otherwise.
// - In text and preformatted text, while kStretchReach bytes are at hand,
//   FeedText and FeedPreformatted first go a stretch (64 bytes) at a time
//   (Stretches): bit masks of the stretch's bytes give the tags, the bytes
//   kept, collapsed spaces and separations at once. A stretch drops the tags
//   whose rule changes nothing; the '>' of a dropped block tag counts as a
//   separator in text. A tag that acts has its rule applied there
//   when it ends in the stretch, or goes to FastTag; a reference goes to
//   FeedReference. The stretch goes on after them while the state stays;
//   otherwise it returns with the state as Step leaves it. Every instruction
//   set (SSE2, SSSE3, AVX2, AVX-512) has its own copy of Stretches, chosen
//   when the converter is made; all give the same bytes.
// - A path consumes bytes exactly as Step would and returns the first byte
//   it did not consume. Returning the position it was given hands that one
//   byte to Step, which is right for any byte in any state; then FeedFast picks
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
// - A tag whose first two bytes rule out every rule, every declaration and
//   every block name (tags::MayNeedRules) only has its end looked for; while
//   it stays open, its start is kept as one that matches no rule, and it is
//   known to be no block tag. A tag's end goes through FinishTag.
// - Which bytes matter comes from ByteClasses.h. Vector code reads whole
//   16-byte blocks only where 16 bytes remain before the chunk's end; the
//   last bytes of a chunk take the scalar loops.

#include "FastPaths.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

using converter_detail::PackNameByte;
using converter_detail::PackTagByte;

namespace {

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

constexpr ptrdiff_t kBlock = static_cast<ptrdiff_t>(simd::kBlock);

// Plain text: the first byte of kMarkup, of at most kTextControlLimit,
// or the first space of two in a row; end when there is none.
MORVANE_INLINE const char* ScanText(const char* p, const char* end) {
    // Each block also looks at the byte after it, for a space pair.
    while (simd::kVectors && end - p > kBlock) {
        const simd::Block v = simd::Load(p);
        const simd::Matches spacePairs = simd::Equal(v, ' ') & simd::Equal(simd::Load(p + 1), ' ');
        const simd::Mask stops = simd::Bits(simd::AnyOf(v, bytes::kMarkup) |
                                            simd::AtMost(v, bytes::kTextControlLimit) | spacePairs);
        if (stops != 0)
            return p + simd::LowestBit(stops);
        p += kBlock;
    }
    for (; p < end; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (bytes::In(c, bytes::kMarkup) || c <= bytes::kTextControlLimit)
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
    return ScanFor(p, end, bytes::kMarkup);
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

// The start of a tag at `p` (after its '<'; 16 bytes readable), read from
// one block: the rule it decides (a rule, tags::kNoRule, or tags::kUndecided
// when the start needs the careful way: a rule agrees so far but white
// space, '&', ';' or a control byte interrupts the start), the start itself
// as the rules compare it, the block's bytes that end the tag (in
// preformatted text line ends too), and where a tag whose start is complete
// ends.
struct BlockTagStart {
    int rule;
    uint64_t start;
    simd::Mask ends;
    const char* close; // the '<' or '>' right after a complete start, or null
};

MORVANE_INLINE BlockTagStart ReadTagStart(const char* p, bool preformatted) {
    const simd::Block v = simd::Load(p);
    const simd::Matches endMatches = preformatted ? simd::AnyOf(v, bytes::kPreformattedTagEnds)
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
    uint64_t start = 0;
    if (known > 0)
        start = bytes::FoldWord(simd::LoadWord(p)) & (~uint64_t{0} >> (64 - 8 * known));
    return {tags::DecideRule(start, known, complete), start, simd::Bits(endMatches),
            complete ? p + plain : nullptr};
}

} // namespace

FastPaths::FastPaths(IByteSink& sink, const ConverterOptions& options,
                     const EncodingDecision& start)
    : ByteRules(sink, options, start),
      m_instructionSet(std::min(options.instructionSet, UsableInstructionSet())) {}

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
//   rule agrees so far but white space or '&' interrupts the start), a
//   possible declaration, or fewer than 16 bytes are left.
MORVANE_INLINE const char* FastPaths::FastTag(const char* p, const char* end) {
    for (;;) {
        if (!simd::kVectors || end - p < kBlock) {
            StartTag();
            return p;
        }
        if (*p != bytes::kTagOpen)
            break;
        // Each '<' restarts the tag: only the last of a run counts.
        p += simd::LowestBit(~simd::Bits(simd::Equal(simd::Load(p), bytes::kTagOpen)));
    }
    int rule = tags::kNoRule;
    uint64_t start = 0; // a start no rule matches, for the tags the screen lets by
    bool block = false; // the screen lets by every block tag
    const char* close;
    if (!tags::MayNeedRules(p)) {
        close = ScanTagEnd(p, end, m_preformatted);
    } else {
        // A tag whose first byte already interrupts its start ("a < b" in
        // script content) needs the careful way, as ReadTagStart would find.
        if ((!m_encodingSettled && tags::BeginsDeclaration(p)) ||
            bytes::InterruptsFastTagStart(static_cast<unsigned char>(*p))) {
            StartTag();
            return p;
        }
        const BlockTagStart tag = ReadTagStart(p, m_preformatted);
        if (tag.rule == tags::kUndecided) {
            StartTag();
            return p;
        }
        rule = tag.rule;
        start = tag.start;
        block = tags::IsBlockTag(p, tags::kBlockTagBytes);
        if (tag.close)
            close = tag.close;
        else if (tag.ends != 0)
            close = p + simd::LowestBit(tag.ends);
        else
            close = ScanTagEnd(p + kBlock, end, m_preformatted);
    }
    m_afterSpace = false;
    if (close == end || (*close != '<' && *close != '>')) {
        // The rest of the tag is passed over; its rule is already known.
        LeaveTagOpen(start, block);
        return close;
    }
    m_inTag = false;
    if (*close == bytes::kTagOpen)
        return close;
    FinishTag(rule, block);
    return close + 1;
}

namespace {

// Stretches: 64 bytes of text or preformatted text classified at once into
// bit masks (bit i for byte i), from which the bytes to write are found
// without a branch per byte. A stretch reads up to kStretchReach bytes: the
// start of a tag that opens at its last byte, and the whole blocks that copy
// its last run. It writes at most kStretchOut bytes: a separating space, its
// own bytes, and what the copy stores past them (a whole stretch at most,
// with AVX-512).
constexpr unsigned kStretch = 64;
constexpr ptrdiff_t kStretchReach = kStretch + 2 * kBlock;
constexpr size_t kStretchOut = 1 + 2 * kStretch;

struct StretchMasks {
    uint64_t opens;  // '<'
    uint64_t ends;   // the bytes that end or restart a tag
    uint64_t refs;   // '&'
    uint64_t spaces; // ' '
    uint64_t white;  // separators; in preformatted text, line ends
};

// Adds the bits of one block, at `shift`, to the masks.
template <bool kPreformatted, class Block>
MORVANE_INLINE void AddMasks(StretchMasks& m, Block v, unsigned shift) {
    const auto white =
        kPreformatted ? simd::AnyOf(v, bytes::kLineEnds) : simd::AnyOf(v, bytes::kSeparators);
    m.opens |= uint64_t{simd::Bits(simd::Equal(v, bytes::kTagOpen))} << shift;
    m.ends |= uint64_t{simd::Bits(simd::AnyOf(v, bytes::kTagEnds))} << shift;
    m.refs |= uint64_t{simd::Bits(simd::Equal(v, bytes::kReferenceOpen))} << shift;
    m.spaces |= uint64_t{simd::Bits(simd::Equal(v, ' '))} << shift;
    m.white |= uint64_t{simd::Bits(white)} << shift;
}

// Reads a stretch in blocks of 16 bytes, with AVX2 of 32, with AVX-512 as
// one block.
template <bool kPreformatted, InstructionSet kSet>
MORVANE_INLINE StretchMasks ReadStretch(const char* p) {
    StretchMasks m = {};
#if defined(MORVANE_LATER_SETS)
    if constexpr (kSet == InstructionSet::Avx512) {
        AddMasks<kPreformatted>(m, simd::LoadWhole(p), 0);
        return m;
    }
    if constexpr (kSet == InstructionSet::Avx2) {
        for (unsigned shift = 0; shift < kStretch; shift += simd::kWideBlock)
            AddMasks<kPreformatted>(m, simd::LoadWide(p + shift), shift);
        return m;
    }
#endif
    for (unsigned shift = 0; shift < kStretch; shift += simd::kBlock)
        AddMasks<kPreformatted>(m, simd::Load(p + shift), shift);
    return m;
}

// The bits below the lowest set bit of `m`; all of them when `m` is 0.
MORVANE_INLINE uint64_t BelowLowest(uint64_t m) {
    return (m & (0 - m)) - 1;
}

// The bits of `d` whose nearest lower bit of `d` is in `s` (a subset of
// `d`); `in` is a bit that stands for one of `s` just below the lowest bit
// of `d`. A bit of `s` shifted up either is the next bit of `d`, or starts a
// run of bits outside `d` that the addition carries through to the next bit
// of `d`.
MORVANE_INLINE uint64_t FollowersOf(uint64_t d, uint64_t s, uint64_t in) {
    const uint64_t c = (s << 1) | in;
    return (c & d) | ((~d + (c & ~d)) & d);
}

// Copies the runs of set bits of `keep` from `from` to `out`, each in whole
// blocks. Each run's start and length come from the masks alone, so no run
// waits for the one before it but for where it is written.
MORVANE_INLINE char* CopyRuns(uint64_t keep, const char* from, char* out) {
    const uint64_t lasts = keep & ~(keep >> 1);
    for (uint64_t firsts = keep & ~(keep << 1); firsts != 0; firsts &= firsts - 1) {
        const unsigned s = simd::LowestBit(firsts);
        const unsigned n = simd::LowestBit(lasts >> s) + 1;
        // Two blocks, whatever the run's length: most runs are shorter, and
        // a branch on the length would often be mispredicted.
        simd::Store(out, simd::Load(from + s));
        simd::Store(out + kBlock, simd::Load(from + s + kBlock));
        for (unsigned i = 2 * static_cast<unsigned>(kBlock); i < n;
             i += static_cast<unsigned>(kBlock))
            simd::Store(out + i, simd::Load(from + s + i));
        out += n;
    }
    return out;
}

// Copies the bytes of a stretch whose bits are set in `keep` to `out`;
// returns the end of what they fill.
template <InstructionSet kSet>
MORVANE_INLINE char* CopyKept(uint64_t keep, const char* from, char* out) {
#if defined(MORVANE_LATER_SETS)
    if constexpr (kSet == InstructionSet::Avx512)
        return simd::CompactWhole(simd::LoadWhole(from), keep, out);
    if constexpr (kSet != InstructionSet::Sse2) {
        // A stretch of text with nothing left out is copied whole.
        if (keep == ~uint64_t{0}) {
            for (unsigned b = 0; b < kStretch / simd::kBlock; ++b)
                simd::Store(out + b * simd::kBlock, simd::Load(from + b * simd::kBlock));
            return out + kStretch;
        }
        for (unsigned b = 0; b < kStretch / simd::kBlock; ++b)
            out = simd::Compact(simd::Load(from + b * simd::kBlock),
                                static_cast<simd::Mask>(keep >> (b * simd::kBlock)), out);
        return out;
    }
#endif
    return CopyRuns(keep, from, out);
}

// The tags of a stretch (`opens`, the '<' of each) that the tag screen lets
// by. A stretch has few tags: the first four are screened with no branch, as
// the screen's answers are unpredictable.
MORVANE_INLINE uint64_t Screen(uint64_t opens, const char* p) {
    constexpr unsigned kUnrolled = 4;
    uint64_t screened = 0;
    uint64_t rest = opens;
    for (unsigned k = 0; k < kUnrolled; ++k) {
        // With no tag left, byte 63 is looked at, and its bit cleared below.
        const unsigned i = simd::LowestBit(rest | uint64_t{1} << 63);
        screened |= uint64_t{tags::MayNeedRules(p + i + 1)} << i;
        rest &= rest - 1;
    }
    for (; rest != 0; rest &= rest - 1) {
        const unsigned i = simd::LowestBit(rest);
        screened |= uint64_t{tags::MayNeedRules(p + i + 1)} << i;
    }
    return screened & opens;
}

// The tags of a stretch that may need their rules: with AVX-512, all at
// once from the classes of the two bytes after each '<'.
template <InstructionSet kSet> MORVANE_INLINE uint64_t ScreenTags(uint64_t opens, const char* p) {
#if defined(MORVANE_LATER_SETS)
    if constexpr (kSet == InstructionSet::Avx512) {
        // Start tags by their first two bytes, end tags by the two after
        // the '/'.
        constexpr unsigned char kHigh = 0x80;
        const auto& c = tags::kPairClasses;
        const simd::WholeBlock b1 = simd::LoadWhole(p + 1);
        const simd::WholeBlock b2 = simd::LoadWhole(p + 2);
        const simd::WholeBlock b3 = simd::LoadWhole(p + 3);
        const uint64_t startTags =
            simd::SharedBits(simd::LookUp(b1, c.first[0], c.first[0][kHigh]),
                             simd::LookUp(b2, c.second[0], c.second[0][kHigh]));
        const uint64_t endTags =
            simd::SharedBits(simd::LookUp(b2, c.first[1], c.first[1][kHigh]),
                             simd::LookUp(b3, c.second[1], c.second[1][kHigh]));
        const uint64_t slashes = simd::Bits(simd::Equal(b1, '/'));
        return opens & ((startTags & ~slashes) | (endTags & slashes));
    }
#endif
    return Screen(opens, p);
}

// What a stretch does with a tag: drops it (no rule, or one that changes
// nothing in the stretch's state), hands it to FastTag (it may declare the
// encoding, or its start needs the careful way), or applies its rule (the
// rule's index).
enum StretchAction : int {
    kDropTag = -1,
    kCarefulTag = -2,
};

// The masks that keep a tag's bytes after its first 8, up to n in all, of
// the second word read at it, for the key of its decision.
struct KeyMasks {
    uint64_t rest[tags::kBlockTagBytes + 1] = {};
};
constexpr KeyMasks MakeKeyMasks() {
    KeyMasks masks;
    for (size_t n = 0; n <= tags::kBlockTagBytes; ++n)
        for (size_t i = 8; i < n; ++i)
            masks.rest[n] |= uint64_t{0xFF} << (8 * (i - 8));
    return masks;
}
constexpr KeyMasks kKeyMasks = MakeKeyMasks();

} // namespace

// A stretch's decision on a tag, and whether the tag is a block tag that
// leaves a separation in the stretch's state when it ends (never in
// preformatted text that stays on).
struct FastPaths::TagDecision {
    int action; // kDropTag, kCarefulTag or a rule's index
    bool block;
};

// The decision for the tag starting at `tag` (after its '<'; 16 bytes
// readable).
template <bool kPreformatted> FastPaths::TagDecision FastPaths::DecideTag(const char* tag) const {
    if (!tags::MayNeedRules(tag))
        return {kDropTag, false};
    if (!m_encodingSettled && tags::BeginsDeclaration(tag))
        return {kCarefulTag, false};
    const int rule = ReadTagStart(tag, kPreformatted).rule;
    if (rule == tags::kUndecided)
        return {kCarefulTag, false};
    const bool block = tags::IsBlockTag(tag, tags::kBlockTagBytes);
    if (rule == tags::kNoRule || !tags::RuleActs(static_cast<size_t>(rule), kPreformatted))
        return {kDropTag, block && !kPreformatted};
    return {rule, block};
}

// DecideTag through the cache of decisions. The decision depends on the
// tag's first byte and the bytes after it up to the first white space, '<'
// or '>' (`stopsAfter` has a bit for each of these after the tag's '<', as
// far as the stretch's masks reach), that one included, at most
// tags::kBlockTagBytes in all; on whether the text is preformatted, and on
// whether the encoding is settled: those are the key. What follows such a
// byte does not change the rule (it interrupts or ends the start the rules
// test), the name (it ends it) or a declaration (whose first four bytes
// hold none after the first).
template <bool kPreformatted>
MORVANE_INLINE FastPaths::TagDecision
FastPaths::DecideTagCached(const char* tag, uint64_t stopsAfter, uint64_t state) {
    constexpr unsigned kDecidingBytes = tags::kBlockTagBytes;
    static_assert(kDecidingBytes >= tags::kPrefix && kDecidingBytes <= 8 + TagCache::kRestBytes,
                  "the key holds the bytes that decide the rule and the block");
    static_assert(2 * (tags::kRuleCount - kCarefulTag) <= (1u << (64 - TagCache::kDecisionShift)),
                  "every decision fits its field");
    const unsigned deciding =
        simd::LowestBit((stopsAfter & ~uint64_t{1}) | uint64_t{1} << (kDecidingBytes - 1)) + 1;
    const uint64_t head = simd::LoadWord(tag);
    if (deciding <= TagCache::kShortBytes) {
        const uint64_t key =
            (head & ((uint64_t{1} << (8 * deciding)) - 1)) | state << TagCache::kStateShift[0];
        uint64_t& slot = m_tagCache.shortSlot[(key * TagCache::kMix) >> (64 - TagCache::kBits)];
        if (((slot ^ key) & TagCache::kShortKey) == 0) {
            const unsigned stored = static_cast<unsigned>(slot >> TagCache::kDecisionShift);
            return {static_cast<int>(stored >> 1) + kCarefulTag, (stored & 1) != 0};
        }
        const TagDecision decision = DecideTag<kPreformatted>(tag);
        slot = key | static_cast<uint64_t>(2 * (decision.action - kCarefulTag) + decision.block)
                         << TagCache::kDecisionShift;
        return decision;
    }
    const uint64_t rest =
        (simd::LoadWord(tag + 8) & kKeyMasks.rest[deciding]) | state << TagCache::kStateShift[1];
    const size_t slot = ((head ^ rest) * TagCache::kMix) >> (64 - TagCache::kBits);
    TagCache::Key& key = m_tagCache.key[slot];
    unsigned char& stored = m_tagCache.decision[slot];
    if (key.head == head && key.rest == rest)
        return {(stored >> 1) + kCarefulTag, (stored & 1) != 0};
    const TagDecision decision = DecideTag<kPreformatted>(tag);
    key.head = head;
    key.rest = rest;
    stored = static_cast<unsigned char>(2 * (decision.action - kCarefulTag) + decision.block);
    return decision;
}

// Text, or preformatted text, a stretch at a time while kStretchReach bytes
// are at hand. Tags that are only dropped are dropped here; a tag that acts
// has its rule applied here or goes to FastTag, a reference goes to
// FeedReference, and the stretch goes on after them while the state stays.
// Returns, with the state as Step leaves it, where a tag or reference
// changed the state or was left open, or at the first byte of the last
// stretch too short to take; a tag open there is left for FeedTag with a
// start that matches no rule.
template <bool kPreformatted, InstructionSet kSet>
MORVANE_INLINE const char* FastPaths::Stretches(const char* p, const char* end) {
    char* const out = m_out.get();
    size_t used = m_outUsed;
    // A separation waits for the next byte written; the last byte written
    // decides whether a separator leaves one.
    bool pending = m_separation;
    bool lastWord = false;
    bool afterSpace = m_afterSpace;
    // What the decisions of tags depend on besides their bytes.
    uint64_t keyState = 0;
    auto readState = [&] {
        keyState = TagCache::kFilled | (kPreformatted ? TagCache::kPreformatted : 0) |
                   (m_encodingSettled ? TagCache::kSettled : 0);
        used = m_outUsed;
        pending = m_separation;
        afterSpace = m_afterSpace;
        lastWord = AfterWord();
    };
    auto writeState = [&] {
        m_outUsed = used;
        m_separation = pending;
        m_afterSpace = afterSpace;
    };
    readState();
    // Each stretch, and what follows a tag or reference in it, may write
    // kStretchOut bytes into the output buffer.
    auto makeRoom = [&] {
        if (kOutputBufferSize - used >= kStretchOut)
            return true;
        m_outUsed = used;
        Flush();
        used = m_outUsed;
        return !m_failed;
    };
    uint64_t tagOpen = 0;   // a dropped tag goes on from the stretch before
    uint64_t openBlock = 0; // and is a block tag
    while (end - p >= kStretchReach) {
        if (!makeRoom())
            break;
        const StretchMasks m = ReadStretch<kPreformatted, kSet>(p);
        // Each '<' starts a tag that goes on through the next byte that ends
        // or restarts one: adding the bit after a '<' carries through the
        // bytes up to that end.
        const uint64_t notEnds = ~m.ends;
        const uint64_t sum = notEnds + ((m.opens << 1) | tagOpen);
        const uint64_t inTag = m.opens | (sum ^ notEnds);
        const uint64_t text = ~inTag;
        // The '<' of each dropped block tag; its '>' separates words as a
        // separator in text does.
        uint64_t blockOpens = 0;
        const uint64_t keyStops = m.ends | m.spaces | m.white;
        // Preformatted and plain text often go on for stretches with no tag.
        const uint64_t screened = m.opens != 0 ? ScreenTags<kSet>(m.opens, p) : 0;
        unsigned from = 0; // the bytes of the stretch before it are taken
        for (;;) {
            const uint64_t window = ~uint64_t{0} << from;
            // Take the bytes up to the first '&' in text, or to the first
            // tag before it that is not only dropped.
            uint64_t upTo = BelowLowest(m.refs & text & window);
            TagDecision decision = {kDropTag, false};
            for (uint64_t opens = screened & window & upTo; opens != 0; opens &= opens - 1) {
                const unsigned i = simd::LowestBit(opens);
                decision =
                    DecideTagCached<kPreformatted>(p + i + 1, (keyStops >> i) >> 1, keyState);
                if (decision.action != kDropTag) {
                    upTo = BelowLowest(opens);
                    break;
                }
                blockOpens |= uint64_t{decision.block} << i;
            }
            // The end of each block tag, as for all tags above; a block tag
            // from the stretch before ends at the stretch's first end. A
            // tag that a '<' restarts has no end.
            const uint64_t blockEnds =
                (notEnds + ((blockOpens << 1) | openBlock)) & m.ends & ~m.opens;
            const unsigned taken = ~upTo != 0 ? simd::LowestBit(~upTo) : kStretch;
            upTo &= window;
            char* at = out + used;
            if constexpr (kPreformatted) {
                // Every byte of text is written, and line ends inside tags.
                const uint64_t keep = (text | (m.white & inTag)) & upTo;
                const unsigned firstKept = simd::LowestBit(keep | uint64_t{1} << 63);
                const bool settle =
                    pending && keep != 0 &&
                    !converter_detail::IsWordBreakByte(static_cast<unsigned char>(p[firstKept]));
                *at = ' ';
                at = CopyKept<kSet>(keep, p, at + settle);
                pending &= keep == 0;
            } else {
                // A space right after a space is swallowed; separators are
                // not written.
                const uint64_t carry = uint64_t{1} << from;
                const uint64_t swallowed = m.spaces & ((m.spaces << 1) | (afterSpace ? carry : 0));
                const uint64_t kept = text & ~m.white & ~swallowed & upTo;
                const uint64_t words = kept & ~m.spaces;
                const uint64_t separators = ((m.white & text) | blockEnds) & upTo;
                // The first separator after a word leaves a separation; a
                // space written next settles it, anything else gets a space
                // before it. Within the stretch that space is the separator
                // itself, written as a space, and a space right after it is
                // not written again.
                const uint64_t leaving =
                    separators &
                    FollowersOf(kept | separators, words,
                                carry & (0 - static_cast<uint64_t>(lastWord & !pending)));
                const uint64_t replaced =
                    kept & m.spaces &
                    FollowersOf(kept | leaving, leaving, carry & (0 - uint64_t{pending}));
                // The last byte kept, and the bytes before it.
                const uint64_t top = (uint64_t{1} << simd::HighestBit64(kept | 1)) & kept;
                const uint64_t before = (top - 1) & (0 - uint64_t{kept != 0});
                const uint64_t spaced = leaving & before;
                const uint64_t keep = (kept & ~replaced) | spaced;
                *at = ' ';
                at += pending && kept != 0;
                char* const first = at;
                at = CopyKept<kSet>(keep, p, at);
                for (uint64_t s = spaced; s != 0; s &= s - 1)
                    first[simd::CountBits64(keep & BelowLowest(s))] = ' ';
                // A separator after the last byte kept leaves the separation
                // pending; with nothing kept, it stays as it was or starts.
                const bool anyKept = kept != 0;
                const bool noneKept = !anyKept;
                pending = (anyKept & ((leaving & ~(before | top)) != 0)) |
                          (noneKept & (pending | (leaving != 0)));
                lastWord = (anyKept & ((words & top) != 0)) | (noneKept & lastWord);
                if (taken > from)
                    afterSpace = ((m.spaces >> (taken - 1)) & 1) != 0;
            }
            used = static_cast<size_t>(at - out);
            if (taken == kStretch)
                break;
            const char* stop = p + taken;
            // A tag whose rule is known and that ends in the stretch (with
            // no line end in it to write first) has its rule applied here:
            // a line break is written at once, and the stretch goes on.
            const uint64_t endsAfter = (m.ends >> taken) >> 1;
            const uint64_t lineEnds = kPreformatted ? m.white & inTag : 0;
            const unsigned close = taken + 1 + simd::LowestBit(endsAfter | uint64_t{1} << 63);
            const bool known = decision.action >= 0 && endsAfter != 0 &&
                               ((lineEnds >> taken) >> 1 & BelowLowest(endsAfter)) == 0;
            if (known && p[close] != bytes::kTagOpen &&
                tags::RuleOnlyWrites(static_cast<size_t>(decision.action))) {
                // Line ends are white: they settle a separation with no
                // space, and start no run of spaces, and a block tag's
                // separation after them leaves no space either.
                const RuleText& written = m_ruleText[decision.action];
                std::memcpy(out + used, written.bytes, sizeof written.bytes);
                used += written.size;
                pending = false;
                lastWord = false;
                afterSpace = false;
                from = close + 1;
                if (from == kStretch)
                    break;
                if (!makeRoom()) {
                    writeState();
                    return p + from;
                }
                continue;
            }
            writeState();
            const char* next;
            if (known) {
                m_afterSpace = false;
                if (p[close] == bytes::kTagOpen) {
                    // Restarted: the rule never applies.
                    next = p + close;
                } else {
                    FinishTag(decision.action, decision.block);
                    next = p + close + 1;
                }
            } else if (*stop == bytes::kTagOpen) {
                next = FastTag(stop + 1, end);
            } else {
                BeginReference();
                next = FeedReference(stop + 1, end);
            }
            readState();
            // The stretch goes on after the tag or reference, when it ended
            // in the stretch and left the state as it was.
            if (next - p >= static_cast<ptrdiff_t>(kStretch) ||
                m_inTag | m_skipping | m_inReference | (m_preformatted != kPreformatted) | m_failed)
                return next;
            if (!makeRoom())
                return next;
            from = static_cast<unsigned>(next - p);
        }
        tagOpen = (sum < notEnds) | (m.opens >> 63);
        const uint64_t blockSum = notEnds + ((blockOpens << 1) | openBlock);
        openBlock = (blockSum < notEnds) | (blockOpens >> 63);
        p += kStretch;
    }
    writeState();
    if (tagOpen != 0)
        LeaveTagOpen(0, openBlock != 0);
    return p;
}

// The stretches for each instruction set, each compiled for its own.
template <bool kPreformatted> const char* FastPaths::StretchesSse2(const char* p, const char* end) {
    return Stretches<kPreformatted, InstructionSet::Sse2>(p, end);
}

#if defined(MORVANE_LATER_SETS)
template <bool kPreformatted>
MORVANE_SSSE3_CODE const char* FastPaths::StretchesSsse3(const char* p, const char* end) {
    return Stretches<kPreformatted, InstructionSet::Ssse3>(p, end);
}

template <bool kPreformatted>
MORVANE_AVX2_CODE const char* FastPaths::StretchesAvx2(const char* p, const char* end) {
    return Stretches<kPreformatted, InstructionSet::Avx2>(p, end);
}

template <bool kPreformatted>
MORVANE_AVX512_CODE const char* FastPaths::StretchesAvx512(const char* p, const char* end) {
    return Stretches<kPreformatted, InstructionSet::Avx512>(p, end);
}
#else
template <bool kPreformatted>
const char* FastPaths::StretchesSsse3(const char* p, const char* end) {
    return StretchesSse2<kPreformatted>(p, end);
}

template <bool kPreformatted> const char* FastPaths::StretchesAvx2(const char* p, const char* end) {
    return StretchesSse2<kPreformatted>(p, end);
}

template <bool kPreformatted>
const char* FastPaths::StretchesAvx512(const char* p, const char* end) {
    return StretchesSse2<kPreformatted>(p, end);
}
#endif

// Text and preformatted text with kStretchReach bytes at hand: stretches,
// from one state to the next.
const char* FastPaths::FeedStretches(const char* p, const char* end) {
    while (end - p >= kStretchReach && !(m_inTag | m_skipping | m_inReference | m_failed)) {
        const char* next;
        if (m_preformatted && m_afterSpace)
            return p;
        switch (m_instructionSet) {
        case InstructionSet::Avx512:
            next = m_preformatted ? StretchesAvx512<true>(p, end) : StretchesAvx512<false>(p, end);
            break;
        case InstructionSet::Avx2:
            next = m_preformatted ? StretchesAvx2<true>(p, end) : StretchesAvx2<false>(p, end);
            break;
        case InstructionSet::Ssse3:
            next = m_preformatted ? StretchesSsse3<true>(p, end) : StretchesSsse3<false>(p, end);
            break;
        default:
            next = m_preformatted ? StretchesSse2<true>(p, end) : StretchesSse2<false>(p, end);
            break;
        }
        if (next == p)
            return p;
        p = next;
    }
    return p;
}

// Plain text outside tags: copy up to the next markup byte, keep words
// apart at line ends and tabs, collapse runs of spaces, and take the tags in
// between through FastTag.
MORVANE_INLINE const char* FastPaths::FeedText(const char* p, const char* end) {
    for (;;) {
        if (simd::kVectors && end - p >= kStretchReach) {
            p = FeedStretches(p, end);
            if (m_inTag | m_skipping | m_preformatted | m_inReference)
                return p;
        }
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
        default:
            if (bytes::In(static_cast<unsigned char>(*stop), bytes::kSeparators)) {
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
                    } else if (bytes::In(static_cast<unsigned char>(c), bytes::kSeparators)) {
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
            // Another control byte: text like any other.
            PutRun(p, static_cast<size_t>(stop - p) + 1, end);
            break;
        }
        p = stop + 1;
    }
}

MORVANE_INLINE const char* FastPaths::FeedPreformatted(const char* p, const char* end) {
    if (simd::kVectors && end - p >= kStretchReach) {
        const char* next = FeedStretches(p, end);
        if (next != p)
            return next;
    }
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
MORVANE_INLINE const char* FastPaths::FeedTag(const char* p, const char* end) {
    if (m_declaration != Declaration::No) {
        // Step keeps the raw bytes of a possible declaration; most tags are
        // ruled out by their first four bytes right here.
        if (m_declaration != Declaration::Undecided || m_declarationLength != 0 || end - p < 4 ||
            tags::BeginsDeclaration(p))
            return p;
        m_declaration = Declaration::No;
    }
    const TagByte* classes = kTagByteClasses.of[m_preformatted ? 1 : 0];
    // The raw bytes that decide whether the tag is a block tag, as Step
    // keeps them; the loop below reads the same bytes for the rules. A
    // block tag only leaves a separation after a word written with none
    // pending; until the tag ends, nothing but line ends is written (in
    // preformatted text, and by its rule), so when the last byte is no word
    // or a separation is pending, the tag leaves none whatever its name.
    // Script content, whose '<'s restart tag after tag, writes nothing.
    if (m_blockTag == BlockTag::Undecided && (m_separation || !AfterWord()))
        m_blockTag = BlockTag::No;
    if (m_blockTag == BlockTag::Undecided) {
        size_t raw = m_tagRawLength;
        for (const char* q = p; raw < tags::kBlockTagBytes && q < end &&
                                classes[static_cast<unsigned char>(*q)] != TagStop;
             ++q)
            m_tagRaw[raw++] = *q;
        m_tagRawLength = static_cast<unsigned char>(raw);
    }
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
MORVANE_INLINE const char* FastPaths::FeedReference(const char* p, const char* end) {
    for (;;) {
        // Pages repeat the same few references (&nbsp;, &amp;): a reference
        // just started that repeats the last one decoded, name and ';', is
        // recognised by one comparison and written as that one was.
        const ReferenceCache& last = m_referenceCache;
        if (m_referenceLength == 0 && last.nameLength < 8 && last.encoding == m_encoding &&
            end - p >= 8) {
            const unsigned bits = 8 * (static_cast<unsigned>(last.nameLength) + 1);
            const uint64_t expected = last.name | uint64_t{';'} << (bits - 8);
            if ((simd::LoadWord(p) & (~uint64_t{0} >> (64 - bits))) == expected) {
                m_inReference = false;
                WriteReference(last.decoded, p, last.nameLength);
                p += last.nameLength + 1;
                if (p == end || *p != '&')
                    return p;
                BeginReference();
                ++p;
                continue;
            }
        }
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
        BeginReference();
        ++p;
    }
}

// Script and style content: everything up to the next tag is dropped; the
// tags themselves still count.
MORVANE_INLINE const char* FastPaths::FeedSkipped(const char* p, const char* end) {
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

// The engine's entry for each chunk in its fast mode: the fast path for the
// state, and Step for each byte a path hands back. It lives here so the
// paths it calls are inlined into it.
void FastPaths::FeedFast(const char* p, const char* end) {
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
}
