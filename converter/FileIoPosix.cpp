/*
 * Implements File and the path helpers over POSIX descriptors, held in the intptr_t handle so
 * FileIo.h stays the same on every platform. Each open first closes any file held, and Close marks
 * the handle invalid before closing, so a File can be reopened and the destructor closes at most
 * once. Reads and writes retry calls a signal interrupted (EINTR).
 */
#include "FileIo.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
int Fd(intptr_t handle) { return static_cast<int>(handle); }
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
    // A folder opens read-only on POSIX, so fstat turns it away here.
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return false;
    }
    m_handle = fd;
    return true;
}

bool File::OpenWrite(const char* path, bool& created) {
    Close();
    // Creating first: a new output, the common case, costs one call.
    int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    created = fd >= 0;
    // When the name exists, a second open without O_CREAT opens it unchanged and `created` stays
    // false; any other error, such as a folder (EISDIR) or no write permission, fails below.
    if (fd < 0 && errno == EEXIST)
        fd = ::open(path, O_WRONLY | O_CLOEXEC);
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
        // A write may take only part of the buffer; the loop sends the rest from where it stopped.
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

std::string FolderOf(const std::string& path) {
    // "a/b/c.htm" gives "a/b/"; "c.htm" gives "".
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool MoveReplacing(const char* from, const char* to) { return std::rename(from, to) == 0; }

bool DeleteFileAt(const char* path) { return ::unlink(path) == 0; }
