#pragma once

#include <cstddef>
#include <string_view>

#include "Encodings.inc"

// The encodings of the WHATWG Encoding Standard, which is what browsers and
// HTML pages mean by a charset label. The engine needs them for two things:
// to know which encoding a page declares, and to write a decoded character
// reference in that encoding.
//
// The list, with each encoding's Windows code page and iconv name, is
// tools/encodings.tsv; Encodings.inc is generated from it.
#define MORVANE_ENCODING_ENUMERATOR(enumerator, name, codePage, iconvName) enumerator,
enum class Encoding : unsigned char { MORVANE_ENCODINGS(MORVANE_ENCODING_ENUMERATOR) };
#undef MORVANE_ENCODING_ENUMERATOR
#define MORVANE_ENCODING_ONE(enumerator, name, codePage, iconvName) +1
constexpr size_t kEncodingCount = 0 MORVANE_ENCODINGS(MORVANE_ENCODING_ONE);
#undef MORVANE_ENCODING_ONE

// The Standard's name of an encoding ("windows-1252", "shift_jis").
const char* EncodingName(Encoding encoding);

// Looks up a label as the Standard does: surrounding whitespace (TAB, LF, FF,
// CR, space) is trimmed and ASCII letters match in any case. Returns false
// when the label is not one of the Standard's.
bool EncodingFromLabel(std::string_view label, Encoding& encoding);
