#include "FileFind.h"

#include <cstring>

#include "PathChars.h"

bool CFileFind::FindFile(const char* pattern) {
    Close();
    // The system counts the path's UTF-16 units, not its bytes: in UTF-8 a
    // character may take up to four bytes.
    const int units =
        pattern != nullptr ? ::MultiByteToWideChar(CP_ACP, 0, pattern, -1, nullptr, 0) - 1 : 0;
    if (pattern == nullptr || units < 0 || units >= MAX_PATH) {
        ::SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return false;
    }
    m_folder = FolderWithSeparator(pattern, SystemPathSyntax());
    m_hFind = ::FindFirstFileA(pattern, &m_data);
    return m_hFind != INVALID_HANDLE_VALUE;
}

bool CFileFind::FindNext() {
    if (m_hFind == INVALID_HANDLE_VALUE)
        return false;
    return ::FindNextFileA(m_hFind, &m_data) != FALSE;
}

void CFileFind::Close() {
    if (m_hFind != INVALID_HANDLE_VALUE) {
        ::FindClose(m_hFind);
        m_hFind = INVALID_HANDLE_VALUE;
    }
}

bool CFileFind::IsDots() const {
    return std::strcmp(m_data.cFileName, ".") == 0 || std::strcmp(m_data.cFileName, "..") == 0;
}
