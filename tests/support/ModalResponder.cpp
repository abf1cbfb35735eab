#include "ModalResponder.h"

#include <cstring>

namespace {

// Thread timers carry no user data: the one active responder of the thread.
thread_local ModalResponder* t_active = nullptr;

struct TopWindows {
    std::vector<HWND> windows;
};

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

ModalResponder::ModalResponder(Handler handler, UINT intervalMs) : m_handler(std::move(handler)) {
    for (HWND window : ThreadTopWindows())
        m_seen.insert(window);
    t_active = this;
    m_timer = ::SetTimer(nullptr, 0, intervalMs, &ModalResponder::Tick);
}

ModalResponder::~ModalResponder() {
    if (m_timer != 0)
        ::KillTimer(nullptr, m_timer);
    if (t_active == this)
        t_active = nullptr;
}

void CALLBACK ModalResponder::Tick(HWND, UINT, UINT_PTR, DWORD) {
    if (t_active != nullptr)
        t_active->Look();
}

void ModalResponder::Look() {
    if (m_busy)
        return;
    m_busy = true;
    for (HWND window : ThreadTopWindows()) {
        if (m_seen.count(window) != 0 || !::IsWindowVisible(window))
            continue;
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
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    int copied = ::GetWindowTextA(window, &text[0], length + 1);
    text.resize(copied > 0 ? copied : 0);
    return text;
}

std::string MessageBoxText(HWND box) {
    HWND text = ::GetDlgItem(box, 0xFFFF);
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

void PressButton(HWND dialog, int id) {
    ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
}

void ChooseMenuItem(HWND menuWindow, int downPresses) {
    for (int i = 0; i < downPresses; ++i)
        ::PostMessageA(menuWindow, WM_KEYDOWN, VK_DOWN, 0);
    ::PostMessageA(menuWindow, WM_KEYDOWN, VK_RETURN, 0);
}

HMENU MenuOfWindow(HWND menuWindow) {
    return reinterpret_cast<HMENU>(::SendMessageA(menuWindow, MN_GETHMENU, 0, 0));
}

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
