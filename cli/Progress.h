#pragma once

#include <chrono>
#include <cstddef>
#include <string>

// The progress line on a terminal: "done/total name", cut to the terminal's
// width and redrawn at most about ten times a second, and one summary line
// at the end. It shows nothing when standard error is not a terminal or
// when asked to be quiet; failure lines are printed apart from it and
// always.
class Progress {
public:
    Progress(bool enabled, size_t total);
    // `done` files are finished and `name` is being converted.
    void Show(size_t done, const std::string& name);
    // Clears the line, before a failure line and at the end.
    void Clear();
    void Summary(size_t converted, size_t failed, size_t skipped);

private:
    bool m_enabled;
    size_t m_total;
    int m_columns = 0; // columns the shown line covers
    bool m_drawn = false;
    std::chrono::steady_clock::time_point m_lastDraw;
};

// The `columns`-wide tail of `text` on screen: whole characters (UTF-8, or
// the system's double-byte code page on Windows), wide East Asian ones
// counted as two columns; cut text starts with "...". `width` receives the
// columns used.
std::string FitToColumns(const std::string& text, int columns, int& width);
