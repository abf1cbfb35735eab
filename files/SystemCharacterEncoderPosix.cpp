#include "SystemCharacterEncoder.h"

#include <cstring>
#include <iconv.h>

#include "DirectEncoders.h"

namespace {

// What glibc's iconv calls each encoding, chosen for the mapping that the
// Standard (and so a browser reading the page) uses: euc-kr is really
// Microsoft's code page 949, big5 includes the Hong Kong additions, and the
// Japanese encodings follow Windows (U+FF5E, not U+301C, at 0x8160).
// nullptr for the encodings this encoder never writes into: ISO-2022-JP is
// stateful (a character needs escape sequences around it), replacement
// writes nothing, and UTF-16 would put a two-byte character among the
// page's single bytes. UTF-8 and x-user-defined are written directly.
const char* IconvName(Encoding encoding) {
    // clang-format off
    switch (encoding) {
    case Encoding::Ibm866: return "IBM866";
    case Encoding::Iso8859_2: return "ISO-8859-2";
    case Encoding::Iso8859_3: return "ISO-8859-3";
    case Encoding::Iso8859_4: return "ISO-8859-4";
    case Encoding::Iso8859_5: return "ISO-8859-5";
    case Encoding::Iso8859_6: return "ISO-8859-6";
    case Encoding::Iso8859_7: return "ISO-8859-7";
    case Encoding::Iso8859_8: return "ISO-8859-8";
    // The same bytes as iso-8859-8; only the direction of display differs.
    case Encoding::Iso8859_8_I: return "ISO-8859-8";
    case Encoding::Iso8859_10: return "ISO-8859-10";
    case Encoding::Iso8859_13: return "ISO-8859-13";
    case Encoding::Iso8859_14: return "ISO-8859-14";
    case Encoding::Iso8859_15: return "ISO-8859-15";
    case Encoding::Iso8859_16: return "ISO-8859-16";
    case Encoding::Koi8_R: return "KOI8-R";
    case Encoding::Koi8_U: return "KOI8-U";
    case Encoding::Macintosh: return "MACINTOSH";
    case Encoding::Windows874: return "CP874";
    case Encoding::Windows1250: return "CP1250";
    case Encoding::Windows1251: return "CP1251";
    case Encoding::Windows1252: return "CP1252";
    case Encoding::Windows1253: return "CP1253";
    case Encoding::Windows1254: return "CP1254";
    case Encoding::Windows1255: return "CP1255";
    case Encoding::Windows1256: return "CP1256";
    case Encoding::Windows1257: return "CP1257";
    case Encoding::Windows1258: return "CP1258";
    case Encoding::XMacCyrillic: return "MAC-CYRILLIC";
    case Encoding::Gbk: return "GBK";
    case Encoding::Gb18030: return "GB18030";
    case Encoding::Big5: return "BIG5-HKSCS";
    case Encoding::EucJp: return "EUC-JP-MS";
    case Encoding::ShiftJis: return "CP932";
    case Encoding::EucKr: return "CP949";
    case Encoding::Utf8:
    case Encoding::XUserDefined:
    case Encoding::Iso2022Jp:
    case Encoding::Replacement:
    case Encoding::Utf16Be:
    case Encoding::Utf16Le:
        return nullptr;
    }
    // clang-format on
    return nullptr;
}

const iconv_t kNotOpen = reinterpret_cast<iconv_t>(-1);

// Converts all of `in` with `cd` from its initial state and returns the
// byte count, or 0 when `in` cannot be converted exactly or the result does
// not fit `outSize`. The final call flushes what the converter still holds:
// BIG5-HKSCS keeps a letter back in case a combining mark follows.
size_t Convert(iconv_t cd, const char* in, size_t inSize, char* out, size_t outSize) {
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* inPtr = const_cast<char*>(in);
    char* outPtr = out;
    size_t outLeft = outSize;
    if (iconv(cd, &inPtr, &inSize, &outPtr, &outLeft) == static_cast<size_t>(-1) || inSize != 0)
        return 0;
    if (iconv(cd, nullptr, nullptr, &outPtr, &outLeft) == static_cast<size_t>(-1))
        return 0;
    return outSize - outLeft;
}

} // namespace

struct SystemCharacterEncoder::State {
    // Descriptors into and out of each encoding, opened on first use.
    struct Converters {
        bool opened = false;
        iconv_t encode = kNotOpen;
        iconv_t decode = kNotOpen;
    };
    Converters converters[kEncodingCount];

    State() = default;
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    ~State() {
        for (Converters& c : converters) {
            if (c.encode != kNotOpen)
                iconv_close(c.encode);
            if (c.decode != kNotOpen)
                iconv_close(c.decode);
        }
    }
};

SystemCharacterEncoder::SystemCharacterEncoder() : m_state(new State) {}

SystemCharacterEncoder::~SystemCharacterEncoder() = default;

size_t SystemCharacterEncoder::Encode(Encoding encoding, char32_t codePoint, char* out) {
    size_t direct = 0;
    if (EncodeWithoutPlatform(encoding, codePoint, out, direct))
        return direct;
    size_t index = static_cast<size_t>(encoding);
    const char* name = index < kEncodingCount ? IconvName(encoding) : nullptr;
    if (!name)
        return 0;
    State::Converters& c = m_state->converters[index];
    if (!c.opened) {
        c.opened = true;
        c.encode = iconv_open(name, "UTF-32LE");
        c.decode = iconv_open("UTF-32LE", name);
    }
    if (c.encode == kNotOpen || c.decode == kNotOpen)
        return 0;

    const char wide[4] = {static_cast<char>(codePoint & 0xFF),
                          static_cast<char>((codePoint >> 8) & 0xFF),
                          static_cast<char>((codePoint >> 16) & 0xFF), 0};
    char bytes[kMaxBytes];
    size_t length = Convert(c.encode, wide, sizeof wide, bytes, sizeof bytes);
    if (length == 0)
        return 0;
    // Some of glibc's tables also map a character one way only, to the bytes
    // of a look-alike (CP932 writes U+301C as the bytes of U+FF5E). Such
    // bytes would not read back as the character, so they are not taken.
    char back[2 * sizeof wide];
    if (Convert(c.decode, bytes, length, back, sizeof back) != sizeof wide ||
        std::memcmp(back, wide, sizeof wide) != 0)
        return 0;
    std::memcpy(out, bytes, length);
    return length;
}

Encoding SystemLegacyEncoding() {
    return Encoding::Windows1252;
}
