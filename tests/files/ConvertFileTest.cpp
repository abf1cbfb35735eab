#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ConvertFile.h"
#include "FileIo.h"
#include "HtmlTextConverter.h"
#include "TestFiles.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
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
        const int code = ConvertFile(input.c_str(), output.c_str(), &messages, &result);
        status = result.status;
        return code;
    }

    TempFolder dir;
    RecordedMessages messages;
    ConvertResult result;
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
    EXPECT_NE(result.systemError, 0) << "the system's reason is kept";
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
        EXPECT_NE(result.systemError, 0) << output;
        EXPECT_FALSE(DescribeFileError(result.systemError).empty()) << output;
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
        EXPECT_EQ(result.systemError, 0) << output;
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

// An output with a short name at the platform's path limit: the temporary
// file beside it must fit too, for a new output and for a replaced one.
TEST_F(ConvertFileTest, ShortNameAtThePathLimit) {
#ifdef _WIN32
    const size_t limit = MAX_PATH - 1;
#else
    const size_t limit = 4095; // PATH_MAX - 1
#endif
    std::string folder = dir.Path();
    const std::string name = "x.txt";
    for (char letter = 'a'; folder.size() + 1 + name.size() < limit; ++letter) {
        const size_t remaining = limit - folder.size() - 1 - name.size();
        // Each level adds a separator and up to 100 characters; never leave
        // exactly one character over.
        size_t length = remaining - 1 < 100 ? remaining - 1 : 100;
        if (remaining - 1 - length == 1)
            --length;
        folder += PathSeparator() + std::string(length, letter);
        MakeFolder(folder);
    }
    const std::string output = folder + PathSeparator() + name;
    ASSERT_EQ(output.size(), limit);
    WriteFileBytes(dir / "in.htm", kPage);
    ASSERT_EQ(Convert(dir / "in.htm", output), 0) << "new";
    EXPECT_EQ(ReadFileBytes(output), ConvertHtmlText(kPage));
    WriteFileBytes(dir / "in.htm", "<b>again</b>");
    ASSERT_EQ(Convert(dir / "in.htm", output), 0) << "replaced";
    EXPECT_EQ(ReadFileBytes(output), "again");
    EXPECT_EQ(ListFolder(folder), name);
}

// Each conversion that writes a named temporary file holds a slot of the
// interrupt handlers' table while it does. With every slot taken, replacing
// an output fails with the system's "too many open files" reason and leaves
// the earlier output and no temporary file; a slot given back serves the
// next conversion, and an interrupt removes a file from any slot.
TEST_F(ConvertFileTest, FullTableOfTemporariesFailsTheReplacement) {
    struct Registered {
        std::vector<std::string> paths;
        ~Registered() {
            for (const std::string& path : paths)
                DropPendingTemporary(path.c_str());
        }
    } others;
    for (int i = 0; i < kMaxPendingTemporaries; ++i)
        others.paths.push_back(dir / ("t" + std::to_string(i)));
    for (const std::string& path : others.paths)
        ASSERT_TRUE(AddPendingTemporary(path.c_str())) << path;
    WriteFileBytes(dir / "in.htm", kPage);
    WriteFileBytes(dir / "in.txt", kOldText);
    EXPECT_EQ(Convert(dir / "in.htm", dir / "in.txt"), 1);
    EXPECT_EQ(status, ConvertStatus::CannotCreateOutput);
#ifdef _WIN32
    EXPECT_EQ(result.systemError, ERROR_TOO_MANY_OPEN_FILES);
#else
    EXPECT_EQ(result.systemError, EMFILE);
#endif
    EXPECT_EQ(ReadFileBytes(dir / "in.txt"), kOldText);
    EXPECT_EQ(ListFolder(dir.Path()), "in.htm in.txt");

    DropPendingTemporary(others.paths[100].c_str());
    EXPECT_EQ(Convert(dir / "in.htm", dir / "in.txt"), 0);
    EXPECT_EQ(ReadFileBytes(dir / "in.txt"), ConvertHtmlText(kPage));
    EXPECT_EQ(ListFolder(dir.Path()), "in.htm in.txt");
#ifndef _WIN32
    WriteFileBytes(others.paths.back(), "partial");
    RemovePendingTemporaries();
    EXPECT_EQ(ListFolder(dir.Path()), "in.htm in.txt");
#endif
}

#ifndef _WIN32
// A full device: the failure is reported, not taken for success.
TEST_F(ConvertFileTest, FullDeviceIsAWriteError) {
    WriteFileBytes(dir / "a.htm", kPage);
    EXPECT_EQ(Convert(dir / "a.htm", "/dev/full"), 1);
    EXPECT_EQ(status, ConvertStatus::WriteError);
    EXPECT_EQ(DescribeFileError(result.systemError), std::strerror(ENOSPC));
    EXPECT_TRUE(messages.texts.empty());
}

// Reading /proc/self/mem at offset 0 fails with EIO: a read error part-way
// must not pass for the end of the file, and must leave the earlier output.
TEST_F(ConvertFileTest, ReadErrorIsAFailureAndKeepsEarlierOutput) {
    WriteFileBytes(dir / "mem.txt", kOldText);
    EXPECT_EQ(Convert("/proc/self/mem", dir / "mem.txt"), 1);
    EXPECT_EQ(status, ConvertStatus::ReadError);
    EXPECT_EQ(result.systemError, EIO);
    EXPECT_EQ(ReadFileBytes(dir / "mem.txt"), kOldText);
    EXPECT_EQ(ListFolder(dir.Path()), "mem.txt");

    EXPECT_EQ(Convert("/proc/self/mem", dir / "new.txt"), 1);
    EXPECT_EQ(ListFolder(dir.Path()), "mem.txt");
}

// Input through a named pipe, so a test can act while a conversion waits
// for the rest of its input.
class PipeInput {
public:
    explicit PipeInput(const std::string& path) : m_path(path) {
        EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
    }
    // Opens the pipe (waiting for the conversion to open it) and writes.
    void Start(const std::string& first) {
        m_fd = open(m_path.c_str(), O_WRONLY);
        ASSERT_GE(m_fd, 0);
        ASSERT_EQ(write(m_fd, first.data(), first.size()), static_cast<ssize_t>(first.size()));
    }
    void Finish(const std::string& rest) {
        ASSERT_EQ(write(m_fd, rest.data(), rest.size()), static_cast<ssize_t>(rest.size()));
        close(m_fd);
    }

private:
    std::string m_path;
    int m_fd = -1;
};

// Waits until `condition` holds, for at most ten seconds.
template <class Condition> bool WaitFor(Condition condition) {
    for (int i = 0; i < 1000; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Whether a new output is being written in `folder`: this process has a
// file open there that has no name (/proc shows "folder/#inode (deleted)"),
// or, where the file system has no unnamed files, the temporary name exists.
bool WritingNewOutputIn(const std::string& folder, const std::string& temporaryName) {
    if (FileExists(folder + "/" + temporaryName))
        return true;
    for (int fd = 0; fd < 1024; ++fd) {
        char target[4096];
        const ssize_t n =
            readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target - 1);
        if (n <= 0)
            continue;
        const std::string path(target, static_cast<size_t>(n));
        if (path.rfind(folder + "/", 0) == 0 && path.find("(deleted)") != std::string::npos)
            return true;
    }
    return false;
}

// A new output takes its name only once it is complete: while the
// conversion waits for input, nothing of that name exists.
TEST_F(ConvertFileTest, NewOutputAppearsOnlyWhenComplete) {
    PipeInput pipe(dir / "in.htm");
    std::thread writer([&] {
        pipe.Start("<p>first part ");
        // The conversion is writing; the output's name must still be free.
        EXPECT_TRUE(WaitFor([&] { return WritingNewOutputIn(dir.Path(), "in.txt.~mrv"); }));
        EXPECT_FALSE(FileExists(dir / "in.txt")) << "a partial output under the real name";
        pipe.Finish("second part</p>");
    });
    EXPECT_EQ(Convert(dir / "in.htm", dir / "in.txt"), 0);
    writer.join();
    EXPECT_EQ(ReadFileBytes(dir / "in.txt"), ConvertHtmlText("<p>first part second part</p>"));
    EXPECT_EQ(ListFolder(dir.Path()), "in.htm in.txt");
}

// A file that takes the output's name while the conversion runs is not
// replaced: it is somebody else's. The conversion fails as unopenable and
// leaves no temporary file.
TEST_F(ConvertFileTest, FileThatAppearsMeanwhileIsKept) {
    PipeInput pipe(dir / "in.htm");
    std::thread writer([&] {
        pipe.Start("<p>mine");
        // Once the conversion writes, it has found the name free.
        EXPECT_TRUE(WaitFor([&] { return WritingNewOutputIn(dir.Path(), "in.txt.~mrv"); }));
        WriteFileBytes(dir / "in.txt", kOldText);
        pipe.Finish("</p>");
    });
    EXPECT_EQ(Convert(dir / "in.htm", dir / "in.txt"), 1);
    writer.join();
    EXPECT_EQ(status, ConvertStatus::CannotCreateOutput);
    EXPECT_EQ(result.systemError, EEXIST);
    EXPECT_EQ(messages.texts, std::vector<std::string>{"Can not open file!"});
    EXPECT_EQ(ReadFileBytes(dir / "in.txt"), kOldText);
    EXPECT_EQ(ListFolder(dir.Path()), "in.htm in.txt");
}

// An earlier output stays whole while its replacement is written into a
// temporary file beside it.
TEST_F(ConvertFileTest, EarlierOutputStaysWholeWhileReplaced) {
    WriteFileBytes(dir / "in.txt", kOldText);
    PipeInput pipe(dir / "in.htm");
    std::thread writer([&] {
        pipe.Start("<b>new ");
        EXPECT_TRUE(WaitFor([&] { return FileExists(dir / "in.txt.~mrv"); }));
        EXPECT_EQ(ReadFileBytes(dir / "in.txt"), kOldText);
        pipe.Finish("text</b>");
    });
    EXPECT_EQ(Convert(dir / "in.htm", dir / "in.txt"), 0);
    writer.join();
    EXPECT_EQ(ReadFileBytes(dir / "in.txt"), "new text");
    EXPECT_EQ(ListFolder(dir.Path()), "in.htm in.txt");
}

// What an interrupt handler does: the registered temporary file goes, and
// the earlier output stays as it was.
TEST_F(ConvertFileTest, InterruptRemovesTheTemporaryFile) {
    WriteFileBytes(dir / "in.txt", kOldText);
    PipeInput pipe(dir / "in.htm");
    std::thread writer([&] {
        pipe.Start("<b>new ");
        EXPECT_TRUE(WaitFor([&] { return FileExists(dir / "in.txt.~mrv"); }));
        RemovePendingTemporaries();
        EXPECT_EQ(ListFolder(dir.Path()), "in.htm in.txt");
        pipe.Finish("text</b>");
    });
    EXPECT_EQ(Convert(dir / "in.htm", dir / "in.txt"), 1);
    writer.join();
    EXPECT_EQ(status, ConvertStatus::WriteError);
    EXPECT_EQ(ReadFileBytes(dir / "in.txt"), kOldText);
    EXPECT_EQ(ListFolder(dir.Path()), "in.htm in.txt");
}
#endif

} // namespace
