#pragma once

// Answers modal windows from inside their modal loop.
//
// A modal call (MessageBoxA, DialogBoxParamA, TrackPopupMenu,
// GetOpenFileNameA, SHBrowseForFolderA) runs its own message loop, which also
// dispatches the thread's timer messages. The responder sets a thread timer;
// on each tick it looks for visible top-level windows of this thread that
// are dialogs ("#32770") or menus ("#32768") and were not there when the
// responder started, and calls the handler once for each.
//
//   ModalResponder responder([&](HWND box) {
//       text = MessageBoxText(box);
//       PressButton(box, IDNO);
//   });
//   int answer = AfxMessageBox("Delete?", MB_YESNO, MB_ICONQUESTION);
//
// Handlers should answer by posting (PressButton, ChooseMenuItem): a sent
// click that opens another modal window would run that window's loop inside
// the handler, where the responder does not look for new windows.

#include <windows.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

class ModalResponder {
public:
    using Handler = std::function<void(HWND window)>;

    explicit ModalResponder(Handler handler, UINT intervalMs = 30);
    ModalResponder(const ModalResponder&) = delete;
    ModalResponder& operator=(const ModalResponder&) = delete;
    ~ModalResponder();

    // How many windows the handler has been given.
    int HandledCount() const { return m_handledCount; }

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD);
    void Look();

    Handler m_handler;
    UINT_PTR m_timer = 0;
    std::set<HWND> m_seen;
    bool m_busy = false;
    int m_handledCount = 0;
};

// Window class and text.
std::string WindowClassName(HWND window);
std::string WindowText(HWND window);
// The text of a message box (its static control 0xFFFF).
std::string MessageBoxText(HWND box);
bool IsDialogWindow(HWND window); // "#32770"
bool IsMenuWindow(HWND window);   // "#32768"
// The icon a message box shows, or null.
HICON MessageBoxIcon(HWND box);

// What a message box shows: read by ReadBox while it is up.
struct SeenBox {
    std::string caption;
    std::string text;
    HICON icon = nullptr;
    HWND owner = nullptr;
    bool hasOk = false;
    bool hasYes = false;
    bool hasNo = false;
};
SeenBox ReadBox(HWND box);

// Posts a BN_CLICKED of button `id` to `dialog`.
void PressButton(HWND dialog, int id);
// Posts `downPresses` times VK_DOWN and then VK_RETURN to a menu window:
// the first press highlights the first item.
void ChooseMenuItem(HWND menuWindow, int downPresses);
// The menu shown by a menu window.
HMENU MenuOfWindow(HWND menuWindow);

// Pumps this thread's messages for `milliseconds`.
void PumpMessages(DWORD milliseconds);

// The text of a tree view's selected item; empty when nothing is selected.
std::string TreeSelectionText(HWND tree);
// Chooses `folder` (a full path) in a folder browser (SHBrowseForFolderA)
// and waits until the browser shows it selected; then OK returns it.
// BFFM_SETSELECTIONA parses the path and walks the tree to it, matching each
// folder on the way by its whole shell ID, which holds the folder's time
// stamp (to 2 s): when a folder on the way changes between the parse and the
// walk (the first walk on a fresh Wine prefix takes over a second), nothing
// is selected and OK returns the desktop. The selection is sent again until
// the tree's selected item is the folder inside its parent, for at most
// `timeoutMs`; a retry parses again and matches the folders the walk put in
// the tree unless they changed once more. Returns whether it is selected.
bool SelectFolderInBrowser(HWND browser, const std::string& folder, DWORD timeoutMs = 10000);
