#pragma once

#include <cstddef>

#include "Encoding.h"

// Writes single characters in an encoding other than UTF-8 (the engine writes
// UTF-8 itself). The engine asks only for the characters of decoded
// references; everything else passes through as bytes. The platform's
// implementation (SystemCharacterEncoder.h, in files/) uses iconv on POSIX
// systems and WideCharToMultiByte on Windows; tests may use their own.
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
