#pragma once

// The characters of a path: where its folder part ends, where its extension
// starts, and whether it ends in a separator. Every path the programs meet
// is a byte string in one code page:
//
// - Windows paths in the system's ANSI code page. A double-byte code page
//   (932, 936, 949, 950) has characters whose second byte equals '\\' or
//   '.' and is neither, so a path is read one character at a time. Under
//   UTF-8 (code page 65001, which the programs' manifests ask for) every
//   byte is its own unit here: no multi-byte UTF-8 character contains an
//   ASCII byte, so a byte walk finds exactly the real separators and dots.
// - POSIX paths, which are bytes with '/' as the only separator.
//
// Portable: no window and no file is touched here.

#include <cstddef>
#include <string>

// Whether `byte` starts a two-byte character. A null test means every
// character is one byte.
using LeadByteTest = bool (*)(unsigned char byte);

// Whether `byte` starts a double-byte character in the running system's
// ANSI code page (IsDBCSLeadByte on Windows). Always false elsewhere, and on
// Windows under UTF-8.
bool IsSystemLeadByte(unsigned char byte);

// How paths are spelled.
struct PathSyntax {
    // The separator written between a folder and a name: '\\' or '/'.
    char separator;
    LeadByteTest isLeadByte;
    // Windows rules: '/' separates as well as '\\', and a drive letter's ':'
    // ("C:name") ends the folder part too.
    bool windows;
};

// Windows paths in the code page of `isLeadByte` (the programs pass
// IsSystemLeadByte; tests pass a double-byte one).
PathSyntax WindowsPathSyntax(LeadByteTest isLeadByte);
// POSIX paths: '/' only, single bytes.
PathSyntax PosixPathSyntax();
// The running system's paths: WindowsPathSyntax(IsSystemLeadByte) on
// Windows, PosixPathSyntax() elsewhere.
PathSyntax SystemPathSyntax();

// The length in bytes of the character at text[index]: 2 for a lead byte
// with a byte after it, else 1. A lead byte at the very end counts alone.
std::size_t CharacterLength(const std::string& text, std::size_t index, LeadByteTest isLeadByte);

// Where the file name starts: just after the last separator (or after a
// drive's "C:"); 0 when the path has neither.
std::size_t FileNameStart(const std::string& path, const PathSyntax& syntax);

// The offset of the '.' that starts the file name's extension (its last
// '.'); std::string::npos when the name has none. Dots in folder names and
// trail bytes equal to '.' do not count.
std::size_t ExtensionStart(const std::string& path, const PathSyntax& syntax);

// Whether the last character is a separator. A drive's "C:" is not one:
// "C:" names drive C's current folder, not its root.
bool EndsWithSeparator(const std::string& path, const PathSyntax& syntax);

// The folder part, up to and including its last separator (or a drive's
// "C:"); empty when there is none. Joining a name to it gives a path in the
// same folder: "C:\\web\\a.htm" -> "C:\\web\\".
std::string FolderWithSeparator(const std::string& path, const PathSyntax& syntax);

// The folder part without its last separator, as the system names a folder:
// "C:\\web\\a.htm" -> "C:\\web". A root keeps its separator ("C:\\a.htm"
// -> "C:\\", "\\a.htm" -> "\\"); "C:a.htm" gives "C:"; a bare name gives "".
std::string FolderWithoutSeparator(const std::string& path, const PathSyntax& syntax);

// `path` with its file name's extension replaced by `extension` (".CHM");
// a name without a '.' gets `extension` appended.
std::string ReplaceExtension(const std::string& path, const std::string& extension,
                             const PathSyntax& syntax);

// The file name without its folder and extension: "C:\\x\\Morvane.exe" ->
// "Morvane".
std::string FileTitle(const std::string& path, const PathSyntax& syntax);

// `folder` and `name` joined by one separator. A folder that is empty, ends
// in a separator or is a drive's "C:" (its current folder, which a separator
// would turn into its root) takes the name as it is.
std::string JoinPath(const std::string& folder, const std::string& name, const PathSyntax& syntax);

// The path with every separator spelled `syntax.separator`: under Windows
// rules '/' becomes '\\'; POSIX paths come back unchanged.
std::string UnifySeparators(const std::string& path, const PathSyntax& syntax);

// `text` with every single-byte character `from` replaced by `to`; the
// trail byte of a double-byte character is left alone even when it equals
// `from`.
std::string ReplaceSingleByteCharacter(std::string text, char from, char to,
                                       LeadByteTest isLeadByte);
