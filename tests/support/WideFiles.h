#pragma once

// Files reached by UTF-16 paths of any length, through the "\\?\" prefix:
// the fault tests make paths that the program's ANSI file API cannot reach
// (longer than MAX_PATH, or with characters the ANSI code page lacks) and
// must still create, check and remove them. TempFolder and RemoveTree
// (TestFiles.h) work through the same paths.
//
// Paths are full paths without "." or ".." parts: the prefix turns off the
// usual path clean-up.

#include <windows.h>

#include <string>
#include <vector>

namespace wide {

// Conversions through the ANSI code page. `exact` tells whether every
// character had an ANSI spelling (otherwise it became '?').
std::wstring FromAnsi(const std::string& text);
std::string ToAnsi(const std::wstring& text, bool* exact = nullptr);

bool WriteBytes(const std::wstring& path, const std::string& bytes);
// The file's bytes; `exists` tells whether it could be opened.
std::string ReadBytes(const std::wstring& path, bool* exists = nullptr);
bool Exists(const std::wstring& path);
bool IsFolder(const std::wstring& path);
bool MakeFolder(const std::wstring& path);
// Names of the files and folders in `folder`, sorted.
std::vector<std::wstring> List(const std::wstring& folder);
// Paths below `folder`, at any depth, whose name contains `part`.
std::vector<std::wstring> FindNamesContaining(const std::wstring& folder, const std::wstring& part);
bool SetAttributes(const std::wstring& path, DWORD attributes);
// Whether this process may open the existing file for writing.
bool CanOpenForWriting(const std::wstring& path);
// Whether this process may create a file in `folder`; the file is removed again.
bool CanCreateFileIn(const std::wstring& folder);

} // namespace wide
