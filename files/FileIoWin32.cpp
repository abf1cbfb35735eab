#include "FileIo.h"

#include <windows.h>

#include "PathChars.h"
#include "PendingTemporaries.h"

namespace {
HANDLE H(intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}
intptr_t Handle(HANDLE h) {
    return h == INVALID_HANDLE_VALUE ? -1 : reinterpret_cast<intptr_t>(h);
}
// Others may read and write the files while we hold them, as with the C
// runtime's shared streams.
constexpr DWORD kShare = FILE_SHARE_READ | FILE_SHARE_WRITE;

// The lock that keeps a console handler (which runs on its own thread) out
// of the conversions' holds: holds share it, the handler takes it alone.
SRWLOCK g_hold = SRWLOCK_INIT;
} // namespace

bool File::OpenRead(const char* path) {
    Close();
    // Without FILE_FLAG_BACKUP_SEMANTICS a folder cannot be opened, so a
    // folder given as input fails here.
    m_handle = Handle(CreateFileA(path, GENERIC_READ, kShare, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    return IsOpen();
}

bool File::OpenExistingForWrite(const char* path, bool& missing) {
    Close();
    // A folder cannot be opened this way (no FILE_FLAG_BACKUP_SEMANTICS).
    m_handle = Handle(CreateFileA(path, GENERIC_WRITE, kShare, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    const DWORD error = GetLastError();
    missing = !IsOpen() && (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND);
    SetLastError(error);
    return IsOpen();
}

bool File::CreateNew(const char* path) {
    Close();
    // FILE_SHARE_DELETE lets an interrupt delete the file while it is open;
    // it goes away when the process ends and closes the handle.
    m_handle = Handle(CreateFileA(path, GENERIC_WRITE, kShare | FILE_SHARE_DELETE, nullptr,
                                  CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    return IsOpen();
}

bool File::CreateUnnamed(const std::string&) {
    Close();
    SetLastError(ERROR_NOT_SUPPORTED);
    return false;
}

bool File::NameNotReplacing(const char*) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return false;
}

bool File::Identify(FileId& id) const {
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(H(m_handle), &info))
        return false;
    id.volume = info.dwVolumeSerialNumber;
    id.index = (static_cast<uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
    return true;
}

bool File::IsRegular() const {
    return GetFileType(H(m_handle)) == FILE_TYPE_DISK;
}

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

int LastFileError() {
    return static_cast<int>(GetLastError());
}

std::string DescribeFileError(int error) {
    char* text = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(error), 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string description = length > 0 && text ? std::string(text, length) : std::string();
    if (text)
        LocalFree(text);
    while (!description.empty() && (description.back() == '\n' || description.back() == '\r' ||
                                    description.back() == ' ' || description.back() == '.'))
        description.pop_back();
    if (description.empty())
        description = "error " + std::to_string(static_cast<unsigned long>(error));
    return description;
}

bool IsExistsError(int error) {
    return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
}

std::string FolderOf(const std::string& path) {
    // "C:name" is a name in drive C's current folder: its folder part is "C:".
    return FolderWithSeparator(path, SystemPathSyntax());
}

bool MoveReplacing(const char* from, const char* to) {
    return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING) != 0;
}

bool MoveNotReplacing(const char* from, const char* to) {
    return MoveFileExA(from, to, 0) != 0;
}

bool DeleteFileAt(const char* path) {
    return DeleteFileA(path) != 0;
}

InterruptHold::InterruptHold() {
    AcquireSRWLockShared(&g_hold);
}

InterruptHold::~InterruptHold() {
    const DWORD saved = GetLastError();
    ReleaseSRWLockShared(&g_hold);
    SetLastError(saved);
}

void SetPendingTableFullError() {
    SetLastError(ERROR_TOO_MANY_OPEN_FILES);
}

void RemovePendingTemporaries() {
    // Never released: the process ends right after this.
    AcquireSRWLockExclusive(&g_hold);
    TakeEachPendingTemporary([](const char* path) { DeleteFileA(path); });
}
