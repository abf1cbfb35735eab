#pragma once

#include <cstddef>

#include "Encoding.h"

// The encodings every platform's character encoder writes by itself, with
// no system call: UTF-8 and x-user-defined.

// A Unicode scalar value: at most U+10FFFF and not a surrogate. Nothing
// else can be written in any encoding.
inline bool IsScalarValue(char32_t c) {
    return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF);
}

// Writes the scalar value `c` as UTF-8 to `out` (room for 4 bytes). Returns
// the number of bytes, 1 to 4.
inline size_t EncodeUtf8(char32_t c, char* out) {
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (c < 0x800) {
        out[0] = static_cast<char>(0xC0 | (c >> 6));
        out[1] = static_cast<char>(0x80 | (c & 0x3F));
        return 2;
    }
    if (c < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (c >> 12));
        out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (c & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (c >> 18));
    out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (c & 0x3F));
    return 4;
}

// x-user-defined reads the bytes 0x80 to 0xFF as U+F780 to U+F7FF and ASCII
// as itself; those are the only characters it can write. Returns 1, or 0.
inline size_t EncodeUserDefined(char32_t c, char* out) {
    if (c < 0x80) {
        out[0] = static_cast<char>(c);
        return 1;
    }
    if (c >= 0xF780 && c <= 0xF7FF) {
        out[0] = static_cast<char>(c - 0xF780 + 0x80);
        return 1;
    }
    return 0;
}

// The encoder's first step on every platform: a character that is no scalar
// value is written nowhere, and UTF-8 and x-user-defined need no platform
// call. Returns true when that settled it, with the byte count (0: cannot be
// written) in `size`; false when the platform must encode.
inline bool EncodeWithoutPlatform(Encoding encoding, char32_t c, char* out, size_t& size) {
    if (!IsScalarValue(c)) {
        size = 0;
        return true;
    }
    if (encoding == Encoding::Utf8) {
        size = EncodeUtf8(c, out);
        return true;
    }
    if (encoding == Encoding::XUserDefined) {
        size = EncodeUserDefined(c, out);
        return true;
    }
    return false;
}
