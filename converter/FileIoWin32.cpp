#include "FileIo.h"

#include <windows.h>

#include "PathChars.h"

namespace {
HANDLE H(intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }
intptr_t Handle(HANDLE h) {
    return h == INVALID_HANDLE_VALUE ? -1 : reinterpret_cast<intptr_t>(h);
}
// Others may read and write the files while we hold them, as with the C
// runtime's shared streams.
constexpr DWORD kShare = FILE_SHARE_READ | FILE_SHARE_WRITE;
} // namespace

bool File::OpenRead(const char* path) {
    Close();
    // Without FILE_FLAG_BACKUP_SEMANTICS a folder cannot be opened, so a
    // folder given as input fails here.
    m_handle = Handle(CreateFileA(path, GENERIC_READ, kShare, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    return IsOpen();
}

bool File::OpenWrite(const char* path, bool& created) {
    Close();
    // One call opens an existing file unchanged or creates a new one; each
    // name looked up costs a folder scan under Wine.
    m_handle = Handle(CreateFileA(path, GENERIC_WRITE, kShare, nullptr, OPEN_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    created = IsOpen() && GetLastError() != ERROR_ALREADY_EXISTS;
    return IsOpen();
}

bool File::CreateNew(const char* path) {
    Close();
    m_handle = Handle(CreateFileA(path, GENERIC_WRITE, kShare, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    return IsOpen();
}

bool File::Identify(FileId& id) const {
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(H(m_handle), &info))
        return false;
    id.volume = info.dwVolumeSerialNumber;
    id.index = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return true;
}

bool File::IsRegular() const { return GetFileType(H(m_handle)) == FILE_TYPE_DISK; }

long File::Read(char* buffer, size_t size) {
    DWORD got = 0;
    if (!ReadFile(H(m_handle), buffer, static_cast<DWORD>(size), &got, nullptr))
        return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
    return static_cast<long>(got);
}

bool File::WriteAll(const char* data, size_t size) {
    while (size > 0) {
        DWORD chunk = size > 0x40000000u ? 0x40000000u : static_cast<DWORD>(size);
        DWORD written = 0;
        if (!WriteFile(H(m_handle), data, chunk, &written, nullptr) || written == 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

void File::CopyPermissionsFrom(const File&) {}

bool File::Close() {
    if (!IsOpen())
        return true;
    HANDLE h = H(m_handle);
    m_handle = kInvalid;
    return CloseHandle(h) != 0;
}

std::string FolderOf(const std::string& path) {
    // "C:name" is a name in drive C's current folder: its folder part is "C:".
    return FolderWithSeparator(path, SystemPathSyntax());
}

bool MoveReplacing(const char* from, const char* to) {
    return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING) != 0;
}

bool DeleteFileAt(const char* path) { return DeleteFileA(path) != 0; }
