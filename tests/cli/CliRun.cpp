/*
 * Starts morvane-convert as a child process for the Linux tests in three ways: through the shell
 * with files for its streams, by fork and exec with its streams redirected into files in the test
 * folder, and on a pseudo-terminal whose output is collected. The two forked paths share
 * ExecConvert, which enters the folder, builds argv from the split words and resets signal
 * handling before exec. RedirectTo runs before it, in the child. The waiting helpers poll every 10
 * ms, up to 1000 times.
 */
#include "CliRun.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "TestText.h"

namespace {

// Runs only in a forked child and never returns: exit 126 when the folder cannot be entered, 127
// when execv fails.
[[noreturn]] void ExecConvert(const TempFolder& dir, const std::string& args) {
    if (chdir(dir.Path().c_str()) != 0)
        _exit(126);
    std::vector<std::string> words = Words(args);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(MORVANE_CONVERT));
    // argv points into `words`, which must stay alive until execv; &w[0] gives the writable char*
    // that execv's array takes.
    for (std::string& w : words)
        argv.push_back(&w[0]);
    argv.push_back(nullptr);
    // The test runner may ignore or block signals; the program starts clean.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    execv(MORVANE_CONVERT, argv.data());
    _exit(127);
}

// Any failure ends the child with 126 instead of running the program with the wrong stream; after
// dup2 only `fd` stays open on the file.
void RedirectTo(int fd, const std::string& path, int flags) {
    const int file = open(path.c_str(), flags, 0644);
    if (file < 0 || dup2(file, fd) < 0)
        _exit(126);
    close(file);
}

} // namespace

CliResult RunConvert(const TempFolder& dir, const std::string& args, const std::string& stdinFile,
                     const std::string& stdoutFile) {
    const std::string out = stdoutFile.empty() ? dir / ".stdout" : stdoutFile;
    const std::string in = stdinFile.empty() ? "/dev/null" : stdinFile;
    // The paths are quoted, but `args` is not, so the shell splits and expands it.
    const std::string command = "cd '" + dir.Path() + "' && '" MORVANE_CONVERT "' " + args + " <'" +
                                in + "' >'" + out + "' 2>'" + (dir / ".stderr") + "'";
    const int status = std::system(command.c_str());
    // A given output (a device) is not read back.
    CliResult r{WIFEXITED(status) ? WEXITSTATUS(status) : -1,
                stdoutFile.empty() ? ReadFileBytes(out) : std::string(),
                ReadFileBytes(dir / ".stderr")};
    // Both capture files are removed, so the next run in the same folder starts without them.
    unlink((dir / ".stdout").c_str());
    unlink((dir / ".stderr").c_str());
    return r;
}

CliResult RunShell(const std::string& command) {
    CliResult result{-1, "", ""};
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;)
            result.out.append(buffer, n);
        const int status = pclose(p);
        result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return result;
}

int OpenPipeForWriting(const std::string& path) {
    for (int i = 0; i < 1000; ++i) {
        // With O_NONBLOCK, opening a FIFO for writing fails at once while no reader has it open,
        // instead of blocking; 1000 tries of 10 ms make the ten seconds.
        const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) {
            // Clears O_NONBLOCK, so later writes block as usual.
            fcntl(fd, F_SETFL, 0);
            return fd;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
}

bool WaitForFile(const std::string& path) {
    for (int i = 0; i < 1000 && !FileExists(path); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return FileExists(path);
}

std::string UnprivilegedPrefix(const TempFolder& dir) {
    if (geteuid() != 0)
        return "";
    // Lets user 65534 write in `dir`; setpriv then drops to that user and group with no
    // supplementary groups.
    chmod(dir.Path().c_str(), 0777);
    return "setpriv --reuid=65534 --regid=65534 --clear-groups ";
}

pid_t StartConvert(const TempFolder& dir, const std::string& args) {
    const pid_t pid = fork();
    if (pid == 0) {
        RedirectTo(STDIN_FILENO, "/dev/null", O_RDONLY);
        RedirectTo(STDOUT_FILENO, dir / ".stdout", O_WRONLY | O_CREAT | O_TRUNC);
        RedirectTo(STDERR_FILENO, dir / ".stderr", O_WRONLY | O_CREAT | O_TRUNC);
        ExecConvert(dir, args);
    }
    return pid;
}

int WaitForExit(pid_t pid) {
    int status = 0;
    // A signal that interrupts waitpid only restarts the wait.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TerminalRun RunOnTerminal(const TempFolder& dir, const std::string& args, int columns,
                          bool (*interruptWhen)(const TempFolder&)) {
    struct winsize size = {};
    size.ws_row = 24;
    size.ws_col = static_cast<unsigned short>(columns);
    int master = -1, slave = -1;
    if (openpty(&master, &slave, nullptr, nullptr, &size) != 0)
        return {-1, "openpty failed"};
    const pid_t pid = fork();
    if (pid == 0) {
        close(master);
        // A new session, then TIOCSCTTY, makes the pseudo-terminal the child's controlling
        // terminal, so Ctrl+C handling and terminal checks behave as on a real one.
        setsid();
        ioctl(slave, TIOCSCTTY, 0);
        dup2(slave, STDIN_FILENO);
        dup2(slave, STDERR_FILENO);
        RedirectTo(STDOUT_FILENO, dir / ".stdout", O_WRONLY | O_CREAT | O_TRUNC);
        close(slave);
        ExecConvert(dir, args);
    }
    close(slave);
    std::string screen;
    bool interrupted = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
        struct pollfd p = {master, POLLIN, 0};
        // The 20 ms timeout keeps the interrupt check and the deadline running while the program
        // writes nothing.
        if (poll(&p, 1, 20) > 0) {
            char buffer[4096];
            const ssize_t n = read(master, buffer, sizeof buffer);
            if (n <= 0)
                break; // EIO: the program ended and closed the terminal
            screen.append(buffer, static_cast<size_t>(n));
        }
        if (interruptWhen && !interrupted && interruptWhen(dir)) {
            kill(pid, SIGINT);
            interrupted = true;
        }
        // After 20 seconds SIGKILL ends the program; WaitForExit then reaps it and returns -1.
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            break;
        }
    }
    close(master);
    return {WaitForExit(pid), screen};
}
