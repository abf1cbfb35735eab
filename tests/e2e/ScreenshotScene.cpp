// Not a test: the scene scripts/screenshots.sh photographs. Skipped unless
// MORVANE_SCREENSHOT_FOLDER names a folder (a Windows path) that the script
// watches. The scene: a few tasks, converted (one fails), then the about
// box over the main window. At each stage the scene writes a file
// "<stage>.ready" into the folder and waits for "<stage>.done".

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "E2eSupport.h"
#include "TestFiles.h"
#include "WideFiles.h"
#include "resource.h"

namespace {

// Tells the script that `stage` is on screen and waits until it has taken
// its picture.
bool Pose(const std::wstring& folder, const std::wstring& stage) {
    wide::WriteBytes(folder + L"\\" + stage + L".ready", "");
    return WaitUntil([&] { return wide::Exists(folder + L"\\" + stage + L".done"); }, 60000);
}

TEST(ScreenshotScene, TasksAndAboutBox) {
    const char* folderText = std::getenv("MORVANE_SCREENSHOT_FOLDER");
    if (folderText == nullptr || *folderText == '\0')
        GTEST_SKIP() << "MORVANE_SCREENSHOT_FOLDER is not set";
    const std::wstring folder = wide::FromAnsi(folderText);

    TempFolder root;
    const std::wstring site = root / L"site";
    ASSERT_TRUE(wide::MakeFolder(site));
    const char page[] = "<h1>Title</h1><p>Text &amp; more.</p>";
    std::vector<std::wstring> tasks;
    for (const wchar_t* name : {L"index.html", L"caf\u00e9 d\u00e9j\u00e0 vu.htm",
                                L"\u03a9\u03bc\u03ad\u03b3\u03b1.html", L"notes.htm"}) {
        ASSERT_TRUE(wide::WriteBytes(site + L"\\" + name, page));
        tasks.push_back(site + L"\\" + name);
    }
    // Dropped but gone by the time it converts: it ends Failed.
    tasks.insert(tasks.begin() + 2, site + L"\\moved away.htm");

    MorvaneProcess morvane(MorvaneExe());
    ASSERT_EQ(morvane.Start(), "");
    ASSERT_TRUE(morvane.DropWide(tasks));
    // The first three convert; the rest stay pending.
    morvane.Select({0, 1, 2});
    ASSERT_TRUE(morvane.Click(IDC_CONVERT, AnswerMessageBoxes(IDOK)));
    morvane.Select({});
    ASSERT_TRUE(Pose(folder, L"main"));

    ASSERT_TRUE(morvane.Click(IDC_ABOUT, [&](const SeenWindow& window) {
        Pose(folder, L"about");
        Dismiss(window);
    }));
    morvane.Terminate();
}

} // namespace
