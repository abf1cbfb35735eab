#pragma once

#include <string_view>

// HTML's named character references: the 2,125 names that are written with
// their ';' ("eacute", "AMP", "NotEqualTilde"), case-sensitive. Looks up
// `name` (without '&' and ';') and writes its one or two code points to
// `codePoints`. Returns how many (1 or 2), or 0 when the name is not one.
int LookUpNamedReference(std::string_view name, char32_t codePoints[2]);

// The character a numeric reference's value V stands for: V itself, except
// that the values 0x80 to 0x9F that windows-1252 defines stand for that
// windows-1252 character, as browsers read them (0x96 is an en dash). A value
// too large for char32_t gives 0xFFFFFFFF, which is no character either.
char32_t NumericReferenceCharacter(unsigned long value);
