#include "Conversion.h"

#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>

#include "ConsoleText.h"
#include "ConvertFile.h"
#include "FileIo.h"
#include "FileSystem.h"
#include "Progress.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

namespace {

void PrintFailure(const std::string& text) {
    WriteText(stderr, std::string(kProgramName) + ": " + text + "\n");
}

std::string WithReason(const std::string& text, int error) {
    return error != 0 ? text + ": " + DescribeFileError(error) : text;
}

// The failure line for a conversion: the file at fault, what failed and why.
std::string DescribeFailure(const Task& task, const ConvertResult& result) {
    const char* what = DescribeStatus(result.status);
    switch (result.status) {
    case ConvertStatus::CannotOpenInput:
    case ConvertStatus::ReadError:
        return WithReason(task.input + ": " + what, result.systemError);
    case ConvertStatus::SameFile:
        return task.input + " -> " + task.output + ": " + what;
    default:
        return WithReason(task.output + ": " + what, result.systemError);
    }
}

class StdoutSink : public IByteSink {
public:
    bool Write(const char* data, size_t size) override {
        if (std::fwrite(data, 1, size, stdout) == size)
            return true;
        m_error = LastFileError();
        return false;
    }
    int Error() const { return m_error; }

private:
    int m_error = 0;
};

} // namespace

int ConvertStream(const ConverterOptions& converterOptions) {
#ifdef _WIN32
    // Bytes pass unchanged: no CR LF translation on either stream.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    constexpr size_t kBlock = 128 * 1024;
    static_assert(kBlock >= kEncodingBlock, "the first read holds the block that decides");
    StdoutSink sink;
    std::unique_ptr<char[]> block(new char[kBlock]);
    // fread returns a full block unless the input ends or fails; the first
    // one decides the encoding.
    size_t got = std::fread(block.get(), 1, kBlock, stdin);
    HtmlTextConverter converter(sink, converterOptions,
                                DecideEncoding(block.get(), got, got < kBlock,
                                               converterOptions.chosenEncoding,
                                               converterOptions.legacyEncoding));
    for (;; got = std::fread(block.get(), 1, kBlock, stdin)) {
        if (got > 0 && !converter.Feed(block.get(), got))
            break;
        if (got < kBlock) {
            if (std::ferror(stdin)) {
                PrintFailure(WithReason("-: read error", LastFileError()));
                return ExitFailed;
            }
            if (std::feof(stdin))
                break;
        }
    }
    const bool finished = converter.Finish();
    if (!finished || std::fflush(stdout) != 0 || std::ferror(stdout)) {
        PrintFailure(WithReason("-: write error", finished ? LastFileError() : sink.Error()));
        return ExitFailed;
    }
    return ExitOk;
}

int ConvertTasks(const TaskList& list, const Options& options,
                 const ConverterOptions& converterOptions) {
    size_t converted = 0, failed = 0, skipped = 0;
    for (const std::string& problem : list.problems) {
        PrintFailure(problem);
        ++failed;
    }

    // Each output file written in this run, by its key, with the input
    // that writes it.
    struct Writer {
        std::string inputKey;
        std::string input;
    };
    std::unordered_map<std::string, Writer> written;
    std::set<std::string> createdFolders, failedFolders;

    Progress progress(!options.quiet, list.tasks.size());
    const size_t total = list.tasks.size();
    for (size_t i = 0; i < total; ++i) {
        const Task& task = list.tasks[i];
        progress.Show(i, task.input);

        if (!task.outputFolder.empty() && !createdFolders.count(task.outputFolder)) {
            if (failedFolders.count(task.outputFolder)) {
                ++failed;
                continue;
            }
            if (const int error = MakeFolders(task.outputFolder)) {
                // One line for the folder; its files count as failed.
                progress.Clear();
                PrintFailure(WithReason(task.outputFolder + ": cannot create folder", error));
                failedFolders.insert(task.outputFolder);
                ++failed;
                continue;
            }
            createdFolders.insert(task.outputFolder);
        }

        const std::string inputKey = PathKey(task.input);
        const auto claim = written.emplace(PathKey(task.output), Writer{inputKey, task.input});
        if (!claim.second) {
            // The same input given twice is converted once, without a word.
            if (claim.first->second.inputKey == inputKey)
                continue;
            progress.Clear();
            PrintFailure(task.input + ": not converted: " + claim.first->second.input +
                         " writes the same file " + task.output);
            ++skipped;
            continue;
        }

        ConvertResult result;
        if (ConvertFile(task.input.c_str(), task.output.c_str(), nullptr, &result,
                        &converterOptions) == 0) {
            ++converted;
        } else {
            progress.Clear();
            PrintFailure(DescribeFailure(task, result));
            ++failed;
        }
    }
    progress.Summary(converted, failed, skipped);
    return failed > 0 || skipped > 0 ? ExitFailed : ExitOk;
}
