/*
 * Implements the file-system and terminal queries declared in FileSystem.h twice, once over Win32
 * calls and once over POSIX calls, chosen at compile time by _WIN32. Helpers in the anonymous
 * namespace make paths comparable: ParentOf finds a parent after trimming trailing separators,
 * RealFolder resolves and caches a folder's real path, and on Windows FoldedKey upper-cases names.
 * PathKey joins RealFolder's result with the file name, and MakeFolders recurses through ParentOf
 * to create missing parents. Errors come back as raw system codes, with 0 for success.
 */
#include "FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <map>

#include "ConsoleText.h"
#include "PathChars.h"

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <dirent.h>
#include <limits.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

// How this system spells paths.
const PathSyntax kSyntax = SystemPathSyntax();

// The folder a path is in, without a final separator (a root keeps its
// own); empty for a bare name.
std::string ParentOf(const std::string& path) {
    // Trailing separators are dropped first so that the folder part is taken of the last name and
    // not of the separator; the size > 1 bound keeps a lone root separator intact.
    std::string trimmed = path;
    while (trimmed.size() > 1 && EndsWithSeparator(trimmed, kSyntax))
        trimmed.pop_back();
    return FolderWithoutSeparator(trimmed, kSyntax);
}

#ifdef _WIN32
// Upper-cases the wide form of the path with the invariant locale and returns the wide string's
// raw bytes in a std::string, so the result serves only as a comparison key, not as a printable
// path. An empty path skips the call and gives an empty key.
std::string FoldedKey(const std::string& path) {
    // Upper case as the file system compares names, without user32.dll.
    const std::wstring wide = WideFromAnsi(path);
    std::wstring folded = wide;
    if (!wide.empty())
        LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide.data(),
                      static_cast<int>(wide.size()), &folded[0], static_cast<int>(folded.size()),
                      nullptr, nullptr, 0);
    return std::string(reinterpret_cast<const char*>(folded.data()),
                       folded.size() * sizeof(wchar_t));
}
#endif

// The real path of a folder, cached: a run asks for the same few folders
// for every file.
std::string RealFolder(const std::string& folder) {
    // A function-local static shared by every call in the process and never cleared; keys are
    // folders as spelled, so "a" and "a/" are cached separately.
    static std::map<std::string, std::string> cache;
    auto found = cache.find(folder);
    if (found != cache.end())
        return found->second;
    std::string real = folder;
#ifdef _WIN32
    char full[MAX_PATH * 2];
    // An empty folder (a bare file name) resolves as the current folder "."; a failed call or a
    // result that does not fit the buffer leaves the folder as spelled.
    const DWORD length =
        GetFullPathNameA(folder.empty() ? "." : folder.c_str(), sizeof full, full, nullptr);
    if (length > 0 && length < sizeof full)
        real = std::string(full, length);
#else
    // realpath with a null buffer allocates its result, which is freed once copied.
    if (char* resolved = realpath(folder.empty() ? "." : folder.c_str(), nullptr)) {
        real = resolved;
        std::free(resolved);
    } else if (!folder.empty()) {
        // A folder not made yet (outputs are checked before their folders
        // exist): its parent's real path and its name, so that the key does
        // not change once it is made.
        std::string trimmed = folder;
        while (trimmed.size() > 1 && EndsWithSeparator(trimmed, kSyntax))
            trimmed.pop_back();
        // Recursion ends at a root, where ParentOf returns the path itself. For a bare name the
        // parent is empty, which resolves to the current folder. Example: "out/new" with only
        // "out" existing becomes the real path of "out" joined with "new".
        const std::string parent = ParentOf(trimmed);
        if (parent != trimmed)
            real = JoinPath(RealFolder(parent), trimmed.substr(FileNameStart(trimmed, kSyntax)),
                            kSyntax);
    }
#endif
    // Lookups that fell back are cached as well, so a folder created later in the run keeps the
    // key computed before it existed.
    cache.emplace(folder, real);
    return real;
}

} // namespace

#ifdef _WIN32

int ListFolderEntries(const std::string& path, std::vector<FolderEntry>& entries) {
    WIN32_FIND_DATAA found;
    // A folder with no match at all reports ERROR_FILE_NOT_FOUND, which counts as success with no
    // entries.
    HANDLE find = FindFirstFileA(JoinPath(path, "*", kSyntax).c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_NOT_FOUND ? 0 : static_cast<int>(error);
    }
    do {
        const std::string name = found.cFileName;
        if (name == "." || name == "..")
            continue;
        const DWORD a = found.dwFileAttributes;
        EntryKind kind = EntryKind::File;
        // A directory that is also a reparse point (a junction or folder link) is Other, so a
        // recursive scan does not descend into it.
        if (a & FILE_ATTRIBUTE_DIRECTORY)
            kind = (a & FILE_ATTRIBUTE_REPARSE_POINT) ? EntryKind::Other : EntryKind::Folder;
        else if (a & FILE_ATTRIBUTE_DEVICE)
            kind = EntryKind::Other;
        entries.push_back({name, kind});
    } while (FindNextFileA(find, &found));
    // Read right after the loop, before FindClose can change it; ERROR_NO_MORE_FILES means the
    // listing was read to its end.
    const DWORD error = GetLastError();
    FindClose(find);
    // Sorting by the bytes of the names makes the task order independent of the order the file
    // system returns them in.
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    return error == ERROR_NO_MORE_FILES ? 0 : static_cast<int>(error);
}

bool IsFolder(const std::string& path) {
    const DWORD a = GetFileAttributesA(path.c_str());
    return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

int MakeFolders(const std::string& path) {
    if (CreateDirectoryA(path.c_str(), nullptr))
        return 0;
    DWORD error = GetLastError();
    // Only a missing parent makes it walk up. Example: "out\a\b" with just "out" present fails,
    // creates "out\a" recursively, then retries "out\a\b".
    if (error == ERROR_PATH_NOT_FOUND) {
        const std::string parent = ParentOf(path);
        // Nothing to create above a bare name or a root, so the original error stands.
        if (parent.empty() || parent == path)
            return static_cast<int>(error);
        if (const int parentError = MakeFolders(parent))
            return parentError;
        if (CreateDirectoryA(path.c_str(), nullptr))
            return 0;
        error = GetLastError();
    }
    // Any remaining failure is excused when a folder of that name now exists. ERROR_ALREADY_EXISTS
    // for a non-folder becomes ERROR_DIRECTORY.
    if (IsFolder(path))
        return 0;
    // A file of that name, or a drive root ("C:\") that CreateDirectory refuses.
    return static_cast<int>(error == ERROR_ALREADY_EXISTS ? ERROR_DIRECTORY : error);
}

std::string PathKey(const std::string& path) {
    // Only the folder part is resolved, so the file itself need not exist yet; the joined path is
    // then case-folded.
    const size_t start = FileNameStart(path, kSyntax);
    return FoldedKey(JoinPath(RealFolder(path.substr(0, start)), path.substr(start), kSyntax));
}

namespace {

std::string AbsolutePath(const std::string& path) {
    char full[MAX_PATH * 2];
    // The result is falling back to the path as given when the call fails or the buffer is too
    // small.
    const DWORD length = GetFullPathNameA(path.c_str(), sizeof full, full, nullptr);
    return length > 0 && length < sizeof full ? std::string(full, length) : path;
}

} // namespace

bool PathBelow(const std::string& folder, const std::string& path, std::string& relative) {
    std::string base = AbsolutePath(folder);
    const std::string full = AbsolutePath(path);
    // "C:\" keeps its separator; "C:\tree\" drops it.
    if (base.size() > 3 && EndsWithSeparator(base, kSyntax))
        base.pop_back();
    // Example: base "C:\tree\" becomes "C:\tree" and start is 8; "C:\tree\a\b.htm" has '\' at
    // index 7 and a matching folded prefix, so relative is "a\b.htm". For base "C:\", start is 3
    // and no separator check is needed. A path equal to the folder fails the size test.
    const size_t start = EndsWithSeparator(base, kSyntax) ? base.size() : base.size() + 1;
    if (full.size() <= start || (start > base.size() && full[base.size()] != '\\') ||
        FoldedKey(full.substr(0, base.size())) != FoldedKey(base))
        return false;
    relative = full.substr(start);
    return true;
}

bool HasWildcard(const std::string& path) {
    return path.find_first_of("*?") != std::string::npos;
}

std::vector<std::string> ExpandWildcard(const std::string& pattern) {
    std::vector<std::string> matches;
    // FindFirstFileA gives bare names, so the pattern's folder part as typed is put before each;
    // "." and ".." are skipped, and no match gives an empty list.
    const std::string folder = FolderWithSeparator(pattern, kSyntax);
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA(pattern.c_str(), &found);
    if (find == INVALID_HANDLE_VALUE)
        return matches;
    do {
        const std::string name = found.cFileName;
        if (name != "." && name != "..")
            matches.push_back(folder + name);
    } while (FindNextFileA(find, &found));
    FindClose(find);
    std::sort(matches.begin(), matches.end());
    return matches;
}

unsigned ProcessorCount() {
    // Processor groups came with Windows 7: looked up, so that the program
    // still starts on Vista, where one group holds every processor.
    struct ProcessorNumber { // PROCESSOR_NUMBER
        WORD group;
        BYTE number;
        BYTE reserved;
    };
    using ActiveCount = DWORD(WINAPI*)(WORD);
    using CurrentNumber = void(WINAPI*)(ProcessorNumber*);
    // Both functions are looked up at run time. When either is missing, or the group count comes
    // back 0, GetSystemInfo's processor count is used, and at least 1.
    const HMODULE kernel = GetModuleHandleA("kernel32.dll");
    const auto activeCount = reinterpret_cast<ActiveCount>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "GetActiveProcessorCount")));
    const auto currentNumber = reinterpret_cast<CurrentNumber>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "GetCurrentProcessorNumberEx")));
    if (activeCount && currentNumber) {
        ProcessorNumber number = {};
        // The group of the processor this thread runs on now is the group whose active processors
        // are counted.
        currentNumber(&number);
        if (const DWORD count = activeCount(number.group))
            return count;
    }
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwNumberOfProcessors > 0 ? info.dwNumberOfProcessors : 1;
}

int TerminalColumns() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    // The visible window's width, not the buffer's. Right and Left are inclusive, so a window from
    // 0 to 119 is 120 columns. When standard error is no console, the result is 80.
    if (GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info))
        return info.srWindow.Right - info.srWindow.Left + 1;
    return 80;
}

#else

int ListFolderEntries(const std::string& path, std::vector<FolderEntry>& entries) {
    DIR* dir = opendir(path.c_str());
    if (!dir)
        return errno;
    // readdir returns null both at the end and on error, and only a changed errno tells them
    // apart, so errno is cleared before each call.
    errno = 0;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..")
            continue;
        // The entry's type usually comes with it; a link or a file system
        // that does not say costs one lstat/stat.
        unsigned char type = entry->d_type;
        struct stat st;
        const std::string full = JoinPath(path, name, kSyntax);
        // lstat rather than stat, so that a link is still seen as a link here.
        if (type == DT_UNKNOWN && lstat(full.c_str(), &st) == 0)
            type = S_ISDIR(st.st_mode) ? DT_DIR
                   : S_ISREG(st.st_mode) ? DT_REG
                   : S_ISLNK(st.st_mode) ? DT_LNK
                                         : DT_UNKNOWN;
        // A link is followed once: a link to a regular file is a File; a link to a folder, a
        // broken link or anything else is Other.
        if (type == DT_LNK)
            type = stat(full.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
        entries.push_back({name, type == DT_REG ? EntryKind::File
                                 : type == DT_DIR ? EntryKind::Folder
                                                  : EntryKind::Other});
        // Cleared again because the lstat or stat above may have set errno while the listing goes
        // on.
        errno = 0;
    }
    const int error = errno;
    closedir(dir);
    std::sort(entries.begin(), entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    return error;
}

bool IsFolder(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

int MakeFolders(const std::string& path) {
    if (mkdir(path.c_str(), 0777) == 0)
        return 0;
    int error = errno;
    // Example: "out/a/b" with only "out" present fails with ENOENT, creates "out/a", then retries.
    // No parent to create (a bare name or the root) keeps ENOENT.
    if (error == ENOENT) {
        const std::string parent = ParentOf(path);
        if (parent.empty() || parent == path)
            return error;
        if (const int parentError = MakeFolders(parent))
            return parentError;
        if (mkdir(path.c_str(), 0777) == 0)
            return 0;
        error = errno;
    }
    // EEXIST covers both an existing folder, which is success, and a file of that name, reported
    // as ENOTDIR.
    if (error == EEXIST)
        return IsFolder(path) ? 0 : ENOTDIR;
    return error;
}

std::string PathKey(const std::string& path) {
    const size_t start = FileNameStart(path, kSyntax);
    // The file name is joined as spelled; names are compared with their letter case here.
    return JoinPath(RealFolder(path.substr(0, start)), path.substr(start), kSyntax);
}

namespace {

// The absolute path, "." and ".." taken by name and separators single.
std::string AbsolutePath(const std::string& path) {
    std::string full = path;
    if (path.empty() || path[0] != '/') {
        char* current = getcwd(nullptr, 0);
        if (current) {
            full = std::string(current) + "/" + path;
            std::free(current);
        }
    }
    std::vector<std::string> parts;
    size_t start = 0;
    // The bound start <= size also visits the part after the last '/' (empty for a trailing
    // separator, then skipped). ".." removes the previous part and never goes above the root.
    // Example: "/a/./b/../c//d" gives "/a/c/d".
    while (start <= full.size()) {
        size_t end = full.find('/', start);
        if (end == std::string::npos)
            end = full.size();
        const std::string part = full.substr(start, end - start);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = end + 1;
    }
    std::string normal;
    for (const std::string& part : parts)
        normal += "/" + part;
    return normal.empty() ? "/" : normal;
}

} // namespace

bool PathBelow(const std::string& folder, const std::string& path, std::string& relative) {
    const std::string base = AbsolutePath(folder);
    const std::string full = AbsolutePath(path);
    // Example: base "/tree" gives start 6; "/tree/a.htm" has '/' at index 5, so relative is
    // "a.htm", while "/treetop/x" fails there. For base "/", start is 1 and full[0] is always '/'.
    const size_t start = base == "/" ? 1 : base.size() + 1;
    if (full.size() <= start || full.compare(0, base.size(), base) != 0 || full[start - 1] != '/')
        return false;
    relative = full.substr(start);
    return true;
}

bool HasWildcard(const std::string&) {
    // A '*' or '?' left in an argument here is taken as part of a file name.
    return false;
}

std::vector<std::string> ExpandWildcard(const std::string& pattern) {
    return {pattern};
}

unsigned ProcessorCount() {
    cpu_set_t set;
    // Counts the processors in this process's affinity mask. The online count from sysconf is the
    // fallback, and 1 when both fail.
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return static_cast<unsigned>(CPU_COUNT(&set));
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<unsigned>(online) : 1;
}

int TerminalColumns() {
    struct winsize size;
    // Asks the terminal standard error is on. When that fails, for example with standard error
    // redirected, a positive COLUMNS value is tried, then 80.
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0)
        return size.ws_col;
    if (const char* columns = std::getenv("COLUMNS")) {
        const int n = std::atoi(columns);
        if (n > 0)
            return n;
    }
    return 80;
}

#endif
