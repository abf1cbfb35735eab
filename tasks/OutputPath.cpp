#include "OutputPath.h"

namespace {

// Walks a path one character at a time, so that the trail byte of a
// double-byte character is never taken for a separator or a dot.
template <class Visit>
void ForEachCharacter(const std::string& path, const PathSyntax& syntax, Visit visit) {
    const size_t length = path.size();
    for (size_t i = 0; i < length;) {
        const unsigned char c = static_cast<unsigned char>(path[i]);
        const size_t width = (syntax.isLeadByte && syntax.isLeadByte(c) && i + 1 < length) ? 2 : 1;
        visit(i, width);
        i += width;
    }
}

// Where the file name starts: after the last separator, or 0.
size_t FileNameStart(const std::string& path, const PathSyntax& syntax) {
    size_t start = 0;
    ForEachCharacter(path, syntax, [&](size_t i, size_t width) {
        if (width == 1 && path[i] == syntax.separator)
            start = i + 1;
    });
    return start;
}

} // namespace

bool EndsWithSeparator(const std::string& path, const PathSyntax& syntax) {
    bool last = false;
    ForEachCharacter(path, syntax, [&](size_t i, size_t width) {
        last = width == 1 && path[i] == syntax.separator;
    });
    return last;
}

PathSyntax WindowsPathSyntax(bool (*isLeadByte)(unsigned char)) { return {'\\', isLeadByte}; }

PathSyntax PosixPathSyntax() { return {'/', nullptr}; }

std::string MakeOutputPath(const std::string& inputPath, int sameFolder,
                           const std::string& folderText, const PathSyntax& syntax) {
    std::string base;
    if (sameFolder) {
        base = inputPath;
    } else {
        base = folderText;
        if (!EndsWithSeparator(base, syntax))
            base += syntax.separator;
        base.append(inputPath, FileNameStart(inputPath, syntax), std::string::npos);
    }

    // Replace the file name's extension, from its last dot; a name without
    // one keeps all of it.
    const size_t nameStart = FileNameStart(base, syntax);
    size_t dot = std::string::npos;
    ForEachCharacter(base, syntax, [&](size_t i, size_t width) {
        if (width == 1 && i >= nameStart && base[i] == '.')
            dot = i;
    });
    if (dot != std::string::npos)
        base.erase(dot);
    base += ".txt";
    return base;
}
