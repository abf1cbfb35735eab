#pragma once

// Window holders and small RAII helpers over the ANSI Win32 API.
//
// A CWnd does not own its window unless it created it: binding one to an
// existing control (SubclassWindow, DDX_Control) routes the control's
// messages through the object's message table first; whatever the table does
// not handle goes to the control's original window procedure. Holders cannot
// be copied. No C++ exception ever leaves a window procedure of this layer.

#include <windows.h>
#include <commctrl.h>

#include <string>

#include "MessageMap.h"

class CMenu;

class CWnd : public CCmdTarget {
public:
    CWnd() = default;
    ~CWnd() override;

    const char* GetRuntimeClassName() const override { return "CWnd"; }
    const MessageMap* GetMessageMap() const override;

    HWND m_hWnd = nullptr;

    operator HWND() const { return m_hWnd; }

    // Routes the window's messages through this object (see above). Fails
    // when the object is already bound or the window is null or already bound.
    bool SubclassWindow(HWND hWnd);
    bool SubclassDlgItem(int id, CWnd& parent);
    // Gives the window its original procedure back; returns it.
    HWND UnsubclassWindow();
    // The object bound to `hWnd` by SubclassWindow, or null.
    static CWnd* FromSubclassed(HWND hWnd);

    // Default handling of the message now being handled: the original
    // procedure of a subclassed control, the dialog manager for a dialog.
    LRESULT Default();
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);

    // --- messages and state ---
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
        return ::SendMessageA(m_hWnd, message, wParam, lParam);
    }
    bool IsWindow() const { return m_hWnd != nullptr && ::IsWindow(m_hWnd) != FALSE; }
    bool IsIconic() const { return ::IsIconic(m_hWnd) != FALSE; }
    bool IsWindowVisible() const { return ::IsWindowVisible(m_hWnd) != FALSE; }
    bool IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd) != FALSE; }
    bool ShowWindow(int show) const { return ::ShowWindow(m_hWnd, show) != FALSE; }
    bool DestroyWindow();
    HWND GetParent() const { return ::GetParent(m_hWnd); }
    HWND SetFocus() const { return ::SetFocus(m_hWnd); }
    int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
    DWORD GetStyle() const { return static_cast<DWORD>(::GetWindowLongPtrA(m_hWnd, GWL_STYLE)); }

    // --- text ---
    // The whole text, however long.
    std::string GetWindowText() const;
    bool SetWindowText(const char* text) const { return ::SetWindowTextA(m_hWnd, text) != FALSE; }

    // --- geometry and painting ---
    bool GetClientRect(RECT* rect) const { return ::GetClientRect(m_hWnd, rect) != FALSE; }
    bool GetWindowRect(RECT* rect) const { return ::GetWindowRect(m_hWnd, rect) != FALSE; }
    bool Invalidate(bool erase = true) const {
        return ::InvalidateRect(m_hWnd, nullptr, erase) != FALSE;
    }
    bool UpdateWindow() const { return ::UpdateWindow(m_hWnd) != FALSE; }
    bool RedrawWindow(UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE) const {
        return ::RedrawWindow(m_hWnd, nullptr, nullptr, flags) != FALSE;
    }
    // Moves the window, keeping its size, so that it is centred over `over`,
    // or on the work area of its monitor when `over` is null; either way it
    // stays inside that monitor's work area (the screen without the taskbar).
    void CenterWindow(HWND over = nullptr) const;
    // The DPI the window is shown at (see GetWindowDpi).
    UINT GetDpi() const;

    // --- dialog-style helpers, usable on any parent window ---
    HWND GetDlgItem(int id) const { return ::GetDlgItem(m_hWnd, id); }
    // The control's whole text, however long.
    std::string GetDlgItemText(int id) const;
    bool SetDlgItemText(int id, const char* text) const {
        return ::SetDlgItemTextA(m_hWnd, id, text) != FALSE;
    }
    bool CheckRadioButton(int firstId, int lastId, int checkId) const {
        return ::CheckRadioButton(m_hWnd, firstId, lastId, checkId) != FALSE;
    }
    UINT IsDlgButtonChecked(int id) const { return ::IsDlgButtonChecked(m_hWnd, id); }

    // --- icons, menus, drops ---
    HICON SetIcon(HICON icon, bool big) const {
        return reinterpret_cast<HICON>(
            SendMessage(WM_SETICON, big ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon)));
    }
    // The window menu, not owned by the returned holder; empty when the
    // window has none. `revert` restores the standard system menu.
    CMenu GetSystemMenu(bool revert) const;
    void DragAcceptFiles(bool accept = true) const { ::DragAcceptFiles(m_hWnd, accept); }

    // Shows `topic` of the application's help file (HTML Help display-topic
    // command); see AfxHtmlHelp. Returns whether a help window opened.
    bool HtmlHelp(const char* topic);

    // F1: unless Shift, Ctrl or Alt is held, sends the Help command
    // (kHelpCommandId) to the application's main window. Returns true.
    virtual bool OnHelpInfo(HELPINFO* info);

    // Handles one message: the table, then DefWindowProc. Exceptions are
    // caught here.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

protected:
    // The message being handled now, for Default().
    struct CurrentMessage {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    CurrentMessage m_current = {0, 0, 0};

    // Makes a message the current one while it lives, then puts back the one
    // before: a handler may send its own window another message.
    class CurrentMessageScope {
    public:
        CurrentMessageScope(CurrentMessage& current, const CurrentMessage& message)
            : m_current(current), m_saved(current) {
            current = message;
        }
        ~CurrentMessageScope() { m_current = m_saved; }
        CurrentMessageScope(const CurrentMessageScope&) = delete;
        CurrentMessageScope& operator=(const CurrentMessageScope&) = delete;

    private:
        CurrentMessage& m_current;
        const CurrentMessage m_saved;
    };

    // After the window's last message (WM_NCDESTROY): unties the object from
    // the window (the subclassing property), forgets the handle so the holder
    // can be bound again, then calls PostNcDestroy.
    void ForgetWindow(HWND hWnd);

    // Called after the window has received WM_NCDESTROY and m_hWnd is null.
    virtual void PostNcDestroy() {}

private:
    static LRESULT CALLBACK SubclassProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
    WNDPROC m_originalProc = nullptr;
};

// The standard Help command, sent by a "Help" button and by F1 (see
// CWnd::OnHelpInfo). A program's resources give it the same number.
constexpr UINT kHelpCommandId = 57670;

// A menu. Loaded or created menus are owned and destroyed with the holder;
// menus obtained with GetSubMenu or GetSystemMenu are not.
class CMenu {
public:
    CMenu() = default;
    CMenu(HMENU menu, bool owned) : m_hMenu(menu), m_owned(owned) {}
    CMenu(CMenu&& other) noexcept;
    CMenu& operator=(CMenu&& other) noexcept;
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;
    ~CMenu() { DestroyMenu(); }

    HMENU m_hMenu = nullptr;

    HMENU GetSafeHmenu() const { return m_hMenu; }
    bool LoadMenu(UINT id);
    // Destroys an owned menu; forgets a borrowed one.
    bool DestroyMenu();

    // The pop-up at `position`, borrowed; empty when there is none.
    CMenu GetSubMenu(int position) const;
    int GetMenuItemCount() const { return ::GetMenuItemCount(m_hMenu); }
    UINT GetMenuItemID(int position) const { return ::GetMenuItemID(m_hMenu, position); }
    // MF_BYCOMMAND or MF_BYPOSITION.
    UINT GetMenuState(UINT item, UINT flags) const { return ::GetMenuState(m_hMenu, item, flags); }
    std::string GetMenuString(UINT item, UINT flags) const;
    // `enable`: MF_ENABLED, MF_GRAYED or MF_DISABLED, with MF_BYCOMMAND (default)
    // or MF_BYPOSITION. Returns the previous state, or -1 if there is no such item.
    UINT EnableMenuItem(UINT item, UINT enable) const {
        return ::EnableMenuItem(m_hMenu, item, enable);
    }
    bool AppendMenu(UINT flags, UINT_PTR id = 0, const char* text = nullptr) const {
        return ::AppendMenuA(m_hMenu, flags, id, text) != FALSE;
    }
    // Shows the menu through the platform services and waits for the choice.
    // With TPM_RETURNCMD returns the chosen command, 0 for none.
    UINT TrackPopupMenu(UINT flags, int x, int y, CWnd* owner) const;

private:
    bool m_owned = false;
};

// BeginPaint in the constructor, EndPaint in the destructor.
class CPaintDC {
public:
    explicit CPaintDC(CWnd& wnd) : m_hWnd(wnd.m_hWnd) { m_hDC = ::BeginPaint(m_hWnd, &m_ps); }
    CPaintDC(const CPaintDC&) = delete;
    CPaintDC& operator=(const CPaintDC&) = delete;
    ~CPaintDC() { ::EndPaint(m_hWnd, &m_ps); }

    HDC GetSafeHdc() const { return m_hDC; }
    bool DrawIcon(int x, int y, HICON icon) const { return ::DrawIcon(m_hDC, x, y, icon) != FALSE; }

    HDC m_hDC = nullptr;
    PAINTSTRUCT m_ps = {};

private:
    HWND m_hWnd;
};

// The hourglass while a synchronous command runs. Nested calls count: the
// previous cursor comes back with the last EndWaitCursor.
void BeginWaitCursor();
void EndWaitCursor();
// How many BeginWaitCursor calls are not yet ended.
int WaitCursorDepth();

class CWaitCursor {
public:
    CWaitCursor() { BeginWaitCursor(); }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
    ~CWaitCursor() { EndWaitCursor(); }
};

// String `id` from the executable's string table; empty when there is none.
std::string LoadResourceString(UINT id);

// The DPI `window` is shown at: GetDpiForWindow where the system has it
// (Windows 10 version 1607 and later; the program then follows each
// monitor's DPI), else the screen's logical DPI.
UINT GetWindowDpi(HWND window);
// `pixels` at 96 DPI (100 %), scaled to `dpi`.
inline int ScaleForDpi(int pixels, UINT dpi) {
    return ::MulDiv(pixels, static_cast<int>(dpi), 96);
}
// GetSystemMetricsForDpi where the system has it, else GetSystemMetrics.
int GetSystemMetricForDpi(int index, UINT dpi);
