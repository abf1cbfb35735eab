#pragma once

// Drives the real Morvane.exe from a second process, the way a user or the
// shell reaches it: window messages to its dialog and controls, list view
// reads through memory allocated in the program, drops built in its address
// space, and answers to the message boxes, menus and dialogs it opens.
//
// Every wait has a deadline; a wait that runs out fails instead of hanging.
// The program runs in a job that ends it when the driver ends, and the
// destructor ends it when a test stopped before closing it.
//
// Cross-process list view and drop messages pass pointers into the program's
// memory, so the structures must have the program's layout: driver and
// program are built for the same architecture.

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

// A top-level window that the program opened during a command: a message
// box, a dialog ("#32770") or a pop-up menu ("#32768").
struct SeenWindow {
    HWND window = nullptr;
    std::string className;
    std::string caption;
    std::string text; // a message box's text (its static 0xFFFF), else empty
    // A message box's visible buttons among IDOK to IDNO, in id order.
    std::vector<std::string> buttons;
    HWND owner = nullptr;
};

// Acts on a window that opened during a command. It must act by posting
// (PostButton, PostKey): the program's modal loop is waiting for it.
using WindowHandler = std::function<void(const SeenWindow&)>;

// The window's text as WM_GETTEXT gives it (marshalled across processes).
std::string WindowTextOf(HWND window);
std::string ClassNameOf(HWND window);
// Sends a message to a window of the program and returns its result, or 0
// when the program did not answer within a few seconds.
LRESULT SendWithin(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Posts a click of the button `id` of `dialog` (a message box's IDOK,
// IDYES, IDNO, or a dialog's buttons).
void PostButton(HWND dialog, int id);
// Posts a key press (down and up) to `window`.
void PostKey(HWND window, WPARAM key);

class MorvaneProcess {
public:
    // `exePath` is the program; `folder` becomes its current folder.
    explicit MorvaneProcess(std::string exePath);
    ~MorvaneProcess();
    MorvaneProcess(const MorvaneProcess&) = delete;
    MorvaneProcess& operator=(const MorvaneProcess&) = delete;

    // Starts the program and waits until its main dialog is shown. Returns
    // an empty string, or why it failed.
    std::string Start(const std::string& folder = std::string());

    DWORD Pid() const { return m_info.dwProcessId; }
    DWORD ThreadId() const { return m_threadId; }
    HWND Dialog() const { return m_dialog; }
    HWND Control(int id) const { return ::GetDlgItem(m_dialog, id); }
    bool IsRunning() const;
    // The program's visible top-level windows other than the main dialog
    // whose class is `className` and, when given, caption is `caption`.
    std::vector<HWND> OtherWindows(const std::string& className,
                                   const std::string& caption = std::string()) const;

    // The keyboard focus of the program's user-interface thread.
    HWND FocusedWindow() const;
    // Makes the main dialog the foreground window, as a click on it would,
    // and waits until it is. Another program started meanwhile (by a test
    // running beside this one) may have taken the activation; the dialog
    // then gives the focus back to the control that had it.
    bool Activate();
    void SetControlText(int id, const std::string& text);
    // Sends `message` to `window` with `lParam` pointing to a copy of `text`
    // (UTF-16, '\0'-ended) in the program's memory: for messages whose
    // string the system does not carry across processes, such as
    // BFFM_SETSELECTIONW. Returns the result, 0 when unanswered.
    LRESULT SendWithText(HWND window, UINT message, WPARAM wParam, const std::wstring& text);
    // The text of a tree view's selected item (a folder browser's choice),
    // read across processes; empty when nothing is selected.
    std::wstring TreeSelectionText(HWND tree) const;

    // The task list, read and changed across processes.
    int ItemCount() const;
    std::vector<std::string> ItemTexts() const;
    // The same in UTF-16 (LVM_GETITEMTEXTW), whatever the program's code page.
    std::vector<std::wstring> ItemTextsWide() const;
    std::vector<int> ItemImages() const;
    // Selects exactly `items`.
    void Select(const std::vector<int>& items);
    int ColumnCount() const;
    // The folder an Open dialog of the program shows (CDM_GETFOLDERPATH).
    std::string OpenDialogFolder(HWND openDialog) const;
    std::string ColumnHeading(int column) const;

    // Drops `names` on the task list as the shell does (WM_DROPFILES): Drop
    // with ANSI names, DropWide with UTF-16 names, as the shell itself sends
    // them. Returns when the names are in the list.
    bool Drop(const std::vector<std::string>& names);
    bool DropWide(const std::vector<std::wstring>& names);

    // Clicks button `id` and waits until its command has ended. Each window
    // the program opens meanwhile is passed to `handler` once and recorded
    // in `seen`. False when the command did not end within `timeoutMs`.
    bool Click(int id, const WindowHandler& handler, std::vector<SeenWindow>* seen = nullptr,
               DWORD timeoutMs = 20000);
    // The same for any message sent to a window of the program.
    bool Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam, const WindowHandler& handler,
              std::vector<SeenWindow>* seen = nullptr, DWORD timeoutMs = 20000);
    // A right click at `point` (client coordinates) of `window`, waiting as
    // Click does. The press is sent and handled until the button comes up,
    // so the release is posted behind it.
    bool RightClick(HWND window, POINT point, const WindowHandler& handler,
                    std::vector<SeenWindow>* seen = nullptr, DWORD timeoutMs = 20000);

    // Waits until the program has ended; false when it is still running
    // after `timeoutMs`. `exitCode` receives its exit code.
    bool WaitForExit(DWORD timeoutMs, DWORD* exitCode);
    // Ends the program at once (only this driver's own child).
    void Terminate();

private:
    struct Remote;
    bool ReadItem(int item, int subItem, UINT mask, std::string* text, int* image) const;
    bool PostDrop(const void* block, size_t size);
    // Sends `message` and then posts `thenPost` (0: nothing) to the same window.
    bool SendThenPost(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT thenPost,
                      WPARAM postWParam, LPARAM postLParam, const WindowHandler& handler,
                      std::vector<SeenWindow>* seen, DWORD timeoutMs);

    std::string m_exePath;
    PROCESS_INFORMATION m_info = {};
    HANDLE m_job = nullptr;
    DWORD m_threadId = 0;
    HWND m_dialog = nullptr;
};

// Waits until `done` is true, checking every few milliseconds; false when it
// is still false after `timeoutMs`.
bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs);
