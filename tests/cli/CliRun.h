#pragma once

// Runs the built morvane-convert for the tests that start it as a process:
// on Linux, and on Windows (under Wine in the tests).

#include <string>

#include "TestFiles.h"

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

#ifndef _WIN32
#include <sys/types.h>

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
