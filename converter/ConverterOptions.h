#pragma once

#include <cstddef>
#include <optional>

#include "Encoding.h"
#include "InstructionSet.h"

class ICharacterEncoder; // CharacterEncoder.h

// Where converted text goes. Write returns false when the bytes could not be
// written; the converter then stops writing and reports the failure.
class IByteSink {
public:
    virtual bool Write(const char* data, size_t size) = 0;

protected:
    ~IByteSink() = default;
};

// How a conversion writes what it decodes and the line breaks it makes.
struct ConverterOptions {
    // The encoding the user chose for pages that name none (morvane-convert
    // --charset); a page's byte order mark or declaration still holds over
    // it. Unset: the page's own bytes decide (DecideEncoding).
    std::optional<Encoding> chosenEncoding;
    // The encoding of pages that name none and whose bytes are not UTF-8,
    // when the user chose none: the system's legacy encoding
    // (SystemLegacyEncoding in files/SystemCharacterEncoder.h).
    Encoding legacyEncoding = Encoding::Windows1252;
    // Writes references in encodings other than UTF-8. Without one, such
    // references stay as they were written.
    ICharacterEncoder* encoder = nullptr;
    // The line breaks that tag rules write: CR LF, or a single LF.
    bool lfLineBreaks = false;
    // Every byte goes through the plain byte-by-byte rules, which decide
    // tags by plain loops over the rule and block-name tables and decode
    // each reference afresh: no fast path, lookup, screen or cache. Slow;
    // tests use it as the reference the fast engine must match.
    bool byteRulesOnly = false;
    // The most the fast paths may use of the processor's instruction sets,
    // which are found at run time. Tests lower it to check every path on
    // one processor.
    InstructionSet instructionSet = InstructionSet::Avx512;
};

// What the converter keeps of the input at most: memory stays constant
// whatever the page holds.
namespace converter_limits {
// Longer references are not references: "&" and the bytes go out as text.
inline constexpr size_t kMaxReferenceName = 32;
// Browsers look for a charset declaration in the first 1024 bytes of a
// page; a declaring tag longer than that is not looked at further.
inline constexpr size_t kMaxDeclaration = 1024;
} // namespace converter_limits
