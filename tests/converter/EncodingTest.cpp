/*
 * Checks the mapping from encoding labels to encodings, and the name each encoding reports. The
 * table-driven test runs `EncodingFromLabel` on each label. A known label must resolve to the
 * expected encoding. An unknown label must return false and leave its output argument untouched. A
 * second pass feeds every encoding's own name back through the lookup, so names and labels must
 * agree.
 */
#include <gtest/gtest.h>

#include <string>

#include "Encoding.h"

namespace {

// One lookup case: `name` is the suffix of the generated test name, and `expected` is read only
// when `known` is true.
struct LabelCase {
    const char* name;
    std::string label;
    bool known;
    Encoding expected;
};

// Known labels are looked up after trimming tab, LF, FF, CR and space and folding ASCII letters
// only; anything else that differs, such as vertical tab, NBSP or an embedded NUL, makes the label
// unknown.
const LabelCase kLabelCases[] = {
    {"Name", "utf-8", true, Encoding::Utf8},
    {"UpperCase", "UTF-8", true, Encoding::Utf8},
    {"MixedCase", "Shift_JIS", true, Encoding::ShiftJis},
    {"OtherLabelOfSameEncoding", "x-sjis", true, Encoding::ShiftJis},
    {"Sjis", "sjis", true, Encoding::ShiftJis},
    {"Utf8WithoutHyphen", "utf8", true, Encoding::Utf8},
    {"FirstLabel", "866", true, Encoding::Ibm866},
    {"LastLabel", "x-x-big5", true, Encoding::Big5},
    {"LongestLabel", "iso_8859-8:1988", true, Encoding::Iso8859_8},
    {"LatinOneIsWindows1252", "ISO-8859-1", true, Encoding::Windows1252},
    {"AsciiIsWindows1252", "us-ascii", true, Encoding::Windows1252},
    {"Latin1IsWindows1252", "latin1", true, Encoding::Windows1252},
    {"Gb2312IsGbk", "GB2312", true, Encoding::Gbk},
    {"KsIsEucKr", "ks_c_5601-1987", true, Encoding::EucKr},
    {"ReplacementLabel", "iso-2022-kr", true, Encoding::Replacement},
    {"Utf16IsLittleEndian", "utf-16", true, Encoding::Utf16Le},
    {"LogicalHebrew", "csISO88598I", true, Encoding::Iso8859_8_I},
    {"TrimmedSpaces", "  koi8-r  ", true, Encoding::Koi8_R},
    {"TrimmedEveryKindOfSpace", "\t\n\f\r windows-1251\r\n", true, Encoding::Windows1251},
    {"Colon", "iso_8859-2:1987", true, Encoding::Iso8859_2},
    // Not labels.
    {"Empty", "", false, Encoding::Utf8},
    {"OnlySpaces", " \t ", false, Encoding::Utf8},
    {"Unknown", "utf-9", false, Encoding::Utf8},
    {"Prefix", "utf", false, Encoding::Utf8},
    {"LongerThanAnyLabel", "windows-1252windows-1252", false, Encoding::Utf8},
    {"ReplacementIsNoLabel", "replacement", false, Encoding::Utf8},
    {"InnerSpace", "utf -8", false, Encoding::Utf8},
    {"VerticalTabNotTrimmed", "\vutf-8", false, Encoding::Utf8},
    {"NoBreakSpaceNotTrimmed", "\xA0utf-8", false, Encoding::Utf8},
    {"NonAsciiLetterDoesNotFold", "utf\xC4\xB1-8", false, Encoding::Utf8},
    {"EmbeddedNul", std::string("utf-8\0", 6), false, Encoding::Utf8},
    // Kelvin sign: its Unicode lower case is 'k', but only ASCII folds.
    {"KelvinSignIsNotK", "\xE2\x84\xAAoi8-r", false, Encoding::Utf8},
};

class EncodingLabel : public ::testing::TestWithParam<LabelCase> {};

TEST_P(EncodingLabel, LookUp) {
    const LabelCase& c = GetParam();
    // No label in the table maps to XUserDefined, so it marks the output as not yet written; the
    // else branch relies on this to catch a failed lookup that still assigns.
    Encoding found = Encoding::XUserDefined;
    ASSERT_EQ(EncodingFromLabel(c.label, found), c.known);
    if (c.known) {
        // Encodings are compared through their names, so a mismatch prints both names.
        EXPECT_STREQ(EncodingName(found), EncodingName(c.expected));
    } else {
        EXPECT_EQ(found, Encoding::XUserDefined) << "a failed lookup changed its result";
    }
}

// Each case's `name` becomes the test name, so names must stay unique and use only letters, digits
// and underscores, as gtest requires.
INSTANTIATE_TEST_SUITE_P(Labels, EncodingLabel, ::testing::ValuesIn(kLabelCases),
                         [](const ::testing::TestParamInfo<LabelCase>& p) { return p.param.name; });

struct NameCase {
    Encoding encoding;
    const char* name;
};

// A few of the Standard's names, as the Standard spells them.
const NameCase kNames[] = {
    {Encoding::Utf8, "utf-8"},
    {Encoding::Windows1252, "windows-1252"},
    {Encoding::ShiftJis, "shift_jis"},
    {Encoding::Iso8859_8_I, "iso-8859-8-i"},
    {Encoding::XMacCyrillic, "x-mac-cyrillic"},
    {Encoding::Gb18030, "gb18030"},
    {Encoding::Replacement, "replacement"},
    {Encoding::Utf16Le, "utf-16le"},
    {Encoding::XUserDefined, "x-user-defined"},
};

TEST(EncodingName, KnownNames) {
    for (const NameCase& c : kNames)
        EXPECT_STREQ(EncodingName(c.encoding), c.name);
}

// Each name is also a label of its own encoding, so a name written back into
// a page or given on a command line is understood; "replacement" is the one
// name no page can choose.
TEST(EncodingName, NameIsALabelOfItsEncoding) {
    // Casting 0 through kEncodingCount-1 to Encoding visits every encoding only if the enumerators
    // are numbered from 0 with no gaps.
    for (size_t i = 0; i < kEncodingCount; ++i) {
        const Encoding encoding = static_cast<Encoding>(i);
        const std::string name = EncodingName(encoding);
        ASSERT_FALSE(name.empty()) << "encoding " << i << " has no name";
        Encoding found = Encoding::Utf8;
        bool known = EncodingFromLabel(name, found);
        // "replacement" is the one name the lookup rejects, matching the ReplacementIsNoLabel
        // case, so the equality check is skipped for it.
        if (encoding == Encoding::Replacement) {
            EXPECT_FALSE(known);
            continue;
        }
        EXPECT_TRUE(known) << name;
        EXPECT_EQ(found, encoding) << name;
    }
}

} // namespace
