/*
 * Holds the program's name, version and help text, and parses the command line into Options.
 * ParseOptions walks the arguments once: plain arguments and everything after "--" become paths,
 * long options are looked up with an optional "=value", and short options may be grouped. Each
 * recognized option goes through ApplyOption, which fills Options or reports a bad value. After
 * the walk the options are checked as a whole. Any outcome other than Run stops parsing at once.
 */
#include "Options.h"

#include "PathChars.h"

#include "Version.h"

const char kProgramName[] = "morvane-convert";
const char kProgramVersion[] = MORVANE_VERSION_TEXT;

// The limits it states (--base needs -o, -o and -r only with files, "-" on its own) are the ones
// ParseOptions checks at its end.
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
    "      --base DIR        write each file at its path below DIR under the -o\n"
    "                        folder, as -r does for folder PATHs; a file\n"
    "                        outside DIR is not converted\n"
    "      --files-from FILE read more PATHs from FILE, one per line (- for\n"
    "                        standard input)\n"
    "  -0, --null            the --files-from lists are separated by NUL bytes,\n"
    "                        as from find -print0\n"
    "      --newline=crlf|lf line breaks the conversion writes: CR LF (the\n"
    "                        default) or LF\n"
    "      --charset NAME    the encoding decoded character references are\n"
    "                        written in for pages that name none in their first\n"
    "                        64 KiB; any WHATWG label (utf-8, windows-1252,\n"
    "                        shift_jis, ...); by default UTF-8 for pages whose\n"
    "                        bytes are UTF-8 or ASCII, else windows-1252 (on\n"
    "                        Windows the system locale's ANSI code page)\n"
    "  -j, --jobs N          convert up to N files at once (default: one per\n"
    "                        processor); messages keep the order of the files\n"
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

// The options: a short spelling (or none) and a long one, and whether a
// value follows. Both spellings reach the same ApplyOption.
struct KnownOption {
    char shortName; // '\0': long only
    const char* longName;
    // When true, the value comes inline or from the next argument; when false, an inline "=value"
    // is an error.
    bool takesValue;
};
// Searched from the start by FindLong and FindShort; each spelling appears once, so the first
// match is the only one.
constexpr KnownOption kKnownOptions[] = {
    {'o', "--output", true}, {'r', "--recursive", false}, {'\0', "--files-from", true},
    {'0', "--null", false},  {'\0', "--newline", true},   {'\0', "--charset", true},
    {'q', "--quiet", false}, {'h', "--help", false},      {'\0', "--version", false},
    {'j', "--jobs", true},   {'\0', "--base", true},
};

const KnownOption* FindLong(const std::string& name) {
    for (const KnownOption& option : kKnownOptions)
        if (name == option.longName)
            return &option;
    return nullptr;
}

const KnownOption* FindShort(char c) {
    for (const KnownOption& option : kKnownOptions)
        if (option.shortName != '\0' && option.shortName == c)
            return &option;
    return nullptr;
}

// Applies one option, spelled as typed (for messages), with its value.
// Returns Run to go on with the arguments.
ParseOutcome ApplyOption(const KnownOption& option, const std::string& spelled,
                         const std::string& value, Options& options, std::string& error) {
    // Dispatch is by long name, so "-o" and "--output" act alike; help and version return before
    // any setting is touched.
    const std::string name = option.longName;
    if (name == "--help")
        return ParseOutcome::Help;
    if (name == "--version")
        return ParseOutcome::Version;
    if (name == "--recursive") {
        options.recursive = true;
    } else if (name == "--quiet") {
        options.quiet = true;
    } else if (name == "--null") {
        options.nulSeparated = true;
    } else if (name == "--output" || name == "--files-from" || name == "--base") {
        // Catches "--output=" and an empty next argument alike.
        if (value.empty()) {
            error = spelled + (name == "--files-from" ? " needs a file" : " needs a folder");
            return ParseOutcome::Error;
        }
        // The two folders are spelled the system's way once, here: every
        // path made from them, and every message, shows that spelling.
        if (name == "--output")
            options.outputFolder = UnifySeparators(value, SystemPathSyntax());
        else if (name == "--base")
            options.base = UnifySeparators(value, SystemPathSyntax());
        else
            options.fileLists.push_back(value);
    } else if (name == "--jobs") {
        // A count of files at once: 1 or more, in decimal digits.
        unsigned long jobs = 0;
        // At most nine digits keep the value below 10^9, so the sum cannot overflow. A non-digit
        // makes valid false while the sum still runs. Example: "12" gives 1, then 12; "0" and "1x"
        // are rejected.
        bool valid = !value.empty() && value.size() <= 9;
        for (char c : value) {
            valid = valid && c >= '0' && c <= '9';
            jobs = jobs * 10 + static_cast<unsigned long>(c - '0');
        }
        if (!valid || jobs == 0) {
            error = spelled + " takes a number of files at once (1 or more), not '" + value + "'";
            return ParseOutcome::Error;
        }
        options.jobs = static_cast<unsigned>(jobs);
    } else if (name == "--newline") {
        if (value != "crlf" && value != "lf") {
            error = "--newline takes crlf or lf, not '" + value + "'";
            return ParseOutcome::Error;
        }
        options.lfLineBreaks = value == "lf";
    } else if (name == "--charset") {
        // The label is checked and turned into the encoding here; haveCharset marks that the
        // default is overridden.
        if (!EncodingFromLabel(value, options.charset)) {
            error = "unknown character set '" + value + "'";
            return ParseOutcome::Error;
        }
        options.haveCharset = true;
    }
    return ParseOutcome::Run;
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
        // A lone "-" is shorter than 2 and so becomes a path, which later means standard input.
        if (onlyPaths || arg.size() < 2 || arg[0] != '-') {
            options.paths.push_back(arg);
            continue;
        }
        if (arg == "--") {
            onlyPaths = true;
            continue;
        }
        // The value of an option that takes one: given with it
        // ("--output=DIR", "-oDIR"), or the next argument.
        auto applyWithValue = [&](const KnownOption& option, const std::string& spelled,
                                  bool inlineValue, std::string value) {
            // The next argument is taken only when no value came inline, and i moves past it so
            // the outer loop skips it. Example: "-o out" consumes "out", while "-oout" does not.
            if (option.takesValue && !inlineValue) {
                if (i + 1 >= argc) {
                    error = spelled + " needs a value";
                    return ParseOutcome::Error;
                }
                value = argv[++i];
            }
            return ApplyOption(option, spelled, value, options, error);
        };

        if (arg.compare(0, 2, "--") == 0) {
            const size_t equals = arg.find('=');
            const bool inlineValue = equals != std::string::npos;
            // Example: "--output=out" splits into "--output" and "out"; "--output=" gives an empty
            // value that ApplyOption rejects.
            const std::string name = inlineValue ? arg.substr(0, equals) : arg;
            const KnownOption* option = FindLong(name);
            if (!option) {
                error = "unknown option '" + name + "'";
                return ParseOutcome::Error;
            }
            if (inlineValue && !option->takesValue) {
                error = name + " takes no value";
                return ParseOutcome::Error;
            }
            const ParseOutcome outcome = applyWithValue(*option, name, inlineValue,
                                                        inlineValue ? arg.substr(equals + 1) : "");
            if (outcome != ParseOutcome::Run)
                return outcome;
            continue;
        }

        // Short options, possibly grouped; one that takes a value takes the
        // rest of the argument, or the next one.
        for (size_t k = 1; k < arg.size(); ++k) {
            // Example: "-rqoout" sets -r and -q, then -o takes "out" and the loop stops; a
            // trailing "-o" with nothing after it in the group takes the next argument.
            const KnownOption* option = FindShort(arg[k]);
            if (!option) {
                error = std::string("unknown option '-") + arg[k] + "'";
                return ParseOutcome::Error;
            }
            const std::string spelled = std::string("-") + arg[k];
            const bool inlineValue = option->takesValue && k + 1 < arg.size();
            const ParseOutcome outcome =
                applyWithValue(*option, spelled, inlineValue, inlineValue ? arg.substr(k + 1) : "");
            if (outcome != ParseOutcome::Run)
                return outcome;
            // The rest of this argument was the value, so no more letters are read from it.
            if (option->takesValue)
                break;
        }
    }

    // -0 alone changes nothing, so without a list it is a usage error.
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
    // "-" must be the only input: no other path and no list.
    if (dashPaths > 0 && (options.paths.size() > 1 || !options.fileLists.empty())) {
        error = "'-' (standard input) cannot be mixed with files";
        return ParseOutcome::Error;
    }
    // With the check above, this holds for no paths at all or exactly one "-", and no lists.
    const bool streaming = options.fileLists.empty() && options.paths.size() <= dashPaths;
    if (!options.base.empty() && options.outputFolder.empty()) {
        error = "--base needs -o: the tree below it is kept under the output folder";
        return ParseOutcome::Error;
    }
    // Standard input always goes to standard output, so the file-only options are refused.
    if (streaming && (!options.outputFolder.empty() || options.recursive)) {
        error = "-o and -r apply to files; standard input goes to standard output";
        return ParseOutcome::Error;
    }
    return ParseOutcome::Run;
}
