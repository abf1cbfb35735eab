#include "Options.h"

#include <cstring>

#include "Version.h"

const char kProgramName[] = "morvane-convert";
const char kProgramVersion[] = MORVANE_VERSION_TEXT;

const char kUsageText[] =
    "Usage: morvane-convert [OPTION...] [PATH...]\n"
    "Converts HTML files to plain-text files.\n"
    "\n"
    "Each file's text goes to a file of the same name ending in .txt, beside it\n"
    "or in DIR. A PATH that is a folder converts the files in it whose names\n"
    "contain \".htm\" (any letter case); with -r its subfolders too. With no PATH,\n"
    "or PATH -, reads HTML from standard input and writes standard output.\n"
    "\n"
    "  -o, --output DIR      write the text files into DIR, created when missing;\n"
    "                        with -r, the tree below each folder PATH is\n"
    "                        mirrored under DIR\n"
    "  -r, --recursive       search folder PATHs with all their subfolders\n"
    "                        (links to folders are not followed)\n"
    "      --files-from FILE read more PATHs from FILE, one per line (- for\n"
    "                        standard input)\n"
    "  -0, --null            the --files-from lists are separated by NUL bytes,\n"
    "                        as from find -print0\n"
    "      --newline=crlf|lf line breaks the conversion writes: CR LF (the\n"
    "                        default) or LF\n"
    "      --charset NAME    the encoding decoded character references are\n"
    "                        written in until a page names its own; any WHATWG\n"
    "                        label (utf-8, windows-1252, shift_jis, ...);\n"
    "                        by default UTF-8, on Windows the ANSI code page\n"
    "  -q, --quiet           no progress line and no summary on a terminal\n"
    "  -h, --help            show this help\n"
    "      --version         show the version\n"
    "\n"
    "Two inputs of one run never write the same text file: the later one is\n"
    "reported and not converted. An interrupted run (Ctrl-C) leaves no partial\n"
    "file and exits with status 130.\n"
    "\n"
    "Exit status: 0 when every file converted, 1 when any failed or was not\n"
    "converted, 2 for a usage error, 128 + the signal when interrupted.\n";

namespace {

bool ParseNewline(const std::string& value, Options& options, std::string& error) {
    if (value == "crlf" || value == "lf") {
        options.lfLineBreaks = value == "lf";
        return true;
    }
    error = "--newline takes crlf or lf, not '" + value + "'";
    return false;
}

bool ParseCharset(const std::string& value, Options& options, std::string& error) {
    if (!EncodingFromLabel(value, options.charset)) {
        error = "unknown character set '" + value + "'";
        return false;
    }
    options.haveCharset = true;
    return true;
}

} // namespace

ParseOutcome ParseOptions(int argc, char** argv, Options& options, std::string& error) {
    bool onlyPaths = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
#ifdef _WIN32
        // Windows programs answer "/?" with their help.
        if (!onlyPaths && arg == "/?")
            return ParseOutcome::Help;
#endif
        if (onlyPaths || arg.size() < 2 || arg[0] != '-') {
            options.paths.push_back(arg);
            continue;
        }
        if (arg == "--") {
            onlyPaths = true;
            continue;
        }
        // A value given with its option ("--output=DIR", "-oDIR"), or the
        // next argument.
        std::string value;
        bool inlineValue = false;
        auto takeValue = [&](const std::string& name) {
            if (!inlineValue) {
                if (i + 1 >= argc) {
                    error = name + " needs a value";
                    return false;
                }
                value = argv[++i];
            }
            return true;
        };

        if (arg.compare(0, 2, "--") == 0) {
            std::string name = arg;
            const size_t equals = arg.find('=');
            if (equals != std::string::npos) {
                name = arg.substr(0, equals);
                value = arg.substr(equals + 1);
                inlineValue = true;
            }
            const bool takesValue = name == "--output" || name == "--files-from" ||
                                    name == "--newline" || name == "--charset";
            if (inlineValue && !takesValue) {
                error = name + " takes no value";
                return ParseOutcome::Error;
            }
            if (takesValue && !takeValue(name))
                return ParseOutcome::Error;
            if (name == "--help") {
                return ParseOutcome::Help;
            } else if (name == "--version") {
                return ParseOutcome::Version;
            } else if (name == "--recursive") {
                options.recursive = true;
            } else if (name == "--quiet") {
                options.quiet = true;
            } else if (name == "--null") {
                options.nulSeparated = true;
            } else if (name == "--output") {
                if (value.empty()) {
                    error = "--output needs a folder";
                    return ParseOutcome::Error;
                }
                options.outputFolder = value;
            } else if (name == "--files-from") {
                if (value.empty()) {
                    error = "--files-from needs a file";
                    return ParseOutcome::Error;
                }
                options.fileLists.push_back(value);
            } else if (name == "--newline") {
                if (!ParseNewline(value, options, error))
                    return ParseOutcome::Error;
            } else if (name == "--charset") {
                if (!ParseCharset(value, options, error))
                    return ParseOutcome::Error;
            } else {
                error = "unknown option '" + name + "'";
                return ParseOutcome::Error;
            }
            continue;
        }

        // Short options, possibly grouped.
        for (size_t k = 1; k < arg.size(); ++k) {
            const char c = arg[k];
            if (c == 'h')
                return ParseOutcome::Help;
            if (c == 'r') {
                options.recursive = true;
            } else if (c == 'q') {
                options.quiet = true;
            } else if (c == '0') {
                options.nulSeparated = true;
            } else if (c == 'o') {
                inlineValue = k + 1 < arg.size();
                value = arg.substr(k + 1);
                if (!takeValue("-o"))
                    return ParseOutcome::Error;
                if (value.empty()) {
                    error = "-o needs a folder";
                    return ParseOutcome::Error;
                }
                options.outputFolder = value;
                break;
            } else {
                error = std::string("unknown option '-") + c + "'";
                return ParseOutcome::Error;
            }
        }
    }

    if (options.nulSeparated && options.fileLists.empty()) {
        error = "-0 applies to --files-from lists";
        return ParseOutcome::Error;
    }
    size_t listsFromInput = 0, dashPaths = 0;
    for (const std::string& list : options.fileLists)
        listsFromInput += list == "-";
    for (const std::string& path : options.paths)
        dashPaths += path == "-";
    if (listsFromInput > 1) {
        error = "standard input can hold one --files-from list";
        return ParseOutcome::Error;
    }
    if (dashPaths > 0 && (options.paths.size() > 1 || !options.fileLists.empty())) {
        error = "'-' (standard input) cannot be mixed with files";
        return ParseOutcome::Error;
    }
    const bool streaming = options.fileLists.empty() && options.paths.size() <= dashPaths;
    if (streaming && (!options.outputFolder.empty() || options.recursive)) {
        error = "-o and -r apply to files; standard input goes to standard output";
        return ParseOutcome::Error;
    }
    return ParseOutcome::Run;
}
