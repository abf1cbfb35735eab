#pragma once

#include "HtmlTextConverter.h"
#include "UserMessages.h"

// Why one conversion ended as it did. ConvertFile itself answers 0 or 1; the
// command-line converter uses the status for its messages.
enum class ConvertStatus {
    Ok,
    CannotOpenInput,    // missing, unreadable or not a regular file
    CannotCreateOutput, // the output path cannot be opened for writing
    SameFile,           // the output path names the input file itself
    ReadError,          // the input failed part-way (not end of file)
    WriteError,         // a write, flush, close or the final replace failed
};

// Short English reason for a status, e.g. "cannot open input".
const char* DescribeStatus(ConvertStatus status);

// Converts the HTML file `inputPath` into the plain-text file `outputPath`.
// Both are byte strings as the platform's file API takes them (the ANSI code
// page on Windows).
//
// Returns 0 when the whole input was read and the output written, 1 otherwise.
// The input is opened first: a missing input returns 1 without a message and
// leaves any existing output untouched. An output that cannot be opened shows
// "Can not open file!" through `messages` (when not null) and returns 1. An
// output that is the input file itself returns 1 and writes nothing. An
// earlier output is replaced through a temporary file beside it only when
// everything succeeded, and a new output is removed again on failure, so a
// failed conversion never damages an earlier result nor leaves a partial one.
// `options` (when not null) chooses the encoding of decoded references and
// the form of line breaks.
int ConvertFile(const char* inputPath, const char* outputPath, IUserMessages* messages = nullptr,
                ConvertStatus* status = nullptr, const ConverterOptions* options = nullptr);
