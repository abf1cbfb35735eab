#pragma once

#include <cstddef>
#include <memory>

#include "Encoding.h"

// Writes single characters in an encoding other than UTF-8 (the engine writes
// UTF-8 itself). The engine asks only for the characters of decoded
// references; everything else passes through as bytes. The platform's
// implementation uses iconv on POSIX systems and WideCharToMultiByte on
// Windows; tests may use their own.
class ICharacterEncoder {
public:
    // Enough room for one character in any encoding the engine writes into.
    static constexpr size_t kMaxBytes = 8;

    // Writes `codePoint` (a Unicode scalar value) in `encoding` to `out`, which
    // has room for kMaxBytes bytes. Returns the number of bytes, or 0 when the
    // encoding cannot represent the character exactly (no best-fit
    // substitutes, no default character) or is not one this encoder writes.
    virtual size_t Encode(Encoding encoding, char32_t codePoint, char* out) = 0;

protected:
    ~ICharacterEncoder() = default;
};

// The platform's encoder. It caches what it opens, so one object should
// serve many conversions; it is not shared between threads.
class SystemCharacterEncoder : public ICharacterEncoder {
public:
    SystemCharacterEncoder();
    ~SystemCharacterEncoder();
    SystemCharacterEncoder(const SystemCharacterEncoder&) = delete;
    SystemCharacterEncoder& operator=(const SystemCharacterEncoder&) = delete;

    size_t Encode(Encoding encoding, char32_t codePoint, char* out) override;

private:
    struct State;
    std::unique_ptr<State> m_state;
};

// The encoding of pages that name none and whose bytes are not UTF-8: on
// Windows the ANSI code page of the system locale (the language for
// non-Unicode programs, whatever code page this process runs with), on other
// systems windows-1252.
Encoding SystemLegacyEncoding();

#ifdef _WIN32
// The legacy encoding for the ANSI code page a system locale reports:
// windows-1252 for 0 (a locale with no ANSI code page), for UTF-8 (bytes
// that are not UTF-8 cannot be written in it) and for a code page this
// encoder does not write.
Encoding LegacyEncodingOfCodePage(unsigned codePage);
#endif
