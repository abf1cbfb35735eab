#include <gtest/gtest.h>

#include <string>

#include "CharacterReferences.h"

namespace {

struct NamedCase {
    const char* name;
    std::string reference;
    int count;
    char32_t first;
    char32_t second;
};

const NamedCase kNamedCases[] = {
    {"Letter", "eacute", 1, 0xE9, 0},
    {"UpperCaseLetter", "Eacute", 1, 0xC9, 0},
    {"AllCapitals", "AMP", 1, 0x26, 0},
    {"Nbsp", "nbsp", 1, 0xA0, 0},
    {"FirstName", "AElig", 1, 0xC6, 0},
    {"LastName", "zwnj", 1, 0x200C, 0},
    {"Digits", "frac12", 1, 0xBD, 0},
    {"BeyondBasicPlane", "Ascr", 1, 0x1D49C, 0},
    {"LongestName", "CounterClockwiseContourIntegral", 1, 0x2233, 0},
    {"TwoCodePoints", "NotEqualTilde", 2, 0x2242, 0x338},
    {"TwoLetters", "fjlig", 2, 0x66, 0x6A},
    {"TwoWithVariationSelector", "lvertneqq", 2, 0x2268, 0xFE00},
    {"TwoFromOtherPlane", "nvlt", 2, 0x3C, 0x20D2},
    // Names differ by case: each is its own character, or none.
    {"LowerCaseOfAllCapitals", "amp", 1, 0x26, 0},
    {"CaseMatters", "Amp", 0, 0, 0},
    {"NoUpperCaseNbsp", "NBSP", 0, 0, 0},
    {"NoUpperCaseEacute", "EACUTE", 0, 0, 0},
    // Not names.
    {"Empty", "", 0, 0, 0},
    {"Unknown", "foo", 0, 0, 0},
    {"PrefixOfName", "eacut", 0, 0, 0},
    {"NameWithExtraLetter", "eacutee", 0, 0, 0},
    {"LongerThanAnyName", "CounterClockwiseContourIntegralX", 0, 0, 0},
    {"WithSemicolon", "eacute;", 0, 0, 0},
    {"WithAmpersand", "&eacute", 0, 0, 0},
    {"Numeric", "#233", 0, 0, 0},
    {"EmbeddedNul", std::string("amp\0", 4), 0, 0, 0},
    // Browsers read the 106 old names that may go without ';' also as the
    // start of a longer word ("&notit;" as U+00AC and "it;"). Here a name is
    // the whole word, so these are no names.
    {"OldNameFollowedByLetters", "notit", 0, 0, 0},
    {"OldNameFollowedByDigits", "copy2026", 0, 0, 0},
    {"AmpFollowedByName", "ampeacute", 0, 0, 0},
};

class NamedReference : public ::testing::TestWithParam<NamedCase> {};

TEST_P(NamedReference, LookUp) {
    const NamedCase& c = GetParam();
    char32_t points[2] = {0xDEAD, 0xDEAD};
    ASSERT_EQ(LookUpNamedReference(c.reference, points), c.count);
    if (c.count >= 1) {
        EXPECT_EQ(points[0], c.first);
    }
    if (c.count == 2) {
        EXPECT_EQ(points[1], c.second);
    } else {
        EXPECT_EQ(points[1], char32_t(0xDEAD)) << "a second code point was written";
    }
}

INSTANTIATE_TEST_SUITE_P(Names, NamedReference, ::testing::ValuesIn(kNamedCases),
                         [](const ::testing::TestParamInfo<NamedCase>& p) { return p.param.name; });

// A numeric reference in 0x80 to 0x9F names the character windows-1252 has
// at that byte, as browsers read it: a handful of well-known ones, the
// range's two ends among them, and the five bytes windows-1252 leaves
// undefined, which stay as they are.
struct C1Case {
    unsigned long value;
    char32_t expected;
};
const C1Case kC1Cases[] = {
    {0x80, 0x20AC}, // EURO SIGN
    {0x85, 0x2026}, // HORIZONTAL ELLIPSIS
    {0x8A, 0x0160}, // LATIN CAPITAL LETTER S WITH CARON
    {0x92, 0x2019}, // RIGHT SINGLE QUOTATION MARK
    {0x93, 0x201C}, // LEFT DOUBLE QUOTATION MARK
    {0x96, 0x2013}, // EN DASH
    {0x97, 0x2014}, // EM DASH
    {0x99, 0x2122}, // TRADE MARK SIGN
    {0x9F, 0x0178}, // LATIN CAPITAL LETTER Y WITH DIAERESIS
    {0x81, 0x81},   {0x8D, 0x8D}, {0x8F, 0x8F}, {0x90, 0x90}, {0x9D, 0x9D},
};

TEST(NumericReference, ControlRangeReadAsWindows1252) {
    for (const C1Case& c : kC1Cases)
        EXPECT_EQ(NumericReferenceCharacter(c.value), c.expected) << std::hex << c.value;
}

TEST(NumericReference, OtherValuesUnchanged) {
    const unsigned long values[] = {0,        0x09,     0x41,         0x7F,        0xA0,
                                    0xE9,     0x2013,   0xD800,       0xFFFD,      0x1F600,
                                    0x10FFFF, 0x110000, 0xFFFFFFFEul, 0xFFFFFFFFul};
    for (unsigned long v : values)
        EXPECT_EQ(NumericReferenceCharacter(v), char32_t(v)) << std::hex << v;
}

// Where unsigned long is wider than char32_t (64-bit Linux), a value beyond
// it must not wrap around into a character: 2^32 + 'A' is not 'A'.
TEST(NumericReference, ValueBeyondChar32IsNoCharacter) {
    if (sizeof(unsigned long) <= 4)
        GTEST_SKIP() << "unsigned long holds no larger value";
    unsigned long long big = 0x100000041ull;
    EXPECT_EQ(NumericReferenceCharacter(static_cast<unsigned long>(big)), char32_t(0xFFFFFFFF));
}

} // namespace
