/*
 * Platform wrappers for tests that touch real files. TempFolder makes a new directory when
 * constructed and removes its whole tree when destroyed, through RemoveTree. RemoveTree walks the
 * sorted names from Names and asks IsFolder whether to descend. The file helpers read and write
 * whole files in binary mode. ListFolder turns a folder into one stable, sorted line for
 * comparisons.
 */
#include "TestFiles.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// Returns no names when the folder cannot be opened. It drops "." and "..", and sorts by byte
// value so listings compare the same on every run.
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

// lstat does not follow symbolic links, so on POSIX a link to a directory counts as a file and is
// unlinked rather than entered.
bool IsFolder(const std::string& path) {
#ifdef _WIN32
    DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
#else
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
#endif
}

// Depth first: children go before their folder, since a folder must be empty to be removed. Every
// error is ignored.
void RemoveTree(const std::string& path) {
    for (const std::string& name : Names(path)) {
        const std::string child = path + PathSeparator() + name;
        if (IsFolder(child)) {
            RemoveTree(child);
        } else {
#ifdef _WIN32
            // The attribute is reset first because DeleteFileA refuses read-only files.
            SetFileAttributesA(child.c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileA(child.c_str());
#else
            unlink(child.c_str());
#endif
        }
    }
#ifdef _WIN32
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    RemoveDirectoryA(path.c_str());
#else
    chmod(path.c_str(), 0700);
    rmdir(path.c_str());
#endif
}

} // namespace

char PathSeparator() {
#ifdef _WIN32
    return '\\';
#else
    return '/';
#endif
}

TempFolder::TempFolder() {
#ifdef _WIN32
    char base[MAX_PATH];
    GetTempPathA(MAX_PATH, base);
    // Shared by all instances in the process. Together with the process ID, it moves past names
    // that already exist; any other error throws.
    static unsigned counter = 0;
    for (;;) {
        m_path = std::string(base) + "morvane-test-" + std::to_string(GetCurrentProcessId()) + "-" +
                 std::to_string(++counter);
        if (CreateDirectoryA(m_path.c_str(), nullptr))
            break;
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            throw std::runtime_error("cannot create a temporary folder");
    }
#else
    const char* tmp = getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp. mkdtemp replaces the X's in place, so `pattern`
    // then holds the created path.
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/morvane-test-XXXXXX";
    if (!mkdtemp(&pattern[0]))
        throw std::runtime_error("cannot create a temporary folder");
    m_path = pattern;
#endif
}

// Removal errors are ignored, so the destructor never throws.
TempFolder::~TempFolder() { RemoveTree(m_path); }

std::string TempFolder::operator/(const std::string& name) const {
    return m_path + PathSeparator() + name;
}

void WriteFileBytes(const std::string& path, const std::string& bytes) {
    // Truncates any earlier content. The single check after the write catches both a failed open
    // and a failed write.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

std::string ReadFileBytes(const std::string& path, bool* exists) {
    std::ifstream in(path, std::ios::binary);
    // Tells only whether the open succeeded; a file that cannot be opened gives an empty string.
    if (exists)
        *exists = static_cast<bool>(in);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool FileExists(const std::string& path) {
    bool exists = false;
    // Reads the whole file just to learn whether it opens.
    ReadFileBytes(path, &exists);
    return exists;
}

void MakeFolder(const std::string& path) {
#ifdef _WIN32
    // Errors, including an existing folder, are ignored.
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
