#pragma once

#include <string>

#include "OutputPath.h"

// How this system spells paths, for the command-line converter: a thin
// layer over PathChars.h, which knows the separators and the code page's
// double-byte characters. Everything in the converter's command line that
// looks for a separator goes through here.

// The output rule's syntax for this system.
PathSyntax NativeSyntax();

// The length in bytes of the character at `text[i]`, as a terminal shows
// it: 2 for a double-byte character of the Windows code page; 1 to 4 for
// UTF-8 (POSIX systems, and Windows under the UTF-8 code page); 1 for a byte
// that starts no complete character.
size_t CharacterBytes(const std::string& text, size_t i);
// Whether paths are UTF-8: always on POSIX systems, on Windows when the ANSI
// code page is 65001.
bool IsUtf8CodePage();

// Whether the character at `path[i]` is a separator; `width` is set to the
// character's length in bytes (2 for a double-byte character).
bool IsSeparatorAt(const std::string& path, size_t i, size_t& width);

// The path with every separator spelled as the system's own ('/' becomes
// '\' on Windows, where both separate); unchanged elsewhere.
std::string NativeSeparators(const std::string& path);

// `folder` and `name` joined by one separator.
std::string JoinPath(const std::string& folder, const std::string& name);

// Where the last component starts: after the last separator (and after a
// drive's "C:" on Windows), or 0.
size_t LastComponentStart(const std::string& path);
