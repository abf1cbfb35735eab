// morvane-convert.exe end to end on Windows (run under Wine in the tests):
// wildcards expanded by the program, '/' as a separator, and exit codes.

#include <gtest/gtest.h>

#include <string>

#include <windows.h>
// After windows.h, which it needs.
#include <winioctl.h>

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

// An input larger than 4 GiB, as the 32-bit program meets it: its sizes and
// offsets must not wrap at 32 bits. The bulk lies inside <script>, which the
// conversion skips, and is a hole in a sparse file, so the test writes a few
// bytes; the text on both sides of it must come out.
TEST(CliWindows, InputLargerThan4GiB) {
    TempFolder dir;
    const std::string path = dir / "big.html";
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD unused = 0;
    // NTFS keeps the hole unallocated only in a sparse file; Wine's files
    // on Linux are sparse anyway.
    DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &unused, nullptr);
    const auto put = [&](const std::string& text) {
        DWORD written = 0;
        return WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
               written == text.size();
    };
    // The closing tag starts a little past 4 GiB, so "after" is read at an
    // offset that does not fit in 32 bits.
    LARGE_INTEGER closing;
    closing.QuadPart = (LONGLONG{1} << 32) + 4096;
    const bool written = put("<p>before</p><script>") &&
                         SetFilePointerEx(file, closing, nullptr, FILE_BEGIN) &&
                         put("</script><p>after</p>");
    LARGE_INTEGER size = {};
    GetFileSizeEx(file, &size);
    CloseHandle(file);
    ASSERT_TRUE(written) << "error " << GetLastError();
    ASSERT_GT(size.QuadPart, LONGLONG{1} << 32);

    RunResult r = RunConvert(dir, "-q big.html");
    EXPECT_EQ(r.code, 0u) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(ReadFileBytes(dir / "big.txt"), "\r\n\r\nbefore\r\n\r\nafter");
}

// Ctrl-Break while a large input arrives through a pipe: the program
// leaves neither the output nor a temporary file, an earlier output stays,
// and the exit code is 130.
TEST(CliWindows, CtrlBreakLeavesNothingHalfWritten) {
    // Console events need a console: the test's own, or a new one.
    AllocConsole();
    TempFolder dir;
    MakeFolder(dir / "out");
    const std::string page = "page-" + std::to_string(GetCurrentProcessId());
    WriteFileBytes(dir / ("out\\" + page + ".txt"), "earlier");
    WriteFileBytes(dir / "first.htm", "<b>first</b>");
    // The large input is a pipe named like a page; its text file is page.txt.
    const std::string pipeName = "\\\\.\\pipe\\" + page + ".htm";
    HANDLE pipe = CreateNamedPipeA(pipeName.c_str(), PIPE_ACCESS_OUTBOUND,
                                   PIPE_TYPE_BYTE | PIPE_WAIT, 1, 65536, 65536, 0, nullptr);
    ASSERT_NE(pipe, INVALID_HANDLE_VALUE);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    std::string command = "\"" + ProgramPath() + "\" -q -o out first.htm " + pipeName;
    PROCESS_INFORMATION process = {};
    ASSERT_TRUE(CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE,
                               CREATE_NEW_PROCESS_GROUP, nullptr, dir.Path().c_str(), &startup,
                               &process));
    ASSERT_TRUE(ConnectNamedPipe(pipe, nullptr) || GetLastError() == ERROR_PIPE_CONNECTED);
    const std::string chunk(64 * 1024, 'x');
    for (int i = 0; i < 64; ++i) {
        DWORD written = 0;
        ASSERT_TRUE(
            WriteFile(pipe, chunk.data(), static_cast<DWORD>(chunk.size()), &written, nullptr));
    }
    // The earlier output is replaced through a temporary file beside it.
    const std::string before = "first.txt " + page + ".txt";
    for (int i = 0; i < 500 && ListFolder(dir / "out") == before; ++i)
        Sleep(10);
    EXPECT_EQ(ListFolder(dir / "out"), before + " " + page + ".txt.~mrv");
    if (!GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, process.dwProcessId)) {
        // Wine without a console window cannot send console events.
        const DWORD error = GetLastError();
        TerminateProcess(process.hProcess, 99);
        WaitForSingleObject(process.hProcess, 10000);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
        CloseHandle(pipe);
        GTEST_SKIP() << "Ctrl-Break cannot be sent here (error " << error << ")";
    }
    EXPECT_EQ(WaitForSingleObject(process.hProcess, 10000), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    if (code == STILL_ACTIVE)
        TerminateProcess(process.hProcess, 99);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    CloseHandle(pipe);
    EXPECT_EQ(code, 130u);
    EXPECT_EQ(ListFolder(dir / "out"), before);
    EXPECT_EQ(ReadFileBytes(dir / ("out\\" + page + ".txt")), "earlier");
    EXPECT_EQ(ReadFileBytes(dir / "out\\first.txt"), "first");
}

} // namespace
