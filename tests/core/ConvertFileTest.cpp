#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConvertFile.h"
#include "HtmlTextConverter.h"
#include "TestFiles.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

class RecordedMessages : public IUserMessages {
public:
    int ShowMessage(const char* text, MessageButtons buttons) override {
        texts.push_back(text);
        EXPECT_EQ(buttons, ButtonsOk);
        return AnswerOk;
    }
    std::vector<std::string> texts;
};

const char kPage[] = "<html><body><h1>Title</h1><p>One  two\r\n<br>three &amp; four</body></html>";
const char kOldText[] = "an earlier result that must survive\r\n";

class ConvertFileTest : public ::testing::Test {
protected:
    int Convert(const std::string& input, const std::string& output) {
        return ConvertFile(input.c_str(), output.c_str(), &messages, &status);
    }

    TempFolder dir;
    RecordedMessages messages;
    ConvertStatus status = ConvertStatus::Ok;
};

TEST_F(ConvertFileTest, WritesTheConvertedBytes) {
    WriteFileBytes(dir / "a.htm", kPage);
    ASSERT_EQ(Convert(dir / "a.htm", dir / "a.txt"), 0);
    EXPECT_EQ(status, ConvertStatus::Ok);
    EXPECT_EQ(ReadFileBytes(dir / "a.txt"), ConvertHtmlText(kPage));
    EXPECT_EQ(ReadFileBytes(dir / "a.txt"), "Title\r\n\r\n\r\nOne two\r\nthree & four\r\n");
    EXPECT_TRUE(messages.texts.empty());
    EXPECT_EQ(ListFolder(dir.Path()), "a.htm a.txt");
}

// Inputs larger than one read block, with runs crossing block boundaries.
TEST_F(ConvertFileTest, LargeInputMatchesInMemoryConversion) {
    std::string page;
    for (int i = 0; i < 20000; ++i)
        page += "<p class=x>Row " + std::to_string(i) + "  &lt;cell&gt;\t<b>bold</b>&nbsp;<br>\r\n";
    WriteFileBytes(dir / "big.html", page);
    ASSERT_EQ(Convert(dir / "big.html", dir / "big.txt"), 0);
    EXPECT_EQ(ReadFileBytes(dir / "big.txt"), ConvertHtmlText(page));
}

TEST_F(ConvertFileTest, ReplacesAnEarlierLongerOutput) {
    WriteFileBytes(dir / "a.htm", "short");
    WriteFileBytes(dir / "a.txt", std::string(10000, 'x'));
    ASSERT_EQ(Convert(dir / "a.htm", dir / "a.txt"), 0);
    EXPECT_EQ(ReadFileBytes(dir / "a.txt"), "short");
    EXPECT_EQ(ListFolder(dir.Path()), "a.htm a.txt");
}

TEST_F(ConvertFileTest, EmptyInputGivesEmptyOutput) {
    WriteFileBytes(dir / "e.htm", "");
    ASSERT_EQ(Convert(dir / "e.htm", dir / "e.txt"), 0);
    bool exists = false;
    EXPECT_EQ(ReadFileBytes(dir / "e.txt", &exists), "");
    EXPECT_TRUE(exists);
}

// A missing input fails quietly and leaves an earlier output alone.
TEST_F(ConvertFileTest, MissingInputKeepsEarlierOutput) {
    WriteFileBytes(dir / "gone.txt", kOldText);
    EXPECT_EQ(Convert(dir / "gone.htm", dir / "gone.txt"), 1);
    EXPECT_EQ(status, ConvertStatus::CannotOpenInput);
    EXPECT_TRUE(messages.texts.empty());
    EXPECT_EQ(ReadFileBytes(dir / "gone.txt"), kOldText);
    EXPECT_EQ(ListFolder(dir.Path()), "gone.txt");
}

TEST_F(ConvertFileTest, MissingInputCreatesNoOutput) {
    EXPECT_EQ(Convert(dir / "gone.htm", dir / "gone.txt"), 1);
    EXPECT_EQ(ListFolder(dir.Path()), "");
}

TEST_F(ConvertFileTest, FolderAsInputFails) {
    MakeFolder(dir / "d.htm");
    EXPECT_EQ(Convert(dir / "d.htm", dir / "d.txt"), 1);
    EXPECT_EQ(status, ConvertStatus::CannotOpenInput);
    EXPECT_TRUE(messages.texts.empty());
    EXPECT_EQ(ListFolder(dir.Path()), "d.htm");
}

// An output that cannot be opened is told to the user once.
TEST_F(ConvertFileTest, UnopenableOutputShowsMessage) {
    WriteFileBytes(dir / "a.htm", kPage);
    MakeFolder(dir / "folder.txt");
    const std::string outputs[] = {dir / "missing" + std::string(1, PathSeparator()) + "a.txt",
                                   dir / "folder.txt"};
    for (const std::string& output : outputs) {
        messages.texts.clear();
        EXPECT_EQ(Convert(dir / "a.htm", output), 1) << output;
        EXPECT_EQ(status, ConvertStatus::CannotCreateOutput) << output;
        EXPECT_EQ(messages.texts, std::vector<std::string>{"Can not open file!"}) << output;
    }
    EXPECT_EQ(ReadFileBytes(dir / "a.htm"), kPage);
    EXPECT_EQ(ListFolder(dir.Path()), "a.htm folder.txt");
}

// Converting a ".txt" file beside itself would empty it before it is read.
// Whatever the spelling, the same file is refused and left intact.
TEST_F(ConvertFileTest, SameFileIsRefusedWhateverTheSpelling) {
    MakeFolder(dir / "sub");
    WriteFileBytes(dir / "notes.txt", kOldText);
    const char sep = PathSeparator();
    std::vector<std::string> spellings = {dir / "notes.txt",
                                          dir / "sub" + sep + ".." + sep + "notes.txt"};
#ifdef _WIN32
    spellings.push_back(dir / "NOTES.TXT");
    ASSERT_TRUE(CreateHardLinkA((dir / "link.txt").c_str(), (dir / "notes.txt").c_str(), nullptr));
#else
    ASSERT_EQ(link((dir / "notes.txt").c_str(), (dir / "link.txt").c_str()), 0);
#endif
    spellings.push_back(dir / "link.txt");
    for (const std::string& output : spellings) {
        EXPECT_EQ(Convert(dir / "notes.txt", output), 1) << output;
        EXPECT_EQ(status, ConvertStatus::SameFile) << output;
        EXPECT_EQ(ReadFileBytes(dir / "notes.txt"), kOldText) << output;
    }
    EXPECT_TRUE(messages.texts.empty());
    EXPECT_EQ(ListFolder(dir.Path()), "link.txt notes.txt sub");
}

// Output bytes are written as they are: no CR LF translation.
TEST_F(ConvertFileTest, NoNewlineTranslation) {
    const std::string page = "<pre>a\nb\rc\r\n</pre>\x1a\xff";
    WriteFileBytes(dir / "p.htm", page);
    ASSERT_EQ(Convert(dir / "p.htm", dir / "p.txt"), 0);
    EXPECT_EQ(ReadFileBytes(dir / "p.txt"), "a\nb\rc\r\n\x1a\xff");
}

// An output whose name leaves no room for the usual temporary name (the
// longest name a POSIX file system takes; the ANSI path limit on Windows)
// is still written through a temporary file, so a failure keeps it.
TEST_F(ConvertFileTest, LongestOutputNameIsStillReplacedSafely) {
#ifdef _WIN32
    const size_t nameLength = MAX_PATH - 1 - dir.Path().size() - 1;
#else
    const size_t nameLength = 255;
#endif
    const std::string stem(nameLength - 4, 'n');
    WriteFileBytes(dir / (stem + ".htm"), kPage);
    WriteFileBytes(dir / (stem + ".txt"), kOldText);
    ASSERT_EQ(Convert(dir / (stem + ".htm"), dir / (stem + ".txt")), 0);
    EXPECT_EQ(ReadFileBytes(dir / (stem + ".txt")), ConvertHtmlText(kPage));
    EXPECT_EQ(ListFolder(dir.Path()), stem + ".htm " + stem + ".txt");
#ifndef _WIN32
    WriteFileBytes(dir / (stem + ".txt"), kOldText);
    EXPECT_EQ(Convert("/proc/self/mem", dir / (stem + ".txt")), 1);
    EXPECT_EQ(ReadFileBytes(dir / (stem + ".txt")), kOldText);
    EXPECT_EQ(ListFolder(dir.Path()), stem + ".htm " + stem + ".txt");
#endif
}

#ifndef _WIN32
// A full device: the failure is reported, not taken for success.
TEST_F(ConvertFileTest, FullDeviceIsAWriteError) {
    WriteFileBytes(dir / "a.htm", kPage);
    EXPECT_EQ(Convert(dir / "a.htm", "/dev/full"), 1);
    EXPECT_EQ(status, ConvertStatus::WriteError);
    EXPECT_TRUE(messages.texts.empty());
}

// Reading /proc/self/mem at offset 0 fails with EIO: a read error part-way
// must not pass for the end of the file, and must leave the earlier output.
TEST_F(ConvertFileTest, ReadErrorIsAFailureAndKeepsEarlierOutput) {
    WriteFileBytes(dir / "mem.txt", kOldText);
    EXPECT_EQ(Convert("/proc/self/mem", dir / "mem.txt"), 1);
    EXPECT_EQ(status, ConvertStatus::ReadError);
    EXPECT_EQ(ReadFileBytes(dir / "mem.txt"), kOldText);
    EXPECT_EQ(ListFolder(dir.Path()), "mem.txt");

    EXPECT_EQ(Convert("/proc/self/mem", dir / "new.txt"), 1);
    EXPECT_EQ(ListFolder(dir.Path()), "mem.txt");
}
#endif

} // namespace
