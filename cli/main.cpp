// morvane-convert: converts HTML files to plain-text files from the command
// line, with the same engine and output naming as the Windows program.
//
// Options.cpp reads the command line, Inputs.cpp turns it into a list of
// files, Conversion.cpp converts them with Progress.cpp's terminal line, and
// Interrupt.cpp makes Ctrl-C leave nothing half written.

#include <cstdio>
#include <string>

#include "CharacterEncoder.h"
#include "Conversion.h"
#include "FileIo.h"
#include "FileSystem.h"
#include "Inputs.h"
#include "Interrupt.h"
#include "Options.h"
#include "SystemPaths.h"

namespace {

int UsageError(const std::string& message) {
    std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", kProgramName, message.c_str(), kProgramName);
    return ExitUsage;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    std::string error;
    switch (ParseOptions(argc, argv, options, error)) {
    case ParseOutcome::Help:
        std::fputs(kUsageText, stdout);
        return ExitOk;
    case ParseOutcome::Version:
        std::printf("%s %s\n", kProgramName, kProgramVersion);
        return ExitOk;
    case ParseOutcome::Error:
        return UsageError(error);
    case ParseOutcome::Run:
        break;
    }

    // One encoder for this thread: it keeps what it opens. Each further
    // worker has its own (Conversion.cpp).
    SystemCharacterEncoder encoder;
    ConverterOptions converterOptions;
    converterOptions.encoding = options.haveCharset ? options.charset : SystemDefaultEncoding();
    converterOptions.encoder = &encoder;
    converterOptions.lfLineBreaks = options.lfLineBreaks;
    InstallInterruptHandlers();

    if (options.paths.empty() && options.fileLists.empty()) {
        // Waiting silently for a page typed on the terminal looks like a hang.
        if (IsTerminal(stdin)) {
            std::fprintf(
                stderr,
                "%s: reading HTML from the terminal; give files or pipe a page in (--help)\n",
                kProgramName);
            return ExitUsage;
        }
        return ConvertStream(converterOptions);
    }
    if (options.fileLists.empty() && options.paths.size() == 1 && options.paths[0] == "-")
        return ConvertStream(converterOptions);

    // The output folder exists before any file is touched, or nothing is.
    if (!options.outputFolder.empty()) {
        const std::string folder = NativeSeparators(options.outputFolder);
        if (const int makeError = MakeFolders(folder)) {
            std::fprintf(stderr, "%s: %s: cannot create folder: %s\n", kProgramName, folder.c_str(),
                         DescribeFileError(makeError).c_str());
            return ExitFailed;
        }
    }
    return ConvertTasks(CollectTasks(options), options, converterOptions);
}
