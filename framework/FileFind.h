#pragma once

// Enumerates the names in one folder that match a wildcard pattern.
//
//   CFileFind find;
//   for (bool more = find.FindFile("C:\\docs\\*.htm*"); more; more = find.FindNext())
//       use(find.GetFilePath());
//
// Names come in the order the file system yields them, with the platform's
// wildcard rules (which also match a name through its short 8.3 alias);
// folders are not skipped.

#include <windows.h>

#include <string>

class CFileFind {
public:
    CFileFind() = default;
    CFileFind(const CFileFind&) = delete;
    CFileFind& operator=(const CFileFind&) = delete;
    ~CFileFind() { Close(); }

    // Starts a search and makes the first match current. Returns false when
    // nothing matches, or at once when the pattern is MAX_PATH (260)
    // characters or longer (UTF-16 units, as the system counts them): such a
    // pattern cannot name a file on this platform.
    bool FindFile(const char* pattern);
    // Makes the next match current; false when there is none.
    bool FindNext();
    void Close();

    // The current match: the folder of the pattern joined to its name.
    std::string GetFilePath() const { return m_folder + m_data.cFileName; }
    bool IsDirectory() const { return (m_data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0; }
    // "." and "..".
    bool IsDots() const;

private:
    HANDLE m_hFind = INVALID_HANDLE_VALUE;
    WIN32_FIND_DATAA m_data = {};
    std::string m_folder; // the pattern's folder part, with its last separator
};
