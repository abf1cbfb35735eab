/*
 * Wraps Win32 windows and menus. A CWnd subclasses an existing window by storing itself in a
 * window property and putting SubclassProc in place of the window procedure. SubclassProc finds
 * the CWnd by that property and runs WindowProc, which tries the message map and then the previous
 * procedure; it detaches the CWnd at WM_NCDESTROY. CMenu destroys its handle only when it loaded
 * the menu. Free functions count nested wait cursors, read DPI and metrics through user32
 * functions looked up at run time, and load resource strings of any length.
 */
#include "Wnd.h"

#include <algorithm>
#include <vector>

#include "PlatformServices.h"
#include "ReadGrowing.h"

namespace {

// The window property that links a subclassed window to its CWnd.
const char kWndProperty[] = "MorvaneFrameworkWnd";

// Number of BeginWaitCursor calls not yet ended; the cursor to restore is saved only when it goes
// from 0 to 1.
int g_waitDepth = 0;
HCURSOR g_cursorBeforeWait = nullptr;

// A function of user32.dll that older systems lack, looked up once; null
// where it is missing. Importing it directly would stop the program from
// starting there.
template <class Function> Function User32Function(const char* name) {
    HMODULE user32 = ::GetModuleHandleA("user32.dll");
    FARPROC proc = user32 != nullptr ? ::GetProcAddress(user32, name) : nullptr;
    return reinterpret_cast<Function>(reinterpret_cast<void*>(proc));
}

using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
using GetSystemMetricsForDpiFunction = int(WINAPI*)(int, UINT);

} // namespace

CWnd::~CWnd() {
    // Puts the previous window procedure back so later messages no longer reach this object.
    if (m_originalProc != nullptr)
        UnsubclassWindow();
}

const MessageMap* CWnd::GetMessageMap() const {
    return CCmdTarget::GetMessageMap();
}

bool CWnd::SubclassWindow(HWND hWnd) {
    if (m_hWnd != nullptr || hWnd == nullptr || !::IsWindow(hWnd))
        return false;
    // A window already linked to a CWnd is refused, so each window has at most one such object.
    if (::GetPropA(hWnd, kWndProperty) != nullptr)
        return false;
    if (!::SetPropA(hWnd, kWndProperty, this))
        return false;
    ::SetLastError(0);
    // SetWindowLongPtrA returns 0 both on failure and when the previous value was 0, so the
    // cleared last error tells them apart; on failure the property is removed again.
    auto previous =
        ::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWnd::SubclassProc));
    if (previous == 0 && ::GetLastError() != 0) {
        ::RemovePropA(hWnd, kWndProperty);
        return false;
    }
    m_originalProc = reinterpret_cast<WNDPROC>(previous);
    m_hWnd = hWnd;
    return true;
}

bool CWnd::SubclassDlgItem(int id, CWnd& parent) {
    return SubclassWindow(::GetDlgItem(parent.m_hWnd, id));
}

HWND CWnd::UnsubclassWindow() {
    HWND hWnd = m_hWnd;
    if (hWnd == nullptr || m_originalProc == nullptr)
        return nullptr;
    // For a window already destroyed, only the object's own state is cleared.
    if (::IsWindow(hWnd)) {
        ::SetWindowLongPtrA(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_originalProc));
        ::RemovePropA(hWnd, kWndProperty);
    }
    m_originalProc = nullptr;
    m_hWnd = nullptr;
    return hWnd;
}

CWnd* CWnd::FromSubclassed(HWND hWnd) {
    return static_cast<CWnd*>(::GetPropA(hWnd, kWndProperty));
}

LRESULT CALLBACK CWnd::SubclassProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CWnd* wnd = FromSubclassed(hWnd);
    if (wnd == nullptr || wnd->m_originalProc == nullptr)
        return ::DefWindowProcA(hWnd, message, wParam, lParam);
    LRESULT result = wnd->WindowProc(message, wParam, lParam);
    // After WM_NCDESTROY has been handled the handle is dead, so the object drops its property and
    // handle and PostNcDestroy runs.
    if (message == WM_NCDESTROY)
        wnd->ForgetWindow(hWnd);
    return result;
}

void CWnd::ForgetWindow(HWND hWnd) {
    if (m_originalProc != nullptr) {
        ::RemovePropA(hWnd, kWndProperty);
        m_originalProc = nullptr;
    }
    m_hWnd = nullptr;
    PostNcDestroy();
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Records the message being handled in m_current so that Default can pass it on.
    const CurrentMessageScope current(m_current, {message, wParam, lParam});
    LRESULT result = 0;
    try {
        if (!OnWndMsg(message, wParam, lParam, &result))
            result = DefWindowProc(message, wParam, lParam);
    } catch (...) {
        // An exception must not unwind through the system's window code.
        result = 0;
    }
    return result;
}

LRESULT CWnd::Default() {
    return DefWindowProc(m_current.message, m_current.wParam, m_current.lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // A subclassed window passes messages to the procedure it had before; otherwise the system
    // default procedure handles them.
    if (m_originalProc != nullptr)
        return ::CallWindowProcA(m_originalProc, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

bool CWnd::DestroyWindow() {
    if (m_hWnd == nullptr)
        return false;
    HWND hWnd = m_hWnd;
    bool destroyed = ::DestroyWindow(hWnd) != FALSE;
    // A subclassed window or a dialog forgets its handle at WM_NCDESTROY; a
    // plain holder forgets it here.
    if (destroyed && m_hWnd == hWnd)
        m_hWnd = nullptr;
    return destroyed;
}

std::string CWnd::GetWindowText() const {
    HWND hWnd = m_hWnd;
    // The length plus 1 is only the first size: ReadGrowing doubles the buffer when the text may
    // have been cut short.
    return ReadGrowing(::GetWindowTextLengthA(hWnd) + 1, [hWnd](char* buffer, int size) {
        return ::GetWindowTextA(hWnd, buffer, size);
    });
}

std::string CWnd::GetDlgItemText(int id) const {
    HWND item = ::GetDlgItem(m_hWnd, id);
    if (item == nullptr)
        return std::string();
    return ReadGrowing(::GetWindowTextLengthA(item) + 1, [item](char* buffer, int size) {
        return ::GetWindowTextA(item, buffer, size);
    });
}

void CWnd::CenterWindow(HWND over) const {
    RECT window = {};
    if (!::GetWindowRect(m_hWnd, &window))
        return;
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    if (!::GetMonitorInfoA(
            ::MonitorFromWindow(over != nullptr ? over : m_hWnd, MONITOR_DEFAULTTONEAREST),
            &monitor))
        return;
    const RECT& area = monitor.rcWork;
    RECT target = area;
    if (over != nullptr && !::GetWindowRect(over, &target))
        target = area;
    const int width = window.right - window.left;
    const int height = window.bottom - window.top;
    // E.g. a 400-wide window over a 1920-wide target at 0 gets x = 760; a 2000-wide window there
    // gets min(-40, -80) = -80, which max raises to 0.
    int x = target.left + (target.right - target.left - width) / 2;
    int y = target.top + (target.bottom - target.top - height) / 2;
    // Inside the work area; a window larger than it keeps its top left
    // corner (and so its caption) on the screen.
    x = std::max(static_cast<int>(area.left), std::min(x, static_cast<int>(area.right) - width));
    y = std::max(static_cast<int>(area.top), std::min(y, static_cast<int>(area.bottom) - height));
    ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

UINT CWnd::GetDpi() const {
    return GetWindowDpi(m_hWnd);
}

CMenu CWnd::GetSystemMenu(bool revert) const {
    return CMenu(::GetSystemMenu(m_hWnd, revert), false);
}

// --- CMenu ---

CMenu::CMenu(CMenu&& other) noexcept : m_hMenu(other.m_hMenu), m_owned(other.m_owned) {
    other.m_hMenu = nullptr;
    other.m_owned = false;
}

// Any menu this object owns is destroyed before it takes the other's, and the other is left empty
// so it destroys nothing.
CMenu& CMenu::operator=(CMenu&& other) noexcept {
    if (this != &other) {
        DestroyMenu();
        m_hMenu = other.m_hMenu;
        m_owned = other.m_owned;
        other.m_hMenu = nullptr;
        other.m_owned = false;
    }
    return *this;
}

bool CMenu::LoadMenu(UINT id) {
    DestroyMenu();
    m_hMenu = ::LoadMenuA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id));
    m_owned = m_hMenu != nullptr;
    return m_hMenu != nullptr;
}

bool CMenu::DestroyMenu() {
    if (m_hMenu == nullptr)
        return false;
    // A borrowed menu, such as a submenu or the system menu, is only forgotten, not destroyed.
    bool ok = m_owned ? ::DestroyMenu(m_hMenu) != FALSE : true;
    m_hMenu = nullptr;
    m_owned = false;
    return ok;
}

CMenu CMenu::GetSubMenu(int position) const {
    return CMenu(::GetSubMenu(m_hMenu, position), false);
}

std::string CMenu::GetMenuString(UINT item, UINT flags) const {
    // A null buffer asks only for the length in characters, without the '\0'.
    int length = ::GetMenuStringA(m_hMenu, item, nullptr, 0, flags);
    if (length <= 0)
        return std::string();
    std::vector<char> buffer(length + 1);
    int copied = ::GetMenuStringA(m_hMenu, item, buffer.data(), length + 1, flags);
    return std::string(buffer.data(), copied > 0 ? copied : 0);
}

UINT CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner) const {
    return GetPlatformServices().TrackPopupMenu(m_hMenu, flags, x, y,
                                                owner != nullptr ? owner->m_hWnd : nullptr);
}

// --- wait cursor ---

void BeginWaitCursor() {
    HCURSOR wait = ::LoadCursorA(nullptr, IDC_WAIT);
    HCURSOR previous = ::SetCursor(wait);
    // Only the outermost call saves the previous cursor, so the last EndWaitCursor restores the
    // cursor shown before any wait.
    if (g_waitDepth++ == 0)
        g_cursorBeforeWait = previous;
}

void EndWaitCursor() {
    // An EndWaitCursor without a matching BeginWaitCursor does nothing.
    if (g_waitDepth == 0)
        return;
    if (--g_waitDepth == 0) {
        ::SetCursor(g_cursorBeforeWait);
        g_cursorBeforeWait = nullptr;
    }
}

int WaitCursorDepth() {
    return g_waitDepth;
}

UINT GetWindowDpi(HWND window) {
    // Looked up once. Without GetDpiForWindow, for a null window or for an answer of 0, the
    // screen's vertical DPI is used, and 96 when that fails too.
    static const auto getDpiForWindow = User32Function<GetDpiForWindowFunction>("GetDpiForWindow");
    if (getDpiForWindow != nullptr && window != nullptr) {
        const UINT dpi = getDpiForWindow(window);
        if (dpi != 0)
            return dpi;
    }
    HDC screen = ::GetDC(nullptr);
    const int dpi = screen != nullptr ? ::GetDeviceCaps(screen, LOGPIXELSY) : 0;
    if (screen != nullptr)
        ::ReleaseDC(nullptr, screen);
    return dpi > 0 ? static_cast<UINT>(dpi) : 96;
}

int GetSystemMetricForDpi(int index, UINT dpi) {
    static const auto forDpi =
        User32Function<GetSystemMetricsForDpiFunction>("GetSystemMetricsForDpi");
    return forDpi != nullptr ? forDpi(index, dpi) : ::GetSystemMetrics(index);
}

std::string LoadResourceString(UINT id) {
    HINSTANCE instance = ::GetModuleHandleA(nullptr);
    // LoadStringA returns the characters copied, so a string that nearly fills 256 bytes is loaded
    // again into a doubled buffer.
    return ReadGrowing(256, [instance, id](char* buffer, int size) {
        return ::LoadStringA(instance, id, buffer, size);
    });
}
