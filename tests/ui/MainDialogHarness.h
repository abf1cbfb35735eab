#pragma once

// The main dialog in a test: created modeless and hidden, with fake platform
// services and an application object whose main window it is (as when the
// program runs), plus helpers that act like the user and a summary of what
// the dialog asked of the platform.

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "ConverterApp.h"
#include "ConverterDialog.h"
#include "FakePlatformServices.h"
#include "ListItems.h"

// Records the menus it is shown, so a test can check they are destroyed.
class MenuKeepingFake : public FakePlatformServices {
public:
    UINT TrackPopupMenu(HMENU menu, UINT flags, int x, int y, HWND owner) override {
        shownMenus.push_back(menu);
        return FakePlatformServices::TrackPopupMenu(menu, flags, x, y, owner);
    }
    std::vector<HMENU> shownMenus;
};

class MainDialogHarness {
public:
    MainDialogHarness() {
        app.m_pMainWnd = &dialog;
        created = dialog.Create();
        focusAtStart = ::GetFocus();
        dialog.ShowWindow(SW_HIDE);
    }
    ~MainDialogHarness() { app.m_pMainWnd = nullptr; }
    MainDialogHarness(const MainDialogHarness&) = delete;
    MainDialogHarness& operator=(const MainDialogHarness&) = delete;

    HWND Item(int id) const { return dialog.GetDlgItem(id); }
    // A click on a button, the way the user's click reaches the dialog.
    void Click(int id) const { ::SendMessageA(Item(id), BM_CLICK, 0, 0); }
    // The list view's right-click notification; returns the notification's
    // result as the dialog reports it.
    LRESULT RightClickList() const {
        NMITEMACTIVATE notify = {};
        notify.hdr.hwndFrom = Item(IDC_TASK_LIST);
        notify.hdr.idFrom = IDC_TASK_LIST;
        notify.hdr.code = NM_RCLICK;
        notify.iItem = -1;
        ::SetWindowLongPtrA(dialog.m_hWnd, DWLP_MSGRESULT, 12345);
        ::SendMessageA(dialog.m_hWnd, WM_NOTIFY, IDC_TASK_LIST, reinterpret_cast<LPARAM>(&notify));
        return ::GetWindowLongPtrA(dialog.m_hWnd, DWLP_MSGRESULT);
    }
    // F1 over a control of `window`, as the system reports it.
    static void PressF1(HWND window, int controlId) {
        HELPINFO info = {};
        info.cbSize = sizeof info;
        info.iContextType = HELPINFO_WINDOW;
        info.iCtrlId = controlId;
        info.hItemHandle = ::GetDlgItem(window, controlId);
        ::SendMessageA(window, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
    }
    // A key as the dialog manager sees it in the program's message loop.
    bool Key(HWND target, WPARAM key) const {
        MSG message = {};
        message.hwnd = target;
        message.message = WM_KEYDOWN;
        message.wParam = key;
        return ::IsDialogMessageA(dialog.m_hWnd, &message) != FALSE;
    }
    // What the dialog asked of the platform, one line per kind, in a fixed
    // order: menus shown (their item texts), Open dialogs, folder browsers
    // (their titles), message boxes, addresses, help topics.
    std::string PlatformCalls() const {
        std::string calls;
        for (const auto& menu : fake.menus) {
            calls += "menu";
            for (const auto& item : menu.items)
                calls += " [" + item.text + "]";
            calls += "\n";
        }
        for (size_t i = 0; i < fake.openFileCalls.size(); ++i)
            calls += "open files\n";
        for (const auto& browse : fake.browseCalls)
            calls += "browse " + browse.title + "\n";
        for (const auto& box : fake.messageBoxes)
            calls += "message " + box.text + "\n";
        for (const auto& address : fake.openedAddresses)
            calls += "address " + address + "\n";
        for (const auto& help : fake.helpCalls)
            calls += "help " + help.topic + "\n";
        return calls;
    }

    MenuKeepingFake fake;
    ScopedPlatformServices useFake{fake};
    CConverterApp app;
    CConverterDialog dialog;
    bool created = false;
    HWND focusAtStart = nullptr;
};
