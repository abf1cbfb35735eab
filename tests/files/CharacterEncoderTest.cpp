#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "SystemCharacterEncoder.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

struct EncodeCase {
    const char* name;
    Encoding encoding;
    char32_t codePoint;
    // The bytes; empty when the encoder must answer 0.
    std::string expected;
    // A Windows code page that some systems lack: Windows has none for
    // ISO-8859-10, -14 and -16, and Wine has no GB18030 (54936). Where
    // IsValidCodePage says it is missing, the encoder answers 0 instead.
    unsigned windowsCodePage = 0;
};

const EncodeCase kEncodeCases[] = {
    // Single-byte encodings.
    {"Windows1252Letter", Encoding::Windows1252, 0xE9, "\xE9"},
    {"Windows1252Euro", Encoding::Windows1252, 0x20AC, "\x80"},
    {"Windows1252EnDash", Encoding::Windows1252, 0x2013, "\x96"},
    {"Windows1252Ascii", Encoding::Windows1252, 'A', "A"},
    {"Windows1251", Encoding::Windows1251, 0x416, "\xC6"},
    {"Windows1258Dong", Encoding::Windows1258, 0x20AB, "\xFE"},
    {"Windows874", Encoding::Windows874, 0xE01, "\xA1"},
    {"Ibm866", Encoding::Ibm866, 0x410, "\x80"},
    {"Iso8859_2", Encoding::Iso8859_2, 0x142, "\xB3"},
    {"Iso8859_7", Encoding::Iso8859_7, 0x3A9, "\xD9"},
    {"Iso8859_8", Encoding::Iso8859_8, 0x5D0, "\xE0"},
    {"Iso8859_8_I", Encoding::Iso8859_8_I, 0x5D0, "\xE0"},
    {"Iso8859_15Euro", Encoding::Iso8859_15, 0x20AC, "\xA4"},
    {"Iso8859_10", Encoding::Iso8859_10, 0x100, "\xC0", 28600},
    {"Iso8859_14", Encoding::Iso8859_14, 0x1E02, "\xA1", 28604},
    {"Iso8859_16", Encoding::Iso8859_16, 0x218, "\xAA", 28606},
    {"Koi8R", Encoding::Koi8_R, 0x416, "\xF6"},
    {"Koi8RLowerCase", Encoding::Koi8_R, 0x436, "\xD6"},
    {"Koi8U", Encoding::Koi8_U, 0x490, "\xBD"},
    {"Macintosh", Encoding::Macintosh, 0xE9, "\x8E"},
    {"MacCyrillic", Encoding::XMacCyrillic, 0x416, "\x86"},
    // Multibyte encodings.
    {"EucKrParagraph", Encoding::EucKr, 0xB6, "\xA2\xD2"},
    {"EucKrHangul", Encoding::EucKr, 0xAC00, "\xB0\xA1"},
    // euc-kr means Microsoft's extension of it: every Hangul syllable.
    {"EucKrExtendedHangul", Encoding::EucKr, 0xB620, "\x8C\x63"},
    {"ShiftJisHiragana", Encoding::ShiftJis, 0x3042, "\x82\xA0"},
    {"ShiftJisCircledDigit", Encoding::ShiftJis, 0x2460, "\x87\x40"},
    {"EucJpHiragana", Encoding::EucJp, 0x3042, "\xA4\xA2"},
    {"Gb18030Letter", Encoding::Gb18030, 0xE9, "\xA8\xA6", 54936},
    {"Gb18030Euro", Encoding::Gb18030, 0x20AC, "\xA2\xE3", 54936},
    {"Gb18030FourBytes", Encoding::Gb18030, 0x1F600, "\x94\x39\xFC\x36", 54936},
    {"GbkHan", Encoding::Gbk, 0x4E2D, "\xD6\xD0"},
    {"GbkEuro", Encoding::Gbk, 0x20AC, "\x80"},
    {"Big5Han", Encoding::Big5, 0x4E2D, "\xA4\xA4"},
    // UTF-8, written without the platform.
    {"Utf8OneByte", Encoding::Utf8, 'A', "A"},
    {"Utf8TwoBytes", Encoding::Utf8, 0xE9, "\xC3\xA9"},
    {"Utf8ThreeBytes", Encoding::Utf8, 0x20AC, "\xE2\x82\xAC"},
    {"Utf8FourBytes", Encoding::Utf8, 0x1F600, "\xF0\x9F\x98\x80"},
    {"Utf8Highest", Encoding::Utf8, 0x10FFFF, "\xF4\x8F\xBF\xBF"},
    {"Utf8LastBeforeSurrogates", Encoding::Utf8, 0xD7FF, "\xED\x9F\xBF"},
    {"Utf8FirstAfterSurrogates", Encoding::Utf8, 0xE000, "\xEE\x80\x80"},
    // x-user-defined: the private-use block stands for the high bytes.
    {"UserDefinedAscii", Encoding::XUserDefined, 'z', "z"},
    {"UserDefinedFirst", Encoding::XUserDefined, 0xF780, "\x80"},
    {"UserDefinedLast", Encoding::XUserDefined, 0xF7FF, "\xFF"},
    {"UserDefinedLatinLetter", Encoding::XUserDefined, 0xE9, ""},
    {"UserDefinedBelowBlock", Encoding::XUserDefined, 0xF77F, ""},
    {"UserDefinedAboveBlock", Encoding::XUserDefined, 0xF800, ""},
    // Characters an encoding lacks: no look-alike, no '?'.
    {"Windows1252NoAMacron", Encoding::Windows1252, 0x100, ""},
    {"Windows1252NoHiragana", Encoding::Windows1252, 0x3042, ""},
    {"Windows1252NoRightArrow", Encoding::Windows1252, 0x2192, ""},
    {"Windows1252NoEmoji", Encoding::Windows1252, 0x1F600, ""},
    {"ShiftJisNoAccentedLetter", Encoding::ShiftJis, 0xE9, ""},
    {"ShiftJisNoAMacron", Encoding::ShiftJis, 0x100, ""},
    // Shift_JIS has U+FF5E at 0x8160; the wave dash U+301C only looks alike.
    {"ShiftJisNoWaveDash", Encoding::ShiftJis, 0x301C, ""},
    {"ShiftJisFullwidthTilde", Encoding::ShiftJis, 0xFF5E, "\x81\x60"},
    {"ShiftJisNoEmoji", Encoding::ShiftJis, 0x1F600, ""},
    {"Koi8RNoLatinLetter", Encoding::Koi8_R, 0xE9, ""},
    {"EucKrNoHebrew", Encoding::EucKr, 0x5D0, ""},
    {"Iso8859_8NoEuro", Encoding::Iso8859_8, 0x20AC, ""},
    // Encodings never written into: the reference stays as written.
    {"Iso2022JpAscii", Encoding::Iso2022Jp, 'A', ""},
    {"Iso2022JpHiragana", Encoding::Iso2022Jp, 0x3042, ""},
    {"Replacement", Encoding::Replacement, 0xE9, ""},
    {"Utf16BeLetter", Encoding::Utf16Be, 0xE9, ""},
    {"Utf16LeLetter", Encoding::Utf16Le, 0xE9, ""},
    {"Utf16LeAscii", Encoding::Utf16Le, 'A', ""},
    // Not characters at all.
    {"Utf8Surrogate", Encoding::Utf8, 0xD800, ""},
    {"Utf8LowSurrogate", Encoding::Utf8, 0xDFFF, ""},
    {"Utf8BeyondUnicode", Encoding::Utf8, 0x110000, ""},
    {"Utf8Largest", Encoding::Utf8, 0xFFFFFFFF, ""},
    {"Gb18030Surrogate", Encoding::Gb18030, 0xDC00, ""},
    {"Windows1252BeyondUnicode", Encoding::Windows1252, 0x110041, ""},
    {"UserDefinedSurrogate", Encoding::XUserDefined, 0xD800, ""},
};

class CharacterEncoder : public ::testing::TestWithParam<EncodeCase> {
protected:
    // One encoder for all cases, as a program holds one: what it opened for
    // one case must not disturb the next.
    static SystemCharacterEncoder& Encoder() {
        static SystemCharacterEncoder encoder;
        return encoder;
    }
};

TEST_P(CharacterEncoder, Encode) {
    const EncodeCase& c = GetParam();
    char out[ICharacterEncoder::kMaxBytes + 1];
    std::memset(out, '#', sizeof out);
    size_t length = Encoder().Encode(c.encoding, c.codePoint, out);
    EXPECT_EQ(out[ICharacterEncoder::kMaxBytes], '#') << "wrote beyond kMaxBytes";
    ASSERT_LE(length, ICharacterEncoder::kMaxBytes);
    std::string got(out, length);
#ifdef _WIN32
    if (c.windowsCodePage != 0 && !IsValidCodePage(c.windowsCodePage)) {
        EXPECT_EQ(got, "") << "code page " << c.windowsCodePage << " is missing";
        return;
    }
#endif
    EXPECT_EQ(::testing::PrintToString(got), ::testing::PrintToString(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Characters, CharacterEncoder, ::testing::ValuesIn(kEncodeCases),
                         [](const ::testing::TestParamInfo<EncodeCase>& p) {
                             return p.param.name;
                         });

// Each encoding from a fresh encoder, then again, must give the same bytes:
// the state a conversion leaves behind is reset before the next one.
TEST(CharacterEncoderState, RepeatedCallsAgree) {
    SystemCharacterEncoder encoder;
    const Encoding encodings[] = {Encoding::Big5, Encoding::Gb18030, Encoding::ShiftJis,
                                  Encoding::EucJp, Encoding::EucKr};
    // U+00CA is the start of a composed HKSCS sequence in Big5.
    const char32_t characters[] = {0xCA, 0x3042, 0x4E2D, 0xE9, 0x1F600, 0xAC00};
    for (Encoding encoding : encodings) {
        for (char32_t c : characters) {
            char first[ICharacterEncoder::kMaxBytes];
            char second[ICharacterEncoder::kMaxBytes];
            size_t a = encoder.Encode(encoding, c, first);
            size_t b = encoder.Encode(encoding, c, second);
            EXPECT_EQ(std::string(first, a), std::string(second, b))
                << EncodingName(encoding) << " U+" << std::hex << static_cast<unsigned>(c);
        }
    }
}

#ifdef _WIN32
// Best-fit mapping would write a look-alike: 'A' for U+0100 in windows-1252,
// 'e' for U+00E9 in Shift_JIS. Check that Windows would have done so here,
// so the cases above really exercise the refusal.
TEST(CharacterEncoderWindows, BestFitWouldHaveWrittenALookAlike) {
    struct {
        UINT codePage;
        Encoding encoding;
        wchar_t character;
    } const cases[] = {
        {1252, Encoding::Windows1252, 0x100},
        {1252, Encoding::Windows1252, 0x2192},
        {932, Encoding::ShiftJis, 0xE9},
    };
    SystemCharacterEncoder encoder;
    for (const auto& c : cases) {
        char bestFit[8] = {};
        int length =
            WideCharToMultiByte(c.codePage, 0, &c.character, 1, bestFit, 8, nullptr, nullptr);
        EXPECT_GT(length, 0);
        char out[ICharacterEncoder::kMaxBytes];
        EXPECT_EQ(encoder.Encode(c.encoding, c.character, out), 0u)
            << "U+" << std::hex << static_cast<unsigned>(c.character) << " written as '"
            << std::string(bestFit, length > 0 ? length : 0) << "'";
    }
}

// The legacy encoding for the code page a system locale reports: its own
// encoding where the encoder writes it, windows-1252 where there is none.
TEST(CharacterEncoderWindows, LegacyEncodingOfTheLocalesCodePage) {
    const struct {
        unsigned codePage;
        Encoding expected;
    } cases[] = {
        {1252, Encoding::Windows1252},
        {1250, Encoding::Windows1250},
        {1251, Encoding::Windows1251},
        {874, Encoding::Windows874},
        {932, Encoding::ShiftJis},
        {936, Encoding::Gbk},
        {949, Encoding::EucKr},
        {950, Encoding::Big5},
        {28591, Encoding::Windows1252},
        {51932, Encoding::EucJp},
        // A Unicode-only locale (Hindi, Georgian) reports 0.
        {0, Encoding::Windows1252},
        // Bytes that were not UTF-8 are not written in UTF-8.
        {65001, Encoding::Windows1252},
        // Code pages with no encoding the engine writes.
        {437, Encoding::Windows1252},
        {1200, Encoding::Windows1252},
        {50220, Encoding::Windows1252},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LegacyEncodingOfCodePage(c.codePage), c.expected) << c.codePage;
}

#else
TEST(CharacterEncoderPosix, LegacyEncodingIsWindows1252) {
    EXPECT_EQ(SystemLegacyEncoding(), Encoding::Windows1252);
}
#endif

} // namespace
