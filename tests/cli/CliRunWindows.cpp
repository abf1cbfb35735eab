/*
 * Runs the converter as a child process on Windows for the tests. RunConvert opens inheritable
 * files in the temporary folder as the child's standard handles, StartConvert launches the child
 * with that folder as its working directory, and WaitForExit collects its exit status. RunConvert
 * then closes the handles, reads the captured output back and deletes the capture files.
 */
#include "CliRun.h"

#include <windows.h>

namespace {

// A handle the started program inherits: `path` opened for reading or
// written afresh.
HANDLE OpenInherited(const std::string& path, bool write) {
    // The TRUE inherit flag lets CreateProcessA, called with handle inheritance on, pass these
    // handles to the child.
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    return write ? CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                               CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)
                 : CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               &inherit, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

} // namespace

bool StartConvert(const TempFolder& dir, const std::string& args, const StandardHandles* handles,
                  DWORD flags, PROCESS_INFORMATION* process) {
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    if (handles) {
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = handles->in;
        startup.hStdOutput = handles->out;
        startup.hStdError = handles->err;
    }
    // The program path is quoted so that spaces in it do not split the command line;
    // CreateProcessA may write into this buffer, so a mutable string is passed.
    std::string command = "\"" + WineHostPath(MORVANE_CONVERT) + "\" " + args;
    *process = {};
    return CreateProcessA(nullptr, &command[0], nullptr, nullptr, handles ? TRUE : FALSE, flags,
                          nullptr, dir.Path().c_str(), &startup, process) != FALSE;
}

int WaitForExit(const PROCESS_INFORMATION& process) {
    // The wait is capped at 60 seconds, so a hung child cannot stall the test forever.
    WaitForSingleObject(process.hProcess, 60000);
    DWORD code = 0;
    const bool known = GetExitCodeProcess(process.hProcess, &code) != FALSE;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    // -1 when the status cannot be read, the same value RunConvert keeps when the start fails.
    return known ? static_cast<int>(code) : -1;
}

CliResult RunConvert(const TempFolder& dir, const std::string& args, const std::string& stdinFile,
                     const std::string& stdoutFile) {
    const std::string outPath = stdoutFile.empty() ? dir / ".stdout" : stdoutFile;
    const std::string errPath = dir / ".stderr";
    const StandardHandles handles = {OpenInherited(stdinFile.empty() ? "NUL" : stdinFile, false),
                                     OpenInherited(outPath, true), OpenInherited(errPath, true)};
    PROCESS_INFORMATION process;
    CliResult run{-1, "", ""};
    if (StartConvert(dir, args, &handles, 0, &process))
        run.code = WaitForExit(process);
    // The handles are closed before the capture files are deleted, while this process still holds
    // them open.
    CloseHandle(handles.err);
    CloseHandle(handles.out);
    CloseHandle(handles.in);
    // A given output (a device) is not read back.
    if (stdoutFile.empty())
        run.out = ReadFileBytes(outPath);
    run.err = ReadFileBytes(errPath);
    DeleteFileA((dir / ".stdout").c_str());
    DeleteFileA(errPath.c_str());
    return run;
}
