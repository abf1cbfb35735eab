// AddFiles and AddFolder: what they ask the user, and which tasks they add.
// The user is played by fake platform services, except in the last tests,
// where the real Open dialog is answered from inside its modal loop.

#include <windows.h>
#include <commdlg.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "AddCommands.h"
#include "FakePlatformServices.h"
#include "ModalResponder.h"
#include "TaskListHost.h"
#include "TestFiles.h"

namespace {

using Paths = std::vector<std::string>;

class AddCommandsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(host.initialised); }

    FakePlatformServices fake;
    ScopedPlatformServices useFake{fake};
    TaskListHost host;
    CMorvaneListCtrl& list = host.list;
};

std::set<std::string> AsSet(const Paths& paths) {
    return std::set<std::string>(paths.begin(), paths.end());
}

TEST_F(AddCommandsTest, AddFilesAsksForHtmlFilesWithMultipleSelection) {
    AddFiles(host.Dialog(), list);
    ASSERT_EQ(fake.openFileCalls.size(), 1u);
    const FakePlatformServices::OpenFileCall& call = fake.openFileCalls[0];
    EXPECT_EQ(call.owner, host.Dialog());
    EXPECT_EQ(call.filter, "HTML File (*.htm;*.html)|*.htm;*.html|All Files (*.*)|*.*||");
    EXPECT_EQ(call.filterIndex, 1);
    EXPECT_EQ(call.flags & (OFN_ALLOWMULTISELECT | OFN_HIDEREADONLY | OFN_EXPLORER),
              static_cast<DWORD>(OFN_ALLOWMULTISELECT | OFN_HIDEREADONLY | OFN_EXPLORER));
    // Typed names need not exist, and the dialog may change the current folder.
    EXPECT_EQ(call.flags & (OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR), 0u);
    EXPECT_EQ(call.bufferSize, 260000u);
    EXPECT_EQ(call.defaultExtension, "");
    EXPECT_EQ(call.initialFileName, "");
    EXPECT_EQ(call.title, "");
}

// Each answer is one run of Add Files.
TEST_F(AddCommandsTest, AddFilesAddsTheChosenFilesInTheDialogsOrder) {
    struct Case {
        const char* name;
        std::vector<std::optional<Paths>> answers; // nullopt: cancel
        Paths added;
    };
    const Case cases[] = {
        {"three names, after the tasks already there",
         {Paths{"C:\\w\\c.htm", "C:\\w\\a.htm", "C:\\w\\b.html"}},
         {"C:\\w\\c.htm", "C:\\w\\a.htm", "C:\\w\\b.html"}},
        {"cancel", {std::nullopt}, {}},
        {"the same file twice",
         {Paths{"C:\\w\\a.htm"}, Paths{"C:\\w\\a.htm"}},
         {"C:\\w\\a.htm", "C:\\w\\a.htm"}},
        {"one run cancelled between two",
         {Paths{"C:\\1.htm"}, std::nullopt, Paths{"D:\\2.htm"}},
         {"C:\\1.htm", "D:\\2.htm"}},
    };
    for (const Case& c : cases) {
        list.DeleteAllItems();
        list.AddTask("C:\\old.htm");
        fake.openFileAnswers.assign(c.answers.begin(), c.answers.end());
        for (size_t run = 0; run < c.answers.size(); ++run)
            AddFiles(host.Dialog(), list);

        Paths expected = {"C:\\old.htm"};
        expected.insert(expected.end(), c.added.begin(), c.added.end());
        EXPECT_EQ(ItemTexts(list), expected) << c.name;
        EXPECT_EQ(ItemImages(list),
                  std::vector<int>(expected.size(), StateImage(TaskState::Pending)))
            << c.name;
    }
}

std::string CurrentFolder() {
    char folder[MAX_PATH] = "";
    ::GetCurrentDirectoryA(MAX_PATH, folder);
    return folder;
}

// Picking files moves the current directory to their folder (a relative
// output folder then lies beside them); cancelling leaves it.
TEST_F(AddCommandsTest, AddFilesMovesTheCurrentFolderToThePickedFiles) {
    TempFolder start;
    TempFolder picked;
    const std::string previous = CurrentFolder();
    struct Case {
        const char* name;
        std::optional<Paths> answer;
        std::string folderAfter;
    };
    const Case cases[] = {
        {"two files", Paths{picked / "a.htm", picked / "b.htm"}, picked.Path()},
        {"a file at a drive's root", Paths{"C:\\a.htm"}, "C:\\"},
        {"cancel", std::nullopt, start.Path()},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(::SetCurrentDirectoryA(start.Path().c_str()));
        fake.openFileAnswers = {c.answer};
        AddFiles(host.Dialog(), list);
        EXPECT_EQ(LongLowerPath(CurrentFolder()), LongLowerPath(c.folderAfter)) << c.name;
    }
    ::SetCurrentDirectoryA(previous.c_str());
}

// A folder with HTML files under several spellings, a text file, and a
// subfolder whose name matches too.
class AddFolderTest : public AddCommandsTest {
protected:
    void MakeSampleFolder() {
        for (const char* name : {"a.htm", "b.html", "c.txt", "x.htm.bak", "E.HTM"})
            WriteFileBytes(folder / name, "<p>x");
        MakeFolder(folder / "d.htm");
        WriteFileBytes(folder / "d.htm" + "\\inner.htm", "<p>not searched");
    }

    Paths Added() const {
        Paths paths = ItemTexts(list);
        paths.erase(paths.begin()); // the task that was there before
        return paths;
    }

    TempFolder folder;
};

TEST_F(AddFolderTest, AsksForAFileSystemFolder) {
    AddFolder(list);
    ASSERT_EQ(fake.browseCalls.size(), 1u);
    EXPECT_EQ(fake.browseCalls[0].title, "Please select the input folder:");
    EXPECT_EQ(fake.browseCalls[0].flags, static_cast<UINT>(BIF_RETURNONLYFSDIRS));
}

TEST_F(AddFolderTest, AddsEveryNameMatchingHtmInTheFolderOnly) {
    MakeSampleFolder();
    const std::string f = folder.Path();
    const std::set<std::string> matches = {f + "\\a.htm", f + "\\b.html", f + "\\x.htm.bak",
                                           f + "\\E.HTM", f + "\\d.htm"};
    struct Case {
        const char* name;
        std::optional<std::string> answer;
        std::set<std::string> added;
    };
    const Case cases[] = {
        {"the folder", f, matches},
        {"the folder with a final backslash", f + "\\", matches},
        {"cancel", std::nullopt, {}},
    };
    for (const Case& c : cases) {
        list.DeleteAllItems();
        list.AddTask("C:\\old.htm");
        fake.folderAnswers = {c.answer};
        AddFolder(list);

        const Paths added = Added();
        EXPECT_EQ(added.size(), c.added.size()) << c.name; // each match once
        EXPECT_EQ(AsSet(added), c.added) << c.name;
        EXPECT_EQ(ItemImages(list),
                  std::vector<int>(added.size() + 1, StateImage(TaskState::Pending)))
            << c.name;
        EXPECT_EQ(list.GetItemText(0, 0), "C:\\old.htm") << c.name;
    }
}

TEST_F(AddFolderTest, AddsNothingFromAFolderWithoutMatches) {
    struct Case {
        const char* name;
        std::vector<std::string> files;
    };
    const Case cases[] = {{"empty", {}}, {"text files only", {"a.txt", "htm", "b.ht"}}};
    for (const Case& c : cases) {
        TempFolder empty;
        for (const std::string& name : c.files)
            WriteFileBytes(empty / name, "x");
        list.DeleteAllItems();
        list.AddTask("C:\\old.htm");
        fake.folderAnswers = {empty.Path()};
        AddFolder(list);
        EXPECT_EQ(ItemTexts(list), Paths{"C:\\old.htm"}) << c.name;
        EXPECT_TRUE(fake.messageBoxes.empty()) << c.name;
    }
}

// A search pattern of MAX_PATH (260) bytes or more cannot name a file: the
// folder is not searched at all. One byte shorter still works.
TEST_F(AddFolderTest, PatternsReachingMaxPathFindNothing) {
    // "\\*.htm*" adds 7 bytes to the folder path.
    struct Case {
        size_t patternLength;
        bool found;
    };
    const Case cases[] = {{259, true}, {260, false}};
    for (const Case& c : cases) {
        const size_t folderLength = c.patternLength - 7;
        std::string deep = folder.Path();
        // Nested folders of at most 100 bytes per name, the last one padded
        // to the exact length.
        while (deep.size() < folderLength) {
            size_t room = folderLength - deep.size() - 1;
            deep += "\\" + std::string(std::min<size_t>(room, 100), 'f');
            ::CreateDirectoryA(deep.c_str(), nullptr);
        }
        ASSERT_EQ(deep.size(), folderLength);
        const std::string page = deep + "\\p.htm";
        if (::GetFileAttributesA(deep.c_str()) == INVALID_FILE_ATTRIBUTES)
            GTEST_SKIP() << "this system cannot create a folder path of " << folderLength
                         << " bytes";
        WriteFileBytes(page, "<p>x");

        list.DeleteAllItems();
        fake.folderAnswers = {deep};
        AddFolder(list);
        EXPECT_EQ(ItemTexts(list), c.found ? Paths{page} : Paths{})
            << "pattern of " << c.patternLength << " bytes";
    }
}

// The real Open dialog returns one name as a full path, and several names as
// the folder followed by the names: both become full paths, in the order
// the user typed them.
TEST_F(AddCommandsTest, RealOpenDialogGivesFullPathsInTypedOrder) {
    ScopedPlatformServices useReal(RealPlatformServices());
    TempFolder folder;
    for (const char* name : {"a.htm", "b.htm", "c.htm", "one.htm"})
        WriteFileBytes(folder / name, "<p>x");
    char previous[MAX_PATH] = "";
    ::GetCurrentDirectoryA(MAX_PATH, previous);

    TempFolder elsewhere;
    struct Case {
        std::string typed;
        Paths names;
        bool startInFolder; // else the dialog opens in another folder
    };
    // The full path first: Wine's dialog opens in the folder last used in it,
    // and moves the current folder itself when the name is picked from there.
    const Case cases[] = {
        {folder / "one.htm", {"one.htm"}, false},
        {"\"c.htm\" \"a.htm\" \"b.htm\"", {"c.htm", "a.htm", "b.htm"}, true},
        {"one.htm", {"one.htm"}, true},
    };
    for (const Case& c : cases) {
        // The dialog opens in the current folder.
        ASSERT_TRUE(::SetCurrentDirectoryA((c.startInFolder ? folder : elsewhere).Path().c_str()));
        list.DeleteAllItems();
        std::string title;
        ModalResponder responder([&](HWND dialog) {
            title = WindowText(dialog);
            ::SetDlgItemTextA(dialog, 0x47c, c.typed.c_str()); // the "File name:" field
            PressButton(dialog, IDOK);
        });
        AddFiles(host.Dialog(), list);
        const std::string folderAfter = CurrentFolder();
        ::SetCurrentDirectoryA(previous);
        EXPECT_EQ(LongLowerPath(folderAfter), LongLowerPath(folder.Path())) << c.typed;

        EXPECT_EQ(title, "Open") << c.typed;
        const Paths texts = ItemTexts(list);
        ASSERT_EQ(texts.size(), c.names.size()) << c.typed;
        for (size_t i = 0; i < texts.size(); ++i) {
            // The dialog may spell the folder differently (drive letter,
            // short names): compare the file each path names.
            EXPECT_EQ(LongLowerPath(texts[i]), LongLowerPath(folder / c.names[i])) << c.typed;
        }
    }
}

} // namespace
