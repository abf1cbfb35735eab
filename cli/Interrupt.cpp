#include "Interrupt.h"

#include <atomic>

#include "FileIo.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <csignal>
#include <unistd.h>
#endif

namespace {

std::atomic<int> g_progressColumns{0};

// Overwrites the progress line with spaces, in pieces, with no allocation
// (this runs in a signal handler).
template <class WriteBytes> void ClearProgressLine(WriteBytes write) {
    int columns = g_progressColumns.exchange(0);
    if (columns <= 0)
        return;
    char spaces[64];
    for (char& c : spaces)
        c = ' ';
    write("\r", 1);
    while (columns > 0) {
        const int n = columns < 64 ? columns : 64;
        write(spaces, n);
        columns -= n;
    }
    write("\r", 1);
}

#ifdef _WIN32

BOOL WINAPI OnConsoleEvent(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        break;
    default:
        return FALSE;
    }
    // This runs on a thread of its own while the conversions go on: it
    // waits for their holds, then ends the process without running the C
    // runtime's exit code, which could wait for a lock a conversion's
    // thread holds.
    RemovePendingTemporaries();
    HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    ClearProgressLine([err](const char* data, int size) {
        DWORD written = 0;
        WriteFile(err, data, static_cast<DWORD>(size), &written, nullptr);
    });
    TerminateProcess(GetCurrentProcess(), 130);
    return TRUE;
}

#else

// Runs on whichever thread the signal reaches; the others go on until
// _exit ends them all, and RemovePendingTemporaries waits for their holds.
extern "C" void OnTerminationSignal(int signal) {
    RemovePendingTemporaries();
    ClearProgressLine([](const char* data, int size) {
        ssize_t ignored = ::write(STDERR_FILENO, data, static_cast<size_t>(size));
        (void)ignored;
    });
    _exit(128 + signal);
}

#endif

} // namespace

void InstallInterruptHandlers() {
#ifdef _WIN32
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
#else
    struct sigaction action = {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    // One handler at a time: a second signal waits for the first to end the process.
    sigaddset(&action.sa_mask, SIGINT);
    sigaddset(&action.sa_mask, SIGTERM);
    sigaddset(&action.sa_mask, SIGHUP);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        // A signal ignored when we started (nohup, a background job) stays ignored.
        struct sigaction previous;
        if (sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN)
            continue;
        sigaction(signal, &action, nullptr);
    }
#endif
}

void SetProgressLineWidth(int columns) {
    g_progressColumns.store(columns);
}
