// morvane-convert with several workers: the same files, bytes, lines and
// exit status as with one, and an interruption that leaves nothing half
// written whichever thread the signal reaches.

#include <gtest/gtest.h>

#include <csignal>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <chrono>
#include <thread>
#include <unistd.h>
#include <vector>

#include "CliRun.h"
#include "TestFiles.h"

namespace {

// Every folder and file below `folder`, with a checksum of each file's bytes.
std::string Snapshot(const std::string& folder) {
    return RunShell("cd '" + folder +
                    "' && find . -type d | sort && find . -type f -exec sha1sum {} + | sort -k2")
        .out;
}

// A run with every kind of line: a first page that arrives through a pipe
// only once every later file is done, so that with several workers it
// finishes last, and whose output cannot be written; a missing and an
// unreadable file; equal names in different folders of a tree; a folder
// that cannot be made (a file "c" is in the way) for two files; and two
// pages that would write one output.
TEST(CliWorkers, SameFilesLinesAndStatusAsOneWorker) {
    TempFolder dir;
    const std::string as = UnprivilegedPrefix(dir);
    ASSERT_EQ(mkfifo((dir / "held.htm").c_str(), 0644), 0);
    MakeSite(dir);
    WriteTree(dir, {{"site/c/one.htm", "1"},
                    {"site/c/two.htm", "2"},
                    {"x/a.htm", "htm"},
                    {"x/a.html", "html"},
                    {"secret.htm", "s"},
                    {"last.htm", "last&nbsp;one"}});
    chmod((dir / "secret.htm").c_str(), 0);

    const std::string expectedErr =
        "morvane-convert: out/held.txt: cannot create output: Permission denied\n"
        "morvane-convert: gone.htm: cannot open input: No such file or directory\n"
        "morvane-convert: out/c: cannot create folder: Not a directory\n"
        "morvane-convert: x/a.html: not converted: x/a.htm writes the same file out/a.txt\n"
        "morvane-convert: secret.htm: cannot open input: Permission denied\n";
    std::string oneWorker;
    for (const char* jobs : {"-j 1", "-j 3", "", "--jobs=8", "-j1"}) {
        RemoveTree(dir / "out");
        MakeFolder(dir / "out");
        chmod((dir / "out").c_str(), 0777);
        WriteFileBytes(dir / "out/c", "in the way");
        WriteFileBytes(dir / "out/held.txt", "earlier");
        chmod((dir / "out/held.txt").c_str(), 0444);
        CliResult r;
        std::thread run([&] {
            r = RunShell("cd '" + dir.Path() + "' && " + as + "'" MORVANE_CONVERT "' " + jobs +
                         " -r -o out held.htm gone.htm site x secret.htm last.htm 2>&1");
        });
        // One worker waits for the first page; several do the rest first,
        // and the first page then keeps them waiting a while longer.
        if (std::string(jobs) != "-j 1" && std::string(jobs) != "-j1") {
            EXPECT_TRUE(WaitForFile(dir / "out/last.txt")) << jobs;
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
        const int pipe = OpenPipeForWriting(dir / "held.htm");
        EXPECT_GE(pipe, 0) << jobs;
        close(pipe);
        run.join();
        EXPECT_EQ(r.code, 1) << jobs;
        EXPECT_EQ(r.out, expectedErr) << jobs;
        const std::string files = Snapshot(dir / "out");
        if (oneWorker.empty())
            oneWorker = files;
        EXPECT_EQ(files, oneWorker) << jobs;
    }
    EXPECT_EQ(ListFolder(dir / "out"), "a a.txt b c held.txt index.txt last.txt");
    EXPECT_EQ(ReadFileBytes(dir / "out/a/index.txt"), "a");
    EXPECT_EQ(ReadFileBytes(dir / "out/b/index.txt"), "b");
    EXPECT_EQ(ReadFileBytes(dir / "out/a.txt"), "htm");
    EXPECT_EQ(ReadFileBytes(dir / "out/held.txt"), "earlier");
}

// The threads of a process other than its main thread.
std::vector<pid_t> OtherThreads(pid_t pid) {
    std::vector<pid_t> threads;
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    if (DIR* d = opendir(tasks.c_str())) {
        while (const dirent* entry = readdir(d)) {
            const pid_t tid = static_cast<pid_t>(std::atoi(entry->d_name));
            if (tid > 0 && tid != pid)
                threads.push_back(tid);
        }
        closedir(d);
    }
    return threads;
}

// Three workers each part-way through a page that arrives through a pipe,
// after a first page was converted: the signal, sent to the process or to
// one worker's thread, ends the run with 128 + the signal, leaving no
// temporary file, no partial output, the earlier outputs as they were and
// the finished one complete.
struct WorkerInterruption {
    const char* name;
    int signal;
    bool toAWorker;      // sent to a worker's thread rather than the process
    bool earlierOutputs; // the pages replace outputs (through named temporaries)
};

class CliWorkersInterrupt : public ::testing::TestWithParam<WorkerInterruption> {};

TEST_P(CliWorkersInterrupt, LeavesNothingHalfWritten) {
    const WorkerInterruption& row = GetParam();
    TempFolder dir;
    WriteFileBytes(dir / "first.htm", "<h1>First</h1>");
    const char* pages[] = {"w1", "w2", "w3"};
    MakeFolder(dir / "out");
    std::string expectedList = "first.txt";
    for (const char* page : pages) {
        ASSERT_EQ(mkfifo((dir / (std::string(page) + ".htm")).c_str(), 0600), 0);
        if (row.earlierOutputs) {
            WriteFileBytes(dir / ("out/" + std::string(page) + ".txt"), "earlier");
            expectedList += std::string(" ") + page + ".txt";
        }
    }

    const pid_t pid = StartConvert(dir, "-j 3 -o out first.htm w1.htm w2.htm w3.htm");
    std::vector<int> pipes;
    std::string chunk;
    for (int i = 0; i < 200; ++i)
        chunk += "<p>Paragraph " + std::to_string(i) + " of a long page.</p>\n";
    for (const char* page : pages) {
        const int pipe = OpenPipeForWriting(dir / (std::string(page) + ".htm"));
        ASSERT_GE(pipe, 0) << "no worker opened " << page;
        ASSERT_EQ(write(pipe, chunk.data(), chunk.size()), static_cast<ssize_t>(chunk.size()));
        pipes.push_back(pipe);
    }
    ASSERT_TRUE(WaitForFile(dir / "out/first.txt"));
    if (row.earlierOutputs) {
        for (const char* page : pages)
            EXPECT_TRUE(WaitForFile(dir / ("out/" + std::string(page) + ".txt.~mrv"))) << page;
    }
    if (row.toAWorker) {
        // Each of the three threads besides the main one waits in a pipe.
        const std::vector<pid_t> threads = OtherThreads(pid);
        ASSERT_EQ(threads.size(), 3u);
        ASSERT_EQ(syscall(SYS_tgkill, pid, threads[1], row.signal), 0);
    } else {
        kill(pid, row.signal);
    }
    EXPECT_EQ(WaitForExit(pid), 128 + row.signal);
    for (int pipe : pipes)
        close(pipe);

    EXPECT_EQ(ReadFileBytes(dir / "out/first.txt"), "First\r\n");
    EXPECT_EQ(ListFolder(dir / "out"), expectedList);
    if (row.earlierOutputs) {
        for (const char* page : pages)
            EXPECT_EQ(ReadFileBytes(dir / ("out/" + std::string(page) + ".txt")), "earlier");
    }
    EXPECT_EQ(ReadFileBytes(dir / ".stderr"), "");
}

const WorkerInterruption kWorkerInterruptions[] = {
    {"CtrlCWhileReplacing", SIGINT, false, true},
    {"TerminateOnAWorkerWhileReplacing", SIGTERM, true, true},
    {"CtrlCOnAWorkerOnNewOutputs", SIGINT, true, false},
    {"HangUpOnNewOutputs", SIGHUP, false, false},
};

INSTANTIATE_TEST_SUITE_P(Cli, CliWorkersInterrupt, ::testing::ValuesIn(kWorkerInterruptions),
                         [](const ::testing::TestParamInfo<WorkerInterruption>& p) {
                             return p.param.name;
                         });

} // namespace
