#pragma once

#include <string>

#include "OutputPath.h"

// How this system spells paths: the one place that knows the separator
// characters and which bytes start a double-byte character in the code page
// paths are written in. Everything in the command-line converter that looks
// for a separator goes through here.

// The output rule's syntax for this system.
PathSyntax NativeSyntax();

// The length in bytes of the character at `text[i]`: 2 for a double-byte
// character of the Windows code page, 1 to 4 for UTF-8 elsewhere; 1 for a
// byte that starts no complete character.
size_t CharacterBytes(const std::string& text, size_t i);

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
