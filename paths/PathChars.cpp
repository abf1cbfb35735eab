/*
 * Implements the path character rules by walking each path one character at a time through
 * ForEachCharacter and CharacterLength, so a trail byte equal to '\\', '/' or '.' is never taken
 * for a separator or a dot. FileNameStart is the base of ExtensionStart, FolderWithSeparator,
 * FolderWithoutSeparator, FileTitle and JoinPath; ReplaceExtension builds on ExtensionStart. The
 * lead-byte test travels in PathSyntax, and no state is shared between calls.
 */
#include "PathChars.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

// Calls visit(index, length) for each character of `text`, in order.
template <class Visit>
void ForEachCharacter(const std::string& text, LeadByteTest isLeadByte, Visit visit) {
    for (std::size_t i = 0; i < text.size();) {
        // CharacterLength is never 0, so the loop always advances; a lead byte at the end counts
        // alone, so `i` stops exactly at the size.
        const std::size_t length = CharacterLength(text, i, isLeadByte);
        visit(i, length);
        i += length;
    }
}

bool IsSeparator(char c, const PathSyntax& syntax) {
    return c == syntax.separator || c == '/' || (syntax.windows && c == '\\');
}

bool IsAsciiLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// The length of a drive prefix "C:" at the start of a Windows path, else 0.
std::size_t DrivePrefixLength(const std::string& path, const PathSyntax& syntax) {
    // Only an ASCII letter before ':' counts: "C:x" gives 2, "1:x" gives 0.
    return syntax.windows && path.size() >= 2 && IsAsciiLetter(path[0]) && path[1] == ':' ? 2 : 0;
}

} // namespace

bool IsSystemLeadByte(unsigned char byte) {
#ifdef _WIN32
    return ::IsDBCSLeadByte(byte) != FALSE;
#else
    (void)byte;
    return false;
#endif
}

PathSyntax WindowsPathSyntax(LeadByteTest isLeadByte) {
    return {'\\', isLeadByte, true};
}

PathSyntax PosixPathSyntax() {
    return {'/', nullptr, false};
}

PathSyntax SystemPathSyntax() {
#ifdef _WIN32
    return WindowsPathSyntax(&IsSystemLeadByte);
#else
    return PosixPathSyntax();
#endif
}

std::size_t CharacterLength(const std::string& text, std::size_t index, LeadByteTest isLeadByte) {
    // Callers pass index < text.size().
    const bool lead = isLeadByte != nullptr && isLeadByte(static_cast<unsigned char>(text[index]));
    return lead && index + 1 < text.size() ? 2 : 1;
}

std::size_t FileNameStart(const std::string& path, const PathSyntax& syntax) {
    // Starting after the drive makes "C:a.htm" give 2 with no separator; any later separator moves
    // it on. For "C:\\web\\a.htm" the separators at 2 and 6 leave 7.
    std::size_t start = DrivePrefixLength(path, syntax);
    ForEachCharacter(path, syntax.isLeadByte, [&](std::size_t i, std::size_t length) {
        if (length == 1 && IsSeparator(path[i], syntax))
            start = i + 1;
    });
    return start;
}

std::size_t ExtensionStart(const std::string& path, const PathSyntax& syntax) {
    const std::size_t nameStart = FileNameStart(path, syntax);
    std::size_t dot = std::string::npos;
    ForEachCharacter(path, syntax.isLeadByte, [&](std::size_t i, std::size_t length) {
        // Only dots in the name count, and the last wins: "a.b\\c" gives npos; ".htm" gives the
        // name's start, so FileTitle is empty.
        if (length == 1 && i >= nameStart && path[i] == '.')
            dot = i;
    });
    return dot;
}

bool EndsWithSeparator(const std::string& path, const PathSyntax& syntax) {
    bool last = false;
    ForEachCharacter(path, syntax.isLeadByte, [&](std::size_t i, std::size_t length) {
        last = length == 1 && IsSeparator(path[i], syntax);
    });
    return last;
}

std::string FolderWithSeparator(const std::string& path, const PathSyntax& syntax) {
    return path.substr(0, FileNameStart(path, syntax));
}

std::string FolderWithoutSeparator(const std::string& path, const PathSyntax& syntax) {
    std::string folder = FolderWithSeparator(path, syntax);
    // "C:\\" has size 3 and root 3, so it keeps its separator; "C:\\web\\" (size 7) loses it; "\\"
    // (size 1, root 1) stays.
    const std::size_t root = DrivePrefixLength(folder, syntax) + 1;
    // The separator just found is one byte; a root is that one separator,
    // alone or after a drive prefix.
    if (folder.size() > root && EndsWithSeparator(folder, syntax))
        folder.pop_back();
    return folder;
}

std::string ReplaceExtension(const std::string& path, const std::string& extension,
                             const PathSyntax& syntax) {
    // With no dot, npos makes substr keep the whole path before appending.
    return path.substr(0, ExtensionStart(path, syntax)) + extension;
}

std::string FileTitle(const std::string& path, const PathSyntax& syntax) {
    const std::size_t start = FileNameStart(path, syntax);
    const std::size_t dot = ExtensionStart(path, syntax);
    return path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
}

std::string ReplaceSingleByteCharacter(std::string text, char from, char to,
                                       LeadByteTest isLeadByte) {
    ForEachCharacter(text, isLeadByte, [&](std::size_t i, std::size_t length) {
        if (length == 1 && text[i] == from)
            text[i] = to;
    });
    return text;
}

std::string JoinPath(const std::string& folder, const std::string& name, const PathSyntax& syntax) {
    // FileNameStart equals the size when the folder ends in a separator or is just "C:": "C:" and
    // "a.txt" give "C:a.txt".
    if (folder.empty() || FileNameStart(folder, syntax) == folder.size())
        return folder + name;
    return folder + syntax.separator + name;
}

std::string UnifySeparators(const std::string& path, const PathSyntax& syntax) {
    if (!syntax.windows)
        return path;
    // Trail bytes equal to '/' stay as they are.
    return ReplaceSingleByteCharacter(path, '/', syntax.separator, syntax.isLeadByte);
}
