#pragma once

// Reading a text of unknown length from a Win32 call that copies into a
// caller's buffer and cuts the text short when the buffer is too small.

#include <string>
#include <vector>

// Calls `get(buffer, size)` with a growing buffer until the text fits, and
// returns the text. `get` copies at most size - 1 bytes and a '\0', and
// returns the number of bytes copied, without the '\0'; a negative result
// counts as none. The system copies whole characters only: where a
// character of the ANSI code page (up to 4 bytes in UTF-8) does not fit,
// up to 3 bytes of the buffer stay unused. So a text that comes within
// kLongestCharacter bytes of filling the buffer may have been cut short,
// and the buffer doubles and the call runs again. The first buffer has
// `firstSize` bytes, at least 64.
template <class Get> std::string ReadGrowing(int firstSize, Get get) {
    constexpr int kLongestCharacter = 4;
    std::vector<char> buffer(firstSize > 64 ? firstSize : 64);
    for (;;) {
        int size = static_cast<int>(buffer.size());
        buffer[0] = '\0';
        int copied = get(buffer.data(), size);
        if (copied < 0)
            copied = 0;
        if (copied < size - kLongestCharacter)
            return std::string(buffer.data(), copied);
        buffer.resize(buffer.size() * 2);
    }
}
