#pragma once

#include <cstdio>
#include <string>

// Writes `text` (messages, the progress line, the help) to `stream`. On
// Windows the text is in the ANSI code page; when the stream is a console it
// goes through the console's UTF-16 interface, so that names outside ASCII
// show right whatever the console's output code page (437, 850, ...). To a
// file or pipe, and on other systems, it goes as bytes.
void WriteText(std::FILE* stream, const std::string& text);

// Whether `stream` is a terminal: on Windows a console, not any character
// device (NUL is one too).
bool IsTerminal(std::FILE* stream);

#ifdef _WIN32
// `text` read in the ANSI code page, as UTF-16: what the console is given.
std::wstring WideFromAnsi(const std::string& text);
#endif
