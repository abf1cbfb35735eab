#pragma once

// Small helpers for tests that work on real files: a private temporary folder
// that is removed afterwards, and whole-file reads and writes.

#include <string>

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return m_path; }
    // The path of `name` inside the folder, with the platform's separator.
    std::string operator/(const std::string& name) const;

private:
    std::string m_path;
};

char PathSeparator();
void WriteFileBytes(const std::string& path, const std::string& bytes);
// The file's bytes; `exists` tells whether it could be read.
std::string ReadFileBytes(const std::string& path, bool* exists = nullptr);
bool FileExists(const std::string& path);
void MakeFolder(const std::string& path);
// Names in a folder, sorted, without "." and "..".
std::string ListFolder(const std::string& path);
