#include "Conversion.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

#include "SystemCharacterEncoder.h"
#include "ConsoleText.h"
#include "ConvertFile.h"
#include "FileIo.h"
#include "FileSystem.h"
#include "Progress.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

void PrintFailure(const std::string& text) {
    WriteText(stderr, std::string(kProgramName) + ": " + text + "\n");
}

namespace {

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

namespace {

// What the run does with one task, decided before any conversion starts.
enum class Plan : unsigned char {
    Convert,
    SameInput, // the same input given again: converted once, without a word
    Collision, // an earlier task writes the same output: not converted
};

// One task's part of the run: its plan, and once done, how it went. About
// 24 bytes, beside the Task's own paths.
struct TaskState {
    size_t writer = 0; // SameInput, Collision: the task that writes the output
    ConvertResult result;
    int folderError = 0; // the output's folder could not be made
    Plan plan = Plan::Convert;
};

// The workers' shared part: the folders made or refused so far, so each is
// tried once, and which tasks are finished.
class Run {
public:
    Run(const TaskList& list, std::vector<TaskState>& states) : m_list(list), m_states(states) {}

    // Makes the task's folder (once per folder), then converts it.
    void Convert(size_t index, const ConverterOptions& converterOptions) {
        const Task& task = m_list.tasks[index];
        TaskState& state = m_states[index];
        if (!task.outputFolder.empty()) {
            std::lock_guard<std::mutex> lock(m_foldersLock);
            const auto found = m_folders.find(task.outputFolder);
            state.folderError = found != m_folders.end()
                                    ? found->second
                                    : m_folders[task.outputFolder] = MakeFolders(task.outputFolder);
            if (state.folderError != 0)
                return;
        }
        ConvertFile(task.input.c_str(), task.output.c_str(), nullptr, &state.result,
                    &converterOptions);
    }

    // Takes the next task to convert; false when none is left.
    bool Take(size_t& index) {
        while ((index = m_next.fetch_add(1)) < m_states.size()) {
            if (m_states[index].plan == Plan::Convert)
                return true;
        }
        return false;
    }
    // Marks a task finished. The reporting thread wakes at least ten times a
    // second to catch up, and at once when the task it waits for has a
    // line to print, and when the last one is done: many small files cost
    // no wake-up each.
    void Finish(size_t index) {
        const TaskState& state = m_states[index];
        const bool hasLine = state.folderError != 0 || state.result.status != ConvertStatus::Ok;
        bool wake;
        {
            std::lock_guard<std::mutex> lock(m_doneLock);
            m_done[index] = true;
            wake = --m_unfinished == 0 || (hasLine && index == m_awaited);
        }
        if (wake)
            m_doneChanged.notify_one();
    }
    void MarkAllPlannedDone() {
        m_done.assign(m_states.size(), false);
        m_unfinished = 0;
        for (size_t i = 0; i < m_states.size(); ++i) {
            m_done[i] = m_states[i].plan != Plan::Convert;
            m_unfinished += !m_done[i];
        }
    }
    // Waits up to `timeout` for task `index` to finish; returns the end of
    // the run of finished tasks from `index` on.
    size_t WaitForFinished(size_t index, std::chrono::milliseconds timeout) {
        std::unique_lock<std::mutex> lock(m_doneLock);
        m_awaited = index;
        m_doneChanged.wait_for(lock, timeout, [&] { return m_done[index]; });
        while (index < m_done.size() && m_done[index])
            ++index;
        return index;
    }

private:
    const TaskList& m_list;
    std::vector<TaskState>& m_states;
    std::mutex m_foldersLock;
    std::map<std::string, int> m_folders; // folder -> 0 (made) or the reason it was not
    std::atomic<size_t> m_next{0};
    std::mutex m_doneLock;
    std::condition_variable m_doneChanged;
    std::vector<bool> m_done;
    size_t m_awaited = 0;    // the task the reporting thread waits for
    size_t m_unfinished = 0; // tasks to convert not finished yet
};

} // namespace

int ConvertTasks(const TaskList& list, const Options& options,
                 const ConverterOptions& converterOptions) {
    size_t converted = 0, failed = 0, skipped = 0;
    for (const std::string& problem : list.problems) {
        PrintFailure(problem);
        ++failed;
    }

    // Each output file written in this run, by its key, with the task that
    // writes it: colliding outputs are known before any file is touched.
    const size_t total = list.tasks.size();
    std::vector<TaskState> states(total);
    size_t toConvert = 0;
    {
        struct Writer {
            std::string inputKey;
            size_t task;
        };
        std::unordered_map<std::string, Writer> written;
        for (size_t i = 0; i < total; ++i) {
            const Task& task = list.tasks[i];
            const std::string inputKey = PathKey(task.input);
            const auto claim = written.emplace(PathKey(task.output), Writer{inputKey, i});
            if (claim.second) {
                ++toConvert;
                continue;
            }
            states[i].writer = claim.first->second.task;
            states[i].plan =
                claim.first->second.inputKey == inputKey ? Plan::SameInput : Plan::Collision;
        }
    }

    Run run(list, states);
    Progress progress(!options.quiet, total);
    std::set<std::string> reportedFolders;
    // Counts a finished task and prints its line, in the order of the tasks.
    auto report = [&](size_t i) {
        const Task& task = list.tasks[i];
        const TaskState& state = states[i];
        if (state.plan != Plan::Convert) {
            // The writer's folder could not be made: this one fails with it.
            if (states[state.writer].folderError != 0) {
                ++failed;
            } else if (state.plan == Plan::Collision) {
                progress.Clear();
                PrintFailure(task.input + ": not converted: " + list.tasks[state.writer].input +
                             " writes the same file " + task.output);
                ++skipped;
            }
        } else if (state.folderError != 0) {
            // One line for the folder; its files count as failed.
            if (reportedFolders.insert(task.outputFolder).second) {
                progress.Clear();
                PrintFailure(
                    WithReason(task.outputFolder + ": cannot create folder", state.folderError));
            }
            ++failed;
        } else if (state.result.status == ConvertStatus::Ok) {
            ++converted;
        } else {
            progress.Clear();
            PrintFailure(DescribeFailure(task, state.result));
            ++failed;
        }
    };

    // Workers: as many as asked (one per processor by default), no more
    // than there are files, and no more than temporary files may be
    // pending at once.
    size_t workers = options.jobs != 0 ? options.jobs : ProcessorCount();
    workers = std::min({workers, toConvert, static_cast<size_t>(kMaxPendingTemporaries)});
    std::vector<std::thread> threads;
    if (workers > 1) {
        run.MarkAllPlannedDone();
        for (size_t k = 0; k < workers; ++k) {
            // Each worker has its own character encoder: they keep state.
            auto work = [&run, converterOptions]() {
                SystemCharacterEncoder encoder;
                ConverterOptions own = converterOptions;
                own.encoder = &encoder;
                size_t index;
                while (run.Take(index)) {
                    run.Convert(index, own);
                    run.Finish(index);
                }
            };
            try {
                threads.emplace_back(work);
            } catch (const std::system_error&) {
                break; // no more threads: the ones started do the work
            }
        }
    }
    if (threads.empty()) {
        // One file after another on this thread.
        for (size_t i = 0; i < total; ++i) {
            progress.Show(i, list.tasks[i].input);
            if (states[i].plan == Plan::Convert)
                run.Convert(i, converterOptions);
            report(i);
        }
    } else {
        // Lines come in the order of the tasks: a finished task waits for
        // those before it. The progress line names the first unfinished
        // one, which a worker is converting.
        size_t next = 0;
        while (next < total) {
            progress.Show(next, list.tasks[next].input);
            const size_t end = run.WaitForFinished(next, std::chrono::milliseconds(100));
            for (; next < end; ++next)
                report(next);
        }
        for (std::thread& thread : threads)
            thread.join();
    }
    progress.Summary(converted, failed, skipped);
    return failed > 0 || skipped > 0 ? ExitFailed : ExitOk;
}
