// The real modal windows: the main dialog run as the program runs it, real
// message boxes, the real context menu and pop-up, the real folder browser.
// A ModalResponder answers them from inside their modal loops.

#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConverterApp.h"
#include "ConverterDialog.h"
#include "ModalResponder.h"
#include "PlatformServices.h"
#include "TestFiles.h"

namespace {

// Another program on the same desktop may take the activation, and with it
// this thread's focus, at any time. Activating the dialog again gives the
// focus back to the control the dialog manager remembered for it.
HWND FocusAfterActivating(HWND dialog) {
    ::SetActiveWindow(dialog);
    return ::GetFocus();
}

// Ends a modal dialog that a test failed to end, so the run goes on.
HWND g_stuckDialog = nullptr;
const INT_PTR kEndedByTimeout = 99;
void CALLBACK EndStuckDialog(HWND, UINT, UINT_PTR timer, DWORD) {
    ::KillTimer(nullptr, timer);
    if (g_stuckDialog != nullptr && ::IsWindow(g_stuckDialog))
        ::EndDialog(g_stuckDialog, kEndedByTimeout);
}

// The program's start: InitInstance shows the main dialog modally as the
// application's main window, with the focus on "E&xit", and returns false
// when it closes.
TEST(RealModal, InitInstanceRunsTheMainDialogModally) {
    CConverterApp app;
    HWND mainWindow = nullptr;
    std::string caption;
    std::string focusText;
    bool sameFolderChecked = false;
    ModalResponder responder([&](HWND window) {
        if (mainWindow != nullptr)
            return;
        mainWindow = window;
        caption = WindowText(window);
        focusText = WindowText(FocusAfterActivating(window));
        sameFolderChecked = ::IsDlgButtonChecked(window, IDC_SAME_FOLDER) == BST_CHECKED;
        EXPECT_NE(app.m_pMainWnd, nullptr);
        if (app.m_pMainWnd != nullptr) {
            EXPECT_EQ(app.m_pMainWnd->m_hWnd, window);
        }
        ::PostMessageA(window, WM_COMMAND, IDCANCEL, 0);
    });

    EXPECT_FALSE(app.InitInstance());

    ASSERT_NE(mainWindow, nullptr);
    EXPECT_EQ(caption, "Morvane - Quillstone Software");
    EXPECT_EQ(focusText, "E&xit");
    EXPECT_TRUE(sameFolderChecked);
    EXPECT_FALSE(::IsWindow(mainWindow));
    EXPECT_EQ(app.m_pMainWnd, nullptr);
}

// Keys in the running dialog: Enter in the folder field and Escape end it,
// and so does Space or Enter right after start, with the focus on "E&xit".
TEST(RealModal, KeysThatEndTheMainDialog) {
    struct Case {
        const char* name;
        int focus; // control that has the focus, 0: as the dialog starts
        WPARAM key;
        INT_PTR result; // 0: IDOK or IDCANCEL
    };
    const Case cases[] = {
        {"Enter in the folder field", IDC_OUTPUT_FOLDER, VK_RETURN, IDOK},
        {"Escape in the list", IDC_TASK_LIST, VK_ESCAPE, IDCANCEL},
        {"Space right after start", 0, VK_SPACE, IDCANCEL},
        // Windows presses the focused push button; Wine makes it no default
        // button and ends the dialog with IDOK instead.
        {"Enter right after start", 0, VK_RETURN, 0},
    };
    for (const Case& c : cases) {
        CConverterDialog dialog;
        ModalResponder responder([&](HWND window) {
            if (window != dialog.m_hWnd)
                return;
            HWND target = FocusAfterActivating(window);
            if (c.focus != 0) {
                target = ::GetDlgItem(window, c.focus);
                ::SetFocus(target);
            }
            ::PostMessageA(target != nullptr ? target : window, WM_KEYDOWN, c.key, 0);
            ::PostMessageA(target != nullptr ? target : window, WM_KEYUP, c.key, 0);
            g_stuckDialog = window;
            ::SetTimer(nullptr, 0, 5000, &EndStuckDialog);
        });
        const INT_PTR result = dialog.DoModal();
        g_stuckDialog = nullptr;
        if (c.result == 0) {
            EXPECT_TRUE(result == IDOK || result == IDCANCEL) << c.name << ": " << result;
        } else {
            EXPECT_EQ(result, c.result) << c.name;
        }
    }
}

// A hidden modeless main dialog with the real platform services, as the
// main window of an application object.
class RealServicesTest : public ::testing::Test {
protected:
    void SetUp() override {
        app.m_pMainWnd = &dialog;
        ASSERT_TRUE(dialog.Create());
        dialog.ShowWindow(SW_HIDE);
    }
    void TearDown() override { app.m_pMainWnd = nullptr; }

    void PostClick(int id) { ::SendMessageA(dialog.GetDlgItem(id), BM_CLICK, 0, 0); }

    CConverterApp app;
    CConverterDialog dialog;
};

TEST_F(RealServicesTest, OutputPathMessageIsARealMessageBox) {
    PostClick(IDC_FOLDER);
    std::vector<SeenBox> boxes;
    ModalResponder responder([&](HWND box) {
        boxes.push_back(ReadBox(box));
        PressButton(box, IDOK);
    });

    PostClick(IDC_CONVERT_ALL);

    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Please input output path!");
    EXPECT_EQ(boxes[0].caption, "ui_tests");
    EXPECT_EQ(boxes[0].icon, ::LoadIconA(nullptr, IDI_EXCLAMATION));
    EXPECT_NE(boxes[0].icon, nullptr);
    EXPECT_EQ(boxes[0].owner, dialog.m_hWnd);
}

TEST_F(RealServicesTest, DeleteQuestionAnsweredInARealMessageBox) {
    struct Case {
        int button;
        int remaining;
    };
    const Case cases[] = {{IDNO, 2}, {IDYES, 1}};
    for (const Case& c : cases) {
        dialog.m_taskList.DeleteAllItems();
        dialog.m_taskList.AddTask("Z:\\a.htm");
        dialog.m_taskList.AddTask("Z:\\b.htm");
        dialog.m_taskList.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
        std::vector<SeenBox> boxes;
        bool hasYes = false;
        bool hasNo = false;
        ModalResponder responder([&](HWND box) {
            boxes.push_back(ReadBox(box));
            hasYes = ::GetDlgItem(box, IDYES) != nullptr;
            hasNo = ::GetDlgItem(box, IDNO) != nullptr;
            PressButton(box, c.button);
        });

        PostClick(IDC_DELETE_TASK);

        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "Do you really want to delete these files?");
        EXPECT_EQ(boxes[0].icon, ::LoadIconA(nullptr, IDI_EXCLAMATION));
        EXPECT_TRUE(hasYes && hasNo);
        EXPECT_EQ(dialog.m_taskList.GetItemCount(), c.remaining) << c.button;
    }
}

struct MenuState {
    bool deleteGrey;
    bool convertGrey;
    bool convertAllGrey;
};

bool IsGrey(HMENU menu, UINT id) {
    return (::GetMenuState(menu, id, MF_BYCOMMAND) & (MF_GRAYED | MF_DISABLED)) != 0;
}

// The real context menu: Delete Task and Convert are greyed while nothing
// is selected, and a choice in it runs its command.
TEST_F(RealServicesTest, RealContextMenu) {
    struct Case {
        bool selection;
        MenuState expected;
    };
    const Case cases[] = {{false, {true, true, false}}, {true, {false, false, false}}};
    for (const Case& c : cases) {
        dialog.m_taskList.DeleteAllItems();
        dialog.m_taskList.AddTask("Z:\\a.htm");
        if (c.selection)
            dialog.m_taskList.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
        // Chosen-folder mode with no folder: choosing Convert All shows the
        // output-path message, which proves the choice reached the command.
        PostClick(IDC_FOLDER);
        MenuState seen = {};
        std::vector<std::string> messages;
        ModalResponder responder([&](HWND window) {
            if (IsMenuWindow(window)) {
                HMENU menu = MenuOfWindow(window);
                seen = {IsGrey(menu, ID_TASK_DELETE), IsGrey(menu, ID_TASK_CONVERT),
                        IsGrey(menu, ID_TASK_CONVERT_ALL)};
                ::PostMessageA(window, WM_CHAR, 'a', 0); // "Convert &All"
            } else {
                messages.push_back(MessageBoxText(window));
                PressButton(window, IDOK);
            }
        });

        NMITEMACTIVATE notify = {};
        notify.hdr.hwndFrom = dialog.m_taskList.m_hWnd;
        notify.hdr.idFrom = IDC_TASK_LIST;
        notify.hdr.code = NM_RCLICK;
        dialog.SendMessage(WM_NOTIFY, IDC_TASK_LIST, reinterpret_cast<LPARAM>(&notify));

        EXPECT_EQ(seen.deleteGrey, c.expected.deleteGrey) << c.selection;
        EXPECT_EQ(seen.convertGrey, c.expected.convertGrey) << c.selection;
        EXPECT_EQ(seen.convertAllGrey, c.expected.convertAllGrey) << c.selection;
        EXPECT_EQ(messages, std::vector<std::string>{"Please input output path!"}) << c.selection;
    }
}

// Add Task -> Add Files through the real pop-up and the real Open dialog.
TEST_F(RealServicesTest, RealAddTaskPopupAndOpenDialog) {
    TempFolder folder;
    WriteFileBytes(folder / "page.htm", "<p>x");
    char previous[MAX_PATH] = "";
    ::GetCurrentDirectoryA(MAX_PATH, previous);
    ASSERT_TRUE(::SetCurrentDirectoryA(folder.Path().c_str()));
    std::vector<std::string> menuItems;
    std::string dialogTitle;
    ModalResponder responder([&](HWND window) {
        if (IsMenuWindow(window)) {
            HMENU menu = MenuOfWindow(window);
            for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
                char text[64] = "";
                ::GetMenuStringA(menu, i, text, sizeof text, MF_BYPOSITION);
                menuItems.push_back(text);
            }
            ChooseMenuItem(window, 1); // the first item, "Add &Files"
        } else {
            dialogTitle = WindowText(window);
            ::SetDlgItemTextA(window, 0x47c, "page.htm");
            PressButton(window, IDOK);
        }
    });

    PostClick(IDC_ADD_TASK);
    ::SetCurrentDirectoryA(previous);

    EXPECT_EQ(menuItems, (std::vector<std::string>{"Add &Files", "Add &Dir"}));
    EXPECT_EQ(dialogTitle, "Open");
    ASSERT_EQ(dialog.m_taskList.GetItemCount(), 1);
    const std::string added = dialog.m_taskList.GetItemText(0, 0);
    EXPECT_EQ(added.substr(added.size() - 9), "\\page.htm");
}

// The real folder browser: titled, ownerless, and its choice fills the
// folder field without changing the mode.
TEST_F(RealServicesTest, RealFolderBrowserFillsTheField) {
    // Straight on the system drive, not in the temporary folder: the browser
    // matches each folder on the way to the choice by its time stamp, and the
    // temporary folder's changes whenever a test program running beside this
    // one makes or removes a folder of its own there.
    wchar_t windows[MAX_PATH] = L"";
    ASSERT_NE(::GetWindowsDirectoryW(windows, MAX_PATH), 0u);
    TempFolder folder(std::wstring(windows, 3));
    std::string title;
    HWND owner = reinterpret_cast<HWND>(1);
    bool selected = false;
    std::string shown;
    ModalResponder responder([&](HWND browser) {
        title = WindowText(::GetDlgItem(browser, 0x3742));
        owner = ::GetWindow(browser, GW_OWNER);
        selected = SelectFolderInBrowser(browser, folder.Path());
        shown = TreeSelectionText(::GetDlgItem(browser, 0x3741));
        PressButton(browser, IDOK);
    });

    PostClick(IDC_BROWSE_OUTPUT);

    EXPECT_EQ(title, "Please select the output folder:");
    EXPECT_EQ(owner, nullptr);
    EXPECT_TRUE(selected) << "the browser showed \"" << shown << "\" selected";
    char chosen[MAX_PATH] = "", expected[MAX_PATH] = "";
    ::GetLongPathNameA(dialog.GetDlgItemText(IDC_OUTPUT_FOLDER).c_str(), chosen, MAX_PATH);
    ::GetLongPathNameA(folder.Path().c_str(), expected, MAX_PATH);
    EXPECT_STRCASEEQ(chosen, expected);
    EXPECT_NE(chosen[0], '\0');
    EXPECT_EQ(dialog.m_bSameFolder, 1);
}

} // namespace
