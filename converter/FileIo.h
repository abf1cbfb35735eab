#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The few file operations a conversion needs, over the platform's own API
// (POSIX file descriptors, or Win32 handles with ANSI paths). Kept apart so
// the conversion logic stays the same on both.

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
    // Opens an existing file for writing without changing it; when there is
    // none, creates an empty one and sets `created`. Fails for folders and
    // read-only files.
    bool OpenWrite(const char* path, bool& created);
    // Creates a new file; fails when the name exists.
    bool CreateNew(const char* path);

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

// The folder part of a path, up to and including its last separator
// character (read in the platform's code page); empty when there is none.
std::string FolderOf(const std::string& path);

// Moves `from` over `to`, replacing it.
bool MoveReplacing(const char* from, const char* to);
bool DeleteFileAt(const char* path);
