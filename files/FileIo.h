#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The few file operations a conversion needs, over the platform's own API
// (POSIX file descriptors, or Win32 handles with ANSI paths). Kept apart so
// the conversion logic stays the same on both.
//
// A call that fails leaves its reason in LastFileError(): errno on POSIX,
// GetLastError() on Windows, read right after the failing call.

// Identifies a file whatever the spelling of its path (letter case, "..",
// short names, links).
struct FileId {
    uint64_t volume = 0;
    uint64_t index = 0;
    bool operator==(const FileId& other) const {
        return volume == other.volume && index == other.index;
    }
};

class File {
public:
    File() = default;
    ~File() { Close(); }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    bool IsOpen() const { return m_handle != kInvalid; }

    // Opens an existing file for reading; fails for folders.
    bool OpenRead(const char* path);
    // Opens an existing file for writing without changing it. Fails for
    // folders and read-only files; `missing` tells that there is no file of
    // that name (nor, possibly, its folder).
    bool OpenExistingForWrite(const char* path, bool& missing);
    // Creates a new file; fails when the name exists. The file may be
    // deleted while it is open (RemovePendingTemporaries relies on that).
    bool CreateNew(const char* path);

    // Creates a file with no name in `folder` ("" for the current one), as
    // Linux's O_TMPFILE does: it vanishes with the process unless named, so
    // even a killed conversion leaves nothing behind. Fails where the
    // platform or the file system has no such files.
    bool CreateUnnamed(const std::string& folder);
    // Gives a file made by CreateUnnamed the name `path`, unless a file of
    // that name exists.
    bool NameNotReplacing(const char* path);

    bool Identify(FileId& id) const;
    // True for an ordinary file; false for devices, pipes and the like,
    // which are written in place rather than replaced.
    bool IsRegular() const;
    // Reads up to `size` bytes; returns the count, 0 at end of file, -1 on error.
    long Read(char* buffer, size_t size);
    bool WriteAll(const char* data, size_t size);
    // Copies the permission bits of `other` where the platform has them.
    void CopyPermissionsFrom(const File& other);
    // Closes the file; false when the close reported an error.
    bool Close();

private:
    static constexpr intptr_t kInvalid = -1;
    intptr_t m_handle = kInvalid;
};

// The reason the last failed call gave, and its text in the system's words
// ("Permission denied"), without a final period or line break.
int LastFileError();
std::string DescribeFileError(int error);
// Whether `error` says that a name exists already.
bool IsExistsError(int error);

// The folder part of a path, up to and including its last separator
// character (read in the platform's code page); empty when there is none.
std::string FolderOf(const std::string& path);

// Moves `from` over `to`, replacing it.
bool MoveReplacing(const char* from, const char* to);
// Moves `from` to `to` only when no file is named `to`: a new output takes
// its name in one step and never replaces a file that appeared meanwhile.
// Unlike a replacing rename, this forces no flush on file systems that
// flush on replace.
bool MoveNotReplacing(const char* from, const char* to);
bool DeleteFileAt(const char* path);

// While a conversion writes a temporary file, its path is registered here so
// that an interrupt (Ctrl-C, SIGTERM, a closed console) can remove it before
// the process ends. The path must stay valid until it is dropped. Several
// conversions may run at once, on as many threads: each registers its own,
// up to kMaxPendingTemporaries at a time.
//
// Creating and registering a temporary file, and moving it into place and
// dropping it, each run inside an InterruptHold: on POSIX the usual
// termination signals wait on that thread until the hold ends, and a handler
// running on another thread waits for every hold under way; on Windows a
// console handler waits for them too. So a handler never sees a file that
// exists but is not registered, nor one already moved. Holds do not nest.
class InterruptHold {
public:
    InterruptHold();
    ~InterruptHold();
    InterruptHold(const InterruptHold&) = delete;
    InterruptHold& operator=(const InterruptHold&) = delete;
};
constexpr int kMaxPendingTemporaries = 256;
// Registers `path`; false (with a "too many open files" reason) when
// kMaxPendingTemporaries are registered already.
bool AddPendingTemporary(const char* path);
void DropPendingTemporary(const char* path);
// Deletes every registered temporary file. Async-signal-safe on POSIX,
// where it waits for the holds under way on other threads; on Windows it
// first waits for running holds to end and keeps every later one from
// starting, so call it only when the process is about to end.
void RemovePendingTemporaries();
