#include "SystemPaths.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

#ifdef _WIN32
bool IsSystemLeadByte(unsigned char c) {
    return IsDBCSLeadByte(c) != 0;
}
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

} // namespace

size_t CharacterBytes(const std::string& text, size_t i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
#ifdef _WIN32
    return IsSystemLeadByte(c) && i + 1 < text.size() ? 2 : 1;
#else
    // UTF-8: a lead byte and its continuation bytes; anything else is one byte.
    const size_t length = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 1;
    if (c < 0xC2 || c > 0xF4 || i + length > text.size())
        return 1;
    for (size_t k = 1; k < length; ++k) {
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
            return 1;
    }
    return length;
#endif
}

PathSyntax NativeSyntax() {
#ifdef _WIN32
    return WindowsPathSyntax(IsSystemLeadByte);
#else
    return PosixPathSyntax();
#endif
}

bool IsSeparatorAt(const std::string& path, size_t i, size_t& width) {
    width = CharacterBytes(path, i);
    return width == 1 && (path[i] == '/' || path[i] == kSeparator);
}

std::string NativeSeparators(const std::string& path) {
    std::string native = path;
    for (size_t i = 0, width = 1; i < native.size(); i += width) {
        if (IsSeparatorAt(native, i, width))
            native[i] = kSeparator;
    }
    return native;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty())
        return name;
    // "C:" names a drive's current folder; a separator after it would name its root.
    if (LastComponentStart(folder) == folder.size())
        return folder + name;
    return folder + kSeparator + name;
}

size_t LastComponentStart(const std::string& path) {
    size_t start = 0;
    for (size_t i = 0, width = 1; i < path.size(); i += width) {
        if (IsSeparatorAt(path, i, width))
            start = i + 1;
#ifdef _WIN32
        else if (width == 1 && path[i] == ':' && i == 1)
            start = i + 1;
#endif
    }
    return start;
}
