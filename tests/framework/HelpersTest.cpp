// Helpers that know the executable, the message box, help, the Open file
// buffer, folder enumeration, the wait cursor and the application object.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "FakePlatformServices.h"
#include "Framework.h"
#include "FrameworkTestResources.h"
#include "TestFiles.h"
#include "TestText.h"

namespace {

// --- the executable's names ---

TEST(Executable, TitleIsTheFileNameWithoutExtension) {
    // The title comes from the running executable's own path, so these checks hold only while the
    // test binary is named framework_tests.exe.
    EXPECT_EQ(GetExecutableTitle(), "framework_tests");
    std::string path = GetExecutablePath();
    // The suffix compared below is 20 characters: a backslash, the 15-character name and .exe. The
    // path must be longer than that for substr to be valid, and Lower makes the comparison ignore
    // letter case.
    ASSERT_GT(path.size(), 20u);
    EXPECT_EQ(Lower(path.substr(path.size() - 20)), "\\framework_tests.exe");
}

TEST(Application, HelpFileIsNamedAfterTheExecutable) {
    // Constructing a CWinApp makes it the object AfxGetApp returns, so it must outlive every check
    // that uses it.
    CWinApp app;
    EXPECT_EQ(AfxGetApp(), &app);
    // The default help path swaps the executable's extension for .CHM, so framework_tests.exe
    // becomes framework_tests.CHM in the same folder. HTML Help stays disabled until
    // EnableHtmlHelp is called.
    EXPECT_EQ(app.m_helpFilePath,
              ReplaceExtension(GetExecutablePath(), ".CHM", SystemPathSyntax()));
    EXPECT_FALSE(app.IsHtmlHelpEnabled());
    app.EnableHtmlHelp();
    EXPECT_TRUE(app.IsHtmlHelpEnabled());
}

TEST(Application, OnlyTheFirstObjectIsTheApplication) {
    {
        CWinApp first;
        // Only the first live object registers, and the second leaves AfxGetApp unchanged. Once
        // both are destroyed at the end of the block, AfxGetApp is null again.
        CWinApp second;
        EXPECT_EQ(AfxGetApp(), &first);
    }
    EXPECT_EQ(AfxGetApp(), nullptr);
}

// Records the order of the two lifecycle calls in m_calls. When init is true, InitInstance posts a
// quit message with code 7 before returning, so the message loop that AfxWinMain runs next ends at
// once with that code.
class ScriptedApp : public CWinApp {
public:
    explicit ScriptedApp(bool init) : m_init(init) {}
    bool InitInstance() override {
        m_calls += "init ";
        // Posted before returning because nothing else in the test ends the loop. The quit message
        // waits in this thread's queue until the loop reads it.
        if (m_init)
            ::PostQuitMessage(7);
        return m_init;
    }
    int ExitInstance() override {
        m_calls += "exit";
        // Chains to the base so its exit handling still runs after the call is recorded.
        return CWinApp::ExitInstance();
    }
    std::string m_calls;

private:
    bool m_init;
};

TEST(Application, FailedInitialisationEndsWithoutAMessageLoop) {
    ScriptedApp app(false);
    // When InitInstance returns false, AfxWinMain still calls ExitInstance but runs no loop, and
    // it returns 0.
    EXPECT_EQ(AfxWinMain(), 0);
    EXPECT_EQ(app.m_calls, "init exit");
}

TEST(Application, SuccessfulInitialisationRunsTheLoopUntilQuit) {
    ScriptedApp app(true);
    // The result is the code passed to PostQuitMessage, 7.
    EXPECT_EQ(AfxWinMain(), 7);
    EXPECT_EQ(app.m_calls, "init exit");
}

TEST(Application, NoApplicationObjectIsAFailure) {
    // This test relies on no CWinApp surviving from an earlier test. Without an application
    // object, AfxWinMain returns 1.
    ASSERT_EQ(AfxGetApp(), nullptr);
    EXPECT_EQ(AfxWinMain(), 1);
}

// --- message box ---

struct MessageBoxCase {
    // One row: the button style the caller asks for, and the full type the box must receive once
    // the icon is forced.
    const char* name;
    UINT requested;
    UINT expectedType;
};

class MessageBoxTable : public testing::TestWithParam<MessageBoxCase> {};

TEST_P(MessageBoxTable, CaptionIsTheExecutableAndTheIconAnExclamation) {
    const MessageBoxCase& c = GetParam();
    FakePlatformServices fake;
    // While this object lives, AfxMessageBox goes to the fake instead of the system. No window
    // appears, and each box is recorded.
    ScopedPlatformServices use(fake);
    // Scripted answers are used in order; this one makes the box report Yes.
    fake.messageBoxAnswers.push_back(IDYES);
    EXPECT_EQ(AfxMessageBox("Can not open file!", c.requested, MB_ICONEXCLAMATION), IDYES);
    ASSERT_EQ(fake.messageBoxes.size(), 1u);
    EXPECT_EQ(fake.messageBoxes[0].text, "Can not open file!");
    EXPECT_EQ(fake.messageBoxes[0].caption, "framework_tests");
    EXPECT_EQ(fake.messageBoxes[0].type, c.expectedType);
}

// Any icon bits in the requested style are dropped in favour of the icon argument. For example,
// MB_YESNO | MB_ICONQUESTION reaches the box as MB_YESNO | MB_ICONEXCLAMATION. The lambda names
// each generated test after its row.
INSTANTIATE_TEST_SUITE_P(
    Buttons, MessageBoxTable,
    testing::Values(MessageBoxCase{"Ok", MB_OK, MB_OK | MB_ICONEXCLAMATION},
                    MessageBoxCase{"YesNo", MB_YESNO, MB_YESNO | MB_ICONEXCLAMATION},
                    MessageBoxCase{"QuestionIconIsReplaced", MB_YESNO | MB_ICONQUESTION,
                                   MB_YESNO | MB_ICONEXCLAMATION},
                    MessageBoxCase{"InformationIconIsReplaced", MB_OK | MB_ICONINFORMATION,
                                   MB_OK | MB_ICONEXCLAMATION}),
    [](const testing::TestParamInfo<MessageBoxCase>& row) { return std::string(row.param.name); });

TEST(MessageBox, IsOwnedByTheMainWindow) {
    FakePlatformServices fake;
    ScopedPlatformServices use(fake);
    CWinApp app;
    CDialog dialog(IDD_TEST_DIALOG);
    ASSERT_TRUE(dialog.Create());
    // Setting m_pMainWnd makes the dialog the owner of later boxes. It is reset before the dialog
    // is destroyed so the application never keeps a pointer to a dead window.
    app.m_pMainWnd = &dialog;
    AfxMessageBox("Please input output path!", MB_OK, MB_ICONEXCLAMATION);
    ASSERT_EQ(fake.messageBoxes.size(), 1u);
    EXPECT_EQ(fake.messageBoxes[0].owner, dialog.m_hWnd);
    app.m_pMainWnd = nullptr;
    dialog.DestroyWindow();
}

TEST(MessageBox, UnscriptedAnswersAreOkAndNo) {
    FakePlatformServices fake;
    ScopedPlatformServices use(fake);
    // With no scripted answers, the fake replies IDOK for MB_OK and IDNO for MB_YESNO.
    EXPECT_EQ(AfxMessageBox("a", MB_OK, MB_ICONEXCLAMATION), IDOK);
    EXPECT_EQ(AfxMessageBox("b", MB_YESNO, MB_ICONEXCLAMATION), IDNO);
}

// --- help ---

struct HelpCase {
    // withApplication creates a CWinApp, htmlHelpEnabled calls EnableHtmlHelp, and helpOpens is
    // the fake's reply. The last two fields are the expected number of help service calls and
    // whether the failure box appears.
    const char* name;
    bool withApplication;
    bool htmlHelpEnabled;
    bool helpOpens;
    std::size_t expectedHelpCalls;
    bool expectedFailureMessage;
};

class HtmlHelpTable : public testing::TestWithParam<HelpCase> {};

TEST_P(HtmlHelpTable, ShowsTheTopicOrSaysItFailed) {
    const HelpCase& c = GetParam();
    FakePlatformServices fake;
    ScopedPlatformServices use(fake);
    // The fake's answer to each help request; false stands for a help viewer that fails to open.
    fake.helpOpens = c.helpOpens;
    std::unique_ptr<CWinApp> app;
    if (c.withApplication) {
        app = std::make_unique<CWinApp>();
        // The failure text and icon come from the application object. That is why the row without
        // one expects no box even though nothing checks whether help opened.
        app->m_helpFailureMessage = "Failed to launch help.";
        app->m_helpFailureIcon = MB_ICONEXCLAMATION;
        if (c.htmlHelpEnabled)
            app->EnableHtmlHelp();
    }

    // A null owner. The topic string must reach the service unchanged.
    bool shown = AfxHtmlHelp(nullptr, "tests.chm::/index.htm");

    // Help counts as shown only when the service was asked and it reported success.
    EXPECT_EQ(shown, c.expectedHelpCalls > 0 && c.helpOpens);
    ASSERT_EQ(fake.helpCalls.size(), c.expectedHelpCalls);
    if (!fake.helpCalls.empty()) {
        // In every row that reaches the service, the help file is the executable-based .CHM path.
        // This includes the row with no application object.
        EXPECT_EQ(fake.helpCalls[0].helpFile,
                  ReplaceExtension(GetExecutablePath(), ".CHM", SystemPathSyntax()));
        EXPECT_EQ(fake.helpCalls[0].topic, "tests.chm::/index.htm");
    }
    if (c.expectedFailureMessage) {
        ASSERT_EQ(fake.messageBoxes.size(), 1u);
        EXPECT_EQ(fake.messageBoxes[0].text, "Failed to launch help.");
        EXPECT_EQ(fake.messageBoxes[0].type, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
    } else {
        EXPECT_TRUE(fake.messageBoxes.empty());
    }
}

// Opens: the service is called once and nothing else happens. DoesNotOpen: the call fails and the
// failure box follows. HtmlHelpNotSelected: the service is never asked and the box appears.
// WithoutApplication: the service is still asked.
INSTANTIATE_TEST_SUITE_P(
    Cases, HtmlHelpTable,
    testing::Values(HelpCase{"Opens", true, true, true, 1, false},
                    HelpCase{"DoesNotOpen", true, true, false, 1, true},
                    HelpCase{"HtmlHelpNotSelected", true, false, true, 0, true},
                    HelpCase{"WithoutApplication", false, false, true, 1, false}),
    [](const testing::TestParamInfo<HelpCase>& row) { return std::string(row.param.name); });

// --- the Open file dialog's buffer ---

struct SplitCase {
    const char* name;
    std::string buffer; // with its '\0's
    // Index in buffer where the first file name starts.
    WORD fileOffset;
    std::vector<std::string> expected;
};

class SplitOpenFileBufferTable : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitOpenFileBufferTable, GivesFullPathsInTheDialogsOrder) {
    const SplitCase& c = GetParam();
    // The buffer's size is passed explicitly, so splitting stops at the end of the buffer even
    // when the closing terminators are missing.
    EXPECT_EQ(SplitOpenFileBuffer(c.buffer.data(), c.buffer.size(), c.fileOffset), c.expected);
}

using namespace std::string_literals;

INSTANTIATE_TEST_SUITE_P(
    Shapes, SplitOpenFileBufferTable,
    testing::Values(
        SplitCase{"OneName", "Z:\\work\\in\\one.htm\0\0"s, 12, {"Z:\\work\\in\\one.htm"}},
        SplitCase{"SeveralNames",
                  "Z:\\work\\in\0two.htm\0one.htm\0three.html\0\0"s,
                  11,
                  {"Z:\\work\\in\\two.htm", "Z:\\work\\in\\one.htm", "Z:\\work\\in\\three.html"}},
        SplitCase{"SeveralNamesInARoot", "C:\\\0a.htm\0b.htm\0\0"s, 4, {"C:\\a.htm", "C:\\b.htm"}},
        SplitCase{"OneNameInARoot", "C:\\a.htm\0\0"s, 3, {"C:\\a.htm"}},
        SplitCase{"NameWithSpaces", "C:\\My Docs\0a b.htm\0\0"s, 11, {"C:\\My Docs\\a b.htm"}},
        SplitCase{"Empty", "\0\0"s, 0, {}},
        // A buffer filled to its end without terminators stops at its size.
        SplitCase{
            "UnterminatedFolderList", "C:\\d\0a.htm\0b.h"s, 5, {"C:\\d\\a.htm", "C:\\d\\b.h"}},
        SplitCase{"UnterminatedSinglePath", "C:\\d\\a.htm"s, 5, {"C:\\d\\a.htm"}}),
    [](const testing::TestParamInfo<SplitCase>& row) { return std::string(row.param.name); });

struct FilterCase {
    const char* name;
    const char* filter;
    std::string expected;
};

class FilterTable : public testing::TestWithParam<FilterCase> {};

// Each bar becomes a '\0' and the result ends in a double '\0'. A trailing || and a missing one
// give the same ending, and a null filter gives just the two terminators.
TEST_P(FilterTable, BarsBecomeTerminators) {
    EXPECT_EQ(MakeFilterString(GetParam().filter), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Filters, FilterTable,
    testing::Values(FilterCase{"TwoPairs",
                               "HTML File (*.htm;*.html)|*.htm;*.html|All Files (*.*)|*.*||",
                               "HTML File (*.htm;*.html)\0*.htm;*.html\0All Files (*.*)\0*.*\0\0"s},
                    FilterCase{"WithoutFinalBars", "Text|*.txt", "Text\0*.txt\0\0"s},
                    FilterCase{"Null", nullptr, "\0\0"s}),
    [](const testing::TestParamInfo<FilterCase>& row) { return std::string(row.param.name); });

TEST(FileDialog, AsksTheServicesWithItsRequest) {
    FakePlatformServices fake;
    ScopedPlatformServices use(fake);
    const char* filter = "HTML File (*.htm;*.html)|*.htm;*.html|All Files (*.*)|*.*||";
    // An arbitrary handle value: the fake only records it, so no real window is needed.
    HWND owner = reinterpret_cast<HWND>(0x1234);
    CFileDialog dialog(filter, OFN_ALLOWMULTISELECT | OFN_HIDEREADONLY, owner, 260000);

    // The fake hands this list back as the user's choice, and this DoModal call uses it up.
    fake.openFileAnswers.push_back(std::vector<std::string>{"C:\\a.htm", "C:\\b.htm"});
    EXPECT_EQ(dialog.DoModal(), IDOK);
    EXPECT_EQ(dialog.GetPathNames(), (std::vector<std::string>{"C:\\a.htm", "C:\\b.htm"}));
    ASSERT_EQ(fake.openFileCalls.size(), 1u);
    const FakePlatformServices::OpenFileCall& call = fake.openFileCalls[0];
    EXPECT_EQ(call.owner, owner);
    EXPECT_EQ(call.filter, filter);
    // The first filter pair is preselected; the index counts from 1.
    EXPECT_EQ(call.filterIndex, 1);
    // OFN_EXPLORER is added to the flags the caller gave.
    EXPECT_EQ(call.flags,
              static_cast<DWORD>(OFN_ALLOWMULTISELECT | OFN_HIDEREADONLY | OFN_EXPLORER));
    EXPECT_EQ(call.bufferSize, 260000u);

    EXPECT_EQ(dialog.DoModal(), IDCANCEL); // nothing scripted: cancelled
    // A cancelled run also clears the paths left from the previous one.
    EXPECT_TRUE(dialog.GetPathNames().empty());
}

// --- folder enumeration ---

std::vector<std::string> FindAll(const std::string& pattern) {
    // Collects each match's full path. The list is sorted so the comparison does not depend on the
    // order the file system reports entries in.
    std::vector<std::string> found;
    CFileFind find;
    // FindFile starts the search and reports whether there is a first match, and each FindNext
    // moves on. The body therefore sees every match once.
    for (bool more = find.FindFile(pattern.c_str()); more; more = find.FindNext())
        found.push_back(find.GetFilePath());
    std::sort(found.begin(), found.end());
    return found;
}

TEST(FileFind, FindsMatchingFilesAndFoldersWithFullPaths) {
    TempFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    const std::string a = folder / "a.htm";
    // An upper-case name that must still match *.htm*.
    const std::string b = folder / "B.HTML";
    const std::string sub = folder / "sub.htm";
    WriteFileBytes(a, "x");
    WriteFileBytes(b, "x");
    // c.txt does not match the pattern, and the inner file lies in a subfolder the search does not
    // enter. So neither may appear.
    WriteFileBytes(folder / "c.txt", "x");
    // A folder whose name matches is reported like a file.
    MakeFolder(sub);
    WriteFileBytes(folder / "sub.htm\\inner.htm", "x");

    std::vector<std::string> expected = {a, b, sub};
    std::sort(expected.begin(), expected.end());
    // The trailing * lets the pattern cover both .htm and .html.
    EXPECT_EQ(FindAll(folder.Path() + "\\*.htm*"), expected);
    EXPECT_TRUE(FindAll(folder.Path() + "\\*.xyz").empty());
}

TEST(FileFind, PatternOfMaxPathBytesFailsAtOnce) {
    TempFolder folder;
    std::string base = folder.Path() + "\\";
    // Padding with 'n's makes the pattern exactly MAX_PATH long, and the 6 leaves room for *.htm*.
    // For example, a 30-character base gets 224 'n's: 30 + 224 + 6 = 260.
    std::string pattern = base + std::string(MAX_PATH - base.size() - 6, 'n') + "*.htm*";
    ASSERT_EQ(pattern.size(), static_cast<std::size_t>(MAX_PATH));
    CFileFind find;
    // A pattern of MAX_PATH characters fails at once. FindNext after that failed start also
    // reports nothing more.
    EXPECT_FALSE(find.FindFile(pattern.c_str()));
    EXPECT_FALSE(find.FindNext());
}

TEST(FileFind, DotsAndFoldersAreReported) {
    TempFolder folder;
    MakeFolder(folder / "d");
    CFileFind find;
    int dots = 0;
    int folders = 0;
    for (bool more = find.FindFile((folder.Path() + "\\*").c_str()); more; more = find.FindNext()) {
        dots += find.IsDots() ? 1 : 0;
        folders += find.IsDirectory() && !find.IsDots() ? 1 : 0;
    }
    // Both the . and .. entries are reported and recognised by IsDots; d is the only real
    // subfolder.
    EXPECT_EQ(dots, 2);
    EXPECT_EQ(folders, 1);
}

// --- window placement ---

// A hidden pop-up window of `width` x `height` at (x, y), destroyed with the holder.
class PopUp {
public:
    // Creates a STATIC window without WS_VISIBLE, so nothing shows on screen. Its handle is lent
    // to a CWnd so that framework methods can act on it.
    PopUp(int x, int y, int width, int height)
        : m_hWnd(::CreateWindowExA(0, "STATIC", "", WS_POPUP, x, y, width, height, nullptr, nullptr,
                                   ::GetModuleHandleA(nullptr), nullptr)) {
        m_wnd.m_hWnd = m_hWnd;
    }
    ~PopUp() {
        // The borrowed handle is detached from m_wnd before the window is destroyed, so the CWnd
        // never refers to a destroyed window.
        m_wnd.m_hWnd = nullptr;
        ::DestroyWindow(m_hWnd);
    }
    // Copying is deleted so that two holders never destroy the same window.
    PopUp(const PopUp&) = delete;
    PopUp& operator=(const PopUp&) = delete;

    HWND m_hWnd;
    CWnd m_wnd;
};

// Returns the work area of the monitor nearest the window, the rectangle CenterWindow must keep
// windows inside.
RECT WorkArea(HWND window) {
    MONITORINFO monitor = {};
    // GetMonitorInfoA needs cbSize set before it fills the structure.
    monitor.cbSize = sizeof monitor;
    ::GetMonitorInfoA(::MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor);
    return monitor.rcWork;
}

TEST(CenterWindow, CentresOnTheWorkAreaOrOverAWindowAndStaysOnTheWorkArea) {
    PopUp probe(0, 0, 10, 10);
    const RECT area = WorkArea(probe.m_hWnd);
    const int areaWidth = area.right - area.left;
    const int areaHeight = area.bottom - area.top;
    struct Case {
        const char* name;
        SIZE window;
        bool overOwner;
        RECT owner; // when overOwner
        POINT expectedTopLeft;
    };
    // Over a window: the owner spans (100,100) to (400,300) on the work area, so its centre is
    // (250,200), and a 100x60 window centred there starts at (200,170). In the corners, a 300x200
    // window centred on a 100x100 owner would leave the work area, so it is pushed back against
    // that edge.
    const Case cases[] = {
        {"on the work area",
         {200, 100},
         false,
         {},
         {area.left + (areaWidth - 200) / 2, area.top + (areaHeight - 100) / 2}},
        {"over a window",
         {100, 60},
         true,
         {area.left + 100, area.top + 100, area.left + 400, area.top + 300},
         {area.left + 200, area.top + 170}},
        {"over a window in the corner",
         {300, 200},
         true,
         {area.left, area.top, area.left + 100, area.top + 100},
         {area.left, area.top}},
        {"over a window at the far corner",
         {300, 200},
         true,
         {area.right - 100, area.bottom - 100, area.right, area.bottom},
         {area.right - 300, area.bottom - 200}},
        {"larger than the work area",
         {areaWidth + 50, areaHeight + 50},
         false,
         {},
         {area.left, area.top}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each window starts at (5,5), and CenterWindow must move it from there.
        PopUp window(5, 5, c.window.cx, c.window.cy);
        // The owner is created for every row. Rows that don't use it have an all-zero rectangle,
        // which gives a zero-size window.
        PopUp owner(c.owner.left, c.owner.top, c.owner.right - c.owner.left,
                    c.owner.bottom - c.owner.top);
        // A null argument centres on the work area instead of on a window.
        window.m_wnd.CenterWindow(c.overOwner ? owner.m_hWnd : nullptr);
        RECT placed = {};
        ::GetWindowRect(window.m_hWnd, &placed);
        EXPECT_EQ(placed.left, c.expectedTopLeft.x);
        EXPECT_EQ(placed.top, c.expectedTopLeft.y);
        // Only the position may change; the size must stay as created.
        EXPECT_EQ(placed.right - placed.left, c.window.cx);
        EXPECT_EQ(placed.bottom - placed.top, c.window.cy);
    }
}

// --- wait cursor ---

TEST(WaitCursor, NestedUsesCountAndUnbalancedEndsAreIgnored) {
    // The depth is one process-wide count, so the test needs it to start at zero.
    ASSERT_EQ(WaitCursorDepth(), 0);
    {
        CWaitCursor outer;
        EXPECT_EQ(WaitCursorDepth(), 1);
        {
            CWaitCursor inner;
            EXPECT_EQ(WaitCursorDepth(), 2);
            // While any wait cursor is live, the current cursor is the system's wait cursor.
            EXPECT_EQ(::GetCursor(), ::LoadCursorA(nullptr, IDC_WAIT));
        }
        EXPECT_EQ(WaitCursorDepth(), 1);
    }
    EXPECT_EQ(WaitCursorDepth(), 0);
    // An extra EndWaitCursor at depth 0 leaves the count at zero rather than taking it below.
    EndWaitCursor();
    EXPECT_EQ(WaitCursorDepth(), 0);
}

} // namespace
