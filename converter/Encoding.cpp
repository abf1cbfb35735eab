/*
 * Gives each encoding its Standard name and finds the encoding for a label, both from generated
 * tables. A label is trimmed, lower-cased into a fixed buffer and then binary-searched in the
 * sorted label table.
 */
#include "Encoding.h"

#include <algorithm>

#include "ByteClasses.h"

namespace {

struct EncodingLabel {
    std::string_view label;
    Encoding encoding;
};

#include "EncodingTables.inc"

#define MORVANE_ENCODING_NAME(enumerator, name, codePage, iconvName) name,
// Built from the same list as the enum, so each enumerator's value indexes its own name.
constexpr const char* kEncodingNames[] = {MORVANE_ENCODINGS(MORVANE_ENCODING_NAME)};
#undef MORVANE_ENCODING_NAME

} // namespace

const char* EncodingName(Encoding encoding) {
    size_t index = static_cast<size_t>(encoding);
    return index < kEncodingCount ? kEncodingNames[index] : "";
}

bool EncodingFromLabel(std::string_view label, Encoding& encoding) {
    while (!label.empty() && bytes::IsDeclarationWhiteSpace(label.front()))
        label.remove_prefix(1);
    while (!label.empty() && bytes::IsDeclarationWhiteSpace(label.back()))
        label.remove_suffix(1);
    // An over-long label matches nothing, and this check keeps the folded copy inside its buffer.
    if (label.empty() || label.size() > kLongestLabel)
        return false;
    // Labels are stored in lower case; only ASCII letters fold.
    char folded[kLongestLabel];
    for (size_t i = 0; i < label.size(); ++i)
        folded[i] = static_cast<char>(bytes::FoldCase(static_cast<unsigned char>(label[i])));
    std::string_view key(folded, label.size());
    const EncodingLabel* end = std::end(kEncodingLabels);
    // lower_bound needs kEncodingLabels sorted by label.
    const EncodingLabel* found = std::lower_bound(
        std::begin(kEncodingLabels), end, key,
        [](const EncodingLabel& entry, std::string_view k) { return entry.label < k; });
    if (found == end || found->label != key)
        return false;
    encoding = found->encoding;
    return true;
}
