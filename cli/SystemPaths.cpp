#include "SystemPaths.h"

#include "PathChars.h"

#ifdef _WIN32
#include <windows.h>
#endif

size_t CharacterBytes(const std::string& text, size_t i) {
#ifdef _WIN32
    if (!IsUtf8CodePage())
        return CharacterLength(text, i, IsSystemLeadByte);
#endif
    // Paths are bytes here; for the screen, a UTF-8 lead byte and its
    // continuation bytes are one character. Anything else is one byte.
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const size_t length = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 1;
    if (c < 0xC2 || c > 0xF4 || i + length > text.size())
        return 1;
    for (size_t k = 1; k < length; ++k) {
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
            return 1;
    }
    return length;
}

bool IsUtf8CodePage() {
#ifdef _WIN32
    return GetACP() == CP_UTF8;
#else
    return true;
#endif
}

PathSyntax NativeSyntax() {
    return SystemPathSyntax();
}

bool IsSeparatorAt(const std::string& path, size_t i, size_t& width) {
    const PathSyntax syntax = SystemPathSyntax();
    width = CharacterLength(path, i, syntax.isLeadByte);
    return width == 1 && (path[i] == syntax.separator || (syntax.windows && path[i] == '/'));
}

std::string NativeSeparators(const std::string& path) {
    const PathSyntax syntax = SystemPathSyntax();
    if (!syntax.windows)
        return path;
    return ReplaceSingleByteCharacter(path, '/', syntax.separator, syntax.isLeadByte);
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    // A folder that ends in a separator, or a drive's "C:" (its current
    // folder, which a separator would turn into its root), takes the name
    // as it is.
    if (folder.empty() || LastComponentStart(folder) == folder.size())
        return folder + name;
    return folder + SystemPathSyntax().separator + name;
}

size_t LastComponentStart(const std::string& path) {
    return FileNameStart(path, SystemPathSyntax());
}
