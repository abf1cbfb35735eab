// Dialogs created modeless and driven by window messages: message-table
// routing, default handling, data exchange and subclassed controls.

#include <gtest/gtest.h>

#include <shlobj.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "FakePlatformServices.h"
#include "Framework.h"
#include "FrameworkTestResources.h"
#include "ModalResponder.h"

namespace {

// Mapped only in TestApp's table, so a dialog reaches this command only by routing it to the
// application.
const UINT kAppCommand = 400;
// A private message in the WM_USER range that DropList answers through its own table.
const UINT kPingMessage = WM_USER + 7;

// Points at the running test's call list and is null otherwise, so Record drops calls made by
// handlers outside such a test.
std::vector<std::string>* g_calls = nullptr;

void Record(const std::string& call) {
    if (g_calls != nullptr)
        g_calls->push_back(call);
}

class TestApp : public CWinApp {
public:
    // Built once in function statics, so every lookup gets the same table; entries not found here
    // fall through to CWinApp's table.
    const MessageMap* GetMessageMap() const override {
        static const MessageEntry entries[] = {
            MapCommand<&TestApp::OnAppCommand>(kAppCommand),
            MapCommand<&CWinApp::OnHelp>(kHelpCommandId),
        };
        static const MessageMap map = MakeMessageMap(entries, CWinApp::GetMessageMap());
        return &map;
    }

private:
    void OnAppCommand() { Record("app command"); }
};

class RoutingDialog : public CDialog {
public:
    // Commands missing from the dialog's own table are passed on to the application's table.
    RoutingDialog() : CDialog(IDD_TEST_DIALOG) { m_bRouteCommandsToApp = true; }

    // Covers commands by ID, a command with one notification code, a notification by control and
    // code, system commands, the drag-icon query and one raw message; anything else goes on to
    // CDialog's table.
    const MessageMap* GetMessageMap() const override {
        static const MessageEntry entries[] = {
            MapCommand<&RoutingDialog::OnPush>(IDC_TEST_BUTTON),
            MapCommand<&RoutingDialog::OnMenuFirst>(ID_MENU_FIRST),
            MapCommandCode<&RoutingDialog::OnEditChange>(IDC_TEST_EDIT, EN_CHANGE),
            MapNotify<&RoutingDialog::OnListRightClick>(IDC_TEST_LIST, NM_RCLICK),
            MapSysCommand<&RoutingDialog::OnSysCommand>(),
            MapQueryDragIcon<&RoutingDialog::OnQueryDragIcon>(),
            MapMessage<&RoutingDialog::OnSetText>(WM_SETTEXT),
        };
        static const MessageMap map = MakeMessageMap(entries, CDialog::GetMessageMap());
        return &map;
    }

    HICON m_dragIcon = nullptr;
    bool m_throwOnPush = false;
    // Counts only exchanges in the saving direction, so pressing OK adds one and cancelling adds
    // none.
    int m_saves = 0;

protected:
    void DoDataExchange(CDataExchange* pDX) override {
        if (pDX->m_bSaveAndValidate)
            ++m_saves;
    }

    // DerivedDialog replaces this handler through its table entry, not by overriding the virtual
    // function.
    virtual void OnPush() {
        Record("push");
        if (m_throwOnPush)
            throw std::runtime_error("handler failed");
    }
    void OnMenuFirst() { Record("menu first"); }
    void OnEditChange() { Record("edit change"); }
    void OnListRightClick(NMHDR* header, LRESULT* result) {
        Record("right click " + std::to_string(header->idFrom));
        *result = 42;
    }
    void OnSysCommand(UINT id, LPARAM) {
        Record("system command " + std::to_string(id));
        // The low four bits of a system command are masked off before comparing. 0x0010 is handled
        // here alone; anything else, such as SC_MINIMIZE, goes on to default handling, so the
        // window still reacts.
        if ((id & 0xFFF0) != 0x0010)
            Default();
    }
    // The handle returned here becomes the message result.
    HCURSOR OnQueryDragIcon() { return m_dragIcon; }
    LRESULT OnSetText(WPARAM, LPARAM) {
        Record("set text");
        // Runs the standard handling once, so the title still changes after the call is recorded.
        return Default();
    }
};

// Overrides one handler through its own table; the rest comes from the base.
class DerivedDialog : public RoutingDialog {
public:
    // Its single entry is looked up before RoutingDialog's table, so the button reaches
    // OnDerivedPush while ID_MENU_FIRST falls through to the base entry.
    const MessageMap* GetMessageMap() const override {
        static const MessageEntry entries[] = {
            MapCommand<&DerivedDialog::OnDerivedPush>(IDC_TEST_BUTTON),
        };
        static const MessageMap map = MakeMessageMap(entries, RoutingDialog::GetMessageMap());
        return &map;
    }

private:
    void OnDerivedPush() { Record("derived push"); }
};

// g_calls is pointed at calls before Create, so handlers that run during creation are recorded
// too. TearDown destroys the window before clearing the pointer.
class DialogTest : public testing::Test {
public:
    // Builds the header on the stack and sends it synchronously, so the header outlives its
    // handling. The return value is the result the dialog reports.
    LRESULT Notify(UINT_PTR idFrom, UINT code) {
        NMHDR header = {};
        header.hwndFrom = dialog.GetDlgItem(static_cast<int>(idFrom));
        header.idFrom = idFrom;
        header.code = code;
        return ::SendMessageA(dialog.m_hWnd, WM_NOTIFY, idFrom, reinterpret_cast<LPARAM>(&header));
    }

protected:
    void SetUp() override {
        g_calls = &calls;
        ASSERT_TRUE(dialog.Create());
        ASSERT_NE(dialog.m_hWnd, nullptr);
    }
    void TearDown() override {
        dialog.DestroyWindow();
        g_calls = nullptr;
    }

    std::vector<std::string> calls;
    TestApp app;
    RoutingDialog dialog;
};

// Each row names its test, sends one message (returning its result) and lists the handler calls
// and result expected.
struct RouteCase {
    const char* name;
    std::function<LRESULT(DialogTest&, HWND)> send;
    std::vector<std::string> expectedCalls;
    LRESULT expectedResult;
};

class DialogRouting : public DialogTest, public testing::WithParamInterface<RouteCase> {};

TEST_P(DialogRouting, ReachesTheHandlerOfItsEntry) {
    const RouteCase& c = GetParam();
    LRESULT result = c.send(*this, dialog.m_hWnd);
    EXPECT_EQ(calls, c.expectedCalls);
    EXPECT_EQ(result, c.expectedResult);
}

HWND Item(HWND dialog, int id) {
    return ::GetDlgItem(dialog, id);
}

// A row whose message matches no entry, such as another code from the edit or a notification from
// another control, must reach no handler and give 0.
INSTANTIATE_TEST_SUITE_P(
    Messages, DialogRouting,
    testing::Values(
        RouteCase{"ButtonClick",
                  [](DialogTest&, HWND d) {
                      // The click makes the button send its clicked command to the dialog;
                      // BM_CLICK itself returns 0.
                      return ::SendMessageA(Item(d, IDC_TEST_BUTTON), BM_CLICK, 0, 0);
                  },
                  {"push"},
                  0},
        RouteCase{
            "MenuCommand",
            [](DialogTest&, HWND d) { return ::SendMessageA(d, WM_COMMAND, ID_MENU_FIRST, 0); },
            {"menu first"},
            0},
        RouteCase{"CommandWithNotificationCode",
                  [](DialogTest&, HWND d) {
                      // Setting the text makes the edit send EN_CHANGE to the dialog; the result
                      // checked is SetDlgItemTextA's TRUE.
                      return static_cast<LRESULT>(::SetDlgItemTextA(d, IDC_TEST_EDIT, "typed"));
                  },
                  {"edit change"},
                  TRUE},
        RouteCase{"OtherCodeOfAMappedControl",
                  [](DialogTest&, HWND d) {
                      // The edit's entry requires EN_CHANGE, so EN_KILLFOCUS from the same control
                      // matches nothing.
                      return ::SendMessageA(d, WM_COMMAND, MAKEWPARAM(IDC_TEST_EDIT, EN_KILLFOCUS),
                                            reinterpret_cast<LPARAM>(Item(d, IDC_TEST_EDIT)));
                  },
                  {},
                  0},
        RouteCase{"NotificationSetsTheResult",
                  [](DialogTest& test, HWND) { return test.Notify(IDC_TEST_LIST, NM_RCLICK); },
                  {"right click 1000"},
                  42},
        RouteCase{"NotificationFromAnotherControl",
                  [](DialogTest& test, HWND) { return test.Notify(IDC_TEST_EDIT, NM_RCLICK); },
                  {},
                  0},
        RouteCase{"OtherNotificationOfTheControl",
                  [](DialogTest& test, HWND) { return test.Notify(IDC_TEST_LIST, NM_CLICK); },
                  {},
                  0},
        RouteCase{"SystemCommand",
                  [](DialogTest&, HWND d) { return ::SendMessageA(d, WM_SYSCOMMAND, 0x0010, 0); },
                  {"system command 16"},
                  0},
        RouteCase{"UnhandledCommandGoesToTheApplication",
                  [](DialogTest&, HWND d) { return ::SendMessageA(d, WM_COMMAND, kAppCommand, 0); },
                  {"app command"},
                  0},
        RouteCase{"CommandNobodyHandles",
                  [](DialogTest&, HWND d) { return ::SendMessageA(d, WM_COMMAND, 999, 0); },
                  {},
                  0},
        RouteCase{"DefaultHandlingRunsOnceFromAHandler",
                  [](DialogTest&, HWND d) {
                      ::SendMessageA(d, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Renamed"));
                      char text[64] = "";
                      ::GetWindowTextA(d, text, sizeof text);
                      // Passes only if the default handling ran: the handler records the call and
                      // then calls Default.
                      return static_cast<LRESULT>(std::string(text) == "Renamed");
                  },
                  {"set text"},
                  1}),
    [](const testing::TestParamInfo<RouteCase>& row) { return std::string(row.param.name); });

TEST_F(DialogTest, QueryDragIconReturnsTheIconItself) {
    // The existing comment names the icon the ID stands for.
    dialog.m_dragIcon = ::LoadIconA(nullptr, MAKEINTRESOURCEA(32516)); // IDI_INFORMATION
    ASSERT_NE(dialog.m_dragIcon, nullptr);
    LRESULT result = ::SendMessageA(dialog.m_hWnd, WM_QUERYDRAGICON, 0, 0);
    // The handler's HCURSOR must come back unchanged as the message result, compared here as an
    // HICON.
    EXPECT_EQ(reinterpret_cast<HICON>(result), dialog.m_dragIcon);
}

class PaintingDialog : public CDialog {
public:
    PaintingDialog() : CDialog(IDD_TEST_DIALOG) {}

    const MessageMap* GetMessageMap() const override {
        static const MessageEntry entries[] = {MapPaint<&PaintingDialog::OnPaint>()};
        static const MessageMap map = MakeMessageMap(entries, CDialog::GetMessageMap());
        return &map;
    }

    int m_paints = 0;
    bool m_hadDC = false;
    RECT m_painted = {};

private:
    void OnPaint() {
        // The paint DC begins painting when it is built and ends it when it goes out of scope, so
        // rcPaint is copied while it is still valid.
        CPaintDC dc(*this);
        ++m_paints;
        m_hadDC = dc.GetSafeHdc() != nullptr;
        m_painted = dc.m_ps.rcPaint;
    }
};

TEST(Painting, PaintHandlerValidatesWhatItPainted) {
    PaintingDialog dialog;
    ASSERT_TRUE(dialog.Create());
    // Showing the window and updating it flushes the first full paint; the counter is then reset
    // so only the paint from the dirty rectangle counts.
    dialog.ShowWindow(SW_SHOWNA);
    dialog.UpdateWindow();
    dialog.m_paints = 0;

    RECT dirty = {10, 10, 40, 30};
    // FALSE asks for no erase; since nothing else is invalid, rcPaint comes back as exactly {10,
    // 10, 40, 30}.
    ASSERT_TRUE(::InvalidateRect(dialog.m_hWnd, &dirty, FALSE));
    ASSERT_TRUE(dialog.UpdateWindow());

    EXPECT_EQ(dialog.m_paints, 1);
    EXPECT_TRUE(dialog.m_hadDC);
    EXPECT_EQ(dialog.m_painted.left, 10);
    EXPECT_EQ(dialog.m_painted.bottom, 30);
    // EndPaint validated the region: nothing is left to paint.
    EXPECT_FALSE(::GetUpdateRect(dialog.m_hWnd, nullptr, FALSE));
    dialog.DestroyWindow();
}

TEST_F(DialogTest, UnhandledSystemCommandGetsTheDefaultHandling) {
    ::SendMessageA(dialog.m_hWnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    // SC_MINIMIZE fails the handler's 0x0010 check, so it is recorded and then passed to default
    // handling, which minimises the window.
    EXPECT_EQ(calls, std::vector<std::string>{"system command " + std::to_string(SC_MINIMIZE)});
    EXPECT_TRUE(dialog.IsIconic());
}

TEST_F(DialogTest, AnExceptionStopsAtTheDialogProcedure) {
    dialog.m_throwOnPush = true;
    ::SendMessageA(dialog.GetDlgItem(IDC_TEST_BUTTON), BM_CLICK, 0, 0);
    dialog.m_throwOnPush = false;
    ::SendMessageA(dialog.GetDlgItem(IDC_TEST_BUTTON), BM_CLICK, 0, 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"push", "push"}));
    EXPECT_TRUE(dialog.IsWindow());
}

TEST_F(DialogTest, DerivedTableComesFirstAndTheBaseStillAnswers) {
    // The derived dialog records into the same call list as the fixture's dialog, which stays
    // idle.
    DerivedDialog derived;
    ASSERT_TRUE(derived.Create());
    ::SendMessageA(derived.GetDlgItem(IDC_TEST_BUTTON), BM_CLICK, 0, 0);
    ::SendMessageA(derived.m_hWnd, WM_COMMAND, ID_MENU_FIRST, 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"derived push", "menu first"}));
}

// Each row names its test, closes the dialog in one way and gives the end result and save count
// expected.
struct EndCase {
    const char* name;
    std::function<void(HWND)> act;
    INT_PTR expectedResult;
    int expectedSaves;
};

class DialogEnding : public DialogTest, public testing::WithParamInterface<EndCase> {};

TEST_P(DialogEnding, ModelessDialogIsDestroyedWithItsResult) {
    const EndCase& c = GetParam();
    HWND hWnd = dialog.m_hWnd;
    // After the act the window is gone, the holder has cleared its handle, and GetResult reports
    // the code the dialog ended with.
    c.act(hWnd);
    EXPECT_FALSE(::IsWindow(hWnd));
    EXPECT_EQ(dialog.m_hWnd, nullptr);
    EXPECT_EQ(dialog.GetResult(), c.expectedResult);
    EXPECT_EQ(dialog.m_saves, c.expectedSaves);
}

INSTANTIATE_TEST_SUITE_P(
    Commands, DialogEnding,
    testing::Values(
        EndCase{"OkButtonSavesThenEnds",
                [](HWND d) { ::SendMessageA(::GetDlgItem(d, IDOK), BM_CLICK, 0, 0); }, IDOK, 1},
        EndCase{"CancelButton",
                [](HWND d) { ::SendMessageA(::GetDlgItem(d, IDCANCEL), BM_CLICK, 0, 0); }, IDCANCEL,
                0},
        // The dialog manager answers WM_CLOSE by posting IDCANCEL.
        EndCase{"CloseBox",
                [](HWND d) {
                    ::SendMessageA(d, WM_CLOSE, 0, 0);
                    // Dispatches the posted IDCANCEL, so the dialog has ended before the checks
                    // run.
                    PumpMessages(0);
                },
                IDCANCEL, 0},
        EndCase{"Escape",
                [](HWND d) {
                    // A hand-built key message goes straight to the dialog manager, which turns
                    // Escape into IDCANCEL without a real message queue.
                    MSG key = {d, WM_KEYDOWN, VK_ESCAPE, 0, 0, {0, 0}};
                    ::IsDialogMessageA(d, &key);
                },
                IDCANCEL, 0}),
    [](const testing::TestParamInfo<EndCase>& row) { return std::string(row.param.name); });

// --- data exchange and subclassed controls ---

class DropList : public CListCtrl {
public:
    // Checked later to show that the bound holder is this class and not a plain list.
    const char* GetRuntimeClassName() const override { return "DropList"; }
    // Only file drops and the ping go through this table; other messages, list-view ones included,
    // reach the control's own procedure.
    const MessageMap* GetMessageMap() const override {
        static const MessageEntry entries[] = {
            MapDropFiles<&DropList::OnDropFiles>(),
            MapMessage<&DropList::OnPing>(kPingMessage),
        };
        static const MessageMap map = MakeMessageMap(entries, CListCtrl::GetMessageMap());
        return &map;
    }

    std::vector<std::string> m_dropped;

private:
    void OnDropFiles(HDROP drop) {
        // An index of 0xFFFFFFFF asks for the number of files instead of a name.
        UINT count = ::DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
        for (UINT i = 0; i < count; ++i) {
            char name[MAX_PATH] = "";
            ::DragQueryFileA(drop, i, name, MAX_PATH);
            m_dropped.push_back(name);
        }
        // Default passes the drop on to the control's original procedure after the names are
        // collected.
        Default();
    }
    // Doubles wParam, so 21 comes back as 42.
    LRESULT OnPing(WPARAM wParam, LPARAM) { return static_cast<LRESULT>(wParam * 2); }
};

class BindingDialog : public CDialog {
public:
    BindingDialog() : CDialog(IDD_TEST_DIALOG) {}

    DropList m_list;
    int m_exchanges = 0;
    bool m_bound = false;

protected:
    // Counts every exchange and keeps DDX_Control's result of the latest one.
    void DoDataExchange(CDataExchange* pDX) override {
        ++m_exchanges;
        m_bound = DDX_Control(pDX, IDC_TEST_LIST, m_list);
    }
};

// Builds a block laid out like an HDROP: a DROPFILES header, then each ANSI name with its
// terminator, then one extra terminator. chars starts at 1 for that last one, so "a" and "bc" need
// 1 + 2 + 3 = 6. GHND gives zeroed, moveable memory. pFiles is the offset of the names from the
// start of the block, and FALSE for fWide selects ANSI names. The caller frees the block.
HGLOBAL MakeDrop(const std::vector<std::string>& names) {
    std::size_t chars = 1;
    for (const std::string& name : names)
        chars += name.size() + 1;
    HGLOBAL memory = ::GlobalAlloc(GHND, sizeof(DROPFILES) + chars);
    auto* drop = static_cast<DROPFILES*>(::GlobalLock(memory));
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = FALSE;
    char* out = reinterpret_cast<char*>(drop) + sizeof(DROPFILES);
    for (const std::string& name : names) {
        memcpy(out, name.c_str(), name.size() + 1);
        out += name.size() + 1;
    }
    *out = '\0';
    ::GlobalUnlock(memory);
    return memory;
}

TEST(DataExchange, InitialisationBindsTheControlOnce) {
    BindingDialog dialog;
    ASSERT_TRUE(dialog.Create());
    // Create runs exactly one exchange, which subclasses the list and maps its handle back to the
    // holder.
    EXPECT_EQ(dialog.m_exchanges, 1);
    EXPECT_TRUE(dialog.m_bound);
    EXPECT_EQ(dialog.m_list.m_hWnd, dialog.GetDlgItem(IDC_TEST_LIST));
    EXPECT_EQ(CWnd::FromSubclassed(dialog.m_list.m_hWnd), &dialog.m_list);

    // A second exchange keeps the binding; a second holder cannot take it.
    EXPECT_TRUE(dialog.UpdateData(true));
    EXPECT_TRUE(dialog.m_bound);
    EXPECT_EQ(CWnd::FromSubclassed(dialog.m_list.m_hWnd), &dialog.m_list);
    CWnd other;
    // A window already subclassed by one holder cannot be taken by another.
    EXPECT_FALSE(other.SubclassWindow(dialog.m_list.m_hWnd));
    dialog.DestroyWindow();
}

TEST(DataExchange, MissingControlIsReported) {
    struct MissingDialog : CDialog {
        MissingDialog() : CDialog(IDD_TEST_DIALOG) {}
        // No control has ID 4321, so the exchange reports failure and the holder stays without a
        // handle.
        void DoDataExchange(CDataExchange* pDX) override { bound = DDX_Control(pDX, 4321, holder); }
        CWnd holder;
        // Starts true, so a false value proves that the exchange ran and assigned it.
        bool bound = true;
    } dialog;
    ASSERT_TRUE(dialog.Create());
    EXPECT_FALSE(dialog.bound);
    EXPECT_EQ(dialog.holder.m_hWnd, nullptr);
    dialog.DestroyWindow();
}

TEST(SubclassedControl, ItsTableSeesItsMessagesAndTheRestReachTheControl) {
    BindingDialog dialog;
    ASSERT_TRUE(dialog.Create());
    HWND list = dialog.m_list.m_hWnd;

    HGLOBAL drop = MakeDrop({"C:\\in\\a.htm", "C:\\in\\b.html"});
    ::SendMessageA(list, WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
    ::GlobalFree(drop);
    EXPECT_EQ(dialog.m_list.m_dropped,
              (std::vector<std::string>{"C:\\in\\a.htm", "C:\\in\\b.html"}));

    EXPECT_EQ(::SendMessageA(list, kPingMessage, 21, 0), 42);

    // List-view messages pass to the control's own procedure.
    EXPECT_EQ(dialog.m_list.InsertColumn(0, "Files"), 0);
    EXPECT_EQ(dialog.m_list.InsertItem(0, "first", 0), 0);
    // Sent directly to the control: the list-view's own procedure answers, counting the one item.
    EXPECT_EQ(::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 1);
    EXPECT_STREQ(dialog.m_list.GetRuntimeClassName(), "DropList");
    dialog.DestroyWindow();
}

TEST(SubclassedControl, HolderForgetsADestroyedControlAndCanBindAgain) {
    BindingDialog dialog;
    ASSERT_TRUE(dialog.Create());
    HWND first = dialog.m_list.m_hWnd;
    // Destroying the dialog destroys the child list, and the holder clears its handle.
    dialog.DestroyWindow();
    EXPECT_FALSE(::IsWindow(first));
    EXPECT_EQ(dialog.m_list.m_hWnd, nullptr);
    EXPECT_EQ(dialog.m_hWnd, nullptr);

    // The new creation runs the exchange again and binds the holder to the new control.
    ASSERT_TRUE(dialog.Create());
    EXPECT_TRUE(dialog.m_bound);
    EXPECT_EQ(dialog.m_list.m_hWnd, dialog.GetDlgItem(IDC_TEST_LIST));
    dialog.DestroyWindow();
}

TEST(SubclassedControl, UnsubclassingGivesTheOriginalProcedureBack) {
    BindingDialog dialog;
    ASSERT_TRUE(dialog.Create());
    HWND list = dialog.m_list.m_hWnd;
    // Returns the handle and restores the control's original procedure.
    EXPECT_EQ(dialog.m_list.UnsubclassWindow(), list);
    EXPECT_EQ(CWnd::FromSubclassed(list), nullptr);
    // The holder's table no longer sees the control's messages.
    EXPECT_EQ(::SendMessageA(list, kPingMessage, 21, 0), 0);
    dialog.DestroyWindow();
}

// --- F1 and the Help command ---

struct HelpCase {
    const char* name;
    bool shiftHeld;
    bool requestInMainWindow; // else in a second dialog, like an about box
    std::size_t expectedHelpCalls;
};

class HelpRequest : public testing::TestWithParam<HelpCase> {};

// No call-recording fixture is used here, so g_calls stays null and the dialogs' handlers record
// nothing. Only the help calls and message boxes in the fake are checked.
TEST_P(HelpRequest, DefaultHandlingSendsTheHelpCommandToTheMainWindow) {
    const HelpCase& c = GetParam();
    FakePlatformServices fake;
    ScopedPlatformServices use(fake);
    TestApp app;
    app.EnableHtmlHelp();
    app.m_helpTopic = "tests.chm::/index.htm";
    RoutingDialog mainDialog;
    RoutingDialog aboutBox;
    ASSERT_TRUE(mainDialog.Create());
    ASSERT_TRUE(aboutBox.Create());
    // Making mainDialog the main window is what lets the expected owner be mainDialog even when
    // the request comes from the about box.
    app.m_pMainWnd = &mainDialog;

    BYTE keys[256];
    ::GetKeyboardState(keys);
    BYTE saved = keys[VK_SHIFT];
    // The high bit marks a key as down; only the Shift byte is changed, and it is restored right
    // after the message so later tests see the old state.
    keys[VK_SHIFT] = c.shiftHeld ? 0x80 : 0;
    ::SetKeyboardState(keys);

    HELPINFO info = {};
    info.cbSize = sizeof info;
    info.iContextType = HELPINFO_WINDOW;
    HWND target = c.requestInMainWindow ? mainDialog.m_hWnd : aboutBox.m_hWnd;
    ::SendMessageA(target, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));

    keys[VK_SHIFT] = saved;
    ::SetKeyboardState(keys);

    // One help call without Shift and none with it, and no message box in either case.
    ASSERT_EQ(fake.helpCalls.size(), c.expectedHelpCalls);
    if (c.expectedHelpCalls > 0) {
        EXPECT_EQ(fake.helpCalls[0].topic, "tests.chm::/index.htm");
        EXPECT_EQ(fake.helpCalls[0].helpFile, app.m_helpFilePath);
        EXPECT_EQ(fake.helpCalls[0].owner, mainDialog.m_hWnd);
    }
    EXPECT_TRUE(fake.messageBoxes.empty());
    aboutBox.DestroyWindow();
    mainDialog.DestroyWindow();
}

INSTANTIATE_TEST_SUITE_P(Keys, HelpRequest,
                         testing::Values(HelpCase{"InTheMainWindow", false, true, 1},
                                         HelpCase{"InASecondDialog", false, false, 1},
                                         HelpCase{"WithShiftHeld", true, true, 0}),
                         [](const testing::TestParamInfo<HelpCase>& row) {
                             return std::string(row.param.name);
                         });

// --- behaviours a dialog turns on ---

class OptionDialog : public CDialog {
public:
    // Each flag turns on one behaviour, so the rows can test each alone and neither.
    OptionDialog(bool routeCommands, bool keepWaitCursor) : CDialog(IDD_TEST_DIALOG) {
        m_bRouteCommandsToApp = routeCommands;
        m_bKeepWaitCursor = keepWaitCursor;
    }
};

struct OptionCase {
    const char* name;
    bool routeCommands;
    bool keepWaitCursor;
    std::vector<std::string> expectedCalls; // after the application's command
    bool expectedWaitCursor;                // after WM_SETCURSOR under a wait cursor
};

class DialogOptions : public testing::TestWithParam<OptionCase> {};

// Sets g_calls itself since it has no DialogTest fixture, and creates a TestApp so routed commands
// have a table to reach.
TEST_P(DialogOptions, OnlyTheBehavioursTheDialogTurnsOnHappen) {
    const OptionCase& c = GetParam();
    std::vector<std::string> calls;
    g_calls = &calls;
    TestApp app;
    OptionDialog dialog(c.routeCommands, c.keepWaitCursor);
    ASSERT_TRUE(dialog.Create());

    ::SendMessageA(dialog.m_hWnd, WM_COMMAND, kAppCommand, 0);
    EXPECT_EQ(calls, c.expectedCalls);

    const HCURSOR wait = ::LoadCursorA(nullptr, IDC_WAIT);
    {
        // Shows the wait cursor for this scope; the arrow set next mimics another window changing
        // the cursor meanwhile.
        CWaitCursor busy;
        // The mouse moves over the dialog after something else set the arrow.
        ::SetCursor(::LoadCursorA(nullptr, IDC_ARROW));
        ::SendMessageA(dialog.m_hWnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(dialog.m_hWnd),
                       MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        // Only a dialog that keeps the wait cursor puts the hourglass back in answer to
        // WM_SETCURSOR.
        EXPECT_EQ(::GetCursor() == wait, c.expectedWaitCursor);
    }
    // Without a wait cursor the dialog never forces the hourglass.
    ::SetCursor(::LoadCursorA(nullptr, IDC_ARROW));
    ::SendMessageA(dialog.m_hWnd, WM_SETCURSOR, reinterpret_cast<WPARAM>(dialog.m_hWnd),
                   MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_NE(::GetCursor(), wait);

    dialog.DestroyWindow();
    g_calls = nullptr;
}

// Both flags together form no row; each row turns on at most one of them.
INSTANTIATE_TEST_SUITE_P(
    Settings, DialogOptions,
    testing::Values(OptionCase{"Neither", false, false, {}, false},
                    OptionCase{"RouteCommands", true, false, {"app command"}, false},
                    OptionCase{"KeepWaitCursor", false, true, {}, true}),
    [](const testing::TestParamInfo<OptionCase>& row) { return std::string(row.param.name); });

} // namespace
