// File names outside the system's ANSI code page: Japanese, Greek and an
// emoji. Morvane.exe and morvane-convert.exe ask for UTF-8 as their ANSI
// code page, so such names reach the file system unchanged from every way
// in: a drop of UTF-16 names as the shell sends it, the Open dialog, Add
// Dir, and the output folder field. The files are made and checked through
// UTF-16 paths, independent of any code page.

#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "E2eSupport.h"
#include "HtmlTextConverter.h"
#include "TaskState.h"
#include "TestFiles.h"
#include "WideFiles.h"
#include "resource.h"

namespace {

std::string Utf8(const std::wstring& text) {
    if (text.empty())
        return std::string();
    const int size = static_cast<int>(text.size());
    const int length =
        ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), size, &result[0], length, nullptr, nullptr);
    return result;
}

struct Name {
    std::wstring input;
    std::wstring text; // its text file's name
};
// None of these has a spelling in code page 1252, nor the Korean and the
// emoji in code page 932.
const Name kNames[] = {
    {L"\u65e5\u672c.htm", L"\u65e5\u672c.txt"},
    {L"\u03a9\u03bc\u03ad\u03b3\u03b1.page.html", L"\u03a9\u03bc\u03ad\u03b3\u03b1.page.txt"},
    {L"\U0001F4C4 \ud55c\uad6d.htm", L"\U0001F4C4 \ud55c\uad6d.txt"},
};
const char kPage[] = "<p>caf\xc3\xa9 &amp; <b>th\xc3\xa9</b></p>";
// The folders' names, also outside every ANSI code page.
const std::wstring kInputFolderName = L"in \u00e9\u65e5";
const std::wstring kOutputFolderName = L"\u51fa\u529b \u03a6 \U0001F4C1";

enum class Way { DropWide, OpenDialog, AddDir };

struct Case {
    const char* name;
    Way way;
    bool toFolder;
};

// The Add Task menu's entry: 1 = "Add &Files", 2 = "Add &Dir".
void ChooseMenuEntry(const SeenWindow& window, int entry) {
    for (int i = 0; i < entry; ++i)
        PostKey(window.window, VK_DOWN);
    PostKey(window.window, VK_RETURN);
}

void OkButton(HWND dialog) {
    ::PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(dialog, IDOK)));
}

// Clicks Add Task and chooses the menu's entry `entry`; `answer` takes the
// dialog captioned `caption` that opens, and any other window is dismissed.
bool AddTasks(MorvaneProcess& morvane, int entry, const char* caption, const WindowHandler& answer,
              std::vector<SeenWindow>* seen) {
    return morvane.Click(
        IDC_ADD_TASK,
        [&](const SeenWindow& window) {
            if (window.className == "#32768")
                ChooseMenuEntry(window, entry);
            else if (window.caption == caption)
                answer(window);
            else
                Dismiss(window);
        },
        seen);
}

// Chooses `folder` in the folder browser `window` and presses OK. The tree
// is filled after the dialog shows: a selection made too early is lost, so
// it is made until the tree shows `shown` selected.
void ChooseFolder(MorvaneProcess& morvane, const SeenWindow& window, const std::wstring& folder,
                  const std::wstring& shown) {
    HWND tree = ::GetDlgItem(window.window, 0x3741);
    const bool selected = WaitUntil(
        [&] {
            morvane.SendWithText(window.window, BFFM_SETSELECTIONW, TRUE, folder);
            return morvane.TreeSelectionText(tree) == shown;
        },
        5000);
    EXPECT_TRUE(selected) << Utf8(morvane.TreeSelectionText(tree));
    OkButton(window.window);
}

class FileNames : public testing::TestWithParam<Case> {};

TEST_P(FileNames, ConvertToTextFilesOfTheSameNames) {
    const Case& c = GetParam();
    RecordProperty("SystemAnsiCodePage", static_cast<int>(SystemAnsiCodePage()));
    TempFolder root;
    const std::wstring in = root / kInputFolderName;
    const std::wstring out = root / kOutputFolderName;
    ASSERT_TRUE(wide::MakeFolder(in));
    ASSERT_TRUE(wide::MakeFolder(out));
    std::vector<std::string> expectedItems;
    for (const Name& name : kNames) {
        ASSERT_TRUE(wide::WriteBytes(in + L"\\" + name.input, kPage));
        expectedItems.push_back(Utf8(in + L"\\" + name.input));
    }

    // The Open dialog starts in the program's current folder.
    MorvaneProcess morvane(MorvaneExe());
    ASSERT_EQ(morvane.Start(Utf8(in)), "");
    std::vector<SeenWindow> seen;
    switch (c.way) {
    case Way::DropWide: {
        std::vector<std::wstring> paths;
        for (const Name& name : kNames)
            paths.push_back(in + L"\\" + name.input);
        ASSERT_TRUE(morvane.DropWide(paths));
        break;
    }
    case Way::OpenDialog:
        ASSERT_TRUE(AddTasks(
            morvane, 1, "Open",
            [&](const SeenWindow& window) {
                // The names typed as the user would, in UTF-16.
                std::wstring typed;
                for (const Name& name : kNames)
                    typed += L"\"" + name.input + L"\" ";
                DWORD_PTR result = 0;
                ::SendMessageTimeoutW(::GetDlgItem(window.window, 0x47c), WM_SETTEXT, 0,
                                      reinterpret_cast<LPARAM>(typed.c_str()), SMTO_ABORTIFHUNG,
                                      5000, &result);
                OkButton(window.window);
            },
            &seen));
        break;
    case Way::AddDir:
        ASSERT_TRUE(AddTasks(
            morvane, 2, "Browse for Folder",
            [&](const SeenWindow& window) { ChooseFolder(morvane, window, in, kInputFolderName); },
            &seen));
        break;
    }
    // The folder scan yields names in the file system's order.
    std::vector<std::string> items = morvane.ItemTexts();
    if (c.way == Way::AddDir) {
        std::sort(items.begin(), items.end());
        std::sort(expectedItems.begin(), expectedItems.end());
    }
    ASSERT_EQ(items, expectedItems) << Describe(seen);

    if (c.toFolder) {
        ASSERT_TRUE(morvane.Click(IDC_FOLDER, NoWindowExpected()));
        // Typed into the field as UTF-16, as the keyboard puts it there.
        DWORD_PTR result = 0;
        ::SendMessageTimeoutW(morvane.Control(IDC_OUTPUT_FOLDER), WM_SETTEXT, 0,
                              reinterpret_cast<LPARAM>(out.c_str()), SMTO_ABORTIFHUNG, 5000,
                              &result);
    }
    ASSERT_TRUE(morvane.Click(IDC_CONVERT_ALL, NoWindowExpected()));
    EXPECT_EQ(morvane.ItemImages(),
              std::vector<int>(std::size(kNames), StateImage(TaskState::Done)));

    const std::wstring textFolder = c.toFolder ? out : in;
    std::vector<std::wstring> expectedFiles;
    for (const Name& name : kNames) {
        EXPECT_EQ(wide::ReadBytes(textFolder + L"\\" + name.text), ConvertHtmlText(kPage))
            << Utf8(name.text);
        expectedFiles.push_back(name.text);
        if (!c.toFolder)
            expectedFiles.push_back(name.input);
    }
    std::sort(expectedFiles.begin(), expectedFiles.end());
    EXPECT_EQ(wide::List(textFolder), expectedFiles);
}

const Case kCases[] = {
    {"DroppedBesideInput", Way::DropWide, false},
    {"DroppedIntoFolder", Way::DropWide, true},
    {"PickedBesideInput", Way::OpenDialog, false},
    {"PickedIntoFolder", Way::OpenDialog, true},
    {"FolderScannedBesideInput", Way::AddDir, false},
    {"FolderScannedIntoFolder", Way::AddDir, true},
};

INSTANTIATE_TEST_SUITE_P(Ways, FileNames, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& p) { return p.param.name; });

// A folder whose path has fewer than 260 characters but more than 260
// bytes in UTF-8: the folder browser's choice and the folder scan must not
// be cut at MAX_PATH bytes.
TEST(LongFileNames, FolderPathLongerThanMaxPathBytesInUtf8) {
    TempFolder root;
    std::wstring folder = root.WidePath();
    const std::wstring part(30, L'\u65e5'); // 30 characters, 90 bytes in UTF-8
    for (int level = 0; level < 3; ++level) {
        folder += L"\\" + part;
        ASSERT_TRUE(wide::MakeFolder(folder));
    }
    const std::wstring input = folder + L"\\\u30da\u30fc\u30b8.htm";
    ASSERT_TRUE(wide::WriteBytes(input, kPage));
    ASSERT_LT(input.size(), 200u);
    ASSERT_GT(Utf8(input).size(), 300u);

    MorvaneProcess morvane(MorvaneExe());
    ASSERT_EQ(morvane.Start(), "");
    std::vector<SeenWindow> seen;
    ASSERT_TRUE(AddTasks(
        morvane, 2, "Browse for Folder",
        [&](const SeenWindow& window) { ChooseFolder(morvane, window, folder, part); }, &seen));
    ASSERT_EQ(morvane.ItemTexts(), std::vector<std::string>{Utf8(input)}) << Describe(seen);
    ASSERT_TRUE(morvane.Click(IDC_CONVERT_ALL, NoWindowExpected()));
    EXPECT_EQ(morvane.ItemImages(), std::vector<int>{StateImage(TaskState::Done)});
    EXPECT_EQ(wide::ReadBytes(folder + L"\\\u30da\u30fc\u30b8.txt"), ConvertHtmlText(kPage));
}

// morvane-convert.exe, given such names on its command line (as UTF-16,
// the way a console passes them), converts beside the input and into a
// folder of such a name.
TEST(CommandLineFileNames, ConvertBesideAndIntoFolder) {
    TempFolder root;
    const std::wstring out = root / kOutputFolderName;
    ASSERT_TRUE(wide::MakeFolder(out));
    std::wstring arguments;
    for (const Name& name : kNames) {
        ASSERT_TRUE(wide::WriteBytes(root / name.input, kPage));
        arguments += L" \"" + (root / name.input) + L"\"";
    }
    const std::wstring program = wide::FromAnsi(MorvaneConvertExe());
    for (const std::wstring& options : {std::wstring(), L" -o \"" + out + L"\""}) {
        SCOPED_TRACE(Utf8(options));
        std::wstring commandLine = L"\"" + program + L"\"" + options + arguments;
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info = {};
        ASSERT_TRUE(::CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, FALSE, 0,
                                     nullptr, nullptr, &startup, &info));
        ASSERT_EQ(::WaitForSingleObject(info.hProcess, 30000), WAIT_OBJECT_0);
        DWORD code = 99;
        ::GetExitCodeProcess(info.hProcess, &code);
        ::CloseHandle(info.hThread);
        ::CloseHandle(info.hProcess);
        EXPECT_EQ(code, 0u);
        const std::wstring textFolder = options.empty() ? root.WidePath() : out;
        for (const Name& name : kNames)
            EXPECT_EQ(wide::ReadBytes(textFolder + L"\\" + name.text), ConvertHtmlText(kPage))
                << Utf8(name.text);
    }
}

} // namespace
