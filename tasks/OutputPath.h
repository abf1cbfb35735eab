#pragma once

#include <string>

// How paths are spelled: the folder separator, and which bytes start a
// double-byte character in the code page the paths are written in (the
// second byte of such a character may equal '\\' or '.', and is neither).
struct PathSyntax {
    char separator;
    bool (*isLeadByte)(unsigned char byte); // null: every character is one byte
};

// Windows paths in a code page given by its lead-byte test (the program
// passes the system code page's; tests pass a double-byte one).
PathSyntax WindowsPathSyntax(bool (*isLeadByte)(unsigned char));
// Linux paths: '/' and no double-byte characters (UTF-8 never reuses ASCII bytes).
PathSyntax PosixPathSyntax();

// Whether the last character of `path` is a separator (a double-byte
// character whose trail byte equals the separator's is not one).
bool EndsWithSeparator(const std::string& path, const PathSyntax& syntax);

// The text file for `inputPath`: beside it when `sameFolder` is non-zero,
// otherwise in `folderText` taken as typed (a separator is added unless its
// last character is one). The extension of the file name (from its last '.')
// becomes ".txt"; a name without '.' gets ".txt" appended. A '.' in a folder
// name is never touched. Callers make sure `folderText` is not empty when
// `sameFolder` is 0.
std::string MakeOutputPath(const std::string& inputPath, int sameFolder,
                           const std::string& folderText, const PathSyntax& syntax);
