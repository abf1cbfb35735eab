// The main dialog driven by messages, with the platform played by fakes:
// where every button, menu item, notification and system message leads,
// the menus' contents, the output-mode controls, the messages of the
// commands, and the dialog's initial state.

#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "Links.h"
#include "MainDialogHarness.h"
#include "ModalResponder.h"

namespace {

using Harness = MainDialogHarness;

// Expected lines in PlatformCalls' format; each ends in a newline so a route can join several of
// them in the order the calls are listed.
const char kAddTaskMenu[] = "menu [Add &Files] [Add &Dir]\n";
const char kContextMenu[] = "menu [Add &Task] [&Delete Task] [] [&Convert] [Convert &All]\n";
const char kDeleteQuestion[] = "message Do you really want to delete these files?\n";
const char kBrowseInput[] = "browse Please select the input folder:\n";
const char kBrowseOutput[] = "browse Please select the output folder:\n";
const char kHelp[] = "help morvane.chm::/index.htm\n";

// Two tasks whose files do not exist, the second selected: Convert fails
// the second only, Convert All both.
void TwoTasksSecondSelected(Harness& h) {
    // The paths do not exist, so any conversion of these tasks fails; SelectItems with {1} leaves
    // only the second row selected.
    h.dialog.m_taskList.AddTask("Z:\\nowhere\\0.htm");
    h.dialog.m_taskList.AddTask("Z:\\nowhere\\1.htm");
    SelectItems(h.dialog.m_taskList, {1});
}

// Everything the event led to: the platform calls, then the modal dialog
// shown, the output mode, the tasks' states and the dialog's end, each only
// when it differs from the start.
std::string Outcome(const Harness& h, const std::string& modalDialog) {
    std::string outcome = h.PlatformCalls();
    if (!modalDialog.empty())
        outcome += "dialog " + modalDialog + "\n";
    // The dialog starts with m_bSameFolder at 1, so a mode line appears only after a change; the
    // Folder button makes it 0.
    if (h.dialog.m_bSameFolder != 1)
        outcome += "mode " + std::to_string(h.dialog.m_bSameFolder) + "\n";
    // GetResult gives -1 while the dialog has not ended; an ended dialog reports only its result
    // and leaves task states out.
    if (h.dialog.GetResult() != -1) {
        outcome += "ended " + std::to_string(h.dialog.GetResult()) + "\n";
        return outcome;
    }
    // Both tasks start Pending, so a states line appears only when a command changed one, and then
    // lists every row's image in row order.
    const std::vector<int> states = ItemImages(h.dialog.m_taskList);
    if (states !=
        std::vector<int>{StateImage(TaskState::Pending), StateImage(TaskState::Pending)}) {
        outcome += "states";
        for (int state : states)
            outcome += " " + std::to_string(state);
        outcome += "\n";
    }
    return outcome;
}

void SysCommand(Harness& h, WPARAM command) {
    h.dialog.SendMessage(WM_SYSCOMMAND, command, 0);
}

// Each route runs on a fresh harness holding the same two tasks, and the whole outcome string must
// match, so an event that also makes an unexpected platform call fails. The system-menu route with
// 0x3 added still expects the About box, since the system keeps the low four bits of
// WM_SYSCOMMAND's wParam for itself.
TEST(MainDialogRouting, EveryEventReachesItsCommand) {
    struct Route {
        const char* name;
        std::vector<UINT> menuChoices; // what the user picks in the menus shown
        void (*trigger)(Harness&);
        std::string outcome;
    };
    const std::string addMenu = kAddTaskMenu;
    const std::string contextMenu = kContextMenu;
    // A modal about box shows up as this line, built from the caption the responder records.
    const std::string about = "dialog About Morvane\n";
    // clang-format off
    const Route routes[] = {
        {"Add Task button", {}, [](Harness& h) { h.Click(IDC_ADD_TASK); }, addMenu},
        {"Add Task > Add Files", {ID_ADD_FILES}, [](Harness& h) { h.Click(IDC_ADD_TASK); },
         addMenu + "open files\n"},
        {"Add Task > Add Dir", {ID_ADD_DIR}, [](Harness& h) { h.Click(IDC_ADD_TASK); },
         addMenu + kBrowseInput},
        {"Delete Task button", {}, [](Harness& h) { h.Click(IDC_DELETE_TASK); }, kDeleteQuestion},
        {"Delete key in the list", {},
         [](Harness& h) { ::SendMessageA(h.Item(IDC_TASK_LIST), WM_KEYDOWN, VK_DELETE, 0); },
         kDeleteQuestion},
        {"another key in the list", {},
         [](Harness& h) { ::SendMessageA(h.Item(IDC_TASK_LIST), WM_KEYDOWN, VK_INSERT, 0); }, ""},
        {"Convert button", {}, [](Harness& h) { h.Click(IDC_CONVERT); }, "states 0 3\n"},
        {"Convert All button", {}, [](Harness& h) { h.Click(IDC_CONVERT_ALL); }, "states 3 3\n"},
        {"About button", {}, [](Harness& h) { h.Click(IDC_ABOUT); }, about},
        {"Home Page button", {}, [](Harness& h) { h.Click(IDC_HOME_PAGE); },
         "address " MORVANE_HOME_PAGE_URL "\n"},
        {"Help button", {}, [](Harness& h) { h.Click(ID_HELP); }, kHelp},
        {"Folder radio button", {}, [](Harness& h) { h.Click(IDC_FOLDER); }, "mode 0\n"},
        {"Same Folder radio button after Folder", {},
         [](Harness& h) { h.Click(IDC_FOLDER); h.Click(IDC_SAME_FOLDER); }, ""},
        {"... button", {}, [](Harness& h) { h.Click(IDC_BROWSE_OUTPUT); }, kBrowseOutput},
        {"enhanced-editions button", {}, [](Harness& h) { h.Click(IDC_ENHANCED); },
         "address " MORVANE_ENHANCED_URL "\n"},
        {"right click in the list", {}, [](Harness& h) { h.RightClickList(); }, contextMenu},
        {"context menu > Add Files...", {ID_ADD_FILES}, [](Harness& h) { h.RightClickList(); },
         contextMenu + "open files\n"},
        {"context menu > Add Dir...", {ID_ADD_DIR}, [](Harness& h) { h.RightClickList(); },
         contextMenu + kBrowseInput},
        {"context menu > Delete Task", {ID_TASK_DELETE}, [](Harness& h) { h.RightClickList(); },
         contextMenu + kDeleteQuestion},
        {"context menu > Convert", {ID_TASK_CONVERT}, [](Harness& h) { h.RightClickList(); },
         contextMenu + "states 0 3\n"},
        {"context menu > Convert All", {ID_TASK_CONVERT_ALL},
         [](Harness& h) { h.RightClickList(); }, contextMenu + "states 3 3\n"},
        {"F1", {}, [](Harness& h) { Harness::PressF1(h.dialog.m_hWnd, IDC_TASK_LIST); }, kHelp},
        {"system menu About", {}, [](Harness& h) { SysCommand(h, ID_SYSMENU_ABOUT); }, about},
        {"system menu About with the system's low bits set", {},
         [](Harness& h) { SysCommand(h, ID_SYSMENU_ABOUT | 0x3); }, about},
        {"system menu Close", {}, [](Harness& h) { SysCommand(h, SC_CLOSE); }, "ended 2\n"},
        {"close box", {}, [](Harness& h) { h.dialog.SendMessage(WM_CLOSE); }, "ended 2\n"},
        {"Exit button", {}, [](Harness& h) { h.Click(IDCANCEL); }, "ended 2\n"},
        {"Escape", {}, [](Harness& h) { h.Key(h.Item(IDC_TASK_LIST), VK_ESCAPE); }, "ended 2\n"},
    };
    // clang-format on
    for (const Route& route : routes) {
        Harness h;
        ASSERT_TRUE(h.created) << route.name;
        TwoTasksSecondSelected(h);
        // Each route has at most one choice, for the one menu it opens.
        h.fake.menuAnswers.assign(route.menuChoices.begin(), route.menuChoices.end());
        std::string modalDialog;
        // Any dialog window that appears has its caption kept and its OK pressed, so a modal box
        // ends and the trigger can return; other windows are ignored.
        ModalResponder responder([&](HWND window) {
            if (!IsDialogWindow(window))
                return;
            modalDialog = WindowText(window);
            PressButton(window, IDOK);
        });

        route.trigger(h);
        // The close box and the system menu end the dialog through a posted
        // command.
        PumpMessages(1);

        EXPECT_EQ(Outcome(h, modalDialog), route.outcome) << route.name;
    }
}

TEST(MainDialogMenus, ItemsOrderTextsAndGreying) {
    using Item = FakePlatformServices::MenuItem;
    struct Case {
        const char* name;
        bool rightClick; // else the Add Task button
        bool withSelection;
        // id:text, "-" for a separator, ">" before a pop-up's items; greyed
        // items end in " (grey)".
        std::vector<std::string> items;
    };
    // Without a selection Delete Task and Convert turn grey while Convert All, which works on
    // every task, stays available; Add Files and Add Dir sit in a sub-menu of Add Task.
    const Case cases[] = {
        {"Add Task pop-up", false, false, {"130:Add &Files", "131:Add &Dir"}},
        {"context menu with a selection",
         true,
         true,
         {"0:Add &Task", ">130:Add &Files...", ">131:Add &Dir...", "32779:&Delete Task", "-",
          "32777:&Convert", "32778:Convert &All"}},
        {"context menu without a selection",
         true,
         false,
         {"0:Add &Task", ">130:Add &Files...", ">131:Add &Dir...", "32779:&Delete Task (grey)", "-",
          "32777:&Convert (grey)", "32778:Convert &All"}},
    };
    for (const Case& c : cases) {
        Harness h;
        ASSERT_TRUE(h.created);
        TwoTasksSecondSelected(h);
        // An empty list clears the selection TwoTasksSecondSelected made.
        if (!c.withSelection)
            SelectItems(h.dialog.m_taskList, {});
        LRESULT result = 0;
        if (c.rightClick)
            result = h.RightClickList();
        else
            h.Click(IDC_ADD_TASK);

        ASSERT_EQ(h.fake.menus.size(), 1u) << c.name;
        const auto& menu = h.fake.menus[0];
        std::vector<std::string> items;
        // The separator test comes first, so a separator's id and text never reach the compared
        // strings.
        auto describe = [](const Item& item, const char* prefix) {
            if (item.state & MF_SEPARATOR)
                return std::string("-");
            return prefix + std::to_string(item.id) + ":" + item.text +
                   (item.IsGrayed() ? " (grey)" : "");
        };
        // Flattens the menu: each item is followed by its sub-items, marked with a leading >.
        for (const Item& item : menu.items) {
            items.push_back(describe(item, ""));
            for (const Item& sub : item.subItems)
                items.push_back(describe(sub, ">"));
        }
        EXPECT_EQ(items, c.items) << c.name;
        // TPM_RETURNCMD makes the menu return the chosen command instead of posting it, and
        // TPM_NONOTIFY keeps menu notifications from reaching the owner.
        EXPECT_EQ(menu.flags, static_cast<UINT>(TPM_LEFTALIGN | TPM_RETURNCMD | TPM_NONOTIFY))
            << c.name;
        EXPECT_EQ(menu.owner, h.dialog.m_hWnd) << c.name;
        if (c.rightClick) {
            POINT cursor = {};
            ::GetCursorPos(&cursor);
            EXPECT_EQ(menu.x, cursor.x) << c.name;
            EXPECT_EQ(menu.y, cursor.y) << c.name;
            // RightClickList stores 12345 as the message result before sending, so reading 0 shows
            // the handler wrote its own result.
            EXPECT_EQ(result, 0) << c.name;
        } else {
            // At the button's right edge, level with its top.
            RECT button = {};
            ::GetWindowRect(h.Item(IDC_ADD_TASK), &button);
            EXPECT_EQ(menu.x, button.right) << c.name;
            EXPECT_EQ(menu.y, button.top) << c.name;
        }
        ASSERT_EQ(h.fake.shownMenus.size(), 1u);
        // shownMenus keeps the handle that was tracked; IsMenu false means the dialog destroyed
        // the menu once it closed.
        EXPECT_FALSE(::IsMenu(h.fake.shownMenus[0])) << c.name << ": menu left behind";
    }
}

// The folder browser fills the field and never changes the output mode.
TEST(MainDialogOutputFolder, BrowsingFillsTheFieldAndLeavesTheMode) {
    struct Case {
        const char* name;
        int modeButton;
        std::optional<std::string> chosen; // nullopt: cancel
        std::string field;
        int mode;
    };
    // The chosen path lands in the field as returned, trailing backslash included; a cancel keeps
    // the text typed before.
    const Case cases[] = {
        {"same-folder mode", IDC_SAME_FOLDER, std::string("C:\\out"), "C:\\out", 1},
        {"chosen-folder mode", IDC_FOLDER, std::string("D:\\texts\\"), "D:\\texts\\", 0},
        {"cancel", IDC_FOLDER, std::nullopt, "typed before", 0},
    };
    for (const Case& c : cases) {
        Harness h;
        ASSERT_TRUE(h.created);
        // The mode button is clicked first; the browse must leave both the mode and that button's
        // check as they were.
        h.Click(c.modeButton);
        h.dialog.SetDlgItemText(IDC_OUTPUT_FOLDER, "typed before");
        // One answer for the one browse: a path, or nullopt for a cancel.
        h.fake.folderAnswers = {c.chosen};

        h.Click(IDC_BROWSE_OUTPUT);

        ASSERT_EQ(h.fake.browseCalls.size(), 1u) << c.name;
        EXPECT_EQ(h.fake.browseCalls[0].flags, static_cast<UINT>(BIF_RETURNONLYFSDIRS)) << c.name;
        EXPECT_EQ(h.dialog.GetDlgItemText(IDC_OUTPUT_FOLDER), c.field) << c.name;
        EXPECT_EQ(h.dialog.m_bSameFolder, c.mode) << c.name;
        EXPECT_EQ(h.dialog.IsDlgButtonChecked(c.modeButton), static_cast<UINT>(BST_CHECKED))
            << c.name;
    }
}

// In chosen-folder mode an empty field stops both conversion commands with
// a message box: the executable's name as caption, the exclamation icon.
TEST(MainDialogMessages, EmptyOutputFolderIsRefused) {
    // Both conversion commands are refused the same way; each gets its own harness so exactly one
    // message box is counted per command.
    const int commands[] = {IDC_CONVERT_ALL, IDC_CONVERT};
    for (int command : commands) {
        Harness h;
        ASSERT_TRUE(h.created);
        TwoTasksSecondSelected(h);
        h.Click(IDC_FOLDER);

        h.Click(command);

        ASSERT_EQ(h.fake.messageBoxes.size(), 1u) << command;
        const auto& box = h.fake.messageBoxes[0];
        EXPECT_EQ(box.text, "Please input output path!");
        EXPECT_EQ(box.caption, GetExecutableTitle());
        // ui_tests is the test executable's title, the same name the help tests find at the end of
        // the help file path.
        EXPECT_EQ(box.caption, "ui_tests");
        EXPECT_EQ(box.type, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
        EXPECT_EQ(box.owner, h.dialog.m_hWnd);
        // The tasks keep their Pending images: no conversion started.
        EXPECT_EQ(
            ItemImages(h.dialog.m_taskList),
            (std::vector<int>{StateImage(TaskState::Pending), StateImage(TaskState::Pending)}));
        // A depth of 0 means no wait cursor is left in effect after the refusal.
        EXPECT_EQ(WaitCursorDepth(), 0);
    }
}

// Rows 0 and 2 are selected; Yes removes those two and leaves b.htm, No leaves all three, and
// either way the question is asked exactly once.
TEST(MainDialogMessages, DeleteAsksOnceAndDeletesOnYesOnly) {
    struct Case {
        int answer;
        std::vector<std::string> remaining;
    };
    const Case cases[] = {
        {IDYES, {"Z:\\b.htm"}},
        {IDNO, {"Z:\\a.htm", "Z:\\b.htm", "Z:\\c.htm"}},
    };
    for (const Case& c : cases) {
        Harness h;
        ASSERT_TRUE(h.created);
        for (const char* path : {"Z:\\a.htm", "Z:\\b.htm", "Z:\\c.htm"})
            h.dialog.m_taskList.AddTask(path);
        SelectItems(h.dialog.m_taskList, {0, 2});
        h.fake.messageBoxAnswers = {c.answer};

        h.Click(IDC_DELETE_TASK);

        ASSERT_EQ(h.fake.messageBoxes.size(), 1u) << c.answer;
        EXPECT_EQ(h.fake.messageBoxes[0].text, "Do you really want to delete these files?");
        EXPECT_EQ(h.fake.messageBoxes[0].type, static_cast<UINT>(MB_YESNO | MB_ICONEXCLAMATION));
        EXPECT_EQ(ItemTexts(h.dialog.m_taskList), c.remaining) << c.answer;
    }
}

// With nothing selected there is no question and the one task stays.
TEST(MainDialogMessages, DeleteWithNothingSelectedAsksNothing) {
    Harness h;
    ASSERT_TRUE(h.created);
    h.dialog.m_taskList.AddTask("Z:\\a.htm");
    h.Click(IDC_DELETE_TASK);
    EXPECT_TRUE(h.fake.messageBoxes.empty());
    EXPECT_EQ(h.dialog.m_taskList.GetItemCount(), 1);
}

TEST(MainDialogStart, InitialState) {
    Harness h;
    ASSERT_TRUE(h.created);
    CConverterDialog& d = h.dialog;

    EXPECT_EQ(d.m_bSameFolder, 1);
    EXPECT_EQ(d.IsDlgButtonChecked(IDC_SAME_FOLDER), static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(d.IsDlgButtonChecked(IDC_FOLDER), static_cast<UINT>(BST_UNCHECKED));
    EXPECT_EQ(d.GetDlgItemText(IDC_OUTPUT_FOLDER), "");
    EXPECT_TRUE(::IsWindowEnabled(h.Item(IDC_OUTPUT_FOLDER)));
    EXPECT_TRUE(::IsWindowEnabled(h.Item(IDC_BROWSE_OUTPUT)));
    // The first tab stop, "E&xit", has the focus: Enter or Space ends the program.
    EXPECT_EQ(h.focusAtStart, h.Item(IDCANCEL));

    // The list is bound to its control and set up.
    EXPECT_EQ(d.m_taskList.m_hWnd, h.Item(IDC_TASK_LIST));
    // FromSubclassed maps the control's handle back to m_taskList, so the control is subclassed by
    // the member object itself.
    EXPECT_EQ(CWnd::FromSubclassed(h.Item(IDC_TASK_LIST)), &d.m_taskList);
    // The width follows the dialog's DPI through ScaleForDpi rather than a fixed pixel count.
    EXPECT_EQ(d.m_taskList.GetColumnWidth(0), ScaleForDpi(356, d.GetDpi()));
    EXPECT_EQ(d.m_taskList.GetItemCount(), 0);

    // The application icon, big and small.
    ASSERT_NE(d.m_hIcon, nullptr);
    // LoadIconA returns the shared handle for a resource, so equality shows m_hIcon is that very
    // icon.
    EXPECT_EQ(d.m_hIcon, ::LoadIconA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_MORVANE)));
    EXPECT_EQ(reinterpret_cast<HICON>(d.SendMessage(WM_GETICON, ICON_BIG, 0)), d.m_hIcon);
    // The small one is the icon's image drawn at the small-icon size.
    ASSERT_NE(d.m_hSmallIcon, nullptr);
    EXPECT_EQ(reinterpret_cast<HICON>(d.SendMessage(WM_GETICON, ICON_SMALL, 0)), d.m_hSmallIcon);
    // WM_QUERYDRAGICON, asked when a minimised window is dragged, answers with the big icon.
    EXPECT_EQ(reinterpret_cast<HICON>(d.SendMessage(WM_QUERYDRAGICON)), d.m_hIcon);
}

// The system menu ends with a separator and "&About Morvane..." (command 16).
TEST(MainDialogStart, SystemMenuHasTheAboutEntry) {
    Harness h;
    ASSERT_TRUE(h.created);
    HMENU menu = ::GetSystemMenu(h.dialog.m_hWnd, FALSE);
    ASSERT_NE(menu, nullptr);
    const int count = ::GetMenuItemCount(menu);
    ASSERT_GE(count, 2);
    EXPECT_TRUE(::GetMenuState(menu, count - 2, MF_BYPOSITION) & MF_SEPARATOR);
    // 16 has its low four bits clear, so the route that sends it with 0x3 added, giving 19, still
    // reaches About once those bits are dropped.
    EXPECT_EQ(::GetMenuItemID(menu, count - 1), static_cast<UINT>(ID_SYSMENU_ABOUT));
    char text[64] = "";
    ::GetMenuStringA(menu, count - 1, text, sizeof text, MF_BYPOSITION);
    EXPECT_STREQ(text, "&About Morvane...");
    EXPECT_EQ(ID_SYSMENU_ABOUT, 16);
}

// Messages sent to the dialog while it paints, seen through a hook.
class SentMessages {
public:
    // Only one instance can watch at a time: the hook procedure is static and finds its object
    // through s_active.
    explicit SentMessages(HWND window) : m_window(window) {
        s_active = this;
        // WH_CALLWNDPROC on this thread alone sees each message sent to one of the thread's
        // windows before its window procedure runs.
        m_hook = ::SetWindowsHookExA(WH_CALLWNDPROC, &Hook, nullptr, ::GetCurrentThreadId());
    }
    // Unhooks before clearing s_active, so no hook call can still reach an object being destroyed.
    ~SentMessages() {
        ::UnhookWindowsHookEx(m_hook);
        s_active = nullptr;
    }
    int Count(UINT message) const {
        int n = 0;
        for (UINT m : m_messages)
            n += m == message;
        return n;
    }

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam) {
        const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
        // Messages for other windows, the dialog's children included, are not recorded.
        if (code == HC_ACTION && s_active != nullptr && sent->hwnd == s_active->m_window)
            s_active->m_messages.push_back(sent->message);
        return ::CallNextHookEx(nullptr, code, wParam, lParam);
    }

    static SentMessages* s_active;
    HWND m_window;
    HHOOK m_hook = nullptr;
    std::vector<UINT> m_messages;
};
SentMessages* SentMessages::s_active = nullptr;

// Minimised, the dialog paints its icon itself and first has the icon's
// background erased; shown normally, it paints as any dialog.
TEST(MainDialogPaint, MinimisedDialogDrawsItsIcon) {
    struct Case {
        int show;
        int iconErasures;
    };
    const Case cases[] = {{SW_SHOWMINNOACTIVE, 1}, {SW_SHOWNOACTIVATE, 0}};
    for (const Case& c : cases) {
        Harness h;
        ASSERT_TRUE(h.created);
        h.dialog.ShowWindow(c.show);
        // Confirms the window really is minimised, or not, before painting, so a zero count cannot
        // come from the show command having no effect.
        ASSERT_EQ(h.dialog.IsIconic(), c.iconErasures == 1);
        // Hooked only after ShowWindow, so messages caused by showing the window are not counted.
        SentMessages sent(h.dialog.m_hWnd);
        // Sent directly: the system has no client area of a minimised window
        // to repaint.
        h.dialog.SendMessage(WM_PAINT);
        EXPECT_EQ(sent.Count(WM_ICONERASEBKGND), c.iconErasures) << c.show;
    }
}

// Conversions run on the dialog's thread: while the wait cursor is up, the
// mouse over the main dialog keeps the hourglass.
TEST(MainDialogCursor, HourglassStaysWhileACommandRuns) {
    Harness h;
    ASSERT_TRUE(h.created);
    const HCURSOR wait = ::LoadCursorA(nullptr, IDC_WAIT);
    // busy keeps a wait cursor raised for the rest of the test.
    CWaitCursor busy;
    ::SetCursor(::LoadCursorA(nullptr, IDC_ARROW));
    const LRESULT result =
        ::SendMessageA(h.dialog.m_hWnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(h.dialog.m_hWnd),
                       MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    // TRUE tells the system the cursor was set, so default processing does not put the class
    // cursor back.
    EXPECT_EQ(result, TRUE);
    EXPECT_EQ(::GetCursor(), wait);
}

} // namespace
