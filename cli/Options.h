#pragma once

#include <string>
#include <vector>

#include "Encoding.h"

// What the command line asks for.
struct Options {
    std::vector<std::string> paths;     // PATH arguments, as typed
    std::vector<std::string> fileLists; // --files-from FILE ("-": standard input)
    // The folders are spelled with the system's separator ('/' becomes '\\' on Windows).
    std::string outputFolder;          // -o DIR; empty: beside each input
    std::string base;                  // --base DIR: inputs keep their path below it under -o
    unsigned jobs = 0;                 // -j N; 0: one per processor the process may use
    bool recursive = false;            // -r
    bool quiet = false;                // -q
    bool nulSeparated = false;         // -0: the lists are NUL-separated
    bool lfLineBreaks = false;         // --newline=lf
    bool haveCharset = false;          // --charset NAME given
    Encoding charset = Encoding::Utf8; // its encoding
};

enum class ParseOutcome {
    Run,     // options parsed: convert
    Help,    // print the usage and stop
    Version, // print the version and stop
    Error,   // a usage error; `error` says what
};

// Parses argv[1..argc-1]. Options and PATHs may be mixed; "--" ends the
// options. Short options may be grouped ("-rq"), and a value may follow its
// option in the same argument ("-oDIR", "--output=DIR").
ParseOutcome ParseOptions(int argc, char** argv, Options& options, std::string& error);

extern const char kProgramName[];
extern const char kProgramVersion[];
extern const char kUsageText[];
