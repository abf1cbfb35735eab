#include "FileIo.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "PendingTemporaries.h"

namespace {
int Fd(intptr_t handle) {
    return static_cast<int>(handle);
}

// Holds under way on all threads, and removals under way: a removal waits
// until no hold runs, and a hold that starts during a removal waits for it
// to end. Each side announces itself before it looks at the other, so one
// of the two always sees the other.
std::atomic<int> g_holds{0};
std::atomic<int> g_removals{0};
static_assert(std::atomic<int>::is_always_lock_free, "changed in signal handlers");

// A short sleep while the other side finishes; nanosleep is
// async-signal-safe.
void Pause() {
    const struct timespec interval = {0, 100 * 1000};
    nanosleep(&interval, nullptr);
}

// The signals that end the command-line converter after removing the
// temporary files; holding them costs two calls per hold.
sigset_t TerminationSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}
// The signal mask of this thread before its hold; holds do not nest.
thread_local sigset_t t_heldMask;
} // namespace

bool File::OpenRead(const char* path) {
    Close();
    int fd;
    do
        fd = ::open(path, O_RDONLY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    struct stat st;
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        const int error = S_ISDIR(st.st_mode) ? EISDIR : errno;
        ::close(fd);
        errno = error;
        return false;
    }
    m_handle = fd;
    return true;
}

bool File::OpenExistingForWrite(const char* path, bool& missing) {
    Close();
    // A folder fails with EISDIR; a dangling symbolic link counts as missing
    // here and then fails the final move, which does not replace it.
    int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    missing = fd < 0 && errno == ENOENT;
    if (fd < 0)
        return false;
    m_handle = fd;
    return true;
}

bool File::CreateNew(const char* path) {
    Close();
    int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    m_handle = fd;
    return true;
}

bool File::CreateUnnamed(const std::string& folder) {
    Close();
#ifdef O_TMPFILE
    // Naming the file later goes through /proc (see NameNotReplacing).
    static const bool haveProc = ::access("/proc/self/fd", X_OK) == 0;
    if (!haveProc) {
        errno = EOPNOTSUPP;
        return false;
    }
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0)
        return false;
    m_handle = fd;
    return true;
#else
    (void)folder;
    errno = EOPNOTSUPP;
    return false;
#endif
}

bool File::NameNotReplacing(const char* path) {
    // Linking through /proc needs no privilege, unlike AT_EMPTY_PATH.
    char self[40];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", Fd(m_handle));
    return ::linkat(AT_FDCWD, self, AT_FDCWD, path, AT_SYMLINK_FOLLOW) == 0;
}

bool File::Identify(FileId& id) const {
    struct stat st;
    if (::fstat(Fd(m_handle), &st) != 0)
        return false;
    id.volume = static_cast<uint64_t>(st.st_dev);
    id.index = static_cast<uint64_t>(st.st_ino);
    return true;
}

bool File::IsRegular() const {
    struct stat st;
    return ::fstat(Fd(m_handle), &st) == 0 && S_ISREG(st.st_mode);
}

long File::Read(char* buffer, size_t size) {
    for (;;) {
        ssize_t n = ::read(Fd(m_handle), buffer, size);
        if (n >= 0)
            return static_cast<long>(n);
        if (errno != EINTR)
            return -1;
    }
}

bool File::WriteAll(const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(Fd(m_handle), data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

void File::CopyPermissionsFrom(const File& other) {
    struct stat st;
    if (::fstat(Fd(other.m_handle), &st) == 0)
        (void)::fchmod(Fd(m_handle), st.st_mode & 07777);
}

bool File::Close() {
    if (m_handle == kInvalid)
        return true;
    int fd = Fd(m_handle);
    m_handle = kInvalid;
    // A close interrupted by a signal has still released the descriptor.
    return ::close(fd) == 0 || errno == EINTR;
}

int LastFileError() {
    return errno;
}

std::string DescribeFileError(int error) {
    return std::strerror(error);
}

bool IsExistsError(int error) {
    return error == EEXIST;
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool MoveReplacing(const char* from, const char* to) {
    return std::rename(from, to) == 0;
}

bool MoveNotReplacing(const char* from, const char* to) {
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    // File systems without RENAME_NOREPLACE: a hard link fails when the name
    // exists, like the move; the temporary name is dropped afterwards.
    if (::link(from, to) == 0) {
        ::unlink(from);
        return true;
    }
    if (errno != EPERM && errno != EOPNOTSUPP)
        return false;
    // No hard links either (FAT): check, then move. Another program could
    // create the name in between; nothing else can be done there.
    struct stat st;
    if (::lstat(to, &st) == 0) {
        errno = EEXIST;
        return false;
    }
    return std::rename(from, to) == 0;
}

bool DeleteFileAt(const char* path) {
    return ::unlink(path) == 0;
}

InterruptHold::InterruptHold() {
    // The signals wait on this thread, so a handler never runs here while
    // the hold lasts: it would wait for the hold it interrupted.
    const sigset_t signals = TerminationSignals();
    pthread_sigmask(SIG_BLOCK, &signals, &t_heldMask);
    for (;;) {
        g_holds.fetch_add(1);
        if (g_removals.load() == 0)
            break;
        g_holds.fetch_sub(1);
        while (g_removals.load() != 0)
            Pause();
    }
}

InterruptHold::~InterruptHold() {
    // errno belongs to the caller's last failed call, which it reports.
    const int saved = errno;
    g_holds.fetch_sub(1);
    pthread_sigmask(SIG_SETMASK, &t_heldMask, nullptr);
    errno = saved;
}

void SetPendingTableFullError() {
    errno = EMFILE;
}

void RemovePendingTemporaries() {
    const int saved = errno;
    g_removals.fetch_add(1);
    while (g_holds.load() != 0)
        Pause();
    TakeEachPendingTemporary([](const char* path) { ::unlink(path); });
    g_removals.fetch_sub(1);
    errno = saved;
}
