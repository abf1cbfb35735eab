#pragma once

#include <string>

#include "PathChars.h"

// Where text files go: beside their inputs, or into one chosen folder.
enum class OutputPlace { BesideInput, ChosenFolder };

// The text file for `inputPath`: beside it, or in `folderText` taken as
// typed (a separator is added unless its last character is one). The
// extension of the file name (from its last '.') becomes ".txt"; a name
// without '.' gets ".txt" appended. A '.' in a folder name is never touched.
// Callers make sure `folderText` is not empty for OutputPlace::ChosenFolder.
std::string MakeOutputPath(const std::string& inputPath, OutputPlace place,
                           const std::string& folderText, const PathSyntax& syntax);
