/*
 * Answers modal windows in tests by watching this thread's top-level windows from a thread timer.
 * The constructor notes the windows already present, and each tick hands each new visible dialog
 * or menu window to the handler once. The timer fires only while some loop on this thread
 * dispatches messages, such as a modal dialog's own loop or PumpMessages. Free helpers read a
 * message box's caption, text, icon and buttons, press buttons and menu keys through posted
 * messages, and drive the folder browser's tree to a chosen folder.
 */
#include "ModalResponder.h"

#include <commctrl.h>
#include <shlobj.h>

#include <cstring>

#include "TestText.h"

namespace {

// Thread timers carry no user data: the one active responder of the thread.
thread_local ModalResponder* t_active = nullptr;

struct TopWindows {
    std::vector<HWND> windows;
};

// Returning TRUE keeps the enumeration going, so every top-level window of the thread is
// collected.
BOOL CALLBACK CollectWindow(HWND window, LPARAM parameter) {
    reinterpret_cast<TopWindows*>(parameter)->windows.push_back(window);
    return TRUE;
}

std::vector<HWND> ThreadTopWindows() {
    TopWindows found;
    ::EnumThreadWindows(::GetCurrentThreadId(), &CollectWindow, reinterpret_cast<LPARAM>(&found));
    return found.windows;
}

} // namespace

// Windows open before construction go into m_seen, so they never reach the handler.
ModalResponder::ModalResponder(Handler handler, UINT intervalMs) : m_handler(std::move(handler)) {
    for (HWND window : ThreadTopWindows())
        m_seen.insert(window);
    // A second responder on the same thread replaces the first as the one the timer serves.
    t_active = this;
    // With no window, the timer is a thread timer whose callback runs when the thread dispatches
    // its WM_TIMER.
    m_timer = ::SetTimer(nullptr, 0, intervalMs, &ModalResponder::Tick);
}

ModalResponder::~ModalResponder() {
    if (m_timer != 0)
        ::KillTimer(nullptr, m_timer);
    // A newer responder may have taken over, and it must stay active.
    if (t_active == this)
        t_active = nullptr;
}

void CALLBACK ModalResponder::Tick(HWND, UINT, UINT_PTR, DWORD) {
    if (t_active != nullptr)
        t_active->Look();
}

void ModalResponder::Look() {
    // The handler may pump messages, and the timer can fire inside it; this flag stops a nested
    // scan.
    if (m_busy)
        return;
    m_busy = true;
    for (HWND window : ThreadTopWindows()) {
        if (m_seen.count(window) != 0 || !::IsWindowVisible(window))
            continue;
        // Invisible or other windows are skipped without being marked seen, so a dialog created
        // hidden is still picked up on a later tick once shown.
        if (!IsDialogWindow(window) && !IsMenuWindow(window))
            continue;
        m_seen.insert(window);
        ++m_handledCount;
        m_handler(window);
    }
    m_busy = false;
}

std::string WindowClassName(HWND window) {
    char name[256] = "";
    ::GetClassNameA(window, name, sizeof name);
    return name;
}

std::string WindowText(HWND window) {
    int length = ::GetWindowTextLengthA(window);
    // One extra char holds the terminator; the string is then cut to the count actually copied, or
    // emptied on failure.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    int copied = ::GetWindowTextA(window, &text[0], length + 1);
    text.resize(copied > 0 ? copied : 0);
    return text;
}

std::string MessageBoxText(HWND box) {
    HWND text = ::GetDlgItem(box, 0xFFFF);
    // Empty when the box has no such control.
    return text != nullptr ? WindowText(text) : std::string();
}

bool IsDialogWindow(HWND window) {
    return WindowClassName(window) == "#32770";
}

bool IsMenuWindow(HWND window) {
    return WindowClassName(window) == "#32768";
}

namespace {

struct IconSearch {
    HICON icon = nullptr;
};

// Stops at the first Static child with the icon style; if none is found, the icon stays null.
BOOL CALLBACK FindIconControl(HWND child, LPARAM parameter) {
    if (WindowClassName(child) != "Static" ||
        (::GetWindowLongPtrA(child, GWL_STYLE) & SS_TYPEMASK) != SS_ICON)
        return TRUE;
    reinterpret_cast<IconSearch*>(parameter)->icon =
        reinterpret_cast<HICON>(::SendMessageA(child, STM_GETICON, 0, 0));
    return FALSE;
}

} // namespace

HICON MessageBoxIcon(HWND box) {
    IconSearch search;
    ::EnumChildWindows(box, &FindIconControl, reinterpret_cast<LPARAM>(&search));
    return search.icon;
}

SeenBox ReadBox(HWND box) {
    SeenBox seen;
    seen.caption = WindowText(box);
    seen.text = MessageBoxText(box);
    seen.icon = MessageBoxIcon(box);
    seen.owner = ::GetWindow(box, GW_OWNER);
    seen.hasOk = ::GetDlgItem(box, IDOK) != nullptr;
    seen.hasYes = ::GetDlgItem(box, IDYES) != nullptr;
    seen.hasNo = ::GetDlgItem(box, IDNO) != nullptr;
    return seen;
}

// Posted, not sent, so this returns at once and the dialog acts when its modal loop next pumps,
// outside the handler.
void PressButton(HWND dialog, int id) {
    ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
}

// Each Down press moves the highlight one step before Enter chooses the item.
void ChooseMenuItem(HWND menuWindow, int downPresses) {
    for (int i = 0; i < downPresses; ++i)
        ::PostMessageA(menuWindow, WM_KEYDOWN, VK_DOWN, 0);
    ::PostMessageA(menuWindow, WM_KEYDOWN, VK_RETURN, 0);
}

HMENU MenuOfWindow(HWND menuWindow) {
    return reinterpret_cast<HMENU>(::SendMessageA(menuWindow, MN_GETHMENU, 0, 0));
}

// Runs at least one round even for 0 ms; the unsigned subtraction stays right across tick-count
// wraparound.
void PumpMessages(DWORD milliseconds) {
    DWORD start = ::GetTickCount();
    do {
        MSG message;
        while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            ::TranslateMessage(&message);
            ::DispatchMessageA(&message);
        }
        ::Sleep(5);
    } while (::GetTickCount() - start < milliseconds);
}

namespace {

const int kBrowseTree = 0x3741; // the folder browser's tree view

std::string ItemText(HWND tree, HTREEITEM handle) {
    char text[MAX_PATH] = "";
    TVITEMA item = {};
    item.mask = TVIF_TEXT;
    item.hItem = handle;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    // A null handle or a failed query gives an empty string.
    if (handle == nullptr ||
        !::SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item)))
        return std::string();
    return text;
}

// The last name of `path` and the one before it, as the tree shows them:
// long names.
void LastTwoNames(const std::string& path, std::string& name, std::string& parent) {
    // If the long-name lookup fails, the path is used as given.
    char longPath[MAX_PATH] = "";
    std::string full = ::GetLongPathNameA(path.c_str(), longPath, MAX_PATH) != 0 ? longPath : path;
    // Example: "C:\Work\Data\" becomes "C:\Work\Data", giving name "Data" and parent "Work"; "C:\"
    // becomes "C:", giving name "C:" and an empty parent.
    while (full.size() > 1 && full.back() == '\\')
        full.pop_back();
    const size_t last = full.find_last_of('\\');
    name = last == std::string::npos ? full : full.substr(last + 1);
    const std::string rest = last == std::string::npos ? std::string() : full.substr(0, last);
    const size_t before = rest.find_last_of('\\');
    parent = before == std::string::npos ? rest : rest.substr(before + 1);
}

} // namespace

std::string TreeSelectionText(HWND tree) {
    return ItemText(
        tree, reinterpret_cast<HTREEITEM>(::SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0)));
}

bool SelectFolderInBrowser(HWND browser, const std::string& folder, DWORD timeoutMs) {
    std::string name, parent;
    LastTwoNames(folder, name, parent);
    HWND tree = ::GetDlgItem(browser, kBrowseTree);
    auto selected = [&] {
        HTREEITEM item =
            reinterpret_cast<HTREEITEM>(::SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
        HTREEITEM above =
            item == nullptr
                ? nullptr
                : reinterpret_cast<HTREEITEM>(::SendMessageA(tree, TVM_GETNEXTITEM, TVGN_PARENT,
                                                             reinterpret_cast<LPARAM>(item)));
        // A drive shows as its label with the drive in brackets.
        return item != nullptr && Lower(ItemText(tree, item)) == Lower(name) &&
               Lower(ItemText(tree, above)).find(Lower(parent)) != std::string::npos;
    };
    const DWORD start = ::GetTickCount();
    for (;;) {
        ::SendMessageA(browser, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(folder.c_str()));
        if (selected())
            return true;
        // At least one try is made even when timeoutMs is 0; between tries, messages are pumped
        // for 50 ms so the browser can work.
        if (::GetTickCount() - start >= timeoutMs)
            return false;
        PumpMessages(50);
    }
}
