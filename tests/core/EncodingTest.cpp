/*
 * Tests EncodingFromLabel and EncodingName. The label table covers ASCII-only case folding,
 * trimming of five whitespace characters, exact whole-label matching, and lookups that fail
 * without touching their output. A name table, checked at compile time against kEncodingCount,
 * pins each encoding's name and requires each name except "replacement" to be a label of its own
 * encoding.
 */
#include <gtest/gtest.h>

#include <string>

#include "Encoding.h"

namespace {

// `expected` is read only when `known` is true.
struct LabelCase {
    const char* name;
    std::string label;
    bool known;
    Encoding expected;
};

const LabelCase kLabelCases[] = {
    {"Name", "utf-8", true, Encoding::Utf8},
    {"UpperCase", "UTF-8", true, Encoding::Utf8},
    {"MixedCase", "Shift_JIS", true, Encoding::ShiftJis},
    {"OtherLabelOfSameEncoding", "x-sjis", true, Encoding::ShiftJis},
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

// Each row must return exactly `known`. Known rows are compared by name strings, so a failure
// prints names rather than enum numbers.
TEST_P(EncodingLabel, LookUp) {
    const LabelCase& c = GetParam();
    // Starts at XUserDefined, which no row expects, so a failed lookup that wrote its result would
    // be caught.
    Encoding found = Encoding::XUserDefined;
    ASSERT_EQ(EncodingFromLabel(c.label, found), c.known);
    if (c.known) {
        EXPECT_STREQ(EncodingName(found), EncodingName(c.expected));
    } else {
        EXPECT_EQ(found, Encoding::XUserDefined) << "a failed lookup changed its result";
    }
}

// Rows are named by their `name` field, which must be a unique identifier.
INSTANTIATE_TEST_SUITE_P(Labels, EncodingLabel, ::testing::ValuesIn(kLabelCases),
                         [](const ::testing::TestParamInfo<LabelCase>& p) { return p.param.name; });

struct NameCase {
    Encoding encoding;
    const char* name;
};

// Every encoding and the Standard's name for it.
const NameCase kNames[] = {
    {Encoding::Utf8, "utf-8"},
    {Encoding::Ibm866, "ibm866"},
    {Encoding::Iso8859_2, "iso-8859-2"},
    {Encoding::Iso8859_3, "iso-8859-3"},
    {Encoding::Iso8859_4, "iso-8859-4"},
    {Encoding::Iso8859_5, "iso-8859-5"},
    {Encoding::Iso8859_6, "iso-8859-6"},
    {Encoding::Iso8859_7, "iso-8859-7"},
    {Encoding::Iso8859_8, "iso-8859-8"},
    {Encoding::Iso8859_8_I, "iso-8859-8-i"},
    {Encoding::Iso8859_10, "iso-8859-10"},
    {Encoding::Iso8859_13, "iso-8859-13"},
    {Encoding::Iso8859_14, "iso-8859-14"},
    {Encoding::Iso8859_15, "iso-8859-15"},
    {Encoding::Iso8859_16, "iso-8859-16"},
    {Encoding::Koi8_R, "koi8-r"},
    {Encoding::Koi8_U, "koi8-u"},
    {Encoding::Macintosh, "macintosh"},
    {Encoding::Windows874, "windows-874"},
    {Encoding::Windows1250, "windows-1250"},
    {Encoding::Windows1251, "windows-1251"},
    {Encoding::Windows1252, "windows-1252"},
    {Encoding::Windows1253, "windows-1253"},
    {Encoding::Windows1254, "windows-1254"},
    {Encoding::Windows1255, "windows-1255"},
    {Encoding::Windows1256, "windows-1256"},
    {Encoding::Windows1257, "windows-1257"},
    {Encoding::Windows1258, "windows-1258"},
    {Encoding::XMacCyrillic, "x-mac-cyrillic"},
    {Encoding::Gbk, "gbk"},
    {Encoding::Gb18030, "gb18030"},
    {Encoding::Big5, "big5"},
    {Encoding::EucJp, "euc-jp"},
    {Encoding::Iso2022Jp, "iso-2022-jp"},
    {Encoding::ShiftJis, "shift_jis"},
    {Encoding::EucKr, "euc-kr"},
    {Encoding::Replacement, "replacement"},
    {Encoding::Utf16Be, "utf-16be"},
    {Encoding::Utf16Le, "utf-16le"},
    {Encoding::XUserDefined, "x-user-defined"},
};
// Compile-time check that the table has one row per counted encoding; adding an encoding without a
// row stops the build.
static_assert(sizeof(kNames) / sizeof(kNames[0]) == kEncodingCount, "every encoding is named");

TEST(EncodingName, EveryEncodingHasItsName) {
    // Compared as C strings by content, not by pointer.
    for (const NameCase& c : kNames)
        EXPECT_STREQ(EncodingName(c.encoding), c.name);
}

// Each name is also a label of its own encoding, so a name written back into
// a page or given on a command line is understood; "replacement" is the one
// name no page can choose.
TEST(EncodingName, NameIsALabelOfItsEncoding) {
    for (const NameCase& c : kNames) {
        Encoding found = Encoding::Utf8;
        bool known = EncodingFromLabel(c.name, found);
        // "replacement" names an encoding but is not a label, so the lookup must fail and there is
        // nothing to compare.
        if (c.encoding == Encoding::Replacement) {
            EXPECT_FALSE(known);
            continue;
        }
        EXPECT_TRUE(known) << c.name;
        EXPECT_EQ(found, c.encoding) << c.name;
    }
}

} // namespace
