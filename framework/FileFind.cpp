#include "FileFind.h"

#include <cstring>

bool CFileFind::FindFile(const char* pattern) {
    Close();
    if (pattern == nullptr || std::strlen(pattern) >= MAX_PATH) {
        ::SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return false;
    }
    // The folder part ends at the last separator; a trail byte of a
    // double-byte character may equal '\\' and is not one.
    std::size_t folderEnd = 0;
    for (std::size_t i = 0; pattern[i] != '\0'; ++i) {
        unsigned char ch = static_cast<unsigned char>(pattern[i]);
        if (::IsDBCSLeadByte(ch) && pattern[i + 1] != '\0') {
            ++i;
            continue;
        }
        if (ch == '\\' || ch == '/' || ch == ':')
            folderEnd = i + 1;
    }
    m_folder.assign(pattern, folderEnd);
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
