#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "ConverterOptions.h"
#include "EncodingSniff.h"

class ConverterEngine; // the state and rules behind the face (ConverterEngine.h)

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
    // What is kept of a reference's name and of a declaring tag at most
    // (ConverterOptions.h says why).
    static constexpr size_t kMaxReferenceName = converter_limits::kMaxReferenceName;
    static constexpr size_t kMaxDeclaration = converter_limits::kMaxDeclaration;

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
