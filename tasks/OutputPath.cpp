#include "OutputPath.h"

std::string MakeOutputPath(const std::string& inputPath, OutputPlace place,
                           const std::string& folderText, const PathSyntax& syntax) {
    std::string base;
    if (place == OutputPlace::BesideInput) {
        base = inputPath;
    } else {
        base = folderText;
        if (!EndsWithSeparator(base, syntax))
            base += syntax.separator;
        base.append(inputPath, FileNameStart(inputPath, syntax), std::string::npos);
    }
    // The file name's extension, from its last dot, becomes ".txt"; a name
    // without one keeps all of it.
    return ReplaceExtension(base, ".txt", syntax);
}
