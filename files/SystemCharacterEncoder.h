#pragma once

#include <memory>

#include "CharacterEncoder.h"
#include "Encoding.h"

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
    // A scalar value that the portable encoders leave to the system: its
    // bytes in `encoding` through iconv or WideCharToMultiByte, or 0 when the
    // system cannot write it exactly or does not know the encoding.
    size_t EncodeWithSystem(Encoding encoding, char32_t codePoint, char* out);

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
