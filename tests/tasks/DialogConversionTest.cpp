// Real conversions started from the main dialog: the files written through
// its buttons hold exactly what the engine makes of the inputs, in both
// output modes, and a dropped folder ends Failed.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConverterDialog.h"
#include "FakePlatformServices.h"
#include "HtmlTextConverter.h"
#include "SystemLocale.h"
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

// References are decoded into the page's declared encoding; a page that
// names none is read from its own bytes: UTF-8 and ASCII pages get UTF-8,
// others the code page of the system locale (windows-1252 here, though the
// program itself runs with the UTF-8 code page). What an encoding cannot
// hold stays as written. One encoding per text file, always.
TEST_F(DialogConversionTest, ReferencesAreWrittenInThePagesEncoding) {
    const UINT systemCodePage = SystemAnsiCodePage();
    if (systemCodePage != 1252)
        GTEST_SKIP() << "no expectation for the system code page " << systemCodePage;
    const std::string late = "<!--" + std::string(64 * 1024, '-') + "-->";
    const struct {
        const char* file;
        std::string html;
        std::string text;
    } pages[] = {
        {"declared.htm", "<meta charset=\"iso-8859-1\">caf&eacute;\r\n&rarr; &#x1F600;",
         "caf\xE9 &rarr; &#x1F600;"},
        {"plain.htm", "caf&eacute;", "caf\xC3\xA9"},
        {"legacy.htm", "<p>caf\xE9 &eacute;t&eacute;</p>", "\r\n\r\ncaf\xE9 \xE9t\xE9"},
        {"utf8.htm", "<p>caf\xC3\xA9 &eacute;t&eacute;</p>",
         "\r\n\r\ncaf\xC3\xA9 \xC3\xA9t\xC3\xA9"},
        {"title.htm", "<title>Caf&eacute;</title><meta charset=\"windows-1252\">&eacute;t&eacute;",
         "Caf\xE9 \xE9t\xE9"},
        {"late.htm", late + "&eacute;<meta charset=koi8-r>&#x416;", "\xC3\xA9\xF6"},
    };
    for (const auto& page : pages) {
        WriteFileBytes(inputs / page.file, page.html);
        dialog.m_taskList.AddTask(inputs / page.file);
    }

    Click(IDC_CONVERT_ALL);

    for (int i = 0; i < static_cast<int>(sizeof pages / sizeof pages[0]); ++i) {
        std::string output = inputs / pages[i].file;
        output.replace(output.size() - 4, 4, ".txt");
        EXPECT_EQ(ItemImages(dialog.m_taskList)[i], StateImage(TaskState::Done)) << pages[i].file;
        EXPECT_EQ(ReadFileBytes(output), pages[i].text) << pages[i].file;
    }
}
