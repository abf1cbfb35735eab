/*
 * Checks DecideEncoding, which picks one encoding for a page from the bytes within its first
 * kEncodingBlock. The evidence goes by rank: a byte order mark, then a declaration, then the
 * caller's choice, then whether the bytes are well-formed UTF-8, with the legacy encoding passed
 * in as the fallback. WellFormedUtf8Length is checked at the edges of each UTF-8 byte range. Whole
 * pages then go through ConvertHtmlText with SystemCharacterEncoder in both engines, to show that
 * every reference on a page is written in the one decided encoding.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "SystemCharacterEncoder.h"
#include "EncodingSniff.h"
#include "HtmlTextConverter.h"

namespace {

// One block of ASCII. Its substrings and extensions place a character or declaration just before,
// across or after the block's end.
const std::string kAscii64k(kEncodingBlock, 'a');

// endOfInput tells DecideEncoding whether the bytes given are all of the input. It decides whether
// a UTF-8 character cut at the end is taken as whole.
struct DecideCase {
    const char* name;
    std::string html;
    Encoding expected;
    EncodingEvidence evidence;
    bool endOfInput = true;
    std::optional<Encoding> chosen = std::nullopt;
};

// The legacy encoding is windows-1250 here, so that a page that fell back
// to it cannot pass for one that was read as windows-1252.
const DecideCase kDecideCases[] = {
    {"Empty", "", Encoding::Utf8, EncodingEvidence::Utf8Bytes},
    {"AllAscii", "<p>caf&eacute;</p>", Encoding::Utf8, EncodingEvidence::Utf8Bytes},
    {"Utf8Bytes", "<p>caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF", Encoding::Utf8,
     EncodingEvidence::Utf8Bytes},
    {"Windows1252Bytes", "<p>caf\xE9 &eacute;t&eacute;</p>", Encoding::Windows1250,
     EncodingEvidence::LegacyBytes},
    {"Utf8ThenOneWindows1252Byte", "caf\xC3\xA9 caf\xE9", Encoding::Windows1250,
     EncodingEvidence::LegacyBytes},
    {"LoneContinuationByte", "a\x80", Encoding::Windows1250, EncodingEvidence::LegacyBytes},
    {"LeadWithoutContinuation", "\xC3(", Encoding::Windows1250, EncodingEvidence::LegacyBytes},
    {"OverlongTwoBytes", "\xC0\xAF", Encoding::Windows1250, EncodingEvidence::LegacyBytes},
    {"OverlongThreeBytes", "\xE0\x80\xAF", Encoding::Windows1250, EncodingEvidence::LegacyBytes},
    {"OverlongFourBytes", "\xF0\x80\x80\xAF", Encoding::Windows1250, EncodingEvidence::LegacyBytes},
    {"Surrogate", "\xED\xA0\x80", Encoding::Windows1250, EncodingEvidence::LegacyBytes},
    {"BeyondUnicode", "\xF4\x90\x80\x80", Encoding::Windows1250, EncodingEvidence::LegacyBytes},
    {"NoSuchLeadByte", "\xF5\x80\x80\x80", Encoding::Windows1250, EncodingEvidence::LegacyBytes},
    // A character cut where the first block ends is taken as whole; one cut
    // where the input ends is not.
    {"Utf8CutAt64k", kAscii64k.substr(2) + "\xE2\x82", Encoding::Utf8, EncodingEvidence::Utf8Bytes,
     false},
    {"Utf8CutAt64kOfALongerRead", kAscii64k.substr(2) + "\xE2\x82\xAC and more", Encoding::Utf8,
     EncodingEvidence::Utf8Bytes},
    {"Utf8CutWhereTheInputEnds", "caf\xC3", Encoding::Windows1250, EncodingEvidence::LegacyBytes},
    {"BytesAfter64kNotLookedAt", kAscii64k + "caf\xE9", Encoding::Utf8,
     EncodingEvidence::Utf8Bytes},
    {"ByteOrderMark", "\xEF\xBB\xBF<meta charset=latin1>caf\xE9", Encoding::Utf8,
     EncodingEvidence::ByteOrderMark, true, Encoding::Windows1250},
    {"DeclarationAfterAReference", "<title>Caf&eacute;</title><meta charset=\"windows-1252\">",
     Encoding::Windows1252, EncodingEvidence::Declaration},
    {"DeclarationOverUtf8Bytes", "<meta charset=koi8-r>caf\xC3\xA9", Encoding::Koi8_R,
     EncodingEvidence::Declaration},
    {"XmlDeclaration", "<?xml version=\"1.0\" encoding=\"iso-8859-2\"?>", Encoding::Iso8859_2,
     EncodingEvidence::Declaration},
    {"DeclarationInScriptAndComment", "<script>if (a<b) x()</script><!-- <meta charset=koi8-u> -->",
     Encoding::Koi8_U, EncodingEvidence::Declaration},
    {"UnknownLabelThenAKnownOne", "<meta charset=bogus><meta charset=latin1>",
     Encoding::Windows1252, EncodingEvidence::Declaration},
    {"RestartedTagDeclaresNothing", "<meta charset=latin1<b>", Encoding::Utf8,
     EncodingEvidence::Utf8Bytes},
    {"TagRestartedByADeclaration", "<a title='<meta charset=latin1>'>", Encoding::Windows1252,
     EncodingEvidence::Declaration},
    {"SpaceBeforeMetaDeclaresNothing", "< meta charset=latin1>", Encoding::Utf8,
     EncodingEvidence::Utf8Bytes},
    {"OnlyTheFirst1024BytesOfATag",
     "<meta " + std::string(HtmlTextConverter::kMaxDeclaration, ' ') + "charset=latin1>",
     Encoding::Utf8, EncodingEvidence::Utf8Bytes},
    {"DeclarationAfter64k", kAscii64k + "<meta charset=koi8-r>", Encoding::Utf8,
     EncodingEvidence::Utf8Bytes},
    {"DeclarationEndingAfter64k", kAscii64k.substr(10) + "<meta charset=koi8-r>", Encoding::Utf8,
     EncodingEvidence::Utf8Bytes},
    {"DeclarationCutByTheInputsEnd", "<meta charset=koi8-r", Encoding::Utf8,
     EncodingEvidence::Utf8Bytes},
    {"ChosenOverWindows1252Bytes", "caf\xE9", Encoding::Iso8859_15, EncodingEvidence::Chosen, true,
     Encoding::Iso8859_15},
    {"ChosenOverUtf8Bytes", "caf\xC3\xA9", Encoding::Iso8859_15, EncodingEvidence::Chosen, true,
     Encoding::Iso8859_15},
    {"DeclarationOverChosen", "<meta charset=utf-8>caf\xE9", Encoding::Utf8,
     EncodingEvidence::Declaration, true, Encoding::Iso8859_15},
};

class DecideEncodingCases : public ::testing::TestWithParam<DecideCase> {};

TEST_P(DecideEncodingCases, FirstEvidenceWins) {
    const DecideCase& c = GetParam();
    // The legacy fallback is Windows1250, so a result of Windows1250 can only come from the
    // fallback, never from a declaration or a choice in these cases.
    const EncodingDecision decision =
        DecideEncoding(c.html.data(), c.html.size(), c.endOfInput, c.chosen, Encoding::Windows1250);
    // Compares names rather than enum values, so a failure prints readable encodings.
    EXPECT_EQ(EncodingName(decision.encoding), std::string(EncodingName(c.expected)));
    EXPECT_EQ(static_cast<int>(decision.evidence), static_cast<int>(c.evidence));
    // Only a byte order mark or a declaration settles the encoding. A choice and byte evidence
    // leave it open for a later declaration, as the whole-page cases below show.
    EXPECT_EQ(decision.Settled(), c.evidence == EncodingEvidence::ByteOrderMark ||
                                      c.evidence == EncodingEvidence::Declaration);
}

INSTANTIATE_TEST_SUITE_P(Html, DecideEncodingCases, ::testing::ValuesIn(kDecideCases),
                         [](const ::testing::TestParamInfo<DecideCase>& p) {
                             return p.param.name;
                         });

// Where well-formed UTF-8 ends, at the edges of each byte range and after
// runs of ASCII that the eight-byte step passes over.
TEST(WellFormedUtf8, LengthOfTheWellFormedStart) {
    // length is the expected well-formed prefix. cutAtEnd counts a sequence cut off by the end as
    // whole, so "abc" plus three bytes of a four-byte character gives 6 when it is true and 3 when
    // it is false. A wrong last byte still stops at 3.
    const struct {
        std::string bytes;
        size_t length;
        bool cutAtEnd;
    } cases[] = {
        {"\xC2\x80\xDF\xBF", 4, false},
        {"\xC1\xBF", 0, false},
        {"\xE0\xA0\x80\xE0\x9F\xBF", 3, false},
        {"\xED\x9F\xBF\xED\xA0\x80", 3, false},
        {"\xEE\x80\x80\xEF\xBF\xBF", 6, false},
        {"\xF0\x90\x80\x80\xF0\x8F\xBF\xBF", 4, false},
        {"\xF4\x8F\xBF\xBF\xF4\x90\x80\x80", 4, false},
        {"\xE2\x82\xAC\xE2\x28\xAC", 3, false},
        {"0123456789abcdef\xFF", 16, false},
        {"0123456789abcde\xC3\xA9xyz\xE9", 20, false},
        {"abc\xF0\x9F\x98", 3, false},
        {"abc\xF0\x9F\x98", 6, true},
        {"abc\xF0\x9F\x28", 3, true},
    };
    // The ASCII cases check the fast step: 16 ASCII bytes then 0xFF give 16, and 15 ASCII bytes, a
    // two-byte character and "xyz" give 20, because the later 0xE9 has no continuation byte.
    for (const auto& c : cases)
        EXPECT_EQ(WellFormedUtf8Length(c.bytes.data(), c.bytes.size(), c.cutAtEnd), c.length)
            << ::testing::PrintToString(c.bytes);
}

struct ConvertCase {
    const char* name;
    std::string html;
    std::string text;
    std::optional<Encoding> chosen = std::nullopt;
};

// Whole pages, their encoding decided as for a file, with the legacy
// encoding windows-1252: every reference in one encoding.
const ConvertCase kConvertCases[] = {
    {"UndeclaredWindows1252Page", "<p>caf\xE9 &eacute;t&eacute;</p>", "\r\n\r\ncaf\xE9 \xE9t\xE9"},
    {"UndeclaredUtf8Page", "<p>caf\xC3\xA9 &eacute;t&eacute;</p>",
     "\r\n\r\ncaf\xC3\xA9 \xC3\xA9t\xC3\xA9"},
    {"AsciiPage", "caf&eacute;", "caf\xC3\xA9"},
    {"DeclarationDecidesFromTheFirstByte",
     "<title>Caf&eacute;</title><meta charset=\"windows-1252\">&eacute;", "Caf\xE9 \xE9"},
    {"LaterDeclarationsChangeNothing", "<meta charset=latin1>&eacute;<meta charset=utf-8>&eacute;",
     "\xE9\xE9"},
    {"DeclarationAfter64kSwitchesFromThere", kAscii64k + "&eacute;<meta charset=koi8-r>&#x416;",
     kAscii64k + "\xC3\xA9\xF6"},
    {"ChosenWhateverTheBytes", "caf\xC3\xA9 &eacute;", "caf\xC3\xA9 \xE9", Encoding::Windows1250},
    {"DeclarationAfter64kHoldsOverChosen", kAscii64k + "&eacute;<meta charset=utf-8>&eacute;",
     kAscii64k + "\xE9\xC3\xA9", Encoding::Windows1250},
};

class ConvertWithDecisionCases : public ::testing::TestWithParam<ConvertCase> {};

TEST_P(ConvertWithDecisionCases, OneEncodingPerPage) {
    const ConvertCase& c = GetParam();
    // Uses the platform's own tables, so these results depend on the system encoder knowing
    // windows-1252, windows-1250, koi8-r and UTF-8.
    SystemCharacterEncoder encoder;
    ConverterOptions options;
    options.encoder = &encoder;
    options.chosenEncoding = c.chosen;
    // With windows-1252 as the fallback, an undeclared page that is not UTF-8 writes its
    // references as single Latin-1 bytes.
    options.legacyEncoding = Encoding::Windows1252;
    // Both engines must give the same text. A declaration past the first block cannot decide from
    // the first byte, but switches the encoding from where it stands, even over a chosen one.
    for (bool byteRules : {false, true}) {
        options.byteRulesOnly = byteRules;
        EXPECT_EQ(ConvertHtmlText(c.html, options), c.text)
            << (byteRules ? "byte rules" : "fast engine");
    }
}

INSTANTIATE_TEST_SUITE_P(Html, ConvertWithDecisionCases, ::testing::ValuesIn(kConvertCases),
                         [](const ::testing::TestParamInfo<ConvertCase>& p) {
                             return p.param.name;
                         });

} // namespace
