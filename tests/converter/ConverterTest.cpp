/*
 * Checks that HtmlTextConverter turns HTML bytes into plain text, with the exact output bytes
 * given for each input. Every case in kCases goes once through ConvertHtmlText and then through
 * ExpectEverySplit. ExpectEverySplit feeds the input whole, at every two-way split and byte by
 * byte, in each mode: the fast engine held to each instruction set, and the plain byte rules.
 * Every result must match. The encoding cases plug TestEncoder into ConverterOptions to check meta
 * and XML declarations and byte order marks. The random and dense tests compare every mode against
 * the byte-rules output, and the last tests check that a failing sink stops the conversion and
 * that peak memory stays bounded.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CharacterEncoder.h"
#include "HtmlTextConverter.h"

namespace {

// The name becomes the gtest test name through the generator at INSTANTIATE_TEST_SUITE_P, so it
// must be unique and made only of letters, digits and underscores.
struct Case {
    const char* name;
    std::string html;
    std::string text;
};

// Converts `html` fed in chunks ending at `cuts` (the last chunk takes the
// rest), through the fast engine or, with byteRulesOnly, the plain rules.
std::string ConvertInChunks(const std::string& html, const std::vector<size_t>& cuts,
                            const ConverterOptions& options = {}) {
    // Collects the output. The converter is declared after it and after sink, so the converter is
    // destroyed first and never writes into a dead string.
    std::string text;
    // Adapts the string to IByteSink. Write never fails, so no conversion here stops because of
    // its output.
    struct Sink : IByteSink {
        std::string* out;
        bool Write(const char* d, size_t n) override {
            out->append(d, n);
            return true;
        }
    } sink;
    sink.out = &text;
    HtmlTextConverter converter(sink, options);
    // at is where the next chunk starts. cuts must be non-decreasing and no larger than
    // html.size(). A repeated cut feeds an empty chunk. For a five-byte input with cuts {2, 4},
    // the chunks are [0,2), [2,4) and [4,5).
    size_t at = 0;
    for (size_t cut : cuts) {
        converter.Feed(html.data() + at, cut - at);
        at = cut;
    }
    // The last chunk is empty when the last cut equals the size, so a trailing empty Feed is also
    // exercised.
    converter.Feed(html.data() + at, html.size() - at);
    // Finish lets the converter write out what it still holds. For example, the unfinished "x&amp"
    // only comes out as text here, so the result is read only after this call.
    converter.Finish();
    return text;
}

// Builds strings that hold NUL bytes, which the const char* constructor would cut at the first
// NUL.
std::string S(const char* bytes, size_t n) {
    return std::string(bytes, n);
}

// Keeps every other option, the encoder and chosen encoding included, and only switches the
// reading to the plain byte rules.
ConverterOptions ByteRules(ConverterOptions options = {}) {
    options.byteRulesOnly = true;
    return options;
}

// The fast engine limited to an instruction set, whatever the processor has.
ConverterOptions Limited(InstructionSet set, ConverterOptions options = {}) {
    // Stores the set in options. As the comment above says, a set the processor lacks falls back
    // to a smaller one.
    options.instructionSet = set;
    return options;
}

// Every way the engine can read an input: the fast paths with each
// instruction set (those the processor lacks fall back), and the plain rules.
std::vector<ConverterOptions> EveryMode(const ConverterOptions& options = {}) {
    // There are five modes: the options as given, then AVX2, SSSE3 and SSE2, then the byte rules.
    // Avx512 is never chosen explicitly. The first mode runs with whatever instructionSet the
    // given options carry.
    return {options, Limited(InstructionSet::Avx2, options),
            Limited(InstructionSet::Ssse3, options), Limited(InstructionSet::Sse2, options),
            ByteRules(options)};
}

// Labels a mode in failure messages. byteRulesOnly is tested first because it decides the reading
// whatever instructionSet holds. Avx512 and any value the switch does not list fall through to the
// plain label.
std::string ModeName(const ConverterOptions& mode) {
    if (mode.byteRulesOnly)
        return "byte rules";
    switch (mode.instructionSet) {
    case InstructionSet::Sse2:
        return "fast engine, SSE2";
    case InstructionSet::Ssse3:
        return "fast engine, SSSE3";
    case InstructionSet::Avx2:
        return "fast engine, AVX2";
    case InstructionSet::Avx512:
        break;
    }
    return "fast engine";
}

// Checks one input against its expected text: whole, at every two-way
// split, byte by byte, each in every mode.
void ExpectEverySplit(const std::string& html, const std::string& text,
                      const ConverterOptions& options = {}) {
    // Fails at the first wrong result, because of ASSERT, so later modes and splits are not
    // reported once one has failed.
    for (const ConverterOptions& mode : EveryMode(options)) {
        const std::string name = ModeName(mode);
        ASSERT_EQ(ConvertInChunks(html, {}, mode), text) << name;
        // Cuts run from 0 through html.size(). Cut 0 feeds an empty chunk and then everything; the
        // last cut feeds everything and then an empty chunk. A three-byte input is thus tried with
        // cuts 0, 1, 2 and 3.
        for (size_t cut = 0; cut <= html.size(); ++cut)
            ASSERT_EQ(ConvertInChunks(html, {cut}, mode), text) << name << ", split at " << cut;
        // Cuts 1 through size-1 give each Feed exactly one byte. For empty or one-byte inputs the
        // vector stays empty and the input goes in one Feed.
        std::vector<size_t> everyByte;
        for (size_t i = 1; i < html.size(); ++i)
            everyByte.push_back(i);
        ASSERT_EQ(ConvertInChunks(html, everyByte, mode), text) << name << ", byte by byte";
    }
}

// Across these cases, line breaks are "\r\n": a paragraph writes two, and br, li, a heading end, a
// row end and head or html ends write one. Block tags and line ends between words leave one space.
// Other bytes are copied unchanged, and named references come out in UTF-8 unless they are
// unknown, malformed or out of range, in which case they stay as written.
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

    // A line end or tab between words leaves one space, written only when
    // something follows and nothing white came just before.
    {"LineEndSeparatesWords", "usual\nflow", "usual flow"},
    {"CrLfSeparatesWords", "a\r\nb", "a b"},
    {"TabSeparatesWords", "a\tb", "a b"},
    {"MixedWhiteSeparatesOnce", "a\n\t\r\nb", "a b"},
    {"SeparationBeforeTagText", "word\n<b>bold</b>", "word bold"},
    {"NoSeparationAfterParagraph", "<p>\nText", "\r\n\r\nText"},
    {"NoSeparationAroundBreak", "one\n<br>\ntwo", "one\r\ntwo"},
    {"NoSeparationAtStart", "\n\tabc", "abc"},
    {"NoSeparationAtEnd", "abc\r\n", "abc"},
    {"SpaceAfterLineEndIsTheSeparation", "a\n  b", "a b"},
    {"LineEndInsideTagSeparatesNothing", "a<span\nclass=x>b", "ab"},
    {"LineEndInScriptSeparatesNothing", "a<script>\n</script>b", "ab"},
    {"SeparationSurvivesSilentTags", "a\n<b><i></i>b", "a b"},
    {"SeparationBeforeReference", "a\n&amp;b", "a &b"},
    {"SeparationBeforeKeptReference", "a\n&foo;", "a &foo;"},
    {"SeparationBeforeSpaceReference", "a\n&nbsp;b", "a b"},
    {"SeparationBeforeCloseAndSemicolon", "a\n>b\n;c", "a >b ;c"},
    {"SeparationBeforePreformatted", "a\n<pre>b", "a b"},
    {"TagEndsSpaceRun", "x <b> y", "x  y"},
    {"SkippedContentKeepsNoSpaceRun", "a <style> </style> b", "a  b"},

    // Tag rules, folded to lower case and tested as prefixes, first match wins.
    {"ParagraphUpperCase", "<P CLASS=x>para", "\r\n\r\npara"},
    {"ListItems", "<li>one<li>two", "\r\none\r\ntwo"},
    {"TableRowEnd", "<td>a</td><td>b</td></tr>", "a b\r\n"},
    {"HeadingEnd", "<h1>T</h1>x", "T\r\nx"},
    {"HeadingEndWithSpace", "<h1>T</h1 >x", "T\r\nx"},
    {"BreakSelfClosing", "a<br/>b<br />c<BR>d", "a\r\nb\r\nc\r\nd"},
    {"ParamIsParagraph", "<param>", "\r\n\r\n"},
    {"LinkIsListItem", "<link rel=x>", "\r\n"},
    {"HeadEndAndHtmlEnd", "</head></html>", "\r\n\r\n"},
    {"EndParagraphWritesNoLineBreak", "a</p>b", "a b"},
    {"OtherTagsWriteNothing", "<b>a</b><span>b<em>c<>d<!doctype html>e", "abcde"},
    {"UnclosedTagDropped", "abc<p", "abc"},
    {"SecondOpenRestartsTag", "<a<b>c", "c"},
    {"CommentEndsAtFirstClose", "<!-- a > b -->d", " b -->d"},
    {"BareCloseIsText", "x > y", "x > y"},
    {"SemicolonIsText", "a;b", "a;b"},
    {"LongTagTestsOnlyItsStart", "<scriptlanguage=javascript type=text/javascript>x</script>y",
     "y"},
    {"LongOtherTag", "<a href=\"http://example.com/a/very/long/path?q=1\">t</a>", "t"},
    {"TagAttributesRunTogether", "<p class=x>y", "\r\n\r\ny"},
    {"ReferenceInsideTagIgnored", "<a href=x&y;z>t", "t"},

    // Block tags keep the words of two blocks apart, as a line end does:
    // start and end tags, any case, with attributes, self-closing. Tags
    // that only begin like one, and inline tags, separate nothing.
    {"BlockDivs", "<div>News</div><div>Sport</div>", "News Sport"},
    {"BlockNamesAnyCase", "a<DIV CLASS=x>b</Td >c<td\tid=1>d<hr/>e<P>f", "a b c d e\r\n\r\nf"},
    {"BlockNamesEveryLength",
     "a<p>b</dl>c<nav>d</MAIN>e<aside>f<figure>g</article>h<fieldset>i<blockquote>j"
     "</figcaption>k<h6>l",
     "a\r\n\r\nb c d e f g h i j k l"},
    {"BlockNameEndsAtWhiteSpaceOrSlash", "a<li\nid=1>b<ul\f>c<tr\r>d<dd/x>e</dt\t>f<ol >g",
     "a\r\nb c d e f g"},
    {"NamesThatOnlyBeginLikeBlocks",
     "a<tdx>b<divider>c<pre-x>d</sectionx>e<blockquotes>f<t d>g<d&iv>h<d;iv>i<!--div-->j<//"
     "div>k<b>l</a><a>m</span>n",
     "abcdefghijklmn"},
    {"BlockNamesOfElevenBytes", "a<figcaption1>b</blockquotex>c<figcaption>d", "abc d"},
    {"BlockTagBetweenSpaces", "a <div> b", "a  b"},
    {"BlockTagAfterSeparator", "a\n<div>\tb", "a b"},
    {"BlockTagsOneSeparation", "a</div></div>\n<div><p>b", "a\r\n\r\nb"},
    {"BlockTagAtStartAndEnd", "<div>start</div>", "start"},
    {"BlockTagAfterBreak", "a<br><div>b", "a\r\nb"},
    {"BlockTagRestartedSeparatesNothing", "a<div<b>c", "ac"},
    {"BlockTagInScript", "a<script>'<div>'</script>b", "a b"},
    {"BlockTagBeforeReference", "x</td><td>&eacute;t&eacute;", "x \xC3\xA9t\xC3\xA9"},
    {"BlockTagBeforeSpaceReference", "x</td>&nbsp;y", "x y"},
    {"InlineNeighboursStillJoin",
     "<nav><a href=/>Home</a><a href=/n>News</a></nav><main>Text</main>", "HomeNews Text"},
    {"BlockPreformattedAround", "x<pre>a</pre>b", "x a b"},
    {"BlockTagsInsidePreformatted", "<pre>a<div>b</div>c<PRE>d</pre>", "abcd"},
    {"PrefaceIsNoBlock", "x<preface>a", "xa"},
    {"LongBlockTags",
     "<table class=\"listing-table\"><tr class=\"row-odd\"><td class=\"cell\">Name</td><td "
     "class=\"cell\">Price</td></tr><tr><td>Pen</td><td>2</td></tr></table><section "
     "id=\"a-very-long-section-identifier-that-runs-past-a-stretch\">After</section>end",
     "Name Price\r\nPen 2\r\nAfter end"},

    // Preformatted stretches.
    {"Preformatted", "<pre>a  b\r\nc</pre>d  e", "a  b\r\nc d e"},
    {"PreformattedUpperCase", "<PRE>a  b</PRE>c  d", "a  b c d"},
    {"PreformattedKeepsTabs", "<pre>\tx\t\ty", "\tx\t\ty"},
    {"PreformattedTabInTagDropped", "<pre><b\tc>x", "x"},
    {"PreformattedLineEndLeavesNoSpace", "<pre>a\nb", "a\nb"},
    {"PreformattedLineEndsInsideTag", "<pre>a <b\r\nc>d", "a \r\nd"},
    // Tags long enough for the block scanners, whose first bytes rule out
    // every rule or leave some to be tried.
    {"PreformattedLineEndsInsideLongTag",
     "<pre>a <span class=\"keyword\"\r\n id=\"k\">d</span> and more text here",
     "a \r\nd and more text here"},
    {"PreformattedRulesInLongTags",
     "<pre>a<b class=\"bold-text-here\">b</b>c<br class=\"clear-both\">d</pre>", "abc\r\nd"},
    {"UpperCaseRulesInLongTags", "<P CLASS=\"intro-paragraph\">a<LI CLASS=\"item-entry\">b</LI>",
     "\r\n\r\na\r\nb"},
    {"LongTagRestarted", "<span class=<p id=\"restarted-tag\">a</span>", "\r\n\r\na"},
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
    {"NamesAreCaseSensitive", "&NBSP;x&AMP;", "&NBSP;x&"},
    {"Ampersand", "&amp;", "&"},
    {"GreaterThan", "&gt;", ">"},
    {"LessThanGreaterThan", "a &lt;b&gt; c", "a <b> c"},
    {"DecodedMarkupIsText", "&lt;br&gt;", "<br>"},
    {"Quotes", "&quot;&apos;", "\"'"},
    {"UnknownNameKeptAsWritten", "a&unknown;b", "a&unknown;b"},
    {"EmptyReferenceKept", "a&;b", "a&;b"},
    {"Decimal", "&#65;&#066;", "AB"},
    {"Hexadecimal", "&#x41;&#X42;&#x7e;", "AB~"},
    {"NumericSpaces", "a&#32;&#160; b", "a   b"},
    {"WhiteSpaceReferencesAreSpaces", "a&#9;&#10;&#12;&#13;&Tab;&NewLine;b", "a      b"},
    {"ReferenceSpaceStartsNoRun", "a&#10;  b", "a  b"},
    {"ControlCharactersKept", "a&#0;&#31;&#127;b", "a&#0;&#31;&#127;b"},
    {"NumericLatin", "&#200;&#xe9;", "\xC3\x88\xC3\xA9"},
    {"NumericTooLarge", "a&#99999999999999999999999999;&#x110000;b",
     "a&#99999999999999999999999999;&#x110000;b"},
    {"LastCodePoint", "&#x10FFFF;", "\xF4\x8F\xBF\xBF"},
    {"SurrogatesKept", "&#xD800;&#57343;", "&#xD800;&#57343;"},
    {"NumericMalformedKept", "a&#;&#x;&#12a;&#xg;b", "a&#;&#x;&#12a;&#xg;b"},
    {"Windows1252Numbers", "&#150;&#x80;&#159;", "\xE2\x80\x93\xE2\x82\xAC\xC5\xB8"},
    {"UndefinedWindows1252NumbersKept", "&#129;&#x8D;", "&#129;&#x8D;"},

    // Named references in UTF-8, the default output encoding.
    {"Accents", "caf&eacute; donn&eacute;es",
     "caf\xC3\xA9 donn\xC3\xA9"
     "es"},
    {"Quotation", "it&rsquo;s &copy; 2026", "it\xE2\x80\x99s \xC2\xA9 2026"},
    {"Emoji", "&#x1F600;", "\xF0\x9F\x98\x80"},
    {"TwoCodePoints", "&NotEqualTilde;", "\xE2\x89\x82\xCC\xB8"},
    {"TwoAsciiCodePoints", "&fjlig;", "fj"},
    {"NameWithoutSemicolonOnlyIsNoName", "&eacute&amp;", "&eacute&"},
    {"BareAmpersandKept", "AT&T rocks; yes", "AT&T rocks; yes"},
    {"AmpersandBeforeSpace", "a & b", "a & b"},
    {"AmpersandRestarts", "&&amp;", "&&"},
    {"AmpersandAbandonedByTag", "&lt<b>x", "&ltx"},
    {"AmpersandAbandonedByPunctuation", "&a-b;", "&a-b;"},
    {"AmpersandAbandonedByHighByte", "&\xC3\xA9;", "&\xC3\xA9;"},
    {"AmpersandAbandonedByLineEnd", "&amp\r\nx", "&amp x"},
    {"UnfinishedReferenceAtEnd", "x&amp", "x&amp"},
    {"ReferenceOf32BytesIsName", "a&abcdefghijklmnopqrstuvwxyzABCDEF;b",
     "a&abcdefghijklmnopqrstuvwxyzABCDEF;b"},
    {"ReferenceOf33BytesIsText", "a&abcdefghijklmnopqrstuvwxyzABCDEFG;b",
     "a&abcdefghijklmnopqrstuvwxyzABCDEFG;b"},
    {"ReferenceAfterParagraph", "<p>&nbsp;", "\r\n\r\n "},
    // Each kind of reference repeated, as pages repeat them.
    {"RepeatedReferences",
     "x&nbsp;&nbsp;y\n&unknown;&unknown; &amp;&amp;&amp;&ampx; &#32;&#32;&eacute;&eacute;&;&; end "
     "of it",
     "x  y &unknown;&unknown; &&&&ampx;   \xC3\xA9\xC3\xA9&;&; end of it"},

    // Inputs long enough to be read 64 bytes at a time, with every kind of
    // byte at every offset of those stretches (the splits shift them).
    {"LongTextSeparationsAndSpaces",
     "Words that run on\nacross the line end, with  two spaces, a tab\tand\r\nmore words\n  "
     "indented after a line end, then a very long line that goes on and on\n",
     "Words that run on across the line end, with two spaces, a tab and more words indented "
     "after a line end, then a very long line that goes on and on"},
    {"LongTextReferencesAndBreaks",
     "Text &amp; more text &lt;here&gt; and a<br>break, then<p>a paragraph &nbsp; "
     "with&#32;spaces and &unknown; words<li>an item</li> and the end of it all.",
     "Text & more text <here> and a\r\nbreak, then\r\n\r\na paragraph   with spaces and "
     "&unknown; words\r\nan item and the end of it all."},
    {"LongPreformattedWithTags",
     "<pre>code line one\n<span class=\"k\">int</span> x = 1;\t// <b\r\nclass=x>c</b>\n  "
     "indented  <i>twice</i>\n</pre>after  the   block",
     "code line one\nint x = 1;\t// \r\nc\n  indented  twice\nafter the block"},
    {"LongPlainRuns",
     "a\nplain text with single spaces only, long enough to fill whole stretches of it, and "
     "more of it  here, then<pre>preformatted text with  spaces and\ttabs, long enough to "
     "fill a stretch or two of its own, before it ends</pre> and after  it",
     "a plain text with single spaces only, long enough to fill whole stretches of it, and more "
     "of it here, then preformatted text with  spaces and\ttabs, long enough to fill a stretch "
     "or two of its own, before it ends and after it"},
    {"LongTagAcrossStretches",
     "before<a href=\"http://example.com/a/very/long/path/that/goes/past/the/end/of/a/"
     "stretch?x=1&y=2\">link text</a> after\n<P\nclass=x>upper<SCRIPT>x<y</SCRIPT>z",
     "beforelink text after\r\n\r\nupperz"},

    // Bytes are copied as they are.
    {"HighBytesCopied", "\x80\xff\xe3\x81\x82", "\x80\xff\xe3\x81\x82"},
    {"NulCopied", S("a\0b", 3), S("a\0b", 3)},
    {"AllPlainTextPasses", "Hello, world! (1+1=2) [ok] {x} 'q' \"d\" #5 @x ~y",
     "Hello, world! (1+1=2) [ok] {x} 'q' \"d\" #5 @x ~y"},
};

// Each Case in kCases runs once under each TEST_P below.
class ConverterCases : public ::testing::TestWithParam<Case> {};

// Uses the one-call entry point with default options, without the chunked Feed path.
TEST_P(ConverterCases, WholeInput) {
    EXPECT_EQ(ConvertHtmlText(GetParam().html), GetParam().text);
}

// The output must not depend on where the input is split into chunks, nor
// on whether the fast paths or the plain rules read it.
TEST_P(ConverterCases, EverySplitBothEngines) {
    // Costs about five modes times (size + 3) conversions per case, which stays small for inputs
    // of a few hundred bytes.
    ExpectEverySplit(GetParam().html, GetParam().text);
}

// Names each instance after its case, so a failure reports the case name rather than an index.
INSTANTIATE_TEST_SUITE_P(Html, ConverterCases, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& p) { return p.param.name; });

// Writes windows-1252 for the Latin-1 letters and one EUC-KR character, so
// the tests see both a single-byte and a double-byte encoding without
// depending on the platform's tables.
class TestEncoder : public ICharacterEncoder {
public:
    // Returns how many bytes it put in out, and 0 when it cannot write the character; the
    // converter then keeps the reference as written. In Windows1252, characters from U+00A0 to
    // U+00FF go out as their own byte value. Encode returns 0 for every ShiftJis character, so
    // AsciiNeedsNoEncoder passes only because ASCII results are written without it.
    size_t Encode(Encoding encoding, char32_t c, char* out) override {
        if (encoding == Encoding::Windows1252 && c >= 0xA0 && c <= 0xFF) {
            out[0] = static_cast<char>(c);
            return 1;
        }
        // In EucKr only U+00B6, which the DoubleByteEncoding case writes through "&para;", is
        // known. Its two bytes show that a multi-byte result is written whole, so out needs room
        // for at least two bytes.
        if (encoding == Encoding::EucKr && c == 0xB6) {
            out[0] = '\xA2';
            out[1] = '\xD2';
            return 2;
        }
        return 0;
    }
};

// initial goes into chosenEncoding, and the expected text is given as the output bytes.
struct EncodingCase {
    const char* name;
    Encoding initial; // the caller's default
    std::string html;
    std::string text;
};

// A declaration that names a known label switches the encoding for references after it. References
// before it keep the earlier encoding. The first valid declaration wins, while unknown or
// replacement labels are passed over, and a byte order mark at the very start means UTF-8 whatever
// follows.
const EncodingCase kEncodingCases[] = {
    {"DefaultEncoding", Encoding::Windows1252, "caf&eacute;", "caf\xE9"},
    {"NotInDefaultEncodingKept", Encoding::Windows1252, "&rarr;&#x100;", "&rarr;&#x100;"},
    {"HalfOfTwoCodePointsKept", Encoding::Windows1252, "&NotEqualTilde;", "&NotEqualTilde;"},
    {"AsciiNeedsNoEncoder", Encoding::ShiftJis, "&lt;&amp;&nbsp;&#65;", "<& A"},
    {"MetaCharset", Encoding::Utf8, "<meta charset=\"iso-8859-1\">caf&eacute;&rarr;",
     "caf\xE9&rarr;"},
    {"MetaHttpEquiv", Encoding::Utf8,
     "<META HTTP-EQUIV=Content-Type CONTENT='text/html; CHARSET=ISO-8859-1'>&eacute;", "\xE9"},
    {"WhiteSpaceAroundEquals", Encoding::Utf8, "<meta\ncharset\t=\r\n 'Latin1' >&eacute;", "\xE9"},
    {"DoubleByteEncoding", Encoding::Utf8, "<meta charset=euc-kr>&para;", "\xA2\xD2"},
    {"ReferencesBeforeDeclarationUseDefault", Encoding::Utf8,
     "&eacute;<meta charset=latin1>&eacute;", "\xC3\xA9\xE9"},
    {"FirstDeclarationWins", Encoding::Utf8, "<meta charset=latin1><meta charset=utf-8>&eacute;",
     "\xE9"},
    {"UnknownLabelIsNoDeclaration", Encoding::Utf8,
     "<meta charset=bogus><meta charset=latin1>&eacute;", "\xE9"},
    {"ReplacementLabelIsNoDeclaration", Encoding::Utf8,
     "<meta charset=iso-2022-kr><meta charset=latin1>&eacute;", "\xE9"},
    {"Utf16MeansUtf8", Encoding::Windows1252, "<meta charset=utf-16le>&eacute;", "\xC3\xA9"},
    {"UserDefinedMeansWindows1252", Encoding::Utf8, "<meta charset=x-user-defined>&eacute;",
     "\xE9"},
    {"OnlyFirstCharsetWithEqualsCounts", Encoding::Utf8,
     "<meta name=charset charset=bogus charset=latin1>&eacute;", "\xC3\xA9"},
    {"CharsetWithoutEqualsPassedOver", Encoding::Utf8,
     "<meta name=charset content=x charset=latin1>&eacute;", "\xE9"},
    {"MetadataBeginsWithMeta", Encoding::Utf8, "<metadata charset=latin1>&eacute;", "\xE9"},
    {"OtherTagsDeclareNothing", Encoding::Utf8,
     "<div charset=latin1>< meta charset=latin1>&eacute;", "\xC3\xA9"},
    {"DeclarationInScript", Encoding::Utf8, "<script><meta charset=latin1></script>&eacute;",
     "\xE9"},
    {"RestartedTagDeclaresNothing", Encoding::Utf8, "<meta charset=latin1<b>&eacute;", "\xC3\xA9"},
    {"UnfinishedTagDeclaresNothing", Encoding::Utf8, "&eacute;<meta charset=latin1", "\xC3\xA9"},
    {"DeclarationInPreformatted", Encoding::Utf8, "<pre><meta\r\ncharset=latin1>&eacute;",
     "\r\n\xE9"},
    {"XmlDeclaration", Encoding::Utf8, "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>&eacute;",
     "\xE9"},
    {"XmlLabelMustBeQuoted", Encoding::Utf8, "<?xml encoding=latin1?>&eacute;", "\xC3\xA9"},
    {"ByteOrderMarkMeansUtf8", Encoding::Windows1252, "\xEF\xBB\xBF<meta charset=latin1>&eacute;",
     "\xEF\xBB\xBF\xC3\xA9"},
    {"ByteOrderMarkOnlyAtStart", Encoding::Windows1252, "x\xEF\xBB\xBF&eacute;",
     "x\xEF\xBB\xBF\xE9"},
    {"LabelEndsAtOtherBytes", Encoding::Utf8, "<meta charset=\"latin1\"/>&eacute;", "\xE9"},
};

class EncodingCases : public ::testing::TestWithParam<EncodingCase> {};

// The encoder is a local that outlives every converter ExpectEverySplit creates, so options may
// point at it.
TEST_P(EncodingCases, EverySplitBothEngines) {
    TestEncoder encoder;
    ConverterOptions options;
    options.chosenEncoding = GetParam().initial;
    options.encoder = &encoder;
    ExpectEverySplit(GetParam().html, GetParam().text, options);
}

INSTANTIATE_TEST_SUITE_P(Html, EncodingCases, ::testing::ValuesIn(kEncodingCases),
                         [](const ::testing::TestParamInfo<EncodingCase>& p) {
                             return p.param.name;
                         });

// Only the first 1024 raw bytes of a tag can declare the encoding.
TEST(EncodingDeclaration, LooksAtTheFirst1024BytesOfATag) {
    // No chosenEncoding is set, so without a declaration &eacute; comes out in UTF-8 as the
    // default.
    TestEncoder encoder;
    ConverterOptions options;
    options.encoder = &encoder;
    // In fits, "<meta " and 1004 bytes of padding put "charset=" at byte 1011 counting the '<' as
    // byte 0, and the label's last byte is the 1024th after the '<'. The declaration is therefore
    // read and &eacute; comes out as one Latin-1 byte.
    const std::string fits = "<meta " + std::string(1024 - 20, 'x') + " charset=latin1>&eacute;";
    // Ten more padding bytes start "charset=" at byte 1021, so it cannot end within the first 1024
    // and the page stays in UTF-8.
    const std::string tooLate = "<meta " + std::string(1024 - 10, 'x') + " charset=latin1>&eacute;";
    ExpectEverySplit(fits, "\xE9", options);
    ExpectEverySplit(tooLate, "\xC3\xA9", options);
}

// Without an encoder only UTF-8 is written; other encodings keep references.
TEST(EncodingDeclaration, NoEncoderKeepsReferences) {
    // With no encoder set, Windows1252 cannot be written, so &eacute; stays as written, while
    // &amp; still becomes '&', because ASCII needs no encoder.
    ConverterOptions options;
    options.chosenEncoding = Encoding::Windows1252;
    ExpectEverySplit("caf&eacute;&amp;", "caf&eacute;&", options);
}

TEST(LineBreaks, LfLineBreaks) {
    // Each line break the converter writes becomes "\n", while the "\r\n" inside <pre> is input
    // copied as it is. That gives two breaks for <p>, one each for <br> and </h1>, a space for the
    // line end in "c\nd", and a space before the <pre> block.
    ConverterOptions options;
    options.lfLineBreaks = true;
    ExpectEverySplit("<p>a<br>b</h1>c\nd<pre>e\r\nf", "\n\na\nb\nc d e\r\nf", options);
}

// Long runs go through the block scanners; they must agree with the
// byte-at-a-time rules at every position of a 16-byte block.
TEST(ConverterBlocks, LongRunsMatchByteByByte) {
    // Kept packed by hand: the formatter would give each piece a line.
    // clang-format off
    const std::string pieces[] = {"word ", "  ", "\t", "\r\n", "<p>", "<pre>", "</pre>",
                                  "&amp;", "&x", ";", ">", "<script>", "</script>", "&eacute;",
                                  "<meta charset=latin1>", "\n",
                                  "<a href=\"aaaaaaaaaaaaaaaaaaaaaaaa\">", "\xe3\x81\x82", "z",
                                  "<span class=\"k\">", "</span>", "<b>", "<P class=x>", "<li\n>",
                                  "<span\r\nclass=\"long-attribute-value\">", "</TR>", "<br/>", "<",
                                  "<div>", "</td>", "<TD class=x>", "</section>", "<sectionx>",
                                  "<blockquote\n>", "</a>", "<li>", "<td", "</pre >",
                                  "<figcaption class=\"a-long-attribute-value-here\">"};
    // clang-format on
    for (unsigned seed : {12345u, 271828u, 314159u}) {
        // Each seed gives an input of 4000 pieces, from a few bytes to about fifty each.
        std::string html;
        std::vector<size_t> randomCuts;
        for (int i = 0; i < 4000; ++i) {
            // A linear congruential step on unsigned, which wraps modulo 2^32, so each seed makes
            // the same input on every platform.
            seed = seed * 1103515245u + 12345u;
            // Bits from 16 up choose the piece, since the low bits of this step repeat with short
            // periods.
            html += pieces[(seed >> 16) % (sizeof pieces / sizeof pieces[0])];
            // The cut lands 0 to 2 bytes before the current end, so chunks also end inside pieces,
            // not only between them.
            const size_t cut = html.size() - (seed >> 20) % 3;
            // About one piece in seven adds a cut. A cut is kept only if it lies strictly after
            // the last one, which keeps the list ascending as ConvertInChunks needs.
            if ((seed >> 8) % 7 == 0 && (randomCuts.empty() || cut > randomCuts.back()))
                randomCuts.push_back(cut);
        }
        std::vector<size_t> everyByte;
        for (size_t i = 1; i < html.size(); ++i)
            everyByte.push_back(i);
        // The whole input read by the byte rules in one chunk is the reference. The byte rules are
        // compared against it again, split, because EveryMode includes them.
        const std::string reference = ConvertInChunks(html, {}, ByteRules());
        for (const ConverterOptions& mode : EveryMode()) {
            SCOPED_TRACE(::testing::Message() << ModeName(mode) << ", seed " << seed);
            EXPECT_EQ(reference, ConvertInChunks(html, {}, mode));
            EXPECT_EQ(reference, ConvertInChunks(html, randomCuts, mode));
            EXPECT_EQ(reference, ConvertInChunks(html, everyByte, mode));
        }
    }
}

// Tags that write more than they read ("<p>" writes four bytes), 21 to a
// stretch of 64 bytes, bring the output buffer to its end at every offset:
// nothing is written past it, and nothing is lost at a flush.
TEST(ConverterBlocks, DenseWritingTagsFillTheBufferExactly) {
    // 21 copies of "<p>" are 63 bytes, and the 'x' makes 64, so each 64-byte stretch reads 64
    // bytes and writes 85.
    std::string dense;
    for (int k = 0; k < 21; ++k)
        dense += "<p>";
    dense += "x";
    // The leads 0, 5, …, 95 shift where each dense stretch begins, so the output reaches the
    // buffer's end at a different place each time.
    for (size_t lead = 0; lead < 96; lead += 5) {
        std::string html(lead, 'z');
        // At least 192 KiB of input, so the output buffer fills and flushes many times.
        while (html.size() < 3 * 64 * 1024)
            html += dense;
        // Only the whole-input reading is compared here; chunk splits are not tried.
        const std::string reference = ConvertInChunks(html, {}, ByteRules());
        for (const ConverterOptions& mode : EveryMode()) {
            SCOPED_TRACE(::testing::Message() << ModeName(mode) << ", lead " << lead);
            EXPECT_EQ(reference, ConvertInChunks(html, {}, mode));
        }
    }
}

// A sink that fails stops the conversion and is reported.
TEST(ConverterSink, WriteFailureIsReported) {
    // Counts its calls and refuses every write.
    struct FailingSink : IByteSink {
        int calls = 0;
        bool Write(const char*, size_t) override {
            ++calls;
            return false;
        }
    } sink;
    HtmlTextConverter converter(sink);
    // 200000 plain bytes, which are copied to the output, are enough that Feed itself must write
    // and so reports the failure.
    const std::string text(200000, 'x');
    EXPECT_FALSE(converter.Feed(text.data(), text.size()));
    EXPECT_FALSE(converter.Finish());
    EXPECT_TRUE(converter.Failed());
    // One call shows that after the first refusal neither the rest of Feed nor Finish tries to
    // write again.
    EXPECT_EQ(sink.calls, 1);
}

} // namespace

#ifndef _WIN32
#include <sys/resource.h>

namespace {

// ru_maxrss is the process's peak resident size, in KiB on Linux, so the difference below shows
// only growth beyond the earlier peak.
long PeakResidentKiB() {
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Memory stays constant whatever the input: 256 MB of one endless tag, of
// text, or of references converts without the process growing.
TEST(ConverterMemory, ConstantForHugeInputs) {
    // head is fed once, and then piece repeats without end.
    struct Input {
        const char* name;
        std::string head;
        std::string piece;
        // True when every fed byte must reach the sink unchanged.
        bool allText; // every byte comes out again
    };
    // OneTag and Declaration never close their tag, so they write nothing. Text and References
    // pass every byte through.
    const Input inputs[] = {
        {"OneTag", "<", "a href=\"x\" data-y='z' ", false},
        {"Text", "", "Plain words of text, and more of them. ", true},
        // Each name reaches the 32-byte limit and is written back as text.
        {"References", "", "&abcdefghijklmnopqrstuvwxyz012345", true},
        // A tag that may declare the encoding keeps only its first bytes.
        {"Declaration", "<meta ", "content=\"text/html\" x=y ", false},
    };
    // Only counts bytes, so the sink itself holds no memory that grows.
    struct CountingSink : IByteSink {
        size_t bytes = 0;
        bool Write(const char*, size_t n) override {
            bytes += n;
            return true;
        }
    };
    // The 256 MiB fed per input.
    constexpr size_t kTotal = 256u << 20;
    for (const Input& input : inputs) {
        // The block is a whole number of pieces, so the pattern runs on unbroken from one Feed to
        // the next.
        std::string block;
        while (block.size() < (1u << 20))
            block += input.piece;
        // Read before the converter is built, so its buffers count towards the growth.
        const long before = PeakResidentKiB();
        CountingSink sink;
        HtmlTextConverter converter(sink);
        converter.Feed(input.head.data(), input.head.size());
        size_t fed = 0;
        // fed ends at the first multiple of block.size() that reaches kTotal. head is not counted,
        // but it is empty for both all-text inputs.
        for (; fed < kTotal; fed += block.size())
            converter.Feed(block.data(), block.size());
        converter.Finish();
        // Growth must stay below 8 MiB, that is 8 * 1024 KiB.
        EXPECT_LT(PeakResidentKiB() - before, 8 * 1024) << input.name;
        // For all-text inputs, the count must equal the bytes fed through the loop; for unclosed
        // tags it must be 0.
        EXPECT_EQ(sink.bytes, input.allText ? fed : 0) << input.name;
    }
}

} // namespace
#endif
