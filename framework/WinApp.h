#pragma once

// The application object and the helpers that know the running executable.
//
// The program defines exactly one global object of a class derived from
// CWinApp. The framework's WinMain calls its InitInstance; when that returns
// false the program ends at once (a dialog-based program runs its main dialog
// modally inside InitInstance and needs no message loop of its own).

#include <string>

#include "Wnd.h"

class CWinApp : public CCmdTarget {
public:
    // Registers this object as the application; there can be only one at a time.
    CWinApp();
    ~CWinApp() override;

    const char* GetRuntimeClassName() const override { return "CWinApp"; }

    // Return false to end the program without a message loop. The base
    // returns true.
    virtual bool InitInstance() { return true; }
    // Runs a message loop until WM_QUIT; returns its exit code.
    virtual int Run();
    // Called before the program ends; returns the process's exit code.
    virtual int ExitInstance() { return m_exitCode; }

    // Selects HTML Help as the help system; the help file is then
    // m_helpFilePath. Without it, every help request fails.
    void EnableHtmlHelp() { m_bHtmlHelp = true; }
    bool IsHtmlHelpEnabled() const { return m_bHtmlHelp; }

    // The Help command: shows m_helpTopic (empty: the help file's default
    // topic) for the main window (see AfxHtmlHelp).
    void OnHelp();

    HINSTANCE m_hInstance;
    CWnd* m_pMainWnd = nullptr;
    // The executable's full path with its extension replaced by ".CHM".
    std::string m_helpFilePath;
    std::string m_helpTopic;
    // What a help request that opens no help window shows: this text in a
    // message box with this MB_ICON* icon. Empty: the failure is silent.
    std::string m_helpFailureMessage;
    UINT m_helpFailureIcon = 0;

protected:
    int m_exitCode = 0;

private:
    bool m_bHtmlHelp = false;
};

// The application object, or null when none exists.
CWinApp* AfxGetApp();

// What the framework's WinMain does: InitInstance, then Run only if it
// returned true, then ExitInstance. Returns the exit code (1 without an
// application object).
int AfxWinMain();

// The executable's full path (GetModuleFileNameA of the process).
std::string GetExecutablePath();
// The executable's file name without folder and extension, e.g. "Morvane".
// Message boxes use it as their caption.
std::string GetExecutableTitle();

// Shows `topic` of the application's help file through the platform
// services, for `owner`; when no help window opens, shows the application's
// m_helpFailureMessage, if any. The help file is CWinApp::m_helpFilePath, or
// the executable's path with ".CHM" when there is no application object.
// Returns whether a help window opened.
bool AfxHtmlHelp(HWND owner, const char* topic);

// A modal message box through the platform services: caption = the
// executable's title. `buttons`: MB_OK or MB_YESNO; `icon`: an MB_ICON*
// value, which replaces any icon bits in `buttons`. Its owner is the last
// active pop-up of the application's main window, else the thread's active
// window. Returns IDOK, IDYES or IDNO.
int AfxMessageBox(const char* text, UINT buttons, UINT icon);
