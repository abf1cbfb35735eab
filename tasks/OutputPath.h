#pragma once

#include <string>

#include "PathChars.h"

// The text file for `inputPath`: beside it when `sameFolder` is non-zero,
// otherwise in `folderText` taken as typed (a separator is added unless its
// last character is one). The extension of the file name (from its last '.')
// becomes ".txt"; a name without '.' gets ".txt" appended. A '.' in a folder
// name is never touched. Callers make sure `folderText` is not empty when
// `sameFolder` is 0.
std::string MakeOutputPath(const std::string& inputPath, int sameFolder,
                           const std::string& folderText, const PathSyntax& syntax);
