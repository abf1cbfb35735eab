#pragma once

#include <cstddef>
#include <string_view>

// The encodings of the WHATWG Encoding Standard, which is what browsers and
// HTML pages mean by a charset label. The engine needs them for two things:
// to know which encoding a page declares, and to write a decoded character
// reference in that encoding.
enum class Encoding : unsigned char {
    Utf8,
    Ibm866,
    Iso8859_2,
    Iso8859_3,
    Iso8859_4,
    Iso8859_5,
    Iso8859_6,
    Iso8859_7,
    Iso8859_8,
    Iso8859_8_I,
    Iso8859_10,
    Iso8859_13,
    Iso8859_14,
    Iso8859_15,
    Iso8859_16,
    Koi8_R,
    Koi8_U,
    Macintosh,
    Windows874,
    Windows1250,
    Windows1251,
    Windows1252,
    Windows1253,
    Windows1254,
    Windows1255,
    Windows1256,
    Windows1257,
    Windows1258,
    XMacCyrillic,
    Gbk,
    Gb18030,
    Big5,
    EucJp,
    Iso2022Jp,
    ShiftJis,
    EucKr,
    Replacement,
    Utf16Be,
    Utf16Le,
    XUserDefined,
};
constexpr size_t kEncodingCount = static_cast<size_t>(Encoding::XUserDefined) + 1;

// The Standard's name of an encoding ("windows-1252", "shift_jis").
const char* EncodingName(Encoding encoding);

// Looks up a label as the Standard does: surrounding whitespace (TAB, LF, FF,
// CR, space) is trimmed and ASCII letters match in any case. Returns false
// when the label is not one of the Standard's.
bool EncodingFromLabel(std::string_view label, Encoding& encoding);
