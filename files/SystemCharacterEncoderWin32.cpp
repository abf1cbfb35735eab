#include "SystemCharacterEncoder.h"

#include <cstring>
#include <windows.h>

#include "DirectEncoders.h"

namespace {

// The Windows code page of each encoding, or 0 for the encodings this
// encoder never asks Windows for. UTF-8 and x-user-defined are written
// directly. ISO-2022-JP is stateful (a character needs escape sequences
// around it), replacement writes nothing, and UTF-16 would put a two-byte
// character among the page's single bytes: those are never written into.
UINT CodePage(Encoding encoding) {
    // clang-format off
    switch (encoding) {
    case Encoding::Ibm866: return 866;
    case Encoding::Iso8859_2: return 28592;
    case Encoding::Iso8859_3: return 28593;
    case Encoding::Iso8859_4: return 28594;
    case Encoding::Iso8859_5: return 28595;
    case Encoding::Iso8859_6: return 28596;
    case Encoding::Iso8859_7: return 28597;
    case Encoding::Iso8859_8: return 28598;
    // The same bytes as iso-8859-8; only the direction of display differs.
    case Encoding::Iso8859_8_I: return 28598;
    case Encoding::Iso8859_10: return 28600;
    case Encoding::Iso8859_13: return 28603;
    case Encoding::Iso8859_14: return 28604;
    case Encoding::Iso8859_15: return 28605;
    case Encoding::Iso8859_16: return 28606;
    case Encoding::Koi8_R: return 20866;
    case Encoding::Koi8_U: return 21866;
    case Encoding::Macintosh: return 10000;
    case Encoding::Windows874: return 874;
    case Encoding::Windows1250: return 1250;
    case Encoding::Windows1251: return 1251;
    case Encoding::Windows1252: return 1252;
    case Encoding::Windows1253: return 1253;
    case Encoding::Windows1254: return 1254;
    case Encoding::Windows1255: return 1255;
    case Encoding::Windows1256: return 1256;
    case Encoding::Windows1257: return 1257;
    case Encoding::Windows1258: return 1258;
    case Encoding::XMacCyrillic: return 10017;
    case Encoding::Gbk: return 936;
    case Encoding::Gb18030: return 54936;
    case Encoding::Big5: return 950;
    case Encoding::EucJp: return 20932;
    case Encoding::ShiftJis: return 932;
    case Encoding::EucKr: return 949;
    case Encoding::Utf8:
    case Encoding::XUserDefined:
    case Encoding::Iso2022Jp:
    case Encoding::Replacement:
    case Encoding::Utf16Be:
    case Encoding::Utf16Le:
        return 0;
    }
    // clang-format on
    return 0;
}

// Code pages for which WideCharToMultiByte refuses WC_NO_BEST_FIT_CHARS and
// the default-character arguments (ERROR_INVALID_FLAGS).
bool TakesNoFlags(UINT codePage) {
    return codePage == 42 || (codePage >= 50220 && codePage <= 50229) || codePage == 52936 ||
           codePage == 54936 || (codePage >= 57002 && codePage <= 57011) || codePage == 65000 ||
           codePage == 65001;
}

} // namespace

struct SystemCharacterEncoder::State {
    // How each encoding's code page is called, found out on first use.
    enum class Use : unsigned char {
        Unknown,
        NoBestFit, // WC_NO_BEST_FIT_CHARS, checking lpUsedDefaultChar
        RoundTrip, // no flags; the bytes must read back as the character
        Missing,   // the system lacks the code page
    };
    Use use[kEncodingCount] = {};
};

SystemCharacterEncoder::SystemCharacterEncoder() : m_state(new State) {}

SystemCharacterEncoder::~SystemCharacterEncoder() = default;

size_t SystemCharacterEncoder::Encode(Encoding encoding, char32_t codePoint, char* out) {
    size_t direct = 0;
    if (EncodeWithoutPlatform(encoding, codePoint, out, direct))
        return direct;
    size_t index = static_cast<size_t>(encoding);
    UINT codePage = index < kEncodingCount ? CodePage(encoding) : 0;
    if (codePage == 0)
        return 0;
    State::Use& use = m_state->use[index];
    if (use == State::Use::Unknown) {
        if (!IsValidCodePage(codePage))
            use = State::Use::Missing;
        else
            use = TakesNoFlags(codePage) ? State::Use::RoundTrip : State::Use::NoBestFit;
    }
    if (use == State::Use::Missing)
        return 0;

    wchar_t wide[2];
    int wideLength = 1;
    if (codePoint < 0x10000) {
        wide[0] = static_cast<wchar_t>(codePoint);
    } else {
        char32_t offset = codePoint - 0x10000;
        wide[0] = static_cast<wchar_t>(0xD800 + (offset >> 10));
        wide[1] = static_cast<wchar_t>(0xDC00 + (offset & 0x3FF));
        wideLength = 2;
    }
    char bytes[kMaxBytes];
    const int room = static_cast<int>(sizeof bytes);
    int length = 0;
    if (use == State::Use::NoBestFit) {
        // Without WC_NO_BEST_FIT_CHARS Windows writes look-alikes ('A' for
        // U+0100); with it, a character it cannot write becomes the default
        // character, which lpUsedDefaultChar reports.
        BOOL usedDefault = FALSE;
        length = WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, wide, wideLength, bytes, room,
                                     nullptr, &usedDefault);
        if (length > 0 && usedDefault)
            return 0;
        if (length <= 0) {
            if (GetLastError() != ERROR_INVALID_FLAGS)
                return 0;
            // A code page that takes no flags after all.
            use = State::Use::RoundTrip;
        }
    }
    if (use == State::Use::RoundTrip) {
        length = WideCharToMultiByte(codePage, 0, wide, wideLength, bytes, room, nullptr, nullptr);
        if (length <= 0)
            return 0;
        wchar_t back[4];
        int backLength = MultiByteToWideChar(codePage, 0, bytes, length, back, 4);
        if (backLength != wideLength ||
            std::memcmp(back, wide, static_cast<size_t>(wideLength) * sizeof(wchar_t)) != 0)
            return 0;
    }
    std::memcpy(out, bytes, static_cast<size_t>(length));
    return static_cast<size_t>(length);
}

Encoding LegacyEncodingOfCodePage(unsigned codePage) {
    switch (codePage) {
    // The Standard reads ISO-8859-1 and ASCII as windows-1252.
    case 28591:
    case 20127:
        return Encoding::Windows1252;
    case 38598:
        return Encoding::Iso8859_8_I;
    case 10007:
        return Encoding::XMacCyrillic;
    case 51932:
        return Encoding::EucJp;
    case 51936:
        return Encoding::Gbk;
    case 51949:
        return Encoding::EucKr;
    default:
        break;
    }
    for (size_t i = 0; i < kEncodingCount; ++i) {
        const Encoding encoding = static_cast<Encoding>(i);
        if (codePage != 0 && CodePage(encoding) == codePage)
            return encoding;
    }
    return Encoding::Windows1252;
}

Encoding SystemLegacyEncoding() {
    // GetACP() would answer 65001 under the UTF-8 code page of the manifest;
    // the system locale's own code page is what legacy pages were saved in.
    // Wine does not know the system locale by name: the LCID call asks it
    // for the same number.
    DWORD codePage = 0;
    const int size = sizeof codePage / sizeof(WCHAR);
    const LCTYPE type = LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER;
    if (GetLocaleInfoEx(LOCALE_NAME_SYSTEM_DEFAULT, type, reinterpret_cast<LPWSTR>(&codePage),
                        size) == 0 &&
        GetLocaleInfoW(LOCALE_SYSTEM_DEFAULT, type, reinterpret_cast<LPWSTR>(&codePage), size) == 0)
        codePage = 0;
    return LegacyEncodingOfCodePage(codePage);
}
