/*
 * Table-driven tests check the HTML-to-text converter. Each case is converted in one call, at
 * every two-way split and one byte at a time, so where the input is cut into chunks must never
 * change the output. A long pseudo-random input compares the block scanners with byte-at-a-time
 * feeding. A failing sink must stop the output after its first write and be reported by Feed,
 * Finish and Failed. Outside Windows, 256 MiB inputs check that peak memory barely grows.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HtmlTextConverter.h"

namespace {

// The name becomes the gtest parameter name, so it must be unique and made of letters, digits and
// underscores only.
struct Case {
    const char* name;
    std::string html;
    std::string text;
};

// Converts `html` fed as the given chunk sizes (the last chunk takes the rest).
std::string ConvertInChunks(const std::string& html, const std::vector<size_t>& cuts) {
    std::string text;
    // Appends every write to `text` and always reports success, so these conversions never stop
    // early.
    struct Sink : IByteSink {
        std::string* out;
        bool Write(const char* d, size_t n) override {
            out->append(d, n);
            return true;
        }
    } sink;
    sink.out = &text;
    HtmlTextConverter converter(sink);
    // The cuts are absolute offsets, ascending and at most html.size(); each Feed covers [at,
    // cut). For "abcd" with cuts {1, 3}, the chunks are "a", "bc" and then "d" from the final
    // Feed. A cut of 0 gives an empty first chunk.
    size_t at = 0;
    for (size_t cut : cuts) {
        converter.Feed(html.data() + at, cut - at);
        at = cut;
    }
    // This Feed is empty when the last cut equals the size. Finish comes after it, and cases such
    // as UnfinishedReferenceAtEnd expect any held bytes to be out by then.
    converter.Feed(html.data() + at, html.size() - at);
    converter.Finish();
    return text;
}

// Takes an explicit length so that a NUL byte stays in the string; the const char* constructor
// would stop at the first NUL.
std::string S(const char* bytes, size_t n) { return std::string(bytes, n); }

// Expected texts are exact bytes: line breaks come out as "\r\n", and inputs with a NUL go through
// S.
const Case kCases[] = {
    // A whole document: title, heading end, paragraph, collapsed spaces,
    // line break, references, and the final </html>.
    {"WholeDocument",
     "<html><head><title>T</title></head><body><p>Hello  world</p><br>Line&nbsp;two &amp; more; "
     "end</body></html>",
     "T\r\n\r\n\r\nHello world\r\nLine two & more; end\r\n"},
    {"Empty", "", ""},

    // Spaces, tabs and line ends.
    {"DoubleSpaceCollapses", "a  b", "a b"},
    {"LongSpaceRunCollapses", "a      b", "a b"},
    {"LeadingSpacesCollapse", "   a", " a"},
    {"TabEndsSpaceRun", "a \t b", "a  b"},
    {"LineEndEndsSpaceRun", "a \r\n b", "a  b"},
    {"LineEndsDropped", "a\r\nb", "ab"},
    {"TabDropped", "a\tb", "ab"},
    {"TagEndsSpaceRun", "x <b> y", "x  y"},
    {"SkippedContentKeepsNoSpaceRun", "a <style> </style> b", "a  b"},

    // Tag rules, folded to lower case and tested as prefixes, first match wins.
    {"ParagraphUpperCase", "<P CLASS=x>para", "\r\n\r\npara"},
    {"ListItems", "<li>one<li>two", "\r\none\r\ntwo"},
    {"TableRowEnd", "<td>a</td><td>b</td></tr>", "ab\r\n"},
    {"HeadingEnd", "<h1>T</h1>x", "T\r\nx"},
    {"HeadingEndWithSpace", "<h1>T</h1 >x", "T\r\nx"},
    {"BreakSelfClosing", "a<br/>b<br />c<BR>d", "a\r\nb\r\nc\r\nd"},
    {"ParamIsParagraph", "<param>", "\r\n\r\n"},
    {"LinkIsListItem", "<link rel=x>", "\r\n"},
    {"HeadEndAndHtmlEnd", "</head></html>", "\r\n\r\n"},
    {"EndParagraphWritesNothing", "a</p>b", "ab"},
    {"OtherTagsWriteNothing", "<b>a</b><td>b<div>c<>d<!doctype html>e", "abcde"},
    {"UnclosedTagDropped", "abc<p", "abc"},
    {"SecondOpenRestartsTag", "<a<b>c", "c"},
    {"CommentEndsAtFirstClose", "<!-- a > b -->d", " b -->d"},
    {"BareCloseIsText", "x > y", "x > y"},
    {"SemicolonIsText", "a;b", "a;b"},
    {"LongTagTestsOnlyItsStart",
     "<scriptlanguage=javascript type=text/javascript>x</script>y", "y"},
    {"LongOtherTag", "<a href=\"http://example.com/a/very/long/path?q=1\">t</a>", "t"},
    {"TagAttributesRunTogether", "<p class=x>y", "\r\n\r\ny"},
    {"ReferenceInsideTagIgnored", "<a href=x&y;z>t", "t"},

    // Preformatted stretches.
    {"Preformatted", "<pre>a  b\r\nc</pre>d  e", "a  b\r\ncd e"},
    {"PreformattedUpperCase", "<PRE>a  b</PRE>c  d", "a  bc d"},
    {"PreformattedDropsTabs", "<pre>\tx\t", "x"},
    {"PreformattedLineEndsInsideTag", "<pre>a <b\r\nc>d", "a \r\nd"},
    {"PrefaceTurnsOnPreformatted", "<preface>a  b", "a  b"},
    {"PreformattedReferenceSpace", "<pre>a&nbsp; b", "a  b"},

    // Script and style content.
    {"ScriptSkipped", "<script>if (a<b) x=1;</script>after", "after"},
    {"StyleSkipped", "<style>p{}</style>text", "text"},
    {"ScriptTagsStillTested", "<script>x='<br>'</script>", "\r\n"},
    {"EitherEndEndsEither", "<script>a</style>b", "b"},
    {"StylesIsStyle", "<styles>x</style>y", "y"},
    {"ScriptxIsScript", "<scriptx>a</scriptx>b", "b"},
    {"ReferencesInScriptDropped", "<script>&amp; &lt;</script>z", "z"},
    {"UnclosedScriptDropsRest", "a<script>b", "a"},

    // Character references.
    {"NoBreakSpace", "Line&nbsp;two", "Line two"},
    {"NoBreakSpaceStartsNoRun", "a&nbsp; b", "a  b"},
    {"SpacesAroundNoBreakSpace", "a &nbsp; b", "a   b"},
    {"NamesAreCaseSensitive", "&NBSP;x", "x"},
    {"Ampersand", "&amp;", "&"},
    {"GreaterThan", "&gt;", ">"},
    {"LessThanGreaterThan", "a &lt;b&gt; c", "a <b> c"},
    {"DecodedMarkupIsText", "&lt;br&gt;", "<br>"},
    {"Quotes", "&quot;&apos;", "\"'"},
    {"UnknownNameWritesNothing", "a&unknown;b", "ab"},
    {"EmptyReference", "a&;b", "ab"},
    {"Decimal", "&#65;&#066;", "AB"},
    {"Hexadecimal", "&#x41;&#X42;&#x7e;", "AB~"},
    {"NumericSpaces", "a&#32;&#160; b", "a   b"},
    {"NumericOutsidePrintable", "a&#31;&#127;&#9;&#200;b", "ab"},
    {"NumericTooLarge", "a&#99999999999999999999999999;b", "ab"},
    {"NumericMalformed", "a&#;&#x;&#12a;&#xg;b", "ab"},
    {"BareAmpersandKept", "AT&T rocks; yes", "AT&T rocks; yes"},
    {"AmpersandBeforeSpace", "a & b", "a & b"},
    {"AmpersandRestarts", "&&amp;", "&&"},
    {"AmpersandAbandonedByTag", "&lt<b>x", "&ltx"},
    {"AmpersandAbandonedByPunctuation", "&a-b;", "&a-b;"},
    {"AmpersandAbandonedByHighByte", "&\xC3\xA9;", "&\xC3\xA9;"},
    {"AmpersandAbandonedByLineEnd", "&amp\r\nx", "&ampx"},
    {"UnfinishedReferenceAtEnd", "x&amp", "x&amp"},
    {"ReferenceOf32BytesIsName", "a&abcdefghijklmnopqrstuvwxyzABCDEF;b", "ab"},
    {"ReferenceOf33BytesIsText", "a&abcdefghijklmnopqrstuvwxyzABCDEFG;b",
     "a&abcdefghijklmnopqrstuvwxyzABCDEFG;b"},
    {"ReferenceAfterParagraph", "<p>&nbsp;", "\r\n\r\n "},

    // Bytes are copied as they are.
    {"HighBytesCopied", "\x80\xff\xe3\x81\x82", "\x80\xff\xe3\x81\x82"},
    {"NulCopied", S("a\0b", 3), S("a\0b", 3)},
    {"AllPlainTextPasses", "Hello, world! (1+1=2) [ok] {x} 'q' \"d\" #5 @x ~y",
     "Hello, world! (1+1=2) [ok] {x} 'q' \"d\" #5 @x ~y"},
};

class ConverterCases : public ::testing::TestWithParam<Case> {};

// One call on the whole input, with no chunking.
TEST_P(ConverterCases, WholeInput) { EXPECT_EQ(ConvertHtmlText(GetParam().html), GetParam().text); }

// The output must not depend on where the input is split into chunks.
TEST_P(ConverterCases, EveryTwoWaySplit) {
    const Case& c = GetParam();
    // Cut runs from 0 through the size, so an empty first chunk and an empty last chunk are both
    // tried: a 4-byte input gives 5 conversions. ASSERT stops at the first bad split and reports
    // its offset.
    for (size_t cut = 0; cut <= c.html.size(); ++cut)
        ASSERT_EQ(ConvertInChunks(c.html, {cut}), c.text) << "split at " << cut;
}

TEST_P(ConverterCases, ByteByByte) {
    const Case& c = GetParam();
    std::vector<size_t> cuts;
    // Cuts 1 to size-1 make every chunk one byte long; an empty or 1-byte input has no cuts and is
    // fed whole.
    for (size_t i = 1; i < c.html.size(); ++i)
        cuts.push_back(i);
    EXPECT_EQ(ConvertInChunks(c.html, cuts), c.text);
}

INSTANTIATE_TEST_SUITE_P(Html, ConverterCases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& p) { return p.param.name; });

// Long runs go through the block scanners; they must agree with the
// byte-at-a-time rules at every position of a 16-byte block.
TEST(ConverterBlocks, LongRunsMatchByteByByte) {
    // Sixteen pieces mix text, whitespace, tags, references and multi-byte text; the 24-letter
    // attribute makes one tag longer than a 16-byte block.
    const std::string pieces[] = {"word ", "  ", "\t", "\r\n", "<p>", "<pre>", "</pre>",
                                  "&amp;", "&x", ";", ">", "<script>", "</script>",
                                  "<a href=\"aaaaaaaaaaaaaaaaaaaaaaaa\">", "\xe3\x81\x82", "z"};
    std::string html;
    // A fixed seed makes the same input on every run.
    unsigned seed = 12345;
    for (int i = 0; i < 4000; ++i) {
        // One linear congruential step; the higher bits (seed >> 16) choose among the 16 pieces.
        seed = seed * 1103515245u + 12345u;
        html += pieces[(seed >> 16) % (sizeof pieces / sizeof pieces[0])];
    }
    std::vector<size_t> everyByte;
    for (size_t i = 1; i < html.size(); ++i)
        everyByte.push_back(i);
    // The byte-fed result is the reference here, not a fixed expected text.
    EXPECT_EQ(ConvertHtmlText(html), ConvertInChunks(html, everyByte));
}

// A sink that fails stops the conversion and is reported.
TEST(ConverterSink, WriteFailureIsReported) {
    // Counts its calls and fails every one of them.
    struct FailingSink : IByteSink {
        int calls = 0;
        bool Write(const char*, size_t) override {
            ++calls;
            return false;
        }
    } sink;
    HtmlTextConverter converter(sink);
    // The input is large enough that output reaches the sink during Feed itself, which the test
    // expects to return false.
    const std::string text(200000, 'x');
    EXPECT_FALSE(converter.Feed(text.data(), text.size()));
    EXPECT_FALSE(converter.Finish());
    EXPECT_TRUE(converter.Failed());
    // Exactly one call: after the first failure nothing more is written, not even by Finish.
    EXPECT_EQ(sink.calls, 1);
}

} // namespace

#ifndef _WIN32
#include <sys/resource.h>

namespace {

// ru_maxrss is the process's peak resident size so far and never drops, so a difference measures
// only growth past the earlier peak.
long PeakResidentKiB() {
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Memory stays constant whatever the input: 256 MB of one endless tag, of
// text, or of references converts without the process growing.
TEST(ConverterMemory, ConstantForHugeInputs) {
    struct Input {
        const char* name;
        std::string head;
        std::string piece;
        // When set, the sink must receive exactly as many bytes as the blocks fed.
        bool allText; // every byte comes out again
    };
    const Input inputs[] = {
        {"OneTag", "<", "a href=\"x\" data-y='z' ", false},
        {"Text", "", "Plain words of text, and more of them. ", true},
        // Each name reaches the 32-byte limit and is written back as text.
        {"References", "", "&abcdefghijklmnopqrstuvwxyz012345", true},
    };
    // Counts bytes without keeping them, so the sink itself uses no growing memory.
    struct CountingSink : IByteSink {
        size_t bytes = 0;
        bool Write(const char*, size_t n) override {
            bytes += n;
            return true;
        }
    };
    // 256u << 20 = 268435456 bytes.
    constexpr size_t kTotal = 256u << 20;
    for (const Input& input : inputs) {
        std::string block;
        // Whole pieces are appended, so the block slightly exceeds 1 MiB. The 39-byte text piece
        // gives 26887 pieces, which is 1048593 bytes.
        while (block.size() < (1u << 20))
            block += input.piece;
        // Measured after the block is built, so the block's own memory is not counted.
        const long before = PeakResidentKiB();
        CountingSink sink;
        HtmlTextConverter converter(sink);
        converter.Feed(input.head.data(), input.head.size());
        size_t fed = 0;
        // `fed` counts whole blocks and stops at the first total of kTotal or more. With
        // 1048593-byte blocks, that is 256 feeds and 268439808 bytes.
        for (; fed < kTotal; fed += block.size())
            converter.Feed(block.data(), block.size());
        converter.Finish();
        // 8 * 1024 KiB, an 8 MiB allowance for growth.
        EXPECT_LT(PeakResidentKiB() - before, 8 * 1024) << input.name;
        // Every head here is empty, so `fed` is all of the input. The endless tag must give no
        // bytes at all.
        EXPECT_EQ(sink.bytes, input.allText ? fed : 0) << input.name;
    }
}

} // namespace
#endif
