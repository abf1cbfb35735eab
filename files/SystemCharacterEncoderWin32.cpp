#include "SystemCharacterEncoder.h"

#include <cstring>
#include <windows.h>

namespace {

// The Windows code page of each encoding, or 0 for the encodings this
// encoder never asks Windows for (tools/encodings.tsv says which and why).
UINT CodePage(Encoding encoding) {
#define MORVANE_CODE_PAGE(enumerator, name, codePage, iconvName) codePage,
    static constexpr UINT kCodePages[] = {MORVANE_ENCODINGS(MORVANE_CODE_PAGE)};
#undef MORVANE_CODE_PAGE
    const size_t index = static_cast<size_t>(encoding);
    return index < kEncodingCount ? kCodePages[index] : 0;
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

size_t SystemCharacterEncoder::EncodeWithSystem(Encoding encoding, char32_t codePoint, char* out) {
    const UINT codePage = CodePage(encoding);
    if (codePage == 0)
        return 0;
    State::Use& use = m_state->use[static_cast<size_t>(encoding)];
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
    if (codePage == 0)
        return Encoding::Windows1252;
    // Code pages that read as an encoding with a code page of its own
    // (ISO-8859-1 and ASCII as windows-1252, for one).
    struct OtherCodePage {
        unsigned codePage;
        Encoding encoding;
    };
#define MORVANE_OTHER_CODE_PAGE(other, enumerator) {other, Encoding::enumerator},
    static constexpr OtherCodePage kOthers[] = {MORVANE_OTHER_CODE_PAGES(MORVANE_OTHER_CODE_PAGE)};
#undef MORVANE_OTHER_CODE_PAGE
    for (const OtherCodePage& other : kOthers) {
        if (other.codePage == codePage)
            return other.encoding;
    }
    // The first encoding written with it (iso-8859-8 before iso-8859-8-i).
    for (size_t i = 0; i < kEncodingCount; ++i) {
        const Encoding encoding = static_cast<Encoding>(i);
        if (CodePage(encoding) == codePage)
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
