#pragma once

// The tag rules: tried in order against the lower-cased start of a tag (its
// bytes without white space, '&' and ';'); the first whose text is a prefix
// of that start wins. Order is meaning: "pre" comes before "p".

#include <cstddef>
#include <cstdint>

#include "ByteClasses.h"
#include "Simd.h"

namespace tags {

// What a rule does, each stated once: the line breaks it writes (0, 1 or
// 2: a blank line) and the state it turns on or off. The byte-by-byte rules,
// the fast paths' tag decisions and the stretches' writes all read this.
enum class Action : unsigned char { PreOn, BlankLine, PreOff, LineBreak, SkipOn, SkipOff };
enum class State : unsigned char { None, Preformatted, Skipping };
struct Effect {
    unsigned char lineBreaks;
    State state; // the state the rule sets
    bool on;     // to on, or off
};
constexpr Effect kEffects[] = {
    /* PreOn */ {0, State::Preformatted, true},
    /* BlankLine */ {2, State::None, false},
    /* PreOff */ {0, State::Preformatted, false},
    /* LineBreak */ {1, State::None, false},
    /* SkipOn */ {0, State::Skipping, true},
    /* SkipOff */ {0, State::Skipping, false},
};
constexpr size_t kMaxLineBreaks = 2; // of any rule

struct Rule {
    const char* prefix;
    Action action;
};

constexpr Rule kRules[] = {
    {"pre", Action::PreOn},     {"p", Action::BlankLine},     {"/pre", Action::PreOff},
    {"/tr", Action::LineBreak}, {"br", Action::LineBreak},    {"/h", Action::LineBreak},
    {"li", Action::LineBreak},  {"style", Action::SkipOn},    {"/style", Action::SkipOff},
    {"script", Action::SkipOn}, {"/script", Action::SkipOff},
};
constexpr size_t kRuleCount = sizeof kRules / sizeof kRules[0];

// What the rule decisions return besides a rule's index.
enum RuleMatch : int {
    kNoRule = -1,    // no rule matches
    kUndecided = -2, // more of the tag's start is needed
};

constexpr const Effect& EffectOf(size_t rule) {
    return kEffects[static_cast<size_t>(kRules[rule].action)];
}

// Whether a rule changes anything where text is not skipped, preformatted
// or not: it writes, or turns a state to what it is not.
constexpr bool RuleActs(size_t rule, bool preformatted) {
    const Effect& effect = EffectOf(rule);
    const bool now = effect.state == State::Preformatted && preformatted;
    return effect.lineBreaks != 0 || (effect.state != State::None && effect.on != now);
}

// Whether a rule only writes, and leaves every state as it was.
constexpr bool RuleOnlyWrites(size_t rule) {
    return EffectOf(rule).lineBreaks != 0 && EffectOf(rule).state == State::None;
}

constexpr bool EffectsFit() {
    for (const Effect& effect : kEffects)
        if (effect.lineBreaks > kMaxLineBreaks)
            return false;
    return true;
}
static_assert(EffectsFit(), "each rule writes at most kMaxLineBreaks line breaks");

// The longest rule ("/script", "/style") tests 7 bytes: a tag keeps no more.
constexpr size_t kPrefix = 7;

// Block-level tags: a start or end tag with one of these names keeps the
// words on either side of it apart, as a line end between them does. A
// tag's name is its raw bytes after one optional leading '/' up to the first
// of bytes::kTagNameEnds, letters in any case.
constexpr const char* kBlockNames[] = {
    "address",  "article",    "aside",    "blockquote", "body",     "br",    "button",   "caption",
    "center",   "dd",         "details",  "dialog",     "dir",      "div",   "dl",       "dt",
    "fieldset", "figcaption", "figure",   "footer",     "form",     "frame", "frameset", "h1",
    "h2",       "h3",         "h4",       "h5",         "h6",       "head",  "header",   "hgroup",
    "hr",       "html",       "iframe",   "legend",     "li",       "main",  "menu",     "nav",
    "noscript", "ol",         "optgroup", "option",     "p",        "pre",   "section",  "select",
    "summary",  "table",      "tbody",    "td",         "textarea", "tfoot", "th",       "thead",
    "title",    "tr",         "ul",
};
constexpr size_t kBlockNameCount = sizeof kBlockNames / sizeof kBlockNames[0];

constexpr size_t NameLength(const char* name) {
    size_t n = 0;
    while (name[n] != '\0')
        ++n;
    return n;
}
constexpr size_t LongestBlockName() {
    size_t longest = 0;
    for (const char* name : kBlockNames)
        longest = NameLength(name) > longest ? NameLength(name) : longest;
    return longest;
}
constexpr size_t kLongestBlockName = LongestBlockName();
// The raw bytes of a tag that decide whether it is a block tag: a '/', the
// longest name and the byte that ends it. A name with no end among them is
// longer than every block name.
constexpr size_t kBlockTagBytes = kLongestBlockName + 2;

// A name packed for lookup: its first 8 bytes folded, byte i at bits
// 8i..8i+7, and in `rest` the bytes after them and its length.
struct PackedName {
    uint64_t head = 0;
    uint64_t rest = 0;
};
static_assert(kLongestBlockName <= 8 + 2, "a name's bytes after the eighth share `rest` with its "
                                          "length");
constexpr PackedName PackName(const char* name, size_t length) {
    PackedName packed;
    for (size_t i = 0; i < length; ++i) {
        const uint64_t c = bytes::FoldCase(static_cast<unsigned char>(name[i]));
        if (i < 8)
            packed.head |= c << (8 * i);
        else
            packed.rest |= c << (8 * (i - 8));
    }
    packed.rest |= uint64_t{length} << 16;
    return packed;
}

// The block names in an open-addressed hash table, so a name is found with
// one or two probes.
struct BlockNameTable {
    static constexpr unsigned kBits = 7;
    PackedName slot[size_t{1} << kBits] = {}; // length 0 (rest 0): empty
};
constexpr unsigned BlockNameSlot(const PackedName& name) {
    constexpr uint64_t kMix = 0x9E3779B97F4A7C15u;
    return static_cast<unsigned>(((name.head ^ (name.rest << 40)) * kMix) >>
                                 (64 - BlockNameTable::kBits));
}
constexpr BlockNameTable MakeBlockNameTable() {
    BlockNameTable table;
    for (const char* name : kBlockNames) {
        const PackedName packed = PackName(name, NameLength(name));
        unsigned i = BlockNameSlot(packed);
        while (table.slot[i].rest != 0)
            i = (i + 1) & ((1u << BlockNameTable::kBits) - 1);
        table.slot[i] = packed;
    }
    return table;
}
constexpr BlockNameTable kBlockNameTable = MakeBlockNameTable();
static_assert(2 * kBlockNameCount < (size_t{1} << BlockNameTable::kBits),
              "the table keeps free slots, which end every search");

// Whether the tag whose raw bytes (after its '<') start at `tag` is a block
// tag. `known` bytes are there: kBlockTagBytes, or fewer when the tag ended
// after them. A '<' or '>' among them ends the name.
constexpr bool IsBlockTag(const char* tag, size_t known) {
    if (known > kBlockTagBytes)
        known = kBlockTagBytes;
    const size_t first = known > 0 && tag[0] == '/' ? 1 : 0;
    size_t length = 0;
    while (first + length < known &&
           !bytes::In(static_cast<unsigned char>(tag[first + length]), bytes::kTagNameEnds)) {
        if (length == kLongestBlockName)
            return false;
        ++length;
    }
    if (length == 0)
        return false;
    const PackedName name = PackName(tag + first, length);
    for (unsigned i = BlockNameSlot(name);; i = (i + 1) & ((1u << BlockNameTable::kBits) - 1)) {
        const PackedName& there = kBlockNameTable.slot[i];
        if (there.rest == 0)
            return false;
        if (there.head == name.head && there.rest == name.rest)
            return true;
    }
}
static_assert(IsBlockTag("div", 3) && IsBlockTag("/TD >", 5) && IsBlockTag("hr/", 3) &&
                  IsBlockTag("blockquote>", kBlockTagBytes) &&
                  IsBlockTag("/figcaption>", kBlockTagBytes) && !IsBlockTag("tdx", 3) &&
                  !IsBlockTag("t d", 3) && !IsBlockTag("//div", 5) && !IsBlockTag("", 0) &&
                  !IsBlockTag("blockquotes>", kBlockTagBytes) && !IsBlockTag("sectionx", 8),
              "block names are found, other names are not");

// The tag rules and block names as the byte-by-byte reference mode reads
// them: plain first-match loops over the tables above, with a plain ASCII
// case fold, sharing none of the packed forms and lookups that the fast
// paths use, so that a fault in those shows as a difference between the two.
namespace reference {

constexpr unsigned char Lower(unsigned char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

// The first rule whose text begins the `length` bytes of a tag's start
// (letters in any case), or kNoRule.
constexpr int FirstMatchingRule(const unsigned char* start, size_t length) {
    for (size_t r = 0; r < kRuleCount; ++r) {
        const char* text = kRules[r].prefix;
        size_t i = 0;
        while (text[i] != '\0' && i < length &&
               Lower(start[i]) == static_cast<unsigned char>(text[i]))
            ++i;
        if (text[i] == '\0')
            return static_cast<int>(r);
    }
    return kNoRule;
}

// Whether a tag's raw bytes (`known` of them, as for IsBlockTag) name a
// block: its name after one optional '/' up to the first of
// bytes::kTagNameEnds is one of kBlockNames.
constexpr bool IsBlockTag(const char* tag, size_t known) {
    const size_t first = known > 0 && tag[0] == '/' ? 1 : 0;
    size_t length = 0;
    while (first + length < known &&
           !bytes::In(static_cast<unsigned char>(tag[first + length]), bytes::kTagNameEnds))
        ++length;
    // A name cut short at kBlockTagBytes is longer than every block name,
    // and matches none below.
    for (const char* name : kBlockNames) {
        size_t i = 0;
        while (i < length && name[i] != '\0' &&
               Lower(static_cast<unsigned char>(tag[first + i])) ==
                   static_cast<unsigned char>(name[i]))
            ++i;
        if (length > 0 && i == length && name[i] == '\0')
            return true;
    }
    return false;
}
static_assert(IsBlockTag("div", 3) && IsBlockTag("/TD >", 5) && IsBlockTag("hr/", 3) &&
                  IsBlockTag("blockquote>", kBlockTagBytes) && !IsBlockTag("tdx", 3) &&
                  !IsBlockTag("t d", 3) && !IsBlockTag("//div", 5) && !IsBlockTag("", 0) &&
                  !IsBlockTag("blockquotes>", kBlockTagBytes),
              "block names are found, other names are not");

} // namespace reference

// A tag's start and each rule are packed into a word, byte i at bits
// 8i..8i+7, so a rule compares with one mask. Bytes past the collected ones
// are zero and no rule byte is, so a tag shorter than a rule never matches it.
struct PackedRule {
    uint64_t value = 0;
    uint64_t mask = 0;
    size_t length = 0;
};
struct PackedRules {
    PackedRule rule[kRuleCount];
};
constexpr PackedRules PackRules() {
    PackedRules packed;
    for (size_t r = 0; r < kRuleCount; ++r) {
        const char* text = kRules[r].prefix;
        size_t i = 0;
        for (; text[i] != '\0'; ++i) {
            packed.rule[r].value |= static_cast<uint64_t>(static_cast<unsigned char>(text[i]))
                                    << (8 * i);
            packed.rule[r].mask |= uint64_t{0xFF} << (8 * i);
        }
        packed.rule[r].length = i;
    }
    return packed;
}
constexpr PackedRules kPacked = PackRules();

constexpr bool RulesFitPrefix() {
    for (const PackedRule& rule : kPacked.rule)
        if (rule.length == 0 || rule.length > kPrefix)
            return false;
    return true;
}
static_assert(RulesFitPrefix(), "a tag's start must hold the longest rule");

// The rules that can match a tag, looked up by its first two bytes, as a
// bit set in rule order. Most tags start with bytes no rule starts with
// ("td", "/a", "span") and are dismissed with two loads and no comparison.
struct RuleLookup {
    unsigned char row[256] = {}; // 0 (an empty row): no rule starts with this byte
    uint16_t rules[kRuleCount + 1][256] = {};
    uint16_t byFirst[256] = {}; // the rules that start with a byte
};
constexpr RuleLookup MakeRuleLookup() {
    RuleLookup lookup;
    unsigned char rows = 0;
    for (size_t r = 0; r < kRuleCount; ++r) {
        const unsigned char first = static_cast<unsigned char>(kRules[r].prefix[0]);
        if (lookup.row[first] == 0)
            lookup.row[first] = ++rows;
        lookup.byFirst[first] |= static_cast<uint16_t>(1u << r);
        const unsigned char second = static_cast<unsigned char>(kRules[r].prefix[1]);
        for (unsigned b = 0; b < 256; ++b) {
            // A one-byte rule matches whatever follows it.
            if (second == 0 || b == second)
                lookup.rules[lookup.row[first]][b] |= static_cast<uint16_t>(1u << r);
        }
    }
    return lookup;
}
constexpr RuleLookup kLookup = MakeRuleLookup();
static_assert(kRuleCount <= 16, "rule sets are 16-bit masks");

// A screen on a tag's first two raw bytes, one bit for each pair, or for an
// end tag on the two bytes after its '/': set when the tag may need more
// than finding its end. That is when a rule may match it, when it may be a
// block tag, when it may declare the encoding, or when either byte does not
// simply join the tag's start (white space, '&', ';', '<', '>', control
// bytes) where a rule may start before it. Most tags ("span", "/span",
// "/a", "b", "a href") are dismissed with one lookup.
constexpr bool JoinsStartPlainly(unsigned char c) {
    return c > bytes::kTagControlLimit && !bytes::In(c, bytes::kNotInTagStart) &&
           !bytes::In(c, bytes::kTagEnds);
}
struct TagScreen {
    // Bit of first + 256 * second; the second half for end tags, whose
    // first two bytes after the '/' count.
    unsigned char bits[2 * 256 * 256 / 8] = {};
};
constexpr unsigned kEndTagPlane = 256 * 256;
constexpr TagScreen MakeTagScreen() {
    TagScreen screen;
    auto mark = [&screen](unsigned plane, unsigned first, unsigned second) {
        const unsigned index = plane + first + 256 * second;
        screen.bits[index / 8] |= static_cast<unsigned char>(1u << (index % 8));
    };
    // The pairs a text starts with, letters in any case (a lower-case
    // letter and its capital; any second byte after a one-byte text).
    auto markStart = [&mark](unsigned plane, const char* text) {
        const unsigned char first = static_cast<unsigned char>(text[0]);
        const unsigned char second = static_cast<unsigned char>(text[1]);
        const unsigned firstCase[2] = {first, bytes::Capital(first)};
        const unsigned secondCase[2] = {second, bytes::Capital(second)};
        for (const unsigned f : firstCase) {
            if (second == '\0') {
                for (unsigned other = 0; other < 256; ++other)
                    mark(plane, f, other);
                continue;
            }
            for (const unsigned s : secondCase)
                mark(plane, f, s);
        }
    };
    // The first bytes of the rules and declaring tags (not end tags).
    bool beginsRule[256] = {};
    for (const Rule& rule : kRules)
        beginsRule[static_cast<unsigned char>(rule.prefix[0])] = true;
    for (const auto& word : bytes::kDeclaringTags)
        beginsRule[static_cast<unsigned char>(word[0])] = true;
    for (unsigned c = 0; c < 256; ++c) {
        if (JoinsStartPlainly(static_cast<unsigned char>(c)))
            continue;
        // After one plain byte, the start goes on past white space ("b r"
        // is "br"), which matters only when a rule starts with that byte;
        // a tag that ends or restarts there ("<b>") has that byte for its
        // whole start: only a one-byte rule, marked below, can match it.
        // A block name ends at the white space: only a one-letter name,
        // marked below, can be it.
        const bool ends = bytes::In(static_cast<unsigned char>(c), bytes::kTagEnds);
        for (unsigned other = 0; other < 256; ++other) {
            mark(0, c, other);
            if (!JoinsStartPlainly(static_cast<unsigned char>(other)) ||
                (!ends && beginsRule[bytes::FoldCase(static_cast<unsigned char>(other))]))
                mark(0, other, c);
            // After a '/', the same: "/>" and "/<" need nothing.
            if (!ends)
                mark(kEndTagPlane, c, other);
        }
    }
    for (const Rule& rule : kRules) {
        if (rule.prefix[0] != '/') {
            markStart(0, rule.prefix);
            continue;
        }
        markStart(kEndTagPlane, rule.prefix + 1);
        // "/t r": the start goes on after the white space.
        const unsigned char letter = static_cast<unsigned char>(rule.prefix[1]);
        for (unsigned c = 0; c < 256; ++c)
            if (!JoinsStartPlainly(static_cast<unsigned char>(c)) &&
                !bytes::In(static_cast<unsigned char>(c), bytes::kTagEnds)) {
                mark(kEndTagPlane, letter, c);
                mark(kEndTagPlane, bytes::Capital(letter), c);
            }
    }
    for (const auto& word : bytes::kDeclaringTags)
        markStart(0, word);
    for (const char* name : kBlockNames) {
        markStart(0, name);
        markStart(kEndTagPlane, name);
    }
    return screen;
}
constexpr TagScreen kScreen = MakeTagScreen();
static_assert(bytes::kDeclaringTags[0][0] != '/' && bytes::kDeclaringTags[1][0] != '/',
              "declaring tags are no end tags");

// Whether the tag whose bytes start at `tag` (three of them readable) may
// need its rules looked at.
MORVANE_INLINE bool MayNeedRules(const char* tag) {
    const unsigned endTag = tag[0] == '/';
    const unsigned index = simd::LoadPair(tag + endTag) + kEndTagPlane * endTag;
    return (kScreen.bits[index / 8] >> (index % 8)) & 1;
}

// The same screen for many tags at once, as classes of single bytes: a
// start tag may need its rules when the class of its first byte and the
// class of its second share a bit; an end tag, when the classes of the two
// bytes after its '/' do (the second set of tables). Bit 0: the first byte
// does not simply join the start (any second byte); bit 1: the second does
// not, and is no '<' or '>', after a first byte that a rule starts with;
// the other bits stand for the rules, declaring tags and block names,
// grouped by their first letter. When there are more first letters than
// bits, the groups whose second letters differ least share a bit. The
// classes let by every tag the screen lets by, and a few more.
struct PairClasses {
    unsigned char first[2][256] = {};  // [0] start tags, [1] end tags
    unsigned char second[2][256] = {}; // the same
};
struct ByteSet {
    uint64_t word[4] = {};
};
constexpr unsigned CountBits(uint64_t w) {
    w = w - ((w >> 1) & 0x5555555555555555u);
    w = (w & 0x3333333333333333u) + ((w >> 2) & 0x3333333333333333u);
    w = (w + (w >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
    return static_cast<unsigned>((w * 0x0101010101010101u) >> 56);
}
// How many bytes of `b` are not in `a`.
constexpr unsigned CountMissing(const ByteSet& a, const ByteSet& b) {
    unsigned n = 0;
    for (unsigned i = 0; i < 4; ++i)
        n += CountBits(b.word[i] & ~a.word[i]);
    return n;
}
constexpr PairClasses MakePairClasses() {
    PairClasses classes;
    constexpr unsigned kFirstGroupBit = 2;
    constexpr unsigned kGroupBits = 8 - kFirstGroupBit;
    bool beginsRule[2][256] = {}; // a start's first letter, folded
    for (const Rule& rule : kRules) {
        if (rule.prefix[0] == '/')
            beginsRule[1][static_cast<unsigned char>(rule.prefix[1])] = true;
        else
            beginsRule[0][static_cast<unsigned char>(rule.prefix[0])] = true;
    }
    for (const auto& word : bytes::kDeclaringTags)
        beginsRule[0][static_cast<unsigned char>(word[0])] = true;
    for (unsigned plane = 0; plane < 2; ++plane) {
        // The second bytes that may follow each first letter.
        ByteSet follows[256] = {};
        bool used[256] = {};
        auto addStart = [&](const char* text) {
            const unsigned char first = static_cast<unsigned char>(text[0]);
            used[first] = true;
            for (unsigned c = 0; c < 256; ++c)
                if (text[1] == '\0' || bytes::FoldCase(static_cast<unsigned char>(c)) ==
                                           static_cast<unsigned char>(text[1]))
                    follows[first].word[c / 64] |= uint64_t{1} << (c % 64);
        };
        for (const Rule& rule : kRules)
            if ((rule.prefix[0] == '/') == (plane == 1))
                addStart(rule.prefix + plane);
        if (plane == 0)
            for (const auto& word : bytes::kDeclaringTags)
                addStart(word);
        for (const char* name : kBlockNames)
            addStart(name);
        // One group a letter, then the two whose merging lets by the fewest
        // pairs more are merged, until the groups fit the bits.
        unsigned char groupOf[256] = {};
        ByteSet groupFollows[256] = {};
        unsigned groupSize[256] = {};
        bool alive[256] = {};
        unsigned groups = 0;
        for (unsigned c = 0; c < 256; ++c)
            if (used[c]) {
                groupOf[c] = static_cast<unsigned char>(c);
                groupFollows[c] = follows[c];
                groupSize[c] = 1;
                alive[c] = true;
                ++groups;
            }
        for (; groups > kGroupBits; --groups) {
            unsigned best = ~0u, into = 0, from = 0;
            for (unsigned g = 0; g < 256; ++g)
                for (unsigned h = g + 1; h < 256 && alive[g]; ++h) {
                    if (!alive[h])
                        continue;
                    const unsigned cost =
                        groupSize[g] * CountMissing(groupFollows[g], groupFollows[h]) +
                        groupSize[h] * CountMissing(groupFollows[h], groupFollows[g]);
                    if (cost < best) {
                        best = cost;
                        into = g;
                        from = h;
                    }
                }
            for (unsigned i = 0; i < 4; ++i)
                groupFollows[into].word[i] |= groupFollows[from].word[i];
            groupSize[into] += groupSize[from];
            alive[from] = false;
            for (unsigned c = 0; c < 256; ++c)
                if (used[c] && groupOf[c] == from)
                    groupOf[c] = static_cast<unsigned char>(into);
        }
        unsigned char bitOf[256] = {};
        unsigned bits = 0;
        for (unsigned g = 0; g < 256; ++g)
            if (alive[g])
                bitOf[g] = static_cast<unsigned char>(1u << (kFirstGroupBit + bits++));
        for (unsigned c = 0; c < 256; ++c) {
            const unsigned char folded = bytes::FoldCase(static_cast<unsigned char>(c));
            if (used[folded])
                classes.first[plane][c] |= bitOf[groupOf[folded]];
            for (unsigned g = 0; g < 256; ++g)
                if (alive[g] && ((groupFollows[g].word[c / 64] >> (c % 64)) & 1) != 0)
                    classes.second[plane][c] |= bitOf[g];
            const bool plain = JoinsStartPlainly(static_cast<unsigned char>(c));
            const bool ends = bytes::In(static_cast<unsigned char>(c), bytes::kTagEnds);
            classes.second[plane][c] |= 1u;
            if (!plain && (plane == 0 || !ends))
                classes.first[plane][c] |= 1u;
            if (beginsRule[plane][folded])
                classes.first[plane][c] |= 2u;
            if (!plain && !ends)
                classes.second[plane][c] |= 2u;
        }
    }
    return classes;
}
constexpr PairClasses kPairClasses = MakePairClasses();

// Bytes of 0x80 and above all have the same classes, so vector code looks
// up only the first 128.
constexpr bool HighBytesAlike() {
    for (unsigned plane = 0; plane < 2; ++plane)
        for (unsigned c = 0x80; c < 256; ++c)
            if (kPairClasses.first[plane][c] != kPairClasses.first[plane][0x80] ||
                kPairClasses.second[plane][c] != kPairClasses.second[plane][0x80])
                return false;
    return true;
}
static_assert(HighBytesAlike(), "the classes of high bytes are looked up as one");

// Every tag the screen lets by, the classes let by.
constexpr bool ClassesCoverScreen() {
    for (unsigned first = 0; first < 256; ++first)
        for (unsigned second = 0; second < 256; ++second) {
            const unsigned index = first + 256 * second;
            if (first != '/' && ((kScreen.bits[index / 8] >> (index % 8)) & 1) != 0 &&
                (kPairClasses.first[0][first] & kPairClasses.second[0][second]) == 0)
                return false;
            const unsigned endTag = kEndTagPlane + index;
            if (((kScreen.bits[endTag / 8] >> (endTag % 8)) & 1) != 0 &&
                (kPairClasses.first[1][first] & kPairClasses.second[1][second]) == 0)
                return false;
        }
    return true;
}
static_assert(ClassesCoverScreen(), "the byte classes must let by every tag the screen does");

// Decides which rule a tag's start matches when its first `known` bytes are
// in `start` (the rest zero). `complete` says the start has no more bytes
// (the tag ended, or kPrefix bytes are known). Returns the rule's index,
// kNoRule, or kUndecided when a rule that agrees so far needs more bytes.
MORVANE_INLINE int DecideRule(uint64_t start, size_t known, bool complete) {
    if (known >= kPrefix)
        complete = true;
    if (known == 0)
        return complete ? kNoRule : kUndecided;
    // With two bytes known, or a tag that has ended, the first two bytes
    // (the second possibly zero) pick the candidates; with one byte of a
    // tag that goes on, every rule starting with it.
    const unsigned first = static_cast<unsigned>(start & 0xFF);
    unsigned candidates = kLookup.rules[kLookup.row[first]][(start >> 8) & 0xFF];
    if (known == 1 && !complete)
        candidates = kLookup.byFirst[first];
    if (candidates == 0)
        return kNoRule;
    const uint64_t knownMask = known >= 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * known)) - 1;
    for (; candidates != 0; candidates &= candidates - 1) {
        const size_t r = simd::LowestBit(candidates);
        const PackedRule& rule = kPacked.rule[r];
        if (((start ^ rule.value) & rule.mask & knownMask) != 0)
            continue; // disagrees with what is known
        if (rule.length <= known)
            return static_cast<int>(r);
        if (!complete)
            return kUndecided;
    }
    return kNoRule;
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

} // namespace tags
