// morvane-convert.exe end to end on Windows (run under Wine in the tests):
// wildcards expanded by the program, '/' as a separator, exit codes, the
// encoding of pages that name none, and names in a console.

#include <gtest/gtest.h>

#include <string>

#include <windows.h>
// After windows.h, which it needs.
#include <winioctl.h>

#include "CliRun.h"
#include "ConsoleText.h"
#include "SystemLocale.h"
#include "TestFiles.h"
#include "UndeclaredEncodingCases.h"
#include "WideFiles.h"

namespace {

TEST(CliWindows, WildcardsAreExpandedByTheProgram) {
    TempFolder dir;
    WriteTree(dir, {{"a.html", "<b>a</b>"},
                    {"b.html", "b"},
                    {"c.htm", "c"},
                    {"pages/p1.htm", "1"},
                    {"pages/p2.htm", "2"}});
    CliResult r = RunConvert(dir, "-o out *.html pages/p?.htm");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(ListFolder(dir / "out"), "a.txt b.txt p1.txt p2.txt");
    EXPECT_EQ(ReadFileBytes(dir / "out\\a.txt"), "a");

    CliResult none = RunConvert(dir, "-o out2 c.htm none*.htm");
    EXPECT_EQ(none.code, 1);
    EXPECT_EQ(none.err, "morvane-convert: none*.htm: no file matches\r\n");
    EXPECT_EQ(ListFolder(dir / "out2"), "c.txt") << "the rest still converts";
}

// '/' separates like '\' in PATH and -o, also for mirrored trees.
TEST(CliWindows, SlashSeparators) {
    TempFolder dir;
    WriteTree(dir, {{"win/bind.html", "<i>bind</i>"}, {"win/sub/deep.htm", "deep"}});
    CliResult flat = RunConvert(dir, "-o win/out win/bind.html");
    EXPECT_EQ(flat.code, 0) << flat.err;
    EXPECT_EQ(ReadFileBytes(dir / "win\\out\\bind.txt"), "bind");

    CliResult tree = RunConvert(dir, "-r -o made/tree/ win/");
    EXPECT_EQ(tree.code, 0) << tree.err;
    EXPECT_EQ(ReadFileBytes(dir / "made\\tree\\bind.txt"), "bind");
    EXPECT_EQ(ReadFileBytes(dir / "made\\tree\\sub\\deep.txt"), "deep");
}

// Names that differ only in letter case are one file on Windows: two
// inputs that would write it collide.
TEST(CliWindows, OutputsCompareAsWindowsComparesNames) {
    TempFolder dir;
    WriteFileBytes(dir / "mixed.htm", "lower");
    WriteFileBytes(dir / "MIXED.html", "upper");
    CliResult r = RunConvert(dir, "-o out mixed.htm MIXED.html");
    EXPECT_EQ(r.code, 1);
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
        int code;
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
    CliResult missing = RunConvert(dir, "gone.htm");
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

    CliResult r = RunConvert(dir, "-q big.html");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, "");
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
    PROCESS_INFORMATION process;
    ASSERT_TRUE(StartConvert(dir, "-q -o out first.htm " + pipeName, nullptr,
                             CREATE_NEW_PROCESS_GROUP, &process));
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

// On a Western system (code page 1252) a page that names no encoding and
// holds windows-1252 bytes gets its references in windows-1252, though the
// program runs with the UTF-8 code page; UTF-8 and ASCII pages get UTF-8.
TEST(CliWindows, PagesThatNameNoEncodingOnAWesternSystem) {
    if (SystemAnsiCodePage() != 1252)
        GTEST_SKIP() << "no expectation for the system code page " << SystemAnsiCodePage();
    TempFolder dir;
    ExpectPagesThatNameNoEncoding(dir);
}

// What the console is given: the ANSI code page's bytes as UTF-16.
TEST(CliWindows, ConsoleTextIsTheAnsiCodePagesCharacters) {
    const std::wstring expected = L"caf\u00E9 \u20AC.htm";
    std::string ansi(64, '\0');
    BOOL lost = FALSE;
    const int length = WideCharToMultiByte(
        CP_ACP, 0, expected.data(), static_cast<int>(expected.size()), &ansi[0],
        static_cast<int>(ansi.size()), nullptr, GetACP() == CP_UTF8 ? nullptr : &lost);
    ASSERT_GT(length, 0);
    if (lost)
        GTEST_SKIP() << "code page " << GetACP() << " cannot spell the name";
    ansi.resize(static_cast<size_t>(length));
    EXPECT_EQ(WideFromAnsi(ansi), expected);
    EXPECT_EQ(WideFromAnsi(""), L"");
}

// Standard error on a console whose code page (437) differs from the
// program's (UTF-8): the failure line names the file as it is called.
TEST(CliWindows, NamesShowRightInAConsole) {
    // A console of the test's own, which the program shares; a console
    // inherited from a pipe under Wine has no screen to read back.
    FreeConsole();
    if (!AllocConsole())
        GTEST_SKIP() << "no console here (error " << GetLastError() << ")";
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE screen =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    &inherit, OPEN_EXISTING, 0, nullptr);
    DWORD mode = 0;
    if (screen == INVALID_HANDLE_VALUE || !GetConsoleMode(screen, &mode))
        GTEST_SKIP() << "the console's screen cannot be opened here";
    const UINT oldCodePage = GetConsoleOutputCP();
    SetConsoleOutputCP(437);
    CONSOLE_SCREEN_BUFFER_INFO info = {};
    GetConsoleScreenBufferInfo(screen, &info);
    const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
    DWORD done = 0;
    FillConsoleOutputCharacterW(screen, L' ', cells, COORD{0, 0}, &done);
    SetConsoleCursorPosition(screen, COORD{0, 0});

    // Two inputs that write the same text file: the second is named in a
    // failure line.
    TempFolder dir;
    const std::wstring folder = wide::FromAnsi(dir.Path());
    ASSERT_TRUE(wide::WriteBytes(folder + L"\\caf\u00E9.htm", "a"));
    ASSERT_TRUE(wide::WriteBytes(folder + L"\\caf\u00E9.html", "b"));
    const StandardHandles handles = {nullptr, screen, screen};
    PROCESS_INFORMATION process;
    ASSERT_TRUE(StartConvert(dir, "-q caf*", &handles, 0, &process));
    const int code = WaitForExit(process);

    std::wstring shown(static_cast<size_t>(info.dwSize.X) * 3, L' ');
    DWORD read = 0;
    ReadConsoleOutputCharacterW(screen, &shown[0], static_cast<DWORD>(shown.size()), COORD{0, 0},
                                &read);
    shown.resize(read);
    SetConsoleOutputCP(oldCodePage);
    CloseHandle(screen);
    EXPECT_EQ(code, 1);
    EXPECT_NE(shown.find(L"not converted: caf\u00E9.htm"), std::wstring::npos)
        << wide::ToAnsi(shown);
}

} // namespace

// Several workers on Windows: the same text files and the same lines, in the
// order of the files, as one worker.
TEST(CliWindows, SeveralWorkersGiveTheSameRunAsOne) {
    TempFolder dir;
    MakeSite(dir);
    std::string big;
    for (int i = 0; big.size() < (2u << 20); ++i)
        big += "<p>Paragraph " + std::to_string(i) + " &amp; more</p>\n";
    WriteFileBytes(dir / "big.htm", big);
    WriteFileBytes(dir / "site\\b\\INDEX.html", "B");
    const std::string expected = "morvane-convert: gone.htm: cannot open input: ";
    std::string oneWorker;
    for (const char* jobs : {"-j 1", "-j 3"}) {
        const std::string out = std::string("out") + jobs[3];
        CliResult r =
            RunConvert(dir, std::string(jobs) + " -r -o " + out + " big.htm gone.htm site");
        EXPECT_EQ(r.code, 1) << jobs;
        EXPECT_EQ(r.err.rfind(expected, 0), 0u) << jobs << ": " << r.err;
        EXPECT_NE(r.err.find("\r\nmorvane-convert: site\\b\\index.htm: not converted: "
                             "site\\b\\INDEX.html writes the same file " +
                             out + "\\b\\index.txt\r\n"),
                  std::string::npos)
            << jobs << ": " << r.err;
        if (oneWorker.empty())
            oneWorker = r.err;
        // The same lines, but for the output folder's name.
        std::string relative = r.err;
        for (size_t at = 0; (at = relative.find(out, at)) != std::string::npos; at += 4)
            relative.replace(at, out.size(), "out1");
        EXPECT_EQ(relative, oneWorker) << jobs;
        EXPECT_EQ(ListFolder(dir / out), "a b big.txt index.txt") << jobs;
        EXPECT_EQ(ReadFileBytes(dir / (out + "\\a\\index.txt")), "a") << jobs;
        EXPECT_EQ(ReadFileBytes(dir / (out + "\\b\\index.txt")), "B") << jobs;
        EXPECT_EQ(ReadFileBytes(dir / (out + "\\big.txt")), ReadFileBytes(dir / "out1\\big.txt"));
    }
}

// --base on Windows: either separator, letter case as Windows compares
// names, and a file outside it refused.
TEST(CliWindows, BaseKeepsTheTree) {
    TempFolder dir;
    WriteTree(dir, {{"site/a/index.htm", "a"}, {"site/b/index.htm", "b"}, {"other/x.htm", "x"}});
    CliResult r = RunConvert(dir, "--base site/ -o out site/a/index.htm SITE\\B\\index.htm "
                                  ".\\site\\..\\other\\x.htm");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "morvane-convert: .\\site\\..\\other\\x.htm: not converted: outside the "
                     "--base folder site\\\r\n");
    EXPECT_EQ(ReadFileBytes(dir / "out\\a\\index.txt"), "a");
    EXPECT_EQ(ReadFileBytes(dir / "out\\B\\index.txt"), "b");
}
