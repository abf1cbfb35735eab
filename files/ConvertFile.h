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

// How one conversion ended, with the system's reason where a call failed.
struct ConvertResult {
    ConvertStatus status = ConvertStatus::Ok;
    // errno on POSIX, GetLastError() on Windows; 0 when no system call
    // failed (the same file twice). DescribeFileError (FileIo.h) words it.
    int systemError = 0;
};

// Converts the HTML file `inputPath` into the plain-text file `outputPath`.
// Both are byte strings as the platform's file API takes them (the ANSI code
// page on Windows).
//
// Returns 0 when the whole input was read and the output written, 1 otherwise.
// The input is opened first: a missing input returns 1 without a message and
// leaves any existing output untouched. An output that cannot be opened shows
// "Can not open file!" through `messages` (when not null) and returns 1. An
// output that is the input file itself returns 1 and writes nothing.
//
// The text is written to a temporary file beside the output and takes the
// output's name only when everything succeeded: a new output by a move that
// replaces nothing, an earlier output by a move over it. So a failed,
// interrupted or killed conversion never damages an earlier result nor
// leaves a partial one under the output's name. Devices and pipes (a printer
// port, /dev/null) are written directly. While the temporary file exists it
// is registered for interrupt handlers (AddPendingTemporary, FileIo.h).
// The encoding of decoded references is decided from the input's first
// 64 KiB (DecideEncoding) with the chosen and legacy encodings of `options`
// (when not null), which also chooses the form of line breaks.
int ConvertFile(const char* inputPath, const char* outputPath, IUserMessages* messages = nullptr,
                ConvertResult* result = nullptr, const ConverterOptions* options = nullptr);
