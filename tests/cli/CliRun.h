#pragma once

// Runs the built morvane-convert for the tests that start it as a process:
// on Linux, and on Windows (under Wine in the tests).

#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>

#include "TestFiles.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/types.h>
#endif

struct CliResult {
    int code; // exit status; -1 when ended by a signal or not started
    std::string out;
    std::string err;
};

// Runs morvane-convert in `dir` with a command-line tail, capturing both
// streams (or writing standard output to `stdoutFile`). Standard input is
// `stdinFile`, or the null device. On Linux the shell reads the tail; on
// Windows the program gets it as cmd.exe would pass it, wildcards and all.
CliResult RunConvert(const TempFolder& dir, const std::string& args,
                     const std::string& stdinFile = "", const std::string& stdoutFile = "");

// Writes each file named (its path below `dir`, with '/' between folders,
// and its bytes), making its folders first.
inline void WriteTree(const TempFolder& dir,
                      std::initializer_list<std::pair<const char*, std::string>> files) {
    const char sep = PathSeparator();
    for (const auto& file : files) {
        std::string path = file.first;
        std::replace(path.begin(), path.end(), '/', sep);
        for (size_t at = path.find(sep); at != std::string::npos; at = path.find(sep, at + 1))
            MakeFolder(dir / path.substr(0, at));
        WriteFileBytes(dir / path, file.second);
    }
}

// site/ with a page in it and one in each of its folders a and b: equal
// names in different folders, as a tree meets them.
inline void MakeSite(const TempFolder& dir) {
    WriteTree(dir, {{"site/index.htm", "top"},
                    {"site/a/index.htm", "<b>a</b>"},
                    {"site/b/index.htm", "<i>b</i>"}});
}

#ifdef _WIN32
// Starts morvane-convert in `dir` with a command-line tail, as cmd.exe
// passes it. With `handles` (input, output, error; any may be null) the
// program inherits them as its standard handles; without, it inherits no
// handle and shares the test's console. `flags` go to CreateProcess.
struct StandardHandles {
    HANDLE in, out, err;
};
bool StartConvert(const TempFolder& dir, const std::string& args, const StandardHandles* handles,
                  DWORD flags, PROCESS_INFORMATION* process);
// Waits up to a minute for a started program and closes its handles; its
// exit code, or -1 when it cannot be read.
int WaitForExit(const PROCESS_INFORMATION& process);
#else
// Runs a shell command; its exit status (-1 when a signal ended it) and
// what it wrote to standard output.
CliResult RunShell(const std::string& command);

// Opens the writing end of a named pipe once a reader has opened it; -1
// after ten seconds.
int OpenPipeForWriting(const std::string& path);
// Waits up to ten seconds for `path` to appear; whether it did.
bool WaitForFile(const std::string& path);

// A command prefix that runs the program without root's right to read and
// write everything ("" when not root); `dir` is opened to that user.
std::string UnprivilegedPrefix(const TempFolder& dir);

// Starts morvane-convert in `dir` with `args` (split at spaces), standard
// error and output into dir/.stderr and dir/.stdout; returns its process id.
pid_t StartConvert(const TempFolder& dir, const std::string& args);
// Waits for it; the exit status, or -1 when a signal ended it.
int WaitForExit(pid_t pid);

// Runs morvane-convert in `dir` on a pseudo-terminal `columns` wide that is
// its standard input and standard error (standard output goes to
// dir/.stdout), and returns everything it wrote to the terminal.
// `interruptWhen`, when given, is polled; once true the program gets SIGINT.
struct TerminalRun {
    int code;
    std::string screen;
};
TerminalRun RunOnTerminal(const TempFolder& dir, const std::string& args, int columns,
                          bool (*interruptWhen)(const TempFolder&) = nullptr);
#endif
