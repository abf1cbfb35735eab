// The real Morvane.exe as its user meets it: the main window after start,
// adding tasks by drop and through the Open dialog, converting in both
// output modes, its messages, and the ways to end it. Each scenario starts
// a fresh process and drives it from outside.

#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "E2eSupport.h"
#include "HtmlTextConverter.h"
#include "TaskState.h"
#include "TestFiles.h"
#include "resource.h"

namespace {

// Pages whose text shows the engine's main rules: blank lines, line
// breaks, skipped script and style, references, preformatted text, block
// tags that keep words apart, bytes above 0x7F.
const char kPageA[] =
    "<html><head><title>T</title></head><body><p>Hello  world</p><br>Line&nbsp;two &amp; "
    "more; end</body></html>";
const char kPageB[] = "<h1>Head</h1>\r\n<script>x='<br>'</script><pre>a  b\r\nc</pre>d  e\xe9";
const char kPageC[] =
    "<style>p{}</style><ul><li>one<li>two</ul><table><tr><td>x</td><td>y</td></tr></table>";

struct Input {
    const char* name;
    const char* html;
    const char* textName; // the name of its text file
    const char* shows;    // a piece of that text, written out here
};
const Input kInputs[] = {
    {"a.htm", kPageA, "a.txt", "Hello world\r\nLine two & more; end"},
    {"b.page.html", kPageB, "b.page.txt", "a  b\r\nc d e\xe9"},
    {"c.HTM", kPageC, "c.txt", "two x y\r\n"},
};

// Writes the three inputs into `folder`; returns their full paths.
std::vector<std::string> WriteInputs(const TempFolder& folder) {
    std::vector<std::string> paths;
    for (const Input& input : kInputs) {
        WriteFileBytes(folder / input.name, input.html);
        paths.push_back(folder / input.name);
    }
    return paths;
}

// The kind of a button or picture control, from its style.
std::string ControlKind(HWND control) {
    const LONG style = ::GetWindowLongA(control, GWL_STYLE);
    if (ClassNameOf(control) == "Static")
        return (style & SS_TYPEMASK) == SS_BITMAP ? "bitmap" : "other";
    switch (style & BS_TYPEMASK) {
    case BS_PUSHBUTTON:
    case BS_DEFPUSHBUTTON:
        return "push";
    case BS_AUTORADIOBUTTON:
        return "auto radio";
    case BS_GROUPBOX:
        return "group";
    default:
        return "other";
    }
}

struct ChildControls {
    HWND dialog;
    std::vector<HWND> controls;
};

BOOL CALLBACK CollectChild(HWND window, LPARAM parameter) {
    auto* found = reinterpret_cast<ChildControls*>(parameter);
    if (::GetParent(window) == found->dialog)
        found->controls.push_back(window);
    return TRUE;
}

TEST(MainWindow, StartsWithItsControlsAnEmptyListAndTheFocusOnExit) {
    MorvaneProcess morvane(MorvaneExe());
    ASSERT_EQ(morvane.Start(), "");

    struct Control {
        int id;
        const char* className;
        const char* kind; // button or picture kind, or "" for other classes
        const char* text; // kNonEmpty, kAnyText or the text itself
    };
    // The enhanced-editions button's wording is free; the picture's text
    // names its bitmap resource.
    static const char kNonEmpty[] = "(not empty)";
    static const char kAnyText[] = "(any)";
    // In tab order, as the user tabs through them.
    const Control expected[] = {
        {IDCANCEL, "Button", "push", "E&xit"},
        {ID_HELP, "Button", "push", "&Help"},
        {IDC_TASK_LIST, "SysListView32", "", ""},
        {IDC_ADD_TASK, "Button", "push", "&Add Task ->"},
        {IDC_DELETE_TASK, "Button", "push", "&Delete Task"},
        {IDC_CONVERT, "Button", "push", "&Convert"},
        {IDC_CONVERT_ALL, "Button", "push", "C&onvert All"},
        {IDC_ABOUT, "Button", "push", "A&bout"},
        {IDC_HOME_PAGE, "Button", "push", "Home &Page"},
        {IDC_STATIC, "Button", "group", "Output To:"},
        {IDC_SAME_FOLDER, "Button", "auto radio", "Same Folder as Original"},
        {IDC_FOLDER, "Button", "auto radio", "Folder:"},
        {IDC_OUTPUT_FOLDER, "Edit", "", ""},
        {IDC_BROWSE_OUTPUT, "Button", "push", "..."},
        {IDC_LOGO, "Static", "bitmap", kAnyText},
        {IDC_STATIC, "Button", "group", "Get Enhanced Edition"},
        {IDC_ENHANCED, "Button", "push", kNonEmpty},
    };
    ChildControls found = {morvane.Dialog(), {}};
    ::EnumChildWindows(morvane.Dialog(), &CollectChild, reinterpret_cast<LPARAM>(&found));
    ASSERT_EQ(found.controls.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const Control& want = expected[i];
        HWND control = found.controls[i];
        SCOPED_TRACE("control " + std::to_string(i) + ", id " + std::to_string(want.id));
        EXPECT_EQ(::GetDlgCtrlID(control), want.id);
        EXPECT_EQ(ClassNameOf(control), want.className);
        if (*want.kind != '\0') {
            EXPECT_EQ(ControlKind(control), want.kind);
        }
        if (want.text == kNonEmpty) {
            EXPECT_NE(WindowTextOf(control), "");
        } else if (want.text != kAnyText) {
            EXPECT_EQ(WindowTextOf(control), want.text);
        }
    }

    // The list: empty, one column "HTML files", full-row selection, and a
    // drop target.
    EXPECT_EQ(morvane.ItemCount(), 0);
    EXPECT_EQ(morvane.ColumnCount(), 1);
    EXPECT_EQ(morvane.ColumnHeading(0), "HTML files");
    HWND list = morvane.Control(IDC_TASK_LIST);
    EXPECT_EQ(SendWithin(list, LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0) & LVS_EX_FULLROWSELECT,
              LVS_EX_FULLROWSELECT);
    EXPECT_NE(::GetWindowLongA(list, GWL_EXSTYLE) & WS_EX_ACCEPTFILES, 0);

    // Output mode and folder.
    EXPECT_EQ(SendWithin(morvane.Control(IDC_SAME_FOLDER), BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendWithin(morvane.Control(IDC_FOLDER), BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(WindowTextOf(morvane.Control(IDC_OUTPUT_FOLDER)), "");

    // The first tab stop has the focus, so Enter or Space ends the program.
    ASSERT_TRUE(morvane.Activate());
    EXPECT_EQ(morvane.FocusedWindow(), morvane.Control(IDCANCEL));
}

// The system menu's last entry, "&About Morvane...", opens the about box.
// Up from the menu's top wraps round to the last entry. (Wine's system menu
// has an "About Wine" entry of its own, so the mnemonic "a" is ambiguous.)
TEST(MainWindow, SystemMenuOpensTheAboutBox) {
    MorvaneProcess morvane(MorvaneExe());
    ASSERT_EQ(morvane.Start(), "");

    std::vector<SeenWindow> seen;
    // Alt+Space opens the system menu.
    ASSERT_TRUE(morvane.Send(
        morvane.Dialog(), WM_SYSCOMMAND, SC_KEYMENU, ' ',
        [](const SeenWindow& window) {
            if (window.className == "#32768") {
                PostKey(window.window, VK_UP);
                PostKey(window.window, VK_RETURN);
            } else {
                Dismiss(window);
            }
        },
        &seen));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].className, "#32768");

    // The menu posts the command, so the box opens after the menu is gone.
    std::vector<HWND> about;
    ASSERT_TRUE(WaitUntil(
        [&] {
            about = morvane.OtherWindows("#32770", "About Morvane");
            return !about.empty();
        },
        5000));
    PostButton(about[0], IDOK);
    EXPECT_TRUE(WaitUntil([&] { return !::IsWindow(about[0]); }, 5000));
    EXPECT_TRUE(morvane.IsRunning());
}

// Tasks come from the shell's drops and from the Open dialog behind
// "&Add Task ->" / "Add &Files", in the order given, all Pending.
TEST(MainWindow, AddsDroppedAndPickedFilesInOrder) {
    TempFolder inputs;
    const std::vector<std::string> paths = WriteInputs(inputs);
    // The Open dialog starts in the program's current folder.
    MorvaneProcess morvane(MorvaneExe());
    ASSERT_EQ(morvane.Start(inputs.Path()), "");

    ASSERT_TRUE(morvane.Drop({paths[1], paths[0]}));

    std::vector<SeenWindow> seen;
    ASSERT_TRUE(morvane.Click(
        IDC_ADD_TASK,
        [](const SeenWindow& window) {
            if (window.className == "#32768") {
                // The first entry, "Add &Files".
                PostKey(window.window, VK_DOWN);
                PostKey(window.window, VK_RETURN);
            } else if (window.caption == "Open") {
                SendWithin(::GetDlgItem(window.window, 0x47c), WM_SETTEXT, 0,
                           reinterpret_cast<LPARAM>("\"c.HTM\" \"a.htm\""));
                ::PostMessageA(window.window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                               reinterpret_cast<LPARAM>(::GetDlgItem(window.window, IDOK)));
            } else {
                Dismiss(window);
            }
        },
        &seen));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].className, "#32768");
    EXPECT_EQ(seen[1].caption, "Open");
    EXPECT_EQ(seen[1].owner, morvane.Dialog());

    EXPECT_EQ(morvane.ItemTexts(),
              (std::vector<std::string>{paths[1], paths[0], paths[2], paths[0]}));
    EXPECT_EQ(morvane.ItemImages(),
              (std::vector<int>{StateImage(TaskState::Pending), StateImage(TaskState::Pending),
                                StateImage(TaskState::Pending), StateImage(TaskState::Pending)}));
}

// Picking a file in another folder moves the program's current folder
// there, so a relative output folder lies beside the picked file. The
// list's context menu, opened by a real right click, runs "Convert &All".
TEST(MainWindow, RelativeOutputFolderFollowsThePickedFilesAndTheContextMenuConverts) {
    TempFolder start;
    TempFolder picked;
    WriteFileBytes(picked / "a.htm", kPageA);
    MakeFolder(picked / "out");
    MorvaneProcess morvane(MorvaneExe());
    ASSERT_EQ(morvane.Start(start.Path()), "");

    const std::string page = picked / "a.htm";
    ASSERT_TRUE(morvane.Click(IDC_ADD_TASK, [&](const SeenWindow& window) {
        if (window.className == "#32768") {
            PostKey(window.window, VK_DOWN);
            PostKey(window.window, VK_RETURN);
        } else if (window.caption == "Open") {
            // The user types the folder and Enter, which opens it, then
            // picks the file there.
            HWND name = ::GetDlgItem(window.window, 0x47c);
            SendWithin(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(picked.Path().c_str()));
            ::PostMessageA(window.window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                           reinterpret_cast<LPARAM>(::GetDlgItem(window.window, IDOK)));
            std::string shown;
            if (!WaitUntil(
                    [&] {
                        shown = morvane.OpenDialogFolder(window.window);
                        return shown == picked.Path();
                    },
                    5000))
                ADD_FAILURE() << "the Open dialog shows " << shown << ", not " << picked.Path();
            SendWithin(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("a.htm"));
            ::PostMessageA(window.window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                           reinterpret_cast<LPARAM>(::GetDlgItem(window.window, IDOK)));
        } else {
            Dismiss(window);
        }
    }));
    ASSERT_EQ(morvane.ItemTexts(), (std::vector<std::string>{page}));
    ASSERT_TRUE(morvane.Click(IDC_FOLDER, NoWindowExpected()));
    morvane.SetControlText(IDC_OUTPUT_FOLDER, "out");

    std::vector<SeenWindow> seen;
    ASSERT_TRUE(morvane.RightClick(
        morvane.Control(IDC_TASK_LIST), {20, 30},
        [](const SeenWindow& window) {
            if (window.className == "#32768")
                ::PostMessageA(window.window, WM_CHAR, 'a', 1); // "Convert &All"
            else
                Dismiss(window);
        },
        &seen));
    ASSERT_EQ(seen.size(), 1u) << Describe(seen);
    EXPECT_EQ(seen[0].className, "#32768");

    EXPECT_EQ(morvane.ItemImages(), (std::vector<int>{StateImage(TaskState::Done)}));
    EXPECT_EQ(ReadFileBytes(picked.Path() + "\\out\\a.txt"), ConvertHtmlText(kPageA));
    EXPECT_EQ(ListFolder(start.Path()), "");
}

// Both output modes write exactly the engine's text of each input, and
// nothing else: no temporary file is left, unselected tasks stay Pending.
TEST(MainWindow, ConvertsInBothOutputModes) {
    struct Case {
        const char* name;
        int modeButton; // IDC_FOLDER: the text files go into the output folder
        std::vector<int> selection;
        int command;
        std::vector<int> states;
    };
    const Case cases[] = {
        {"Same Folder, Convert All",
         IDC_SAME_FOLDER,
         {},
         IDC_CONVERT_ALL,
         {StateImage(TaskState::Done), StateImage(TaskState::Done), StateImage(TaskState::Done)}},
        {"Folder, Convert of two selected",
         IDC_FOLDER,
         {0, 2},
         IDC_CONVERT,
         {StateImage(TaskState::Done), StateImage(TaskState::Pending),
          StateImage(TaskState::Done)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder inputs;
        TempFolder outputs;
        const std::vector<std::string> paths = WriteInputs(inputs);
        MorvaneProcess morvane(MorvaneExe());
        ASSERT_EQ(morvane.Start(), "");
        ASSERT_TRUE(morvane.Drop(paths));

        const bool toFolder = c.modeButton == IDC_FOLDER;
        ASSERT_TRUE(morvane.Click(c.modeButton, NoWindowExpected()));
        if (toFolder)
            morvane.SetControlText(IDC_OUTPUT_FOLDER, outputs.Path());
        morvane.Select(c.selection);
        ASSERT_TRUE(morvane.Click(c.command, NoWindowExpected()));

        EXPECT_EQ(morvane.ItemImages(), c.states);
        EXPECT_EQ(morvane.ItemTexts(), paths);
        const TempFolder& textFolder = toFolder ? outputs : inputs;
        for (size_t i = 0; i < std::size(kInputs); ++i) {
            const std::string textPath = textFolder / kInputs[i].textName;
            if (c.states[i] == StateImage(TaskState::Done)) {
                const std::string text = ReadFileBytes(textPath);
                EXPECT_EQ(text, ConvertHtmlText(kInputs[i].html)) << kInputs[i].name;
                EXPECT_NE(text.find(kInputs[i].shows), std::string::npos) << kInputs[i].name;
            } else {
                EXPECT_FALSE(FileExists(textPath)) << kInputs[i].name;
            }
        }
        EXPECT_EQ(ListFolder(inputs.Path()),
                  toFolder ? "a.htm b.page.html c.HTM"
                           : "a.htm a.txt b.page.html b.page.txt c.HTM c.txt");
        EXPECT_EQ(ListFolder(outputs.Path()), toFolder ? "a.txt c.txt" : "");
    }
}

// Folder mode with an empty folder field: the run is refused with a message
// box of the program, and no task is touched.
TEST(MainWindow, EmptyOutputFolderIsRefused) {
    TempFolder inputs;
    const std::vector<std::string> paths = WriteInputs(inputs);
    MorvaneProcess morvane(MorvaneExe());
    ASSERT_EQ(morvane.Start(), "");
    ASSERT_TRUE(morvane.Drop(paths));
    ASSERT_TRUE(morvane.Click(IDC_FOLDER, NoWindowExpected()));

    for (int command : {IDC_CONVERT_ALL, IDC_CONVERT}) {
        SCOPED_TRACE(command);
        morvane.Select({1});
        std::vector<SeenWindow> seen;
        ASSERT_TRUE(morvane.Click(command, AnswerMessageBoxes(IDOK), &seen));
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].caption, "Morvane");
        EXPECT_EQ(seen[0].text, "Please input output path!");
        EXPECT_EQ(seen[0].buttons, (std::vector<std::string>{"OK"}));
        EXPECT_EQ(seen[0].owner, morvane.Dialog());
        EXPECT_EQ(morvane.ItemImages(),
                  (std::vector<int>{StateImage(TaskState::Pending), StateImage(TaskState::Pending),
                                    StateImage(TaskState::Pending)}));
    }
    EXPECT_EQ(ListFolder(inputs.Path()), "a.htm b.page.html c.HTM");
}

// "&Delete Task", and the Delete key in the list, ask first; No keeps the
// list, Yes removes the selected tasks and only those. Files on disk are
// never touched.
TEST(MainWindow, DeleteAsksAndRemovesOnlyTheSelectedTasksOnYes) {
    TempFolder inputs;
    const std::vector<std::string> paths = WriteInputs(inputs);
    MorvaneProcess morvane(MorvaneExe());
    ASSERT_EQ(morvane.Start(), "");
    ASSERT_TRUE(morvane.Drop(paths));

    struct Step {
        const char* name;
        bool deleteKey; // else the button
        std::vector<int> selection;
        int answer;
        std::vector<std::string> remaining;
    };
    const Step steps[] = {
        {"button, No", false, {0, 2}, IDNO, paths},
        {"Delete key, No", true, {0, 2}, IDNO, paths},
        {"Delete key, Yes", true, {0, 2}, IDYES, {paths[1]}},
        {"button, Yes", false, {0}, IDYES, {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        morvane.Select(step.selection);
        std::vector<SeenWindow> seen;
        if (step.deleteKey) {
            // The key as the keyboard sends it to the list, which has the focus.
            ASSERT_TRUE(morvane.Send(morvane.Control(IDC_TASK_LIST), WM_KEYDOWN, VK_DELETE, 1,
                                     AnswerMessageBoxes(step.answer), &seen));
        } else {
            ASSERT_TRUE(morvane.Click(IDC_DELETE_TASK, AnswerMessageBoxes(step.answer), &seen));
        }
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].caption, "Morvane");
        EXPECT_EQ(seen[0].text, "Do you really want to delete these files?");
        EXPECT_EQ(seen[0].buttons, (std::vector<std::string>{"&Yes", "&No"}));
        EXPECT_EQ(morvane.ItemTexts(), step.remaining);
    }
    for (size_t i = 0; i < std::size(kInputs); ++i)
        EXPECT_EQ(ReadFileBytes(paths[i]), kInputs[i].html);
}

// The main window opens centred on the work area of its monitor, and the
// about box centred over the main window.
TEST(MainWindow, OpensCentredAndTheAboutBoxOverIt) {
    MorvaneProcess morvane(MorvaneExe());
    ASSERT_EQ(morvane.Start(), "");
    RECT dialog = {};
    ASSERT_TRUE(::GetWindowRect(morvane.Dialog(), &dialog));
    MONITORINFO monitor = {};
    monitor.cbSize = sizeof monitor;
    ASSERT_TRUE(::GetMonitorInfoA(::MonitorFromWindow(morvane.Dialog(), MONITOR_DEFAULTTONEAREST),
                                  &monitor));
    const RECT& area = monitor.rcWork;
    // Centres differ by at most half a pixel, rounded.
    EXPECT_LE(std::abs((dialog.left + dialog.right) - (area.left + area.right)), 1)
        << dialog.left << " " << dialog.right << " in " << area.left << " " << area.right;
    EXPECT_LE(std::abs((dialog.top + dialog.bottom) - (area.top + area.bottom)), 1)
        << dialog.top << " " << dialog.bottom << " in " << area.top << " " << area.bottom;

    RECT about = {};
    std::vector<SeenWindow> seen;
    ASSERT_TRUE(morvane.Click(
        IDC_ABOUT,
        [&](const SeenWindow& window) {
            if (window.caption == "About Morvane")
                ::GetWindowRect(window.window, &about);
            Dismiss(window);
        },
        &seen));
    ASSERT_EQ(seen.size(), 1u) << Describe(seen);
    EXPECT_EQ(seen[0].owner, morvane.Dialog());
    EXPECT_LE(std::abs((about.left + about.right) - (dialog.left + dialog.right)), 1);
    EXPECT_LE(std::abs((about.top + about.bottom) - (dialog.top + dialog.bottom)), 1);
    // The about box is smaller than the main window and lies inside it.
    EXPECT_GT(about.left, dialog.left);
    EXPECT_LT(about.right, dialog.right);
}

// Every way to close the main window ends the process with exit code 0.
TEST(MainWindow, EndsWithExitCodeZero) {
    struct Case {
        const char* name;
        void (*close)(MorvaneProcess& morvane);
    };
    const Case cases[] = {
        {"Escape on the focused control",
         [](MorvaneProcess& morvane) { PostKey(morvane.FocusedWindow(), VK_ESCAPE); }},
        {"the close box",
         [](MorvaneProcess& morvane) {
             ::PostMessageA(morvane.Dialog(), WM_SYSCOMMAND, SC_CLOSE, 0);
         }},
        {"Enter in the folder field",
         [](MorvaneProcess& morvane) {
             HWND field = morvane.Control(IDC_OUTPUT_FOLDER);
             ::PostMessageA(morvane.Dialog(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(field), TRUE);
             if (!WaitUntil([&] { return morvane.FocusedWindow() == field; }, 5000))
                 ADD_FAILURE() << "the folder field did not get the focus";
             PostKey(field, VK_RETURN);
         }},
        {"the Exit button",
         [](MorvaneProcess& morvane) { PostButton(morvane.Dialog(), IDCANCEL); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MorvaneProcess morvane(MorvaneExe());
        ASSERT_EQ(morvane.Start(), "");
        ASSERT_TRUE(morvane.Activate());
        c.close(morvane);
        DWORD exitCode = 1234;
        EXPECT_TRUE(morvane.WaitForExit(5000, &exitCode));
        EXPECT_EQ(exitCode, 0u);
    }
}

} // namespace
