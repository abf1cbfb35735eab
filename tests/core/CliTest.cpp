/*
 * Tests the morvane-convert program end to end by running it through the shell in a temporary
 * folder. `RunConvert` captures stdout, stderr and the exit status. Each test then checks exit
 * codes (0 for success, 1 when any file fails, 2 for a usage error), the exact error lines, and
 * which output files exist afterwards. Each call removes its own capture files, so folder listings
 * show only what the program wrote.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "TestFiles.h"

namespace {

struct Result {
    int code;
    std::string out;
    std::string err;
};

// Runs morvane-convert in `dir` with a shell command line tail, capturing
// both streams and the exit status.
Result RunConvert(const TempFolder& dir, const std::string& args, const std::string& stdinFile = "/dev/null",
           const std::string& stdoutFile = "") {
    // By default stdout goes to a hidden file in the folder. A caller-given target such as
    // /dev/full receives it directly.
    const std::string out = stdoutFile.empty() ? dir / ".stdout" : stdoutFile;
    // `args` is left unquoted so the shell splits it into words; in "-o ''" the quotes become one
    // empty argument.
    const std::string command = "cd '" + dir.Path() + "' && '" MORVANE_CONVERT "' " + args + " <'" +
                                stdinFile + "' >'" + out + "' 2>'" + (dir / ".stderr") + "'";
    // `std::system` returns a wait status. A run that did not exit normally, for example one
    // killed by a signal, yields code -1.
    const int status = std::system(command.c_str());
    // A given output (a device) is not read back.
    Result r{WIFEXITED(status) ? WEXITSTATUS(status) : -1,
             stdoutFile.empty() ? ReadFileBytes(out) : std::string(), ReadFileBytes(dir / ".stderr")};
    // Both capture files are removed even when stdout went elsewhere; a failing unlink is ignored.
    unlink((dir / ".stdout").c_str());
    unlink((dir / ".stderr").c_str());
    return r;
}

TEST(Cli, HelpAndVersion) {
    TempFolder dir;
    Result help = RunConvert(dir, "--help");
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("Usage: morvane-convert [-o DIR] [PATH...]"), std::string::npos);
    EXPECT_EQ(RunConvert(dir, "-h").out, help.out);
    Result version = RunConvert(dir, "--version");
    EXPECT_EQ(version.code, 0);
    // rfind with position 0 returns 0 only when the version text starts with the program name.
    EXPECT_EQ(version.out.rfind("morvane-convert ", 0), 0u);
}

TEST(Cli, UsageErrorsExitTwo) {
    TempFolder dir;
    // Cases: unknown long option, unknown short option, -o with no value, -o with an empty value,
    // and "-" given together with a file.
    const char* bad[] = {"--bogus", "-x a.htm", "-o", "-o ''", "a.htm -"};
    for (const char* args : bad) {
        Result r = RunConvert(dir, args);
        EXPECT_EQ(r.code, 2) << args;
        EXPECT_NE(r.err.find("morvane-convert: "), std::string::npos) << args;
        // An empty listing shows that a rejected command line created no file.
        EXPECT_EQ(ListFolder(dir.Path()), "") << args;
    }
}

TEST(Cli, StandardInputToStandardOutput) {
    TempFolder dir;
    WriteFileBytes(dir / "in.html", "<p>Hello  <b>world</b>&amp;<br>bye");
    // No operand and a lone "-" both mean standard input to standard output.
    for (const char* args : {"", "-"}) {
        Result r = RunConvert(dir, args, dir / "in.html");
        EXPECT_EQ(r.code, 0) << args;
        // Worked example: <p> yields the leading CR LF pair, the two spaces collapse to one, &amp;
        // becomes '&', and <br> yields a single CR LF.
        EXPECT_EQ(r.out, "\r\n\r\nHello world&\r\nbye") << args;
        EXPECT_EQ(r.err, "") << args;
    }
}

TEST(Cli, ConvertsBesideTheInputsAndIntoAFolder) {
    TempFolder dir;
    WriteFileBytes(dir / "a.htm", "<h1>A</h1>");
    WriteFileBytes(dir / "b.html", "B&lt;");
    MakeFolder(dir / "out");
    Result beside = RunConvert(dir, "a.htm b.html");
    EXPECT_EQ(beside.code, 0);
    // Standard error is redirected to a file here, so it is never a terminal.
    EXPECT_EQ(beside.err, "") << "no progress when standard error is not a terminal";
    EXPECT_EQ(ReadFileBytes(dir / "a.txt"), "A\r\n");
    EXPECT_EQ(ReadFileBytes(dir / "b.txt"), "B<");

    Result into = RunConvert(dir, "-o out a.htm b.html");
    EXPECT_EQ(into.code, 0);
    // Without -o each output sits beside its input with .txt in place of the extension; -o puts
    // them in the named folder instead.
    EXPECT_EQ(ListFolder(dir / "out"), "a.txt b.txt");
    EXPECT_EQ(ReadFileBytes(dir / "out/b.txt"), "B<");
}

// A folder adds the entries whose names contain ".htm" in any letter case,
// subfolders included, but not the subfolders' contents.
TEST(Cli, FolderAddsMatchingEntries) {
    TempFolder dir;
    MakeFolder(dir / "site");
    // A folder named d.htm matches ".htm" like a file, so it is added and then fails to open,
    // making the exit code 1. Its inner.htm is never reached.
    MakeFolder(dir / "site/d.htm");
    MakeFolder(dir / "out");
    WriteFileBytes(dir / "site/a.htm", "a");
    WriteFileBytes(dir / "site/b.HTML", "b");
    WriteFileBytes(dir / "site/c.txt", "c");
    // x.htm.bak contains ".htm", so it is converted; only its last extension is replaced, giving
    // x.htm.txt.
    WriteFileBytes(dir / "site/x.htm.bak", "x");
    WriteFileBytes(dir / "site/d.htm/inner.htm", "i");
    Result r = RunConvert(dir, "-o out site");
    EXPECT_EQ(r.code, 1) << "the folder d.htm cannot be converted";
    EXPECT_EQ(ListFolder(dir / "out"), "a.txt b.txt x.htm.txt");
    EXPECT_EQ(r.err, "morvane-convert: site/d.htm: cannot open input\n");
}

// Each failure is one line naming the file and the reason; the other files
// still convert, and nothing earlier is damaged.
TEST(Cli, FailuresAreReportedAndOthersStillConvert) {
    TempFolder dir;
    WriteFileBytes(dir / "good.htm", "ok");
    WriteFileBytes(dir / "notes.txt", "keep me");
    WriteFileBytes(dir / "gone.txt", "earlier");
    // gone.htm is missing, notes.txt would be written over itself, and good.htm still converts.
    // gone.txt keeps its old bytes because a missing input never opens its output.
    Result r = RunConvert(dir, "gone.htm notes.txt good.htm");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err,
              "morvane-convert: gone.htm: cannot open input\n"
              "morvane-convert: notes.txt -> notes.txt: input and output are the same file\n");
    EXPECT_EQ(ReadFileBytes(dir / "good.txt"), "ok");
    EXPECT_EQ(ReadFileBytes(dir / "notes.txt"), "keep me");
    EXPECT_EQ(ReadFileBytes(dir / "gone.txt"), "earlier");
}

TEST(Cli, UncreatableOutputSaysSo) {
    TempFolder dir;
    WriteFileBytes(dir / "a.htm", "a");
    Result r = RunConvert(dir, "-o missing a.htm");
    EXPECT_EQ(r.code, 1);
    // The line joins the user-message text with the status reason in parentheses.
    EXPECT_EQ(r.err, "morvane-convert: a.htm -> missing/a.txt: Can not open file! (cannot create output)\n");
}

TEST(Cli, FullDeviceIsAFailure) {
    TempFolder dir;
    WriteFileBytes(dir / "a.htm", std::string(300000, 'a'));
    // /dev/full accepts the open but fails each write, so the failure appears only while writing.
    Result toStdout = RunConvert(dir, "", dir / "a.htm", "/dev/full");
    EXPECT_EQ(toStdout.code, 1);
    EXPECT_EQ(toStdout.err, "morvane-convert: -: write error\n");

    // Through the symlink, the beside-output a.txt opens the full device, so the run reports a
    // write error rather than a create error.
    ASSERT_EQ(symlink("/dev/full", (dir / "a.txt").c_str()), 0);
    Result toFile = RunConvert(dir, "a.htm");
    EXPECT_EQ(toFile.code, 1);
    EXPECT_EQ(toFile.err, "morvane-convert: a.htm -> a.txt: write error\n");
}

} // namespace
