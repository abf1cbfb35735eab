// Real conversions started from the main dialog: the files written through
// its buttons hold exactly what the engine makes of the inputs, in both
// output modes, and a dropped folder ends Failed.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConverterDialog.h"
#include "FakePlatformServices.h"
#include "HtmlTextConverter.h"
#include "TaskListHost.h"
#include "TestFiles.h"

namespace {

const char kPage[] =
    "<html><head><title>T</title><style>p{}</style></head><body><p>Hello  world</p>"
    "<br>Line&nbsp;two &amp; more; end<pre>a  b\r\nc</pre><li>x</body></html>";
const char kOtherPage[] = "<h1>Head</h1>\r\n<script>x='<br>'</script>after\xe4\xb8\xad";

class DialogConversionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dialog.Create());
        dialog.ShowWindow(SW_HIDE);
        WriteFileBytes(inputs / "a.htm", kPage);
        WriteFileBytes(inputs / "b.page.html", kOtherPage);
        MakeFolder(outputs.Path() + "\\out");
    }

    void Click(int id) { ::SendMessageA(dialog.GetDlgItem(id), BM_CLICK, 0, 0); }

    FakePlatformServices fake;
    ScopedPlatformServices useFake{fake};
    CConverterDialog dialog;
    TempFolder inputs;
    TempFolder outputs;
};

TEST_F(DialogConversionTest, ConvertAllWritesTheEnginesTextInBothModes) {
    struct Case {
        const char* name;
        int modeButton;
        std::string folderText;
        std::string outputFolder;
    };
    const Case cases[] = {
        {"beside the inputs", IDC_SAME_FOLDER, "", inputs.Path()},
        {"chosen folder", IDC_FOLDER, outputs.Path() + "\\out", outputs.Path() + "\\out"},
        {"chosen folder with final backslash", IDC_FOLDER, outputs.Path() + "\\", outputs.Path()},
    };
    for (const Case& c : cases) {
        dialog.m_taskList.DeleteAllItems();
        dialog.m_taskList.AddTask(inputs / "a.htm");
        dialog.m_taskList.AddTask(inputs / "b.page.html");
        Click(c.modeButton);
        dialog.SetDlgItemText(IDC_OUTPUT_FOLDER, c.folderText.c_str());

        Click(IDC_CONVERT_ALL);

        EXPECT_EQ(ItemImages(dialog.m_taskList),
                  (std::vector<int>{StateImage(TaskState::Done), StateImage(TaskState::Done)}))
            << c.name;
        EXPECT_EQ(ReadFileBytes(c.outputFolder + "\\a.txt"), ConvertHtmlText(kPage)) << c.name;
        EXPECT_EQ(ReadFileBytes(c.outputFolder + "\\b.page.txt"), ConvertHtmlText(kOtherPage))
            << c.name;
        EXPECT_TRUE(fake.messageBoxes.empty()) << c.name;
        DeleteFileA((c.outputFolder + "\\a.txt").c_str());
        DeleteFileA((c.outputFolder + "\\b.page.txt").c_str());
    }
}

TEST_F(DialogConversionTest, ConvertWritesOnlyTheSelectedTasks) {
    dialog.m_taskList.AddTask(inputs / "a.htm");
    dialog.m_taskList.AddTask(inputs / "b.page.html");
    SelectItems(dialog.m_taskList, {1});

    Click(IDC_CONVERT);

    EXPECT_EQ(ItemImages(dialog.m_taskList),
              (std::vector<int>{StateImage(TaskState::Pending), StateImage(TaskState::Done)}));
    EXPECT_FALSE(FileExists(inputs / "a.txt"));
    EXPECT_EQ(ReadFileBytes(inputs / "b.page.txt"), ConvertHtmlText(kOtherPage));
}

// A dropped folder is a task like any other, and its conversion fails
// quietly; the file dropped with it converts.
TEST_F(DialogConversionTest, DroppedFolderEndsFailed) {
    const std::string folder = inputs.Path() + "\\sub.htm";
    MakeFolder(folder);
    dialog.m_taskList.SendMessage(
        WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({folder, inputs / "a.htm"})), 0);
    ASSERT_EQ(ItemTexts(dialog.m_taskList), (std::vector<std::string>{folder, inputs / "a.htm"}));

    Click(IDC_CONVERT_ALL);

    EXPECT_EQ(ItemImages(dialog.m_taskList),
              (std::vector<int>{StateImage(TaskState::Failed), StateImage(TaskState::Done)}));
    EXPECT_EQ(ReadFileBytes(inputs / "a.txt"), ConvertHtmlText(kPage));
    EXPECT_TRUE(fake.messageBoxes.empty());
}

// An output that cannot be created fails its task with the converter's
// message, and the run goes on with the next task.
TEST_F(DialogConversionTest, UnwritableOutputFailsWithAMessageAndTheRunGoesOn) {
    dialog.m_taskList.AddTask(inputs / "a.htm");
    dialog.m_taskList.AddTask(inputs / "b.page.html");
    Click(IDC_FOLDER);
    dialog.SetDlgItemText(IDC_OUTPUT_FOLDER, (outputs.Path() + "\\missing\\folder").c_str());

    Click(IDC_CONVERT_ALL);

    EXPECT_EQ(ItemImages(dialog.m_taskList),
              (std::vector<int>{StateImage(TaskState::Failed), StateImage(TaskState::Failed)}));
    ASSERT_EQ(fake.messageBoxes.size(), 2u);
    EXPECT_EQ(fake.messageBoxes[0].text, "Can not open file!");
    EXPECT_EQ(fake.messageBoxes[0].type, static_cast<UINT>(MB_OK | MB_ICONEXCLAMATION));
}

} // namespace

// References are decoded into the page's declared encoding, or into the ANSI
// code page when the page declares none; what an encoding cannot hold stays
// as written.
TEST_F(DialogConversionTest, ReferencesAreWrittenInThePagesEncoding) {
    WriteFileBytes(inputs / "declared.htm",
                   "<meta charset=\"iso-8859-1\">caf&eacute;\r\n&rarr; &#x1F600;");
    WriteFileBytes(inputs / "plain.htm", "caf&eacute;");
    dialog.m_taskList.AddTask(inputs / "declared.htm");
    dialog.m_taskList.AddTask(inputs / "plain.htm");

    Click(IDC_CONVERT_ALL);

    EXPECT_EQ(ItemImages(dialog.m_taskList),
              (std::vector<int>{StateImage(TaskState::Done), StateImage(TaskState::Done)}));
    EXPECT_EQ(ReadFileBytes(inputs / "declared.txt"), "caf\xE9 &rarr; &#x1F600;");
    const UINT codePage = GetACP();
    if (codePage == 1252)
        EXPECT_EQ(ReadFileBytes(inputs / "plain.txt"), "caf\xE9");
    else if (codePage == CP_UTF8)
        EXPECT_EQ(ReadFileBytes(inputs / "plain.txt"), "caf\xC3\xA9");
    else
        GTEST_SKIP() << "no expectation for code page " << codePage;
}
