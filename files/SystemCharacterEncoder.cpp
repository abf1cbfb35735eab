/*
 * Encodes one code point, trying the portable encoders first and falling back to the platform's
 * converter.
 */
#include "SystemCharacterEncoder.h"

#include "DirectEncoders.h"

size_t SystemCharacterEncoder::Encode(Encoding encoding, char32_t codePoint, char* out) {
    size_t direct = 0;
    if (EncodeWithoutPlatform(encoding, codePoint, out, direct))
        return direct;
    return EncodeWithSystem(encoding, codePoint, out);
}
