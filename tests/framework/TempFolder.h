#pragma once

// A fresh, empty folder under the Windows temp folder, removed with its
// files when the holder goes.

#include <windows.h>

#include <string>
#include <vector>

class TempFolder {
public:
    TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder();

    // The folder's full path, without a trailing '\\'.
    const std::string& Path() const { return m_path; }
    // Creates `name` in the folder with `content`; returns its full path.
    std::string AddFile(const std::string& name, const std::string& content = "x");
    std::string AddFolder(const std::string& name);

private:
    std::string m_path;
};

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
