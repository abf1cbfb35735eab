// morvane-convert as a user meets it: on a terminal (the hint, the progress
// line, the summary, --quiet) and interrupted part-way.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "CliRun.h"
#include "TestFiles.h"

namespace {

TEST(CliTerminal, HintInsteadOfWaitingForTypedHtml) {
    TempFolder dir;
    TerminalRun run = RunOnTerminal(dir, "", 80);
    EXPECT_EQ(run.code, 2);
    EXPECT_EQ(run.screen, "morvane-convert: reading HTML from the terminal; give files or pipe a "
                          "page in (--help)\r\n");
}

// The lines drawn on the terminal: the text between carriage returns and
// line feeds.
std::vector<std::string> ScreenPieces(const std::string& screen) {
    std::vector<std::string> pieces(1);
    for (char c : screen) {
        if (c == '\r' || c == '\n')
            pieces.emplace_back();
        else
            pieces.back() += c;
    }
    return pieces;
}

TEST(CliTerminal, ProgressAndSummary) {
    TempFolder dir;
    const std::string longName = std::string(70, 'n') + ".htm";
    WriteFileBytes(dir / "a.htm", "a");
    WriteFileBytes(dir / longName, "long");
    WriteFileBytes(dir / "b.htm", "b");
    WriteFileBytes(dir / "c.htm", "c");
    WriteFileBytes(dir / "c.html", "c");
    TerminalRun run =
        RunOnTerminal(dir, "-o out a.htm " + longName + " gone.htm b.htm c.htm c.html", 40);
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.screen.find("0/6 a.htm"), std::string::npos) << run.screen;
    EXPECT_NE(run.screen.find(
                  "morvane-convert: gone.htm: cannot open input: No such file or directory\r\n"),
              std::string::npos)
        << run.screen;
    const std::string summary = "4 converted, 1 failed, 1 skipped\r\n";
    ASSERT_GE(run.screen.size(), summary.size());
    EXPECT_EQ(run.screen.substr(run.screen.size() - summary.size()), summary) << run.screen;
    // Progress lines stay within the terminal, so they never wrap.
    for (const std::string& piece : ScreenPieces(run.screen)) {
        if (piece.rfind("morvane-convert: ", 0) != 0) {
            EXPECT_LT(piece.size(), 40u) << piece;
        }
    }
    EXPECT_EQ(ListFolder(dir / "out"), "a.txt b.txt c.txt " + std::string(70, 'n') + ".txt");
}

// Many quick files: the line is redrawn about ten times a second at most,
// not once per file.
TEST(CliTerminal, ProgressIsRedrawnAtMostTenTimesASecond) {
    TempFolder dir;
    MakeFolder(dir / "many");
    for (int i = 0; i < 400; ++i)
        WriteFileBytes(dir / ("many/p" + std::to_string(i) + ".htm"), "<p>page</p>");
    const auto start = std::chrono::steady_clock::now();
    TerminalRun run = RunOnTerminal(dir, "-o out many", 80);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(run.code, 0);
    size_t draws = 0;
    for (size_t at = run.screen.find("/400 "); at != std::string::npos;
         at = run.screen.find("/400 ", at + 1))
        ++draws;
    EXPECT_GE(draws, 1u);
    EXPECT_LE(draws, static_cast<size_t>(seconds * 10) + 2)
        << draws << " draws in " << seconds << " s";
}

TEST(CliTerminal, QuietShowsOnlyFailures) {
    TempFolder dir;
    WriteFileBytes(dir / "a.htm", "a");
    for (const char* quiet : {"-q", "--quiet"}) {
        TerminalRun ok = RunOnTerminal(dir, std::string(quiet) + " a.htm", 80);
        EXPECT_EQ(ok.code, 0) << quiet;
        EXPECT_EQ(ok.screen, "") << quiet;
        TerminalRun failed = RunOnTerminal(dir, std::string(quiet) + " a.htm gone.htm", 80);
        EXPECT_EQ(failed.code, 1) << quiet;
        EXPECT_EQ(failed.screen,
                  "morvane-convert: gone.htm: cannot open input: No such file or directory\r\n")
            << quiet;
    }
}

// A signal in the middle of a large input: the first file's output is
// complete, the interrupted one leaves neither a partial output nor a
// temporary file, an earlier output of it stays, and the exit status is
// 128 + the signal. The large input comes through a pipe that the test
// feeds and then holds open, so the program is surely part-way.
struct Interruption {
    const char* name;
    int signal;
    int exitCode;
    bool earlierOutput;
};

class CliInterrupt : public ::testing::TestWithParam<Interruption> {};

TEST_P(CliInterrupt, LeavesNothingHalfWritten) {
    const Interruption& row = GetParam();
    TempFolder dir;
    WriteFileBytes(dir / "first.htm", "<h1>First</h1>");
    ASSERT_EQ(mkfifo((dir / "big.htm").c_str(), 0600), 0);
    MakeFolder(dir / "out");
    if (row.earlierOutput)
        WriteFileBytes(dir / "out/big.txt", "earlier result");

    const pid_t pid = StartConvert(dir, "-o out first.htm big.htm");
    const int pipe = OpenPipeForWriting(dir / "big.htm");
    ASSERT_GE(pipe, 0) << "the program never opened the large input";
    std::string chunk;
    for (int i = 0; i < 2000; ++i)
        chunk += "<p>Paragraph " + std::to_string(i) + " of a long page &amp; more text.</p>\n";
    // Eight megabytes: the program reads and writes most of it before the
    // last write returns.
    for (size_t written = 0; written < 8u << 20; written += chunk.size())
        ASSERT_EQ(write(pipe, chunk.data(), chunk.size()), static_cast<ssize_t>(chunk.size()));
    if (row.earlierOutput) {
        EXPECT_TRUE(WaitForFile(dir / "out/big.txt.~mrv"));
    }
    kill(pid, row.signal);
    EXPECT_EQ(WaitForExit(pid), row.exitCode);
    close(pipe);

    EXPECT_EQ(ReadFileBytes(dir / "out/first.txt"), "First\r\n");
    EXPECT_EQ(ListFolder(dir / "out"), row.earlierOutput ? "big.txt first.txt" : "first.txt");
    if (row.earlierOutput) {
        EXPECT_EQ(ReadFileBytes(dir / "out/big.txt"), "earlier result");
    }
    EXPECT_EQ(ReadFileBytes(dir / ".stderr"), "") << "nothing to clear off a terminal";
}

const Interruption kInterruptions[] = {
    {"CtrlCOnANewOutput", SIGINT, 130, false},
    {"CtrlCWhileReplacing", SIGINT, 130, true},
    {"TerminateWhileReplacing", SIGTERM, 143, true},
    {"HangUpOnANewOutput", SIGHUP, 129, false},
};

INSTANTIATE_TEST_SUITE_P(Cli, CliInterrupt, ::testing::ValuesIn(kInterruptions),
                         [](const ::testing::TestParamInfo<Interruption>& p) {
                             return p.param.name;
                         });

// On a terminal, the interrupted run's progress line is cleared: the screen
// ends with the line overwritten by spaces, and no summary.
TEST(CliTerminal, InterruptClearsTheProgressLine) {
    TempFolder dir;
    WriteFileBytes(dir / "first.htm", "first");
    ASSERT_EQ(mkfifo((dir / "stuck.htm").c_str(), 0600), 0);
    TerminalRun run = RunOnTerminal(dir, "first.htm stuck.htm", 60, [](const TempFolder& d) {
        return FileExists(d / "first.txt");
    });
    EXPECT_EQ(run.code, 130);
    EXPECT_NE(run.screen.find("0/2 first.htm"), std::string::npos) << run.screen;
    ASSERT_FALSE(run.screen.empty());
    EXPECT_EQ(run.screen.back(), '\r') << run.screen;
    const std::vector<std::string> pieces = ScreenPieces(run.screen);
    ASSERT_GE(pieces.size(), 2u);
    const std::string& last = pieces[pieces.size() - 2];
    EXPECT_FALSE(last.empty());
    EXPECT_EQ(last.find_first_not_of(' '), std::string::npos)
        << "the line is blanked: " << run.screen;
    EXPECT_EQ(run.screen.find("converted"), std::string::npos);
    EXPECT_EQ(ListFolder(dir.Path()), ".stdout first.htm first.txt stuck.htm");
}

} // namespace
