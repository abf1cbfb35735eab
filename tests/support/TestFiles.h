#pragma once

// Helpers for tests that work on real files: a private temporary folder that
// is removed afterwards with everything in it, and whole-file reads and
// writes. They build natively and for Windows.

#include <string>

// A fresh, empty folder under the system's temporary folder, removed with
// its contents when the holder goes.
//
// On Windows the folder is made and removed through its UTF-16 path, so
// files the tests put there with names beyond MAX_PATH, or with characters
// the ANSI code page lacks, go with it. Path() is its ANSI spelling, for the
// tests that work through the ANSI file API; WidePath() is the exact one.
class TempFolder {
public:
    TempFolder();
#ifdef _WIN32
    // A fresh folder in `base`, a full path, instead of the temporary folder.
    explicit TempFolder(const std::wstring& base);
#endif
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder's full path, without a trailing separator.
    const std::string& Path() const {
        return m_path;
    }
    // The path of `name` inside the folder, with the platform's separator.
    std::string operator/(const std::string& name) const;
#ifdef _WIN32
    const std::wstring& WidePath() const {
        return m_widePath;
    }
    std::wstring operator/(const std::wstring& name) const {
        return m_widePath + L"\\" + name;
    }
#endif

private:
#ifdef _WIN32
    std::wstring m_widePath;
#endif
    std::string m_path;
};

// Removes a file or a folder with everything in it, read-only ones too.
#ifdef _WIN32
// The path is a full path without "." or ".." parts (see WideFiles.h).
void RemoveTree(const std::wstring& path);
#else
void RemoveTree(const std::string& path);
#endif

char PathSeparator();
void WriteFileBytes(const std::string& path, const std::string& bytes);
// The file's bytes; `exists` tells whether it could be read.
std::string ReadFileBytes(const std::string& path, bool* exists = nullptr);
bool FileExists(const std::string& path);
void MakeFolder(const std::string& path);
// Names in a folder, sorted, without "." and "..", separated by spaces.
std::string ListFolder(const std::string& path);

// A path the build names on the host, as a program under Wine names it:
// Wine shows the host's root as drive Z:, so "/src/a.exe" is "Z:\\src\\a.exe".
// A path that is not absolute only has its '/' turned into '\\'.
std::string WineHostPath(std::string hostPath);

#ifdef _WIN32
// The path spelled with long names, in lower case, so that a short (8.3)
// spelling of the temporary folder compares equal; "(missing) " and the path
// when it is not there.
std::string LongLowerPath(const std::string& path);
#endif

// Makes `folder` the process's current folder for one scope.
class ScopedCurrentFolder {
public:
    explicit ScopedCurrentFolder(const std::string& folder);
    ScopedCurrentFolder(const ScopedCurrentFolder&) = delete;
    ScopedCurrentFolder& operator=(const ScopedCurrentFolder&) = delete;
    ~ScopedCurrentFolder();

private:
    std::string m_previous;
};
