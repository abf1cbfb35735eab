#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "Encoding.h"
#include "EncodingSniff.h"
#include "InstructionSet.h"

class ICharacterEncoder; // CharacterEncoder.h

class ConverterEngine; // the state and rules behind the face (ConverterEngine.h)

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

// The markup-stripping state machine. It drops tags, keeps text, turns a few
// tags into line breaks (CR LF) or blank lines (CR LF CR LF), skips script and
// style content, collapses runs of spaces, keeps words apart where a line end,
// a tab or a block-level tag (<div>, </td>, ...) separated them, and decodes
// character references. It never decodes a
// character set: every byte that is not markup passes through unchanged, so
// ANSI double-byte text and UTF-8 survive. A decoded reference is written in
// the document's own encoding (a byte order mark or a charset declaration
// names it; otherwise what DecideEncoding found for the input's first block),
// or kept as written when that encoding cannot hold it.
//
// Input arrives in chunks of any size; the output does not depend on where
// the chunks are split. Memory stays constant: a tag keeps only the bytes its
// rules can test (and the first kMaxDeclaration bytes of a tag that may
// declare the encoding), a reference at most kMaxReferenceName bytes.
class HtmlTextConverter {
public:
    // Longer references are not references: "&" and the bytes go out as text.
    static constexpr size_t kMaxReferenceName = 32;
    // Browsers look for a charset declaration in the first 1024 bytes of a
    // page; a declaring tag longer than that is not looked at further.
    static constexpr size_t kMaxDeclaration = 1024;

    // Starts in `start`, what DecideEncoding found for the input's first
    // block: a settled encoding stays, any other gives way to the first
    // declaration the input holds.
    HtmlTextConverter(IByteSink& sink, const ConverterOptions& options,
                      const EncodingDecision& start);
    // Starts in the chosen encoding, or UTF-8, until the input names its own.
    explicit HtmlTextConverter(IByteSink& sink, const ConverterOptions& options = {});
    ~HtmlTextConverter();
    HtmlTextConverter(const HtmlTextConverter&) = delete;
    HtmlTextConverter& operator=(const HtmlTextConverter&) = delete;

    // Converts the next chunk. Returns false once the sink has failed.
    bool Feed(const char* data, size_t size);
    // Ends the input: an unfinished reference is written as text, an
    // unfinished tag is dropped, and buffered output goes to the sink.
    // Returns false when any write failed.
    bool Finish();

    // Whether a write to the sink has failed.
    bool Failed() const;

private:
    ConverterEngine* const m_engine; // owned
};

// Converts a whole text in memory, its encoding decided as for a file;
// handy for tests and small inputs.
std::string ConvertHtmlText(std::string_view html, const ConverterOptions& options = {});
