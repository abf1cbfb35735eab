// morvane-convert.exe end to end on Windows (run under Wine in the tests):
// wildcards expanded by the program, '/' as a separator, and exit codes.

#include <gtest/gtest.h>

#include <string>

#include <windows.h>

#include "TestFiles.h"

namespace {

// The program's path as Windows sees it: the build passes the Linux path of
// the file, which Wine shows on drive Z:.
std::string ProgramPath() {
    std::string path = MORVANE_CONVERT;
    if (!path.empty() && path[0] == '/')
        path = "Z:" + path;
    for (char& c : path) {
        if (c == '/')
            c = '\\';
    }
    return path;
}

struct RunResult {
    DWORD code;
    std::string err;
};

// Runs the program in `dir` with a command-line tail, as cmd.exe would pass
// it (no wildcard expanded), standard error into a file.
RunResult RunConvert(const TempFolder& dir, const std::string& args) {
    const std::string errPath = dir / ".stderr";
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE err = CreateFileA(errPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                             CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    HANDLE in = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = err;
    startup.hStdError = err;
    std::string command = "\"" + ProgramPath() + "\" " + args;
    PROCESS_INFORMATION process = {};
    RunResult run{9999, ""};
    if (CreateProcessA(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, dir.Path().c_str(),
                       &startup, &process)) {
        WaitForSingleObject(process.hProcess, 60000);
        GetExitCodeProcess(process.hProcess, &run.code);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    CloseHandle(err);
    CloseHandle(in);
    run.err = ReadFileBytes(errPath);
    DeleteFileA(errPath.c_str());
    return run;
}

TEST(CliWindows, WildcardsAreExpandedByTheProgram) {
    TempFolder dir;
    WriteFileBytes(dir / "a.html", "<b>a</b>");
    WriteFileBytes(dir / "b.html", "b");
    WriteFileBytes(dir / "c.htm", "c");
    MakeFolder(dir / "pages");
    WriteFileBytes(dir / "pages\\p1.htm", "1");
    WriteFileBytes(dir / "pages\\p2.htm", "2");
    RunResult r = RunConvert(dir, "-o out *.html pages/p?.htm");
    EXPECT_EQ(r.code, 0u) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(ListFolder(dir / "out"), "a.txt b.txt p1.txt p2.txt");
    EXPECT_EQ(ReadFileBytes(dir / "out\\a.txt"), "a");

    RunResult none = RunConvert(dir, "-o out2 c.htm none*.htm");
    EXPECT_EQ(none.code, 1u);
    EXPECT_EQ(none.err, "morvane-convert: none*.htm: no file matches\r\n");
    EXPECT_EQ(ListFolder(dir / "out2"), "c.txt") << "the rest still converts";
}

// '/' separates like '\' in PATH and -o, also for mirrored trees.
TEST(CliWindows, SlashSeparators) {
    TempFolder dir;
    MakeFolder(dir / "win");
    MakeFolder(dir / "win\\sub");
    WriteFileBytes(dir / "win\\bind.html", "<i>bind</i>");
    WriteFileBytes(dir / "win\\sub\\deep.htm", "deep");
    RunResult flat = RunConvert(dir, "-o win/out win/bind.html");
    EXPECT_EQ(flat.code, 0u) << flat.err;
    EXPECT_EQ(ReadFileBytes(dir / "win\\out\\bind.txt"), "bind");

    RunResult tree = RunConvert(dir, "-r -o made/tree/ win/");
    EXPECT_EQ(tree.code, 0u) << tree.err;
    EXPECT_EQ(ReadFileBytes(dir / "made\\tree\\bind.txt"), "bind");
    EXPECT_EQ(ReadFileBytes(dir / "made\\tree\\sub\\deep.txt"), "deep");
}

// Names that differ only in letter case are one file on Windows: two
// inputs that would write it collide.
TEST(CliWindows, OutputsCompareAsWindowsComparesNames) {
    TempFolder dir;
    WriteFileBytes(dir / "mixed.htm", "lower");
    WriteFileBytes(dir / "MIXED.html", "upper");
    RunResult r = RunConvert(dir, "-o out mixed.htm MIXED.html");
    EXPECT_EQ(r.code, 1u);
    EXPECT_EQ(r.err, "morvane-convert: MIXED.html: not converted: mixed.htm writes the same file "
                     "out\\MIXED.txt\r\n");
    EXPECT_EQ(ListFolder(dir / "out"), "mixed.txt");
    EXPECT_EQ(ReadFileBytes(dir / "out\\mixed.txt"), "lower");
}

TEST(CliWindows, ExitCodes) {
    TempFolder dir;
    WriteFileBytes(dir / "a.htm", "a");
    WriteFileBytes(dir / "a.html", "a");
    const struct {
        const char* args;
        DWORD code;
    } rows[] = {
        {"a.htm", 0},
        {"--help", 0},
        {"/?", 0},
        {"gone.htm", 1},
        {"a.htm a.html", 1}, // both would write a.txt
        {"--bogus", 2},
        {"-o", 2},
        {"-o out", 2},
        // Standard input is NUL here, a device but no console: empty HTML,
        // not the hint for a terminal.
        {"", 0},
    };
    for (const auto& row : rows)
        EXPECT_EQ(RunConvert(dir, row.args).code, row.code) << row.args;
    RunResult missing = RunConvert(dir, "gone.htm");
    EXPECT_EQ(missing.err.rfind("morvane-convert: gone.htm: cannot open input: ", 0), 0u)
        << missing.err;
}

} // namespace
