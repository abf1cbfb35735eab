// morvane-convert: converts HTML files to plain-text files from the command
// line, with the same engine and output naming as the Windows program.
//
// Options.cpp reads the command line, Inputs.cpp turns it into a list of
// files, Conversion.cpp converts them with Progress.cpp's terminal line, and
// Interrupt.cpp makes Ctrl-C leave nothing half written.

#include <cstdio>
#include <string>

#include "SystemCharacterEncoder.h"
#include "ConsoleText.h"
#include "Conversion.h"
#include "FileIo.h"
#include "FileSystem.h"
#include "Inputs.h"
#include "Interrupt.h"
#include "Options.h"

namespace {

int UsageError(const std::string& message) {
    PrintFailure(message + "\nTry '" + kProgramName + " --help'.");
    return ExitUsage;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    std::string error;
    switch (ParseOptions(argc, argv, options, error)) {
    case ParseOutcome::Help:
        WriteText(stdout, kUsageText);
        return ExitOk;
    case ParseOutcome::Version:
        WriteText(stdout, std::string(kProgramName) + " " + kProgramVersion + "\n");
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
    if (options.haveCharset)
        converterOptions.chosenEncoding = options.charset;
    converterOptions.legacyEncoding = SystemLegacyEncoding();
    converterOptions.encoder = &encoder;
    converterOptions.lfLineBreaks = options.lfLineBreaks;
    InstallInterruptHandlers();

    if (options.paths.empty() && options.fileLists.empty()) {
        // Waiting silently for a page typed on the terminal looks like a hang.
        if (IsTerminal(stdin)) {
            PrintFailure("reading HTML from the terminal; give files or pipe a page in (--help)");
            return ExitUsage;
        }
        return ConvertStream(converterOptions);
    }
    if (options.fileLists.empty() && options.paths.size() == 1 && options.paths[0] == "-")
        return ConvertStream(converterOptions);

    // The output folder exists before any file is touched, or nothing is.
    if (!options.outputFolder.empty()) {
        if (const int makeError = MakeFolders(options.outputFolder)) {
            PrintFailure(options.outputFolder +
                         ": cannot create folder: " + DescribeFileError(makeError));
            return ExitFailed;
        }
    }
    return ConvertTasks(CollectTasks(options), options, converterOptions);
}
