/*
 * Implements the wide namespace: conversions between UTF-16 and the ANSI code page, and file
 * operations that pass every path through Extended so that the "\\?\" prefix is present. Handle
 * owns a CreateFileW result and closes it at the end of its scope, so each return from WriteBytes,
 * ReadBytes and the probes releases the file. List feeds FindNamesContaining and RemoveTree, which
 * both recurse depth-first through subfolders.
 */
#include "WideFiles.h"

#include "TestFiles.h"

#include <algorithm>
#include <stdexcept>

namespace wide {

namespace {

// "\\?\" lifts the MAX_PATH limit of the file API.
std::wstring Extended(const std::wstring& path) {
    // A path that already has the prefix is returned as it is, so the prefix is never doubled.
    if (path.compare(0, 4, L"\\\\?\\") == 0)
        return path;
    return L"\\\\?\\" + path;
}

class Handle {
public:
    explicit Handle(HANDLE handle) : m_handle(handle) {}
    ~Handle() {
        if (IsValid())
            ::CloseHandle(m_handle);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    // CreateFileW reports failure with INVALID_HANDLE_VALUE, which is the value this test checks
    // for.
    bool IsValid() const { return m_handle != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return m_handle; }

private:
    HANDLE m_handle;
};

} // namespace

std::wstring FromAnsi(const std::string& text) {
    // Empty text returns early because the conversion calls fail on a zero input length.
    if (text.empty())
        return std::wstring();
    const int size = static_cast<int>(text.size());
    // The first call, with no buffer, returns the number of UTF-16 units needed; the second call
    // fills them in. Because the input length is explicit, no terminating null is counted.
    const int length = ::MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0);
    std::wstring result(static_cast<size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, text.data(), size, &result[0], length);
    return result;
}

std::string ToAnsi(const std::wstring& text, bool* exact) {
    if (exact != nullptr)
        *exact = true;
    if (text.empty())
        return std::string();
    const int size = static_cast<int>(text.size());
    // The converter sets defaultUsed when any character had to be replaced by the default
    // character. `exact` starts out true, so empty text counts as exact.
    BOOL defaultUsed = FALSE;
    const int length =
        ::WideCharToMultiByte(CP_ACP, 0, text.data(), size, nullptr, 0, nullptr, &defaultUsed);
    std::string result(static_cast<size_t>(length), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, text.data(), size, &result[0], length, nullptr, &defaultUsed);
    if (exact != nullptr)
        *exact = defaultUsed == FALSE;
    return result;
}

bool WriteBytes(const std::wstring& path, const std::string& bytes) {
    // With CREATE_ALWAYS an existing file is replaced, and share mode 0 keeps others out while it
    // is written.
    Handle file(::CreateFileW(Extended(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD written = 0;
    // WriteFile runs only on an opened file, and true needs every byte written in the single call.
    return file.IsValid() &&
           ::WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                       nullptr) &&
           written == bytes.size();
}

std::string ReadBytes(const std::wstring& path, bool* exists) {
    // Sharing both read and write lets a file that the program under test still holds open be
    // read.
    Handle file(::CreateFileW(Extended(path).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
    if (exists != nullptr)
        *exists = file.IsValid();
    std::string bytes;
    if (!file.IsValid())
        return bytes;
    char block[65536];
    DWORD got = 0;
    // Reading stops when ReadFile fails or returns zero bytes, which marks the end of the file.
    while (::ReadFile(file.Get(), block, sizeof block, &got, nullptr) && got > 0)
        bytes.append(block, got);
    return bytes;
}

bool Exists(const std::wstring& path) {
    return ::GetFileAttributesW(Extended(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool IsFolder(const std::wstring& path) {
    const DWORD attributes = ::GetFileAttributesW(Extended(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool MakeFolder(const std::wstring& path) {
    return ::CreateDirectoryW(Extended(path).c_str(), nullptr) != FALSE;
}

std::vector<std::wstring> List(const std::wstring& folder) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    // A missing or unreadable folder gives an invalid handle and so an empty list.
    HANDLE find = ::FindFirstFileW(Extended(folder + L"\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return names;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..")
            names.push_back(name);
    } while (::FindNextFileW(find, &found));
    ::FindClose(find);
    std::sort(names.begin(), names.end());
    return names;
}

// Each name is checked in List's sorted order and, if it is a folder, searched at once. A folder
// whose own name matches is both reported and searched, and its matches follow its own path.
std::vector<std::wstring> FindNamesContaining(const std::wstring& folder,
                                              const std::wstring& part) {
    std::vector<std::wstring> found;
    for (const std::wstring& name : List(folder)) {
        const std::wstring path = folder + L"\\" + name;
        if (name.find(part) != std::wstring::npos)
            found.push_back(path);
        if (IsFolder(path)) {
            for (const std::wstring& inner : FindNamesContaining(path, part))
                found.push_back(inner);
        }
    }
    return found;
}

bool SetAttributes(const std::wstring& path, DWORD attributes) {
    return ::SetFileAttributesW(Extended(path).c_str(), attributes) != FALSE;
}

bool CanOpenForWriting(const std::wstring& path) {
    Handle file(::CreateFileW(Extended(path).c_str(), GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
    return file.IsValid();
}

bool CanCreateFileIn(const std::wstring& folder) {
    const std::wstring probe = folder + L"\\write-probe.tmp";
    bool created = false;
    {
        // CREATE_NEW fails if a probe file is already there. The inner block closes the handle
        // before the delete below.
        Handle file(::CreateFileW(Extended(probe).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
        created = file.IsValid();
    }
    if (created)
        ::DeleteFileW(Extended(probe).c_str());
    return created;
}

} // namespace wide

// TempFolder's tree removal on Windows (declared in TestFiles.h).
void RemoveTree(const std::wstring& path) {
    ::SetFileAttributesW(wide::Extended(path).c_str(), FILE_ATTRIBUTE_NORMAL);
    // Attributes were cleared just above, so read-only entries can be deleted. A folder is emptied
    // first because RemoveDirectoryW removes only empty folders.
    if (wide::IsFolder(path)) {
        for (const std::wstring& name : wide::List(path))
            RemoveTree(path + L"\\" + name);
        ::RemoveDirectoryW(wide::Extended(path).c_str());
    } else {
        ::DeleteFileW(wide::Extended(path).c_str());
    }
}
