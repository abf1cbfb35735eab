#include "CliRun.h"

#include <windows.h>

namespace {

// A handle the started program inherits: `path` opened for reading or
// written afresh.
HANDLE OpenInherited(const std::string& path, bool write) {
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    return write ? CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                               CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr)
                 : CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               &inherit, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

} // namespace

CliResult RunConvert(const TempFolder& dir, const std::string& args, const std::string& stdinFile,
                     const std::string& stdoutFile) {
    const std::string outPath = stdoutFile.empty() ? dir / ".stdout" : stdoutFile;
    const std::string errPath = dir / ".stderr";
    HANDLE in = OpenInherited(stdinFile.empty() ? "NUL" : stdinFile, false);
    HANDLE out = OpenInherited(outPath, true);
    HANDLE err = OpenInherited(errPath, true);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = in;
    startup.hStdOutput = out;
    startup.hStdError = err;
    std::string command = "\"" + WineHostPath(MORVANE_CONVERT) + "\" " + args;
    PROCESS_INFORMATION process = {};
    CliResult run{-1, "", ""};
    if (CreateProcessA(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, dir.Path().c_str(),
                       &startup, &process)) {
        WaitForSingleObject(process.hProcess, 60000);
        DWORD code = 0;
        if (GetExitCodeProcess(process.hProcess, &code))
            run.code = static_cast<int>(code);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    CloseHandle(err);
    CloseHandle(out);
    CloseHandle(in);
    // A given output (a device) is not read back.
    if (stdoutFile.empty())
        run.out = ReadFileBytes(outPath);
    run.err = ReadFileBytes(errPath);
    DeleteFileA((dir / ".stdout").c_str());
    DeleteFileA(errPath.c_str());
    return run;
}
