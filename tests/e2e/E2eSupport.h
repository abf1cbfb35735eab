#pragma once

// Shared by the end-to-end tests: where the program is, and the usual
// answers to the windows it opens.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "MorvaneProcess.h"
#include "SystemLocale.h"
#include "TestFiles.h"

// The Morvane.exe of this build, as a Windows path (the build passes the
// host's path; Wine shows the host's root as drive Z:). MORVANE_E2E_EXE
// names another one to test, such as a release build.
inline std::string MorvaneExe() {
    const char* other = std::getenv("MORVANE_E2E_EXE");
    return WineHostPath(other != nullptr && *other != '\0' ? other : MORVANE_EXE);
}

// The ANSI code page of the program under test: UTF-8, which its manifest
// asks for; the system's own code page when MORVANE_E2E_SYSTEM_CODE_PAGE
// is set (the run then starts a build whose manifest does not ask, as
// Windows before version 1903 would treat Morvane.exe).
inline UINT ProgramCodePage() {
    if (std::getenv("MORVANE_E2E_SYSTEM_CODE_PAGE") == nullptr)
        return CP_UTF8;
    const UINT system = SystemAnsiCodePage();
    return system != 0 ? system : CP_ACP;
}

// `text` as the program holds it after the system converted it to the
// program's code page: characters the code page lacks become '?'.
// `exact` tells whether none did.
inline std::wstring AsProgramSees(const std::wstring& text, bool* exact = nullptr) {
    const UINT codePage = ProgramCodePage();
    BOOL defaultUsed = FALSE;
    BOOL* used = codePage == CP_UTF8 ? nullptr : &defaultUsed;
    const int size = static_cast<int>(text.size());
    const int length =
        ::WideCharToMultiByte(codePage, 0, text.data(), size, nullptr, 0, nullptr, used);
    std::string bytes(static_cast<size_t>(length), '\0');
    ::WideCharToMultiByte(codePage, 0, text.data(), size, &bytes[0], length, nullptr, used);
    const int wideLength = ::MultiByteToWideChar(codePage, 0, bytes.data(), length, nullptr, 0);
    std::wstring back(static_cast<size_t>(wideLength), L'\0');
    ::MultiByteToWideChar(codePage, 0, bytes.data(), length, &back[0], wideLength);
    if (exact != nullptr)
        *exact = !defaultUsed && back == text;
    return back;
}

// morvane-convert.exe of the same build, as a Windows path.
inline std::string MorvaneConvertExe() {
    return WineHostPath(MORVANE_CONVERT_EXE);
}

// Closes a window the way its user would cancel it: a message box with
// its OK or No button, a menu with Escape, a dialog with Cancel.
inline void Dismiss(const SeenWindow& window) {
    if (window.className == "#32768") {
        PostKey(window.window, VK_ESCAPE);
    } else if (::GetDlgItem(window.window, IDOK) != nullptr) {
        PostButton(window.window, IDOK);
    } else if (::GetDlgItem(window.window, IDNO) != nullptr) {
        PostButton(window.window, IDNO);
    } else {
        ::PostMessageA(window.window, WM_COMMAND, IDCANCEL, 0);
    }
}

inline bool IsMessageBox(const SeenWindow& window) {
    return window.className == "#32770" && ::GetDlgItem(window.window, 0xFFFF) != nullptr;
}

// Answers every message box with `button`. Any other window is a fault of
// the command under test: the test fails and the window is dismissed, so
// the command can end.
inline WindowHandler AnswerMessageBoxes(int button) {
    return [button](const SeenWindow& window) {
        if (IsMessageBox(window) && ::GetDlgItem(window.window, button) != nullptr) {
            PostButton(window.window, button);
            return;
        }
        ADD_FAILURE() << "unexpected window " << window.className << " \"" << window.caption
                      << "\" " << window.text;
        Dismiss(window);
    };
}

// The command must open no window at all.
inline WindowHandler NoWindowExpected() {
    return [](const SeenWindow& window) {
        ADD_FAILURE() << "unexpected window " << window.className << " \"" << window.caption
                      << "\" " << window.text;
        Dismiss(window);
    };
}

// The windows seen, for failure messages.
inline std::string Describe(const std::vector<SeenWindow>& seen) {
    std::string text;
    for (const SeenWindow& window : seen)
        text += window.className + " \"" + window.caption + "\" " + window.text + "; ";
    return text;
}
