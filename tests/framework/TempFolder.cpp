/*
 * Creates a uniquely named, empty folder under the system temp path for one test, writes files and
 * subfolders into it, and deletes the whole tree when the holder is destroyed. A separate guard
 * switches the process's current folder and restores the previous one when its scope ends. The
 * folder name joins the process id with a per-process counter, so successive or nested holders in
 * one process get distinct folders.
 */
#include "TempFolder.h"

#include <cstdio>

namespace {

// Depth first: each subfolder is emptied and removed before its parent reaches RemoveDirectoryA,
// which fails on a folder that still has entries.
void RemoveTree(const std::string& folder) {
    WIN32_FIND_DATAA data;
    HANDLE find = ::FindFirstFileA((folder + "\\*").c_str(), &data);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            std::string name = data.cFileName;
            // The listing includes the self and parent entries; recursing into them would walk out
            // of the tree being deleted.
            if (name == "." || name == "..")
                continue;
            std::string path = folder + "\\" + name;
            if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(path);
            else
                ::DeleteFileA(path.c_str());
        } while (::FindNextFileA(find, &data));
        ::FindClose(find);
    }
    ::RemoveDirectoryA(folder.c_str());
}

} // namespace

TempFolder::TempFolder() {
    char base[MAX_PATH] = "";
    ::GetTempPathA(sizeof base, base);
    static int counter = 0;
    // Retries with the next counter value only while the name is already taken. Any other failure
    // returns with m_path empty, so the destructor then removes nothing.
    for (;;) {
        char name[MAX_PATH];
        std::snprintf(name, sizeof name, "%smorvane-fw-%lu-%d", base,
                      static_cast<unsigned long>(::GetCurrentProcessId()), ++counter);
        if (::CreateDirectoryA(name, nullptr)) {
            m_path = name;
            return;
        }
        if (::GetLastError() != ERROR_ALREADY_EXISTS)
            return;
    }
}

TempFolder::~TempFolder() {
    if (!m_path.empty())
        RemoveTree(m_path);
}

std::string TempFolder::AddFile(const std::string& name, const std::string& content) {
    std::string path = m_path + "\\" + name;
    HANDLE file = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        DWORD written = 0;
        ::WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr);
        ::CloseHandle(file);
    }
    return path;
}

std::string TempFolder::AddFolder(const std::string& name) {
    std::string path = m_path + "\\" + name;
    ::CreateDirectoryA(path.c_str(), nullptr);
    return path;
}

ScopedCurrentFolder::ScopedCurrentFolder(const std::string& folder) {
    char previous[MAX_PATH] = "";
    ::GetCurrentDirectoryA(sizeof previous, previous);
    m_previous = previous;
    ::SetCurrentDirectoryA(folder.c_str());
}

ScopedCurrentFolder::~ScopedCurrentFolder() {
    ::SetCurrentDirectoryA(m_previous.c_str());
}
