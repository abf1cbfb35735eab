#include "CharacterReferences.h"

#include <algorithm>
#include <cstdint>

namespace {

struct NamedReference {
    uint16_t nameOffset;
    uint8_t nameLength;
    char32_t first;
    char16_t second;
};

#include "NamedReferences.inc"

std::string_view NameOf(const NamedReference& entry) {
    return std::string_view(kReferenceNames + entry.nameOffset, entry.nameLength);
}

// What windows-1252 puts at 0x80 to 0x9F; 0 where it defines nothing (0x81,
// 0x8D, 0x8F, 0x90, 0x9D), so those values stay as they are.
constexpr char16_t kWindows1252C1[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,      //
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178, //
};

// Where the names of each first byte begin in the sorted table, so a look-up
// searches only the few dozen names that share its first letter.
struct FirstByteIndex {
    uint16_t begin[257] = {};
};
constexpr FirstByteIndex MakeFirstByteIndex() {
    FirstByteIndex index;
    constexpr size_t count = sizeof kNamedReferences / sizeof kNamedReferences[0];
    size_t entry = 0;
    for (unsigned byte = 0; byte < 256; ++byte) {
        while (entry < count && static_cast<unsigned char>(
                                    kReferenceNames[kNamedReferences[entry].nameOffset]) < byte)
            ++entry;
        index.begin[byte] = static_cast<uint16_t>(entry);
    }
    index.begin[256] = static_cast<uint16_t>(count);
    return index;
}
constexpr FirstByteIndex kFirstByteIndex = MakeFirstByteIndex();

} // namespace

int LookUpNamedReference(std::string_view name, char32_t codePoints[2]) {
    if (name.empty() || name.size() > kLongestReferenceName)
        return 0;
    const unsigned first = static_cast<unsigned char>(name[0]);
    const NamedReference* begin = kNamedReferences + kFirstByteIndex.begin[first];
    const NamedReference* end = kNamedReferences + kFirstByteIndex.begin[first + 1];
    const NamedReference* found =
        std::lower_bound(begin, end, name, [](const NamedReference& entry, std::string_view n) {
            return NameOf(entry) < n;
        });
    if (found == end || NameOf(*found) != name)
        return 0;
    codePoints[0] = found->first;
    if (found->second == 0)
        return 1;
    codePoints[1] = found->second;
    return 2;
}

char32_t NumericReferenceCharacter(unsigned long value) {
    if (value >= 0x80 && value <= 0x9F && kWindows1252C1[value - 0x80] != 0)
        return kWindows1252C1[value - 0x80];
    // Where unsigned long is wider, a value too large for char32_t must not
    // wrap around into a real character; the largest char32_t is none either.
    char32_t character = static_cast<char32_t>(value);
    return character == value ? character : 0xFFFFFFFF;
}
