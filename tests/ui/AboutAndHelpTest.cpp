// The about box's links, and help from the main dialog and the about box:
// one help topic per request, and at most one failure message.

#include <gtest/gtest.h>

#include <string>

#include "AboutBox.h"
#include "Links.h"
#include "MainDialogHarness.h"
#include "TestFiles.h"

namespace {

using Harness = MainDialogHarness;

// Every link button gets its own fake and its own about box, so the addresses checked after a
// click come from that click alone.
TEST(AboutBox, ButtonsOpenTheirAddresses) {
    struct Case {
        int button;
        const char* address;
    };
    const Case cases[] = {
        {IDC_HOME_LINK, MORVANE_HOME_PAGE_URL},
        {IDC_SUPPORT_LINK, MORVANE_SUPPORT_MAILTO},
        {IDC_ENHANCED_LINK, MORVANE_ENHANCED_URL},
    };
    for (const Case& c : cases) {
        FakePlatformServices fake;
        ScopedPlatformServices useFake(fake);
        CAboutBox about;
        ASSERT_TRUE(about.Create());
        EXPECT_EQ(about.GetWindowText(), "About Morvane");

        ::SendMessageA(about.GetDlgItem(c.button), BM_CLICK, 0, 0);

        // Comparing with a one-element vector fails both when no address was opened and when a
        // second one was; the button id is printed to tell the failing case.
        EXPECT_EQ(fake.openedAddresses, std::vector<std::string>{c.address}) << c.button;
        EXPECT_TRUE(about.IsWindow()) << "a link leaves the box open";
    }
}

// No fake is put in place here; the click on OK destroys the window, and GetResult still gives
// IDOK afterwards, so the result outlives the window.
TEST(AboutBox, OkClosesIt) {
    CAboutBox about;
    ASSERT_TRUE(about.Create());
    ::SendMessageA(about.GetDlgItem(IDOK), BM_CLICK, 0, 0);
    EXPECT_FALSE(about.IsWindow());
    EXPECT_EQ(about.GetResult(), IDOK);
}

// Every way to ask for help shows the topic of the help file named after the
// executable exactly once; when no help window opens, one message says so.
TEST(Help, OneTopicAndAtMostOneMessagePerRequest) {
    enum Trigger { HelpButton, F1InMainDialog, F1InAboutBox };
    struct Case {
        const char* name;
        Trigger trigger;
        bool helpOpens;
    };
    const Case cases[] = {
        {"Help button", HelpButton, true},
        {"Help button, no help", HelpButton, false},
        {"F1 in the main dialog", F1InMainDialog, true},
        {"F1 in the main dialog, no help", F1InMainDialog, false},
        {"F1 in the about box", F1InAboutBox, true},
        {"F1 in the about box, no help", F1InAboutBox, false},
    };
    // The expected file is the executable's path with its extension replaced by .CHM; the suffix
    // check pins its last 13 characters (a backslash, the 8 of ui_tests and the 4 of .CHM), the
    // same name the failure message uses as its caption below.
    const std::string helpFile = ReplaceExtension(GetExecutablePath(), ".CHM", SystemPathSyntax());
    ASSERT_EQ(helpFile.substr(helpFile.size() - 13), "\\ui_tests.CHM");
    for (const Case& c : cases) {
        Harness h;
        ASSERT_TRUE(h.created);
        // Set before the trigger: the fake's answer to the help call decides whether the dialog
        // must then show its failure message.
        h.fake.helpOpens = c.helpOpens;
        // Declared before the switch so that, in the about-box case, the box stays open through
        // the checks that follow.
        CAboutBox about;
        switch (c.trigger) {
        case HelpButton:
            h.Click(ID_HELP);
            break;
        case F1InMainDialog:
            Harness::PressF1(h.dialog.m_hWnd, IDC_CONVERT);
            break;
        case F1InAboutBox:
            ASSERT_TRUE(about.Create());
            Harness::PressF1(about.m_hWnd, IDOK);
            break;
        }

        ASSERT_EQ(h.fake.helpCalls.size(), 1u) << c.name;
        EXPECT_EQ(h.fake.helpCalls[0].helpFile, helpFile) << c.name;
        EXPECT_EQ(h.fake.helpCalls[0].topic, "morvane.chm::/index.htm") << c.name;
        // The owner is the main dialog even when F1 is pressed in the about box.
        EXPECT_EQ(h.fake.helpCalls[0].owner, h.dialog.m_hWnd) << c.name;
        if (c.helpOpens) {
            EXPECT_TRUE(h.fake.messageBoxes.empty()) << c.name;
        } else {
            ASSERT_EQ(h.fake.messageBoxes.size(), 1u) << c.name;
            EXPECT_EQ(h.fake.messageBoxes[0].text, "Failed to launch help.") << c.name;
            EXPECT_EQ(h.fake.messageBoxes[0].caption, "ui_tests") << c.name;
        }
    }
}

// Real HTML Help, with the message box still faked: a missing help file
// gives one message; the real help file opens a help window and none.
class RealHelp : public MenuKeepingFake {
public:
    // Records the call through the fake, so helpCalls still counts it, then returns what real HTML
    // Help answers, which decides whether a message box follows.
    bool ShowHelpTopic(HWND owner, const char* helpFile, const char* topic) override {
        FakePlatformServices::ShowHelpTopic(owner, helpFile, topic);
        return RealPlatformServices().ShowHelpTopic(owner, helpFile, topic);
    }
};

using HtmlHelpFunction = HWND(WINAPI*)(HWND, LPCSTR, UINT, DWORD_PTR);

// GetModuleHandleA only finds a module already loaded, so when no help was ever shown there is
// nothing to close and nothing gets loaded; the cast through void* turns the FARPROC into the
// HtmlHelpA signature.
void CloseAllHelpWindows() {
    if (HMODULE module = ::GetModuleHandleA("hhctrl.ocx")) {
        auto htmlHelp = reinterpret_cast<HtmlHelpFunction>(
            reinterpret_cast<void*>(::GetProcAddress(module, "HtmlHelpA")));
        const UINT kCloseAll = 0x0012; // HH_CLOSE_ALL
        if (htmlHelp != nullptr)
            htmlHelp(nullptr, nullptr, kCloseAll, 0);
    }
}

TEST(Help, RealHelpFileOrItsAbsence) {
    struct Case {
        const char* name;
        bool withFile;
        size_t messages;
    };
    const Case cases[] = {{"no help file", false, 1}, {"the built help file", true, 0}};
    for (const Case& c : cases) {
        // A missing built file fails this case but still lets the other case run.
        if (c.withFile && !FileExists(MORVANE_TEST_CHM)) {
            ADD_FAILURE() << "the help file was not built: " << MORVANE_TEST_CHM;
            continue;
        }
        TempFolder folder;
        Harness h;
        ASSERT_TRUE(h.created);
        RealHelp real;
        // Made after the harness, so the help request reaches real rather than h.fake; both counts
        // below are read from real.
        ScopedPlatformServices useReal(real);
        h.app.m_helpFilePath = folder / "Morvane.CHM";
        if (c.withFile) {
            ASSERT_TRUE(::CopyFileA(MORVANE_TEST_CHM, h.app.m_helpFilePath.c_str(), FALSE));
        }

        Harness::PressF1(h.dialog.m_hWnd, IDC_TASK_LIST);

        EXPECT_EQ(real.helpCalls.size(), 1u) << c.name;
        EXPECT_EQ(real.messageBoxes.size(), c.messages) << c.name;
        // Closed in every pass so no help window opened by the file case lingers into later tests.
        CloseAllHelpWindows();
    }
}

} // namespace
