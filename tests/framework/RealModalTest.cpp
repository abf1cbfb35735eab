// The real platform services and a modal dialog, answered from inside their
// modal loops by the responder.

#include <gtest/gtest.h>

#include <shlobj.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Framework.h"
#include "FrameworkTestResources.h"
#include "ModalResponder.h"
#include "TestFiles.h"
#include "TestText.h"

namespace {

// Ids in the Open file dialog and the folder browser.
const int kFileNameField = 0x47c;
const int kBrowseTitle = 0x3742;

// buttons is the style passed to AfxMessageBox. press is the button the responder clicks, and that
// id is also the expected return value.
struct RealBoxCase {
    const char* name;
    UINT buttons;
    int press;
};

class RealMessageBox : public testing::TestWithParam<RealBoxCase> {};

TEST_P(RealMessageBox, ShowsTheExecutableCaptionAndAnExclamation) {
    const RealBoxCase& c = GetParam();
    SeenBox seen;
    // The responder is called with each modal window that appears while it lives. It reads the box
    // before pressing, because the box is gone once AfxMessageBox returns.
    ModalResponder responder([&](HWND box) {
        seen = ReadBox(box);
        PressButton(box, c.press);
    });

    int answer =
        AfxMessageBox("Do you really want to delete these files?", c.buttons, MB_ICONEXCLAMATION);

    EXPECT_EQ(answer, c.press);
    // Exactly one modal window was handled, so no second box appeared.
    EXPECT_EQ(responder.HandledCount(), 1);
    EXPECT_EQ(seen.caption, "framework_tests");
    EXPECT_EQ(seen.text, "Do you really want to delete these files?");
    EXPECT_EQ(seen.icon, ::LoadIconA(nullptr, MAKEINTRESOURCEA(32515))); // IDI_EXCLAMATION
    // Only the buttons of the requested style are present: OK alone for MB_OK, and Yes and No for
    // MB_YESNO.
    EXPECT_EQ(seen.hasOk, c.buttons == MB_OK);
    EXPECT_EQ(seen.hasYes, c.buttons == MB_YESNO);
    EXPECT_EQ(seen.hasNo, c.buttons == MB_YESNO);
}

INSTANTIATE_TEST_SUITE_P(Buttons, RealMessageBox,
                         testing::Values(RealBoxCase{"Ok", MB_OK, IDOK},
                                         RealBoxCase{"YesNoAnsweredYes", MB_YESNO, IDYES},
                                         RealBoxCase{"YesNoAnsweredNo", MB_YESNO, IDNO}),
                         [](const testing::TestParamInfo<RealBoxCase>& row) {
                             return std::string(row.param.name);
                         });

struct RealMenuCase {
    const char* name;
    int downPresses; // -1: close the menu without a choice
    UINT expected;
};

class RealPopupMenu : public testing::TestWithParam<RealMenuCase> {};

TEST_P(RealPopupMenu, ReturnsTheChosenCommand) {
    const RealMenuCase& c = GetParam();
    CDialog owner(IDD_TEST_DIALOG);
    ASSERT_TRUE(owner.Create());
    owner.ShowWindow(SW_SHOW);
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDR_TEST_MENU));
    // The test menu's first submenu is the popup that is tracked.
    CMenu popup = menu.GetSubMenu(0);

    HMENU shown = nullptr;
    ModalResponder responder([&](HWND window) {
        // Other modal windows are ignored; only the menu window is answered.
        if (!IsMenuWindow(window))
            return;
        shown = MenuOfWindow(window);
        // EndMenu closes the menu without a choice, so TrackPopupMenu returns 0.
        if (c.downPresses < 0)
            ::EndMenu();
        else
            ChooseMenuItem(window, c.downPresses);
    });

    // TPM_RETURNCMD makes the call return the chosen id instead of sending it to the owner, and
    // TPM_NONOTIFY suppresses notifications. The result can then be checked directly.
    UINT chosen =
        popup.TrackPopupMenu(TPM_LEFTALIGN | TPM_RETURNCMD | TPM_NONOTIFY, 40, 40, &owner);

    EXPECT_EQ(chosen, c.expected);
    EXPECT_EQ(shown, popup.m_hMenu);
    owner.DestroyWindow();
}

// One Down press picks ID_MENU_FIRST. Two presses reach ID_MENU_SECOND, in the row named for the
// skipped separator.
INSTANTIATE_TEST_SUITE_P(Choices, RealPopupMenu,
                         testing::Values(RealMenuCase{"FirstItem", 1, ID_MENU_FIRST},
                                         RealMenuCase{"SeparatorIsSkipped", 2, ID_MENU_SECOND},
                                         RealMenuCase{"Closed", -1, 0}),
                         [](const testing::TestParamInfo<RealMenuCase>& row) {
                             return std::string(row.param.name);
                         });

TEST(RealFolderBrowser, ReturnsTheChosenFolderAndHasNoOwner) {
    TempFolder folder;
    const std::string chosenFolder = folder / "chosen";
    MakeFolder(chosenFolder);
    std::string title;
    // Starts non-null, so the check below shows the responder really read a null owner.
    HWND owner = reinterpret_cast<HWND>(1);
    bool selected = false;
    ModalResponder responder([&](HWND dialog) {
        // The title and owner are read before OK is pressed, while the dialog still exists.
        title = WindowText(::GetDlgItem(dialog, kBrowseTitle));
        owner = ::GetWindow(dialog, GW_OWNER);
        selected = SelectFolderInBrowser(dialog, chosenFolder);
        PressButton(dialog, IDOK);
    });

    BrowseFolderRequest request;
    request.title = "Please select the output folder:";
    request.flags = BIF_RETURNONLYFSDIRS;
    std::string path;
    ASSERT_TRUE(RealPlatformServices().BrowseForFolder(request, path));

    EXPECT_TRUE(selected);
    // Both sides go through LongLowerPath, so the two paths are compared in the same form.
    EXPECT_EQ(LongLowerPath(path), LongLowerPath(chosenFolder));
    EXPECT_EQ(title, "Please select the output folder:");
    EXPECT_EQ(owner, nullptr);
}

TEST(RealFolderBrowser, CancelReturnsNothing) {
    ModalResponder responder([](HWND dialog) { PressButton(dialog, IDCANCEL); });
    BrowseFolderRequest request;
    request.title = "Please select the input folder:";
    request.flags = BIF_RETURNONLYFSDIRS;
    // The value to keep: a cancelled browse must leave the output untouched.
    std::string path = "unchanged";
    EXPECT_FALSE(RealPlatformServices().BrowseForFolder(request, path));
    EXPECT_EQ(path, "unchanged");
}

struct OpenFileCase {
    const char* name;
    const char* typed; // null: cancel
    std::vector<std::string> expectedNames;
};

class RealOpenFile : public testing::TestWithParam<OpenFileCase> {};

TEST_P(RealOpenFile, GivesFullPathsInTheTypedOrder) {
    const OpenFileCase& c = GetParam();
    TempFolder folder;
    for (const char* name : {"one.htm", "two.htm", "three.html"})
        WriteFileBytes(folder / name, "x");
    // The typed names are relative, so the current folder is moved into the temporary folder for
    // the scope of the test.
    ScopedCurrentFolder inFolder(folder.Path());

    std::string dialogTitle;
    ModalResponder responder([&](HWND dialog) {
        dialogTitle = WindowText(dialog);
        if (c.typed == nullptr) {
            PressButton(dialog, IDCANCEL);
            return;
        }
        ::SetDlgItemTextA(dialog, kFileNameField, c.typed);
        PressButton(dialog, IDOK);
    });

    OpenFileRequest request;
    request.filter = "HTML File (*.htm;*.html)|*.htm;*.html|All Files (*.*)|*.*||";
    request.flags = OFN_ALLOWMULTISELECT | OFN_HIDEREADONLY;
    request.bufferSize = 260000;
    std::vector<std::string> paths;
    bool ok = RealPlatformServices().GetOpenFileNames(request, paths);

    EXPECT_EQ(ok, c.typed != nullptr);
    // No title is requested, so the dialog shows its default title.
    EXPECT_EQ(dialogTitle, "Open");
    std::vector<std::string> expected;
    for (const std::string& name : c.expectedNames)
        expected.push_back(LongLowerPath(folder.Path() + "\\" + name));
    std::vector<std::string> got;
    for (const std::string& path : paths)
        got.push_back(LongLowerPath(path));
    EXPECT_EQ(got, expected);
}

// Paths come back in the order the names were typed, not sorted; for example, two.htm comes before
// one.htm.
INSTANTIATE_TEST_SUITE_P(
    Selections, RealOpenFile,
    testing::Values(OpenFileCase{"TwoNames", "\"two.htm\" \"one.htm\"", {"two.htm", "one.htm"}},
                    OpenFileCase{"ThreeNames",
                                 "\"three.html\" \"one.htm\" \"two.htm\"",
                                 {"three.html", "one.htm", "two.htm"}},
                    OpenFileCase{"OneName", "one.htm", {"one.htm"}},
                    OpenFileCase{"Cancelled", nullptr, {}}),
    [](const testing::TestParamInfo<OpenFileCase>& row) { return std::string(row.param.name); });

TEST(RealHelp, MissingHelpFileOpensNothing) {
    TempFolder folder;
    ScopedCurrentFolder inFolder(folder.Path());
    // The temporary folder is empty, so this help file does not exist.
    std::string helpFile = folder.Path() + "\\missing.CHM";
    EXPECT_FALSE(
        RealPlatformServices().ShowHelpTopic(nullptr, helpFile.c_str(), "missing.chm::/index.htm"));
}

TEST(RealShell, OpensAnAddressAndRefusesAMissingFile) {
    TempFolder folder;
    // Opening an address succeeds, while a path that does not exist is refused.
    EXPECT_TRUE(RealPlatformServices().OpenAddress("https://example.com/morvane/"));
    std::string missing = folder.Path() + "\\missing.txt";
    EXPECT_FALSE(RealPlatformServices().OpenAddress(missing.c_str()));
}

// --- a dialog run modally ---

class ModalDialog : public CDialog {
public:
    // Uses the test dialog template and records that OnInitDialog ran. It chains to the base so
    // the default initialisation still happens.
    ModalDialog() : CDialog(IDD_TEST_DIALOG) {}
    bool m_initialised = false;

protected:
    bool OnInitDialog() override {
        m_initialised = true;
        return CDialog::OnInitDialog();
    }
};

struct ModalCase {
    const char* name;
    int button;
};

class RealModalDialog : public testing::TestWithParam<ModalCase> {};

TEST_P(RealModalDialog, EndsWithTheButtonPressedInsideItsLoop) {
    CWinApp app;
    CDialog mainWindow(IDD_TEST_DIALOG);
    ASSERT_TRUE(mainWindow.Create());
    mainWindow.ShowWindow(SW_SHOW);
    // The main window becomes the modal dialog's owner, which the responder checks.
    app.m_pMainWnd = &mainWindow;

    ModalDialog dialog;
    HWND seen = nullptr;
    HWND owner = nullptr;
    bool modal = false;
    ModalResponder responder([&](HWND window) {
        seen = window;
        owner = ::GetWindow(window, GW_OWNER);
        // IsModal is read inside the loop, where it must be true.
        modal = dialog.IsModal();
        ::SendMessageA(::GetDlgItem(window, IDC_TEST_EDIT), WM_SETTEXT, 0,
                       reinterpret_cast<LPARAM>("typed while modal"));
        // Pressing a button ends the modal loop, and DoModal returns that button's id.
        PressButton(window, GetParam().button);
    });

    INT_PTR result = dialog.DoModal();

    EXPECT_EQ(result, GetParam().button);
    EXPECT_TRUE(dialog.m_initialised);
    EXPECT_TRUE(modal);
    EXPECT_NE(seen, nullptr);
    // After DoModal the dialog's window is destroyed and the object's handle is cleared.
    EXPECT_FALSE(::IsWindow(seen));
    EXPECT_EQ(dialog.m_hWnd, nullptr);
    EXPECT_EQ(owner, mainWindow.m_hWnd);
    // Reset before the main window is destroyed, so the application never points at a dead window.
    app.m_pMainWnd = nullptr;
    mainWindow.DestroyWindow();
}

INSTANTIATE_TEST_SUITE_P(Buttons, RealModalDialog,
                         testing::Values(ModalCase{"Ok", IDOK}, ModalCase{"Cancel", IDCANCEL}),
                         [](const testing::TestParamInfo<ModalCase>& row) {
                             return std::string(row.param.name);
                         });

TEST(RealModalDialogTemplate, MissingTemplateFails) {
    // There is no template with this id, so DoModal returns -1 and shows nothing.
    CDialog dialog(4242);
    EXPECT_EQ(dialog.DoModal(), -1);
}

} // namespace
