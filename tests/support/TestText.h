#pragma once

// Small text helpers shared by the tests.

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

// `text` with ASCII letters in lower case; other bytes as they are.
inline std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return text;
}

// Lead bytes of code page 932 (Shift JIS). Its trail bytes include 0x5C, the
// backslash, and 0x2E is never one: "\x95\x5C" is one character, not a
// separator.
inline bool IsShiftJisLeadByte(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// The words of `text`, split at white space.
inline std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string w; in >> w;)
        words.push_back(w);
    return words;
}
