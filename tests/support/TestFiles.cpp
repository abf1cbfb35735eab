/*
 * Makes private temporary folders for tests and reads, writes and lists files, with one branch for
 * Windows and one for POSIX systems. On Windows, TempFolder names its folder from the process id
 * and a counter, and removes it through its UTF-16 path with the RemoveTree in WideFiles.cpp.
 * Elsewhere, mkdtemp makes the folder and the local RemoveTree walks it. Names gives a folder's
 * entries sorted and without "." and "..", for ListFolder and the POSIX RemoveTree.
 * ScopedCurrentFolder saves the current folder when built and goes back to it when destroyed.
 */
#include "TestFiles.h"

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include "WideFiles.h"
#else
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// A folder that cannot be opened gives an empty list. Sorting by byte value makes ListFolder's
// output the same whatever order the system returns the entries in.
std::vector<std::string> Names(const std::string& path) {
    std::vector<std::string> names;
#ifdef _WIN32
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((path + "\\*").c_str(), &found);
    if (find != INVALID_HANDLE_VALUE) {
        do
            names.push_back(found.cFileName);
        while (FindNextFileA(find, &found));
        FindClose(find);
    }
#else
    if (DIR* dir = opendir(path.c_str())) {
        while (dirent* e = readdir(dir))
            names.push_back(e->d_name);
        closedir(dir);
    }
#endif
    names.erase(std::remove_if(names.begin(), names.end(),
                               [](const std::string& n) { return n == "." || n == ".."; }),
                names.end());
    std::sort(names.begin(), names.end());
    return names;
}

#ifndef _WIN32
bool IsFolder(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
#endif

} // namespace

char PathSeparator() {
#ifdef _WIN32
    return '\\';
#else
    return '/';
#endif
}

#ifdef _WIN32

TempFolder::TempFolder() : TempFolder(std::wstring()) {}

TempFolder::TempFolder(const std::wstring& base) {
    std::wstring folder = base;
    // An empty base means the system's temporary folder. GetTempPathW returns it with a trailing
    // backslash, so the check below adds one only to a given base that lacks it.
    if (folder.empty()) {
        wchar_t temp[MAX_PATH + 1] = L"";
        ::GetTempPathW(MAX_PATH + 1, temp);
        folder = temp;
    }
    if (folder.back() != L'\\')
        folder += L'\\';
    // The counter is shared by every TempFolder in the process, so two folders in one test get
    // different names. A name that already exists moves on to the next number, and any other error
    // throws. Example: in process 1234 the first folder is "morvane-tmp-1234-1".
    static unsigned counter = 0;
    for (;;) {
        m_widePath = folder + L"morvane-tmp-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                     std::to_wstring(++counter);
        if (::CreateDirectoryW(m_widePath.c_str(), nullptr))
            break;
        if (::GetLastError() != ERROR_ALREADY_EXISTS)
            throw std::runtime_error("cannot create a temporary folder");
    }
    // Path() is the ANSI spelling of the wide path, made through the ANSI code page.
    m_path = wide::ToAnsi(m_widePath);
}

TempFolder::~TempFolder() {
    RemoveTree(m_widePath);
}

// RemoveTree for Windows is in WideFiles.cpp, with the other UTF-16 path helpers.

#else

TempFolder::TempFolder() {
    const char* tmp = getenv("TMPDIR");
    // mkdtemp replaces the six X's in place and creates the folder. An unset or empty TMPDIR falls
    // back to /tmp.
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/morvane-tmp-XXXXXX";
    if (!mkdtemp(&pattern[0]))
        throw std::runtime_error("cannot create a temporary folder");
    m_path = pattern;
}

TempFolder::~TempFolder() {
    RemoveTree(m_path);
}

void RemoveTree(const std::string& path) {
    // IsFolder uses lstat, so a symbolic link to a folder is unlinked as a link and its target is
    // left alone.
    if (!IsFolder(path)) {
        unlink(path.c_str());
        return;
    }
    // A folder a test closed to everyone is opened again first, so that its
    // names can be read.
    chmod(path.c_str(), 0700);
    for (const std::string& name : Names(path))
        RemoveTree(path + PathSeparator() + name);
    rmdir(path.c_str());
}

#endif

std::string WineHostPath(std::string hostPath) {
    // Example: "/src/a.exe" becomes "Z:/src/a.exe" and then "Z:\src\a.exe", while "rel/x" only
    // becomes "rel\x".
    if (!hostPath.empty() && hostPath[0] == '/')
        hostPath.insert(0, "Z:");
    std::replace(hostPath.begin(), hostPath.end(), '/', '\\');
    return hostPath;
}

std::string TempFolder::operator/(const std::string& name) const {
    return m_path + PathSeparator() + name;
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
    // A failed open leaves the stream failed, so the check after the write throws for it as well
    // as for a failed write.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

std::string ReadFileBytes(const std::string& path, bool* exists) {
    // The answer is an empty string when the file cannot be opened; `exists` tells that apart from
    // an empty file.
    std::ifstream in(path, std::ios::binary);
    if (exists)
        *exists = static_cast<bool>(in);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool FileExists(const std::string& path) {
    bool exists = false;
    ReadFileBytes(path, &exists);
    return exists;
}

void MakeFolder(const std::string& path) {
#ifdef _WIN32
    CreateDirectoryA(path.c_str(), nullptr);
#else
    mkdir(path.c_str(), 0755);
#endif
}

std::string ListFolder(const std::string& path) {
    std::string list;
    for (const std::string& name : Names(path))
        list += (list.empty() ? "" : " ") + name;
    return list;
}

#ifdef _WIN32
std::string LongLowerPath(const std::string& path) {
    char full[MAX_PATH] = "";
    // GetLongPathNameA fails for a path that does not exist, which is reported in the text rather
    // than thrown.
    if (::GetLongPathNameA(path.c_str(), full, MAX_PATH) == 0)
        return "(missing) " + path;
    ::CharLowerA(full);
    return full;
}
#endif

ScopedCurrentFolder::ScopedCurrentFolder(const std::string& folder) {
#ifdef _WIN32
    // The previous folder is saved before the change so that the destructor can return to it.
    char previous[MAX_PATH] = "";
    ::GetCurrentDirectoryA(sizeof previous, previous);
    m_previous = previous;
    ::SetCurrentDirectoryA(folder.c_str());
#else
    // getcwd with a null buffer allocates one of the needed size, which is freed here once copied.
    if (char* previous = getcwd(nullptr, 0)) {
        m_previous = previous;
        free(previous);
    }
    // On POSIX systems a folder that cannot be entered throws, so the test does not go on in the
    // wrong folder.
    if (chdir(folder.c_str()) != 0)
        throw std::runtime_error("cannot enter " + folder);
#endif
}

ScopedCurrentFolder::~ScopedCurrentFolder() {
#ifdef _WIN32
    ::SetCurrentDirectoryA(m_previous.c_str());
#else
    // A destructor has no one to tell when the earlier folder is gone.
    if (!m_previous.empty() && chdir(m_previous.c_str()) != 0)
        return;
#endif
}
