#include "Progress.h"

#include <cstdio>
#include <vector>

#include "ConsoleText.h"
#include "FileSystem.h"
#include "Interrupt.h"
#include "PathChars.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

constexpr std::chrono::milliseconds kRedrawInterval{100};

// Whether text (file names included) is UTF-8: always on POSIX systems, on
// Windows when the ANSI code page is 65001.
bool IsUtf8CodePage() {
#ifdef _WIN32
    return GetACP() == CP_UTF8;
#else
    return true;
#endif
}

// The length in bytes of the character at `text[i]`, as a terminal shows
// it: 2 for a double-byte character of the Windows code page; 1 to 4 for
// UTF-8 (POSIX systems, and Windows under the UTF-8 code page); 1 for a byte
// that starts no complete character.
size_t CharacterBytes(const std::string& text, size_t i) {
    if (!IsUtf8CodePage())
        return CharacterLength(text, i, IsSystemLeadByte);
    // File names are bytes; for the screen, a UTF-8 lead byte and its
    // continuation bytes are one character. Anything else is one byte.
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const size_t length = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 ? 2 : 1;
    if (c < 0xC2 || c > 0xF4 || i + length > text.size())
        return 1;
    for (size_t k = 1; k < length; ++k) {
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
            return 1;
    }
    return length;
}

// Columns a character takes on a terminal: East Asian wide characters take
// two. The ranges are the common wide blocks; others count as one.
int CharacterColumns(const std::string& text, size_t i, size_t bytes) {
    if (bytes == 1)
        return 1;
    if (!IsUtf8CodePage())
        return 2; // a double-byte character of the Windows code page
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data() + i);
    char32_t cp = bytes == 2 ? (p[0] & 0x1F) : bytes == 3 ? (p[0] & 0x0F) : (p[0] & 0x07);
    for (size_t k = 1; k < bytes; ++k)
        cp = (cp << 6) | (p[k] & 0x3F);
    const bool wide = (cp >= 0x1100 && cp <= 0x115F) || (cp >= 0x2E80 && cp <= 0xA4CF) ||
                      (cp >= 0xAC00 && cp <= 0xD7A3) || (cp >= 0xF900 && cp <= 0xFAFF) ||
                      (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFF60) ||
                      (cp >= 0xFFE0 && cp <= 0xFFE6) || (cp >= 0x1F300 && cp <= 0x1FAFF) ||
                      (cp >= 0x20000 && cp <= 0x3FFFD);
    return wide ? 2 : 1;
}

} // namespace

std::string FitToColumns(const std::string& text, int columns, int& width) {
    struct Character {
        size_t start;
        int columns;
    };
    std::vector<Character> characters;
    int total = 0;
    for (size_t i = 0; i < text.size();) {
        const size_t bytes = CharacterBytes(text, i);
        // Control bytes would move the cursor: shown as '?'.
        characters.push_back({i, CharacterColumns(text, i, bytes)});
        total += characters.back().columns;
        i += bytes;
    }
    std::string fitted;
    if (total <= columns) {
        fitted = text;
        width = total;
    } else if (columns < 4) {
        width = 0;
    } else {
        // Keep the end, where the file name is.
        size_t k = characters.size();
        int kept = 0;
        while (k > 0 && kept + characters[k - 1].columns <= columns - 3)
            kept += characters[--k].columns;
        fitted = "..." + text.substr(k < characters.size() ? characters[k].start : text.size());
        width = kept + 3;
    }
    for (char& c : fitted) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = '?';
    }
    return fitted;
}

Progress::Progress(bool enabled, size_t total)
    : m_enabled(enabled && IsTerminal(stderr)), m_total(total) {}

void Progress::Show(size_t done, const std::string& name) {
    if (!m_enabled)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (m_drawn && now - m_lastDraw < kRedrawInterval)
        return;
    m_drawn = true;
    m_lastDraw = now;
    // One column less than the terminal, so the line never wraps.
    const int available = TerminalColumns() - 1;
    std::string line = std::to_string(done) + "/" + std::to_string(m_total) + " ";
    int width = 0;
    std::string shown = FitToColumns(name, available - static_cast<int>(line.size()), width);
    width += static_cast<int>(line.size());
    if (width > available) {
        line = FitToColumns(line, available, width);
        shown.clear();
    }
    line = "\r" + line + shown;
    if (width < m_columns)
        line.append(static_cast<size_t>(m_columns - width), ' ');
    m_columns = width > m_columns ? width : m_columns;
    // Known to the interrupt handler before it is drawn: a signal that
    // comes while it is written still finds it to clear.
    SetProgressLineWidth(m_columns);
    WriteText(stderr, line);
    std::fflush(stderr);
}

void Progress::Clear() {
    if (!m_enabled || m_columns == 0)
        return;
    SetProgressLineWidth(0);
    std::string line = "\r" + std::string(static_cast<size_t>(m_columns), ' ') + "\r";
    WriteText(stderr, line);
    std::fflush(stderr);
    m_columns = 0;
    m_drawn = false;
}

void Progress::Summary(size_t converted, size_t failed, size_t skipped) {
    if (!m_enabled)
        return;
    Clear();
    std::string line =
        std::to_string(converted) + " converted, " + std::to_string(failed) + " failed";
    if (skipped > 0)
        line += ", " + std::to_string(skipped) + " skipped";
    WriteText(stderr, line + "\n");
}
