#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "CliRun.h"
#include "TestFiles.h"
#include "TestText.h"

namespace {

using Result = CliResult;

TEST(Cli, HelpAndVersion) {
    TempFolder dir;
    Result help = RunConvert(dir, "--help");
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("Usage: morvane-convert [OPTION...] [PATH...]"), std::string::npos);
    // Every option is listed.
    for (const char* option :
         {"-o, --output DIR", "-r, --recursive", "--files-from FILE", "-0, --null",
          "--newline=crlf|lf", "--charset NAME", "-q, --quiet", "-h, --help", "--version"})
        EXPECT_NE(help.out.find(option), std::string::npos) << option;
    EXPECT_EQ(RunConvert(dir, "-h").out, help.out);
    Result version = RunConvert(dir, "--version");
    EXPECT_EQ(version.code, 0);
    EXPECT_EQ(version.out.rfind("morvane-convert ", 0), 0u);
}

TEST(Cli, UsageErrorsExitTwo) {
    TempFolder dir;
    WriteFileBytes(dir / "list", "a.htm\n");
    const struct {
        const char* args;
        const char* message;
    } bad[] = {
        {"--bogus", "unknown option '--bogus'"},
        {"-x a.htm", "unknown option '-x'"},
        {"-o", "-o needs a value"},
        {"-o ''", "-o needs a folder"},
        {"--output= a.htm", "--output needs a folder"},
        {"a.htm -", "'-' (standard input) cannot be mixed with files"},
        {"--files-from list -", "'-' (standard input) cannot be mixed with files"},
        {"--files-from - --files-from -", "standard input can hold one --files-from list"},
        {"--newline=cr a.htm", "--newline takes crlf or lf, not 'cr'"},
        {"--newline", "--newline needs a value"},
        {"--quiet=yes a.htm", "--quiet takes no value"},
        {"-0 a.htm", "-0 applies to --files-from lists"},
        {"-j 0 a.htm", "-j takes a number of files at once (1 or more), not '0'"},
        {"--jobs=x a.htm", "--jobs takes a number of files at once (1 or more), not 'x'"},
        {"-j -1 a.htm", "-j takes a number of files at once (1 or more), not '-1'"},
        {"-j", "-j needs a value"},
        {"--base site a.htm", "--base needs -o"},
        {"--base= -o out a.htm", "--base needs a folder"},
        // Standard input goes to standard output: a folder or tree means nothing.
        {"-o out", "-o and -r apply to files"},
        {"-r -", "-o and -r apply to files"},
    };
    for (const auto& row : bad) {
        Result r = RunConvert(dir, row.args);
        EXPECT_EQ(r.code, 2) << row.args;
        EXPECT_NE(r.err.find(std::string("morvane-convert: ") + row.message), std::string::npos)
            << row.args << ": " << r.err;
        EXPECT_EQ(ListFolder(dir.Path()), "list") << row.args;
    }
}

// Options may be grouped and take their values in either spelling.
TEST(Cli, OptionSpellings) {
    TempFolder dir;
    WriteTree(dir, {{"site/sub/a.htm", "<br>a"}});
    for (const char* args : {"-rq -o out site", "-rqoout site", "--recursive --output=out site",
                             "-r --output out -- site"}) {
        Result r = RunConvert(dir, args);
        EXPECT_EQ(r.code, 0) << args << r.err;
        EXPECT_EQ(ReadFileBytes(dir / "out/sub/a.txt"), "\r\na") << args;
        unlink((dir / "out/sub/a.txt").c_str());
    }
}

TEST(Cli, StandardInputToStandardOutput) {
    TempFolder dir;
    WriteFileBytes(dir / "in.html", "<p>Hello  <b>world</b>&amp;<br>bye");
    for (const char* args : {"", "-"}) {
        Result r = RunConvert(dir, args, dir / "in.html");
        EXPECT_EQ(r.code, 0) << args;
        EXPECT_EQ(r.out, "\r\n\r\nHello world&\r\nbye") << args;
        EXPECT_EQ(r.err, "") << args;
    }
}

TEST(Cli, ConvertsBesideTheInputsAndIntoAFolder) {
    TempFolder dir;
    WriteFileBytes(dir / "a.htm", "<h1>A</h1>");
    WriteFileBytes(dir / "b.html", "B&lt;");
    MakeFolder(dir / "out");
    Result beside = RunConvert(dir, "a.htm b.html");
    EXPECT_EQ(beside.code, 0);
    EXPECT_EQ(beside.err, "") << "no progress when standard error is not a terminal";
    EXPECT_EQ(ReadFileBytes(dir / "a.txt"), "A\r\n");
    EXPECT_EQ(ReadFileBytes(dir / "b.txt"), "B<");

    Result into = RunConvert(dir, "-o out a.htm b.html");
    EXPECT_EQ(into.code, 0);
    EXPECT_EQ(ListFolder(dir / "out"), "a.txt b.txt");
    EXPECT_EQ(ReadFileBytes(dir / "out/b.txt"), "B<");
}

// A folder adds the regular files whose names contain ".htm" in any letter
// case; a subfolder is neither an input nor a failure, even when its name
// matches, and without -r its contents are not searched.
TEST(Cli, FolderAddsMatchingFiles) {
    TempFolder dir;
    WriteTree(dir, {{"site/a.htm", "a"},
                    {"site/b.HTML", "b"},
                    {"site/c.txt", "c"},
                    {"site/x.htm.bak", "x"},
                    {"site/d.htm/inner.htm", "i"}});
    ASSERT_EQ(mkfifo((dir / "site/pipe.htm").c_str(), 0600), 0);
    Result r = RunConvert(dir, "-o out site");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(ListFolder(dir / "out"), "a.txt b.txt x.htm.txt");
}

// Each failure is one line naming the file and the reason; the other files
// still convert, and nothing earlier is damaged.
TEST(Cli, FailuresAreReportedAndOthersStillConvert) {
    TempFolder dir;
    WriteFileBytes(dir / "good.htm", "ok");
    WriteFileBytes(dir / "notes.txt", "keep me");
    WriteFileBytes(dir / "gone.txt", "earlier");
    Result r = RunConvert(dir, "gone.htm notes.txt good.htm");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err,
              "morvane-convert: gone.htm: cannot open input: No such file or directory\n"
              "morvane-convert: notes.txt -> notes.txt: input and output are the same file\n");
    EXPECT_EQ(ReadFileBytes(dir / "good.txt"), "ok");
    EXPECT_EQ(ReadFileBytes(dir / "notes.txt"), "keep me");
    EXPECT_EQ(ReadFileBytes(dir / "gone.txt"), "earlier");
}

// -o creates the folder and its parents first; when it cannot, one line
// says why and nothing is converted.
TEST(Cli, OutputFolderIsCreated) {
    TempFolder dir;
    WriteFileBytes(dir / "a.htm", "a");
    WriteFileBytes(dir / "b.htm", "b");
    Result made = RunConvert(dir, "-o new/deeper/out a.htm b.htm");
    EXPECT_EQ(made.code, 0) << made.err;
    EXPECT_EQ(ListFolder(dir / "new/deeper/out"), "a.txt b.txt");
    Result again = RunConvert(dir, "-o new/deeper/out/ a.htm");
    EXPECT_EQ(again.code, 0) << "an existing folder is fine: " << again.err;

    WriteFileBytes(dir / "file", "in the way");
    for (const char* folder : {"file", "file/sub"}) {
        Result r = RunConvert(dir, std::string("-o ") + folder + " a.htm b.htm");
        EXPECT_EQ(r.code, 1) << folder;
        EXPECT_EQ(r.err, std::string("morvane-convert: ") + folder +
                             ": cannot create folder: Not a directory\n");
    }
    EXPECT_EQ(ListFolder(dir.Path()), "a.htm b.htm file new") << "nothing converted";
}

// Each failure line names the file at fault and the system's reason.
TEST(Cli, FailureLinesGiveTheReason) {
    TempFolder dir;
    const std::string as = UnprivilegedPrefix(dir);
    WriteFileBytes(dir / "a.htm", "a");
    WriteFileBytes(dir / "secret.htm", "s");
    chmod((dir / "secret.htm").c_str(), 0);
    MakeFolder(dir / "ro");
    chmod((dir / "ro").c_str(), 0555);
    WriteFileBytes(dir / "locked.htm", "l");
    WriteFileBytes(dir / "locked.txt", "earlier");
    chmod((dir / "locked.txt").c_str(), 0444);
    MakeFolder(dir / "closed");
    chmod((dir / "closed").c_str(), 0);
    const struct {
        const char* args;
        const char* line;
    } rows[] = {
        {"gone.htm", "gone.htm: cannot open input: No such file or directory"},
        {"secret.htm", "secret.htm: cannot open input: Permission denied"},
        {"-o ro a.htm", "ro/a.txt: cannot create output: Permission denied"},
        {"locked.htm", "locked.txt: cannot create output: Permission denied"},
        {"-o ro/sub a.htm", "ro/sub: cannot create folder: Permission denied"},
        {"-r closed", "closed: cannot read folder: Permission denied"},
    };
    for (const auto& row : rows) {
        const std::string command =
            "cd '" + dir.Path() + "' && " + as + "'" MORVANE_CONVERT "' " + row.args + " 2>&1";
        const CliResult r = RunShell(command);
        EXPECT_EQ(r.code, 1) << row.args;
        EXPECT_EQ(r.out, std::string("morvane-convert: ") + row.line + "\n") << row.args;
    }
    EXPECT_EQ(ReadFileBytes(dir / "locked.txt"), "earlier");
    EXPECT_EQ(ListFolder(dir / "ro"), "");
}

TEST(Cli, FullDeviceIsAFailure) {
    TempFolder dir;
    WriteFileBytes(dir / "a.htm", std::string(300000, 'a'));
    Result toStdout = RunConvert(dir, "", dir / "a.htm", "/dev/full");
    EXPECT_EQ(toStdout.code, 1);
    EXPECT_EQ(toStdout.err, "morvane-convert: -: write error: No space left on device\n");

    ASSERT_EQ(symlink("/dev/full", (dir / "a.txt").c_str()), 0);
    Result toFile = RunConvert(dir, "a.htm");
    EXPECT_EQ(toFile.code, 1);
    EXPECT_EQ(toFile.err, "morvane-convert: a.txt: write error: No space left on device\n");
}

} // namespace

namespace {

// Faults on real files. Each row prepares a folder with a shell script of
// its name (cli-faults/<name>.sh), runs one morvane-convert with a faulty
// task followed by a good one, and checks the exit status, the message, that
// the inputs and any earlier output are byte-for-byte intact, and that the
// good task still converted.
struct Fault {
    const char* name;         // also the name of its setup script; $OLD is an earlier result
    const char* args;         // the faulty task first, then good.htm
    const char* message;      // expected in standard error
    const char* intact;       // files whose bytes must not change, space-separated
    bool userNamespace;       // needs private mounts (unshare -rm)
    bool goodConverts = true; // false where good.htm shares the faulty folder
};

const char kOld[] = "earlier result";
const char kPage[] = "<p>page</p>";

const Fault kFaults[] = {
    {"MissingInput", "gone.htm good.htm", "gone.htm: cannot open input: No such file or directory",
     "gone.txt", false},
    {"ReadErrorPartWay", "-o out /proc/self/mem good.htm",
     "/proc/self/mem: read error: Input/output error", "out/mem.txt", false},
    {"OutputIsAFolder", "page.htm good.htm", "page.txt: cannot create output: Is a directory",
     "page.htm", false},
    {"OutputFolderReadOnly", "-o ro page.htm good.htm",
     "ro/page.txt: cannot create output: Read-only file system", "page.htm ro/page.txt", true,
     false},
    {"SameFileThroughDotDot", "sub/../notes.txt good.htm", "input and output are the same file",
     "notes.txt", false},
    {"SameFileThroughHardLink", "page.htm good.htm",
     "page.htm -> page.txt: input and output are the same file", "page.htm", false},
    {"SameFileThroughSymlink", "page.htm good.htm",
     "page.htm -> page.txt: input and output are the same file", "page.htm", false},
    // No new file may be made (no free inode) though the earlier output is
    // writable: it is not overwritten in place.
    {"NoRoomForATemporaryFile", "-o small page.htm good.htm",
     "small/page.txt: cannot create output: No space left on device", "small/page.txt", true,
     false},
    {"DeviceFull", "-o small page.htm good.htm",
     "small/page.txt: write error: No space left on device", "small/page.txt", true},
};

class CliFaults : public ::testing::TestWithParam<Fault> {};

TEST_P(CliFaults, ReportedAndNothingLost) {
    const Fault& f = GetParam();
    if (f.userNamespace && std::system("unshare -rm true 2>/dev/null") != 0)
        GTEST_SKIP() << "no private mount namespace (unshare -rm) on this machine";
    TempFolder dir;
    WriteFileBytes(dir / "page.htm", kPage);
    WriteFileBytes(dir / "good.htm", "<b>good</b>");
    // The good task's output goes beside it, or into the folder after -o.
    const std::string args = f.args;
    std::string goodOutput = "good.txt";
    if (args.rfind("-o ", 0) == 0)
        goodOutput = args.substr(3, args.find(' ', 3) - 3) + "/good.txt";

    // Setup, run and collect in one shell (cli-faults/run.sh), in a private
    // mount namespace when needed: its mounts vanish with it, so the results
    // are copied out.
    const std::string outputFolder =
        args.rfind("-o ", 0) == 0 ? args.substr(3, args.find(' ', 3) - 3) : std::string(".");
    std::string command =
        "cd '" + dir.Path() + "' && OLD='" + kOld + "' " + (f.userNamespace ? "unshare -rm " : "") +
        "sh '" MORVANE_CLI_FAULTS "/run.sh' '" MORVANE_CLI_FAULTS "/" + f.name +
        ".sh' '" MORVANE_CONVERT "' '" + args + "' '" + outputFolder + "' '" + goodOutput + "'";
    for (const std::string& name : Words(f.intact))
        command += " '" + name + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    EXPECT_EQ(ReadFileBytes(dir / ".exit"), "1\n");
    const std::string err = ReadFileBytes(dir / ".stderr");
    EXPECT_NE(err.find(f.message), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), f.goodConverts ? 1 : 2)
        << "one line per failure: " << err;
    EXPECT_EQ(ReadFileBytes(dir / ".changed"), "") << "changed or lost";
    EXPECT_EQ(ReadFileBytes(dir / ".good"), f.goodConverts ? "good" : "")
        << "the next task still converts";
    EXPECT_EQ(ReadFileBytes(dir / ".listing").find(".~mrv"), std::string::npos)
        << "a temporary file was left behind";
    // The rows that keep an earlier result kept exactly it.
    for (const std::string& name : Words(f.intact))
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".txt") == 0 && !f.userNamespace) {
            EXPECT_EQ(ReadFileBytes(dir / name), kOld) << name;
        }
}

INSTANTIATE_TEST_SUITE_P(Cli, CliFaults, ::testing::ValuesIn(kFaults),
                         [](const ::testing::TestParamInfo<Fault>& p) { return p.param.name; });

// Large and unfinished inputs: a 2 GB file that is one unterminated tag
// (sparse, so it costs no disk) converts to nothing; an unterminated
// reference at the end is kept as text.
TEST(CliLargeInputs, TwoGigabyteTagAndOpenReference) {
    TempFolder dir;
    WriteFileBytes(dir / "tag.htm", "<a href=");
    ASSERT_EQ(truncate((dir / "tag.htm").c_str(), (2LL << 30) + 5), 0);
    WriteFileBytes(dir / "ref.htm", "fish &amp chips &notaname");
    Result r = RunConvert(dir, "tag.htm ref.htm");
    EXPECT_EQ(r.code, 0) << r.err;
    bool exists = false;
    EXPECT_EQ(ReadFileBytes(dir / "tag.txt", &exists), "");
    EXPECT_TRUE(exists);
    EXPECT_EQ(ReadFileBytes(dir / "ref.txt"), "fish &amp chips &notaname");
}

// Path lengths around the Windows limit and double-byte names convert like
// any other on this system.
TEST(CliPaths, LongAndDoubleByteNames) {
    TempFolder dir;
    std::vector<std::string> names;
    for (size_t length : {259u, 260u, 300u}) {
        // A name of that many bytes in total path length, or the longest a
        // file system takes (255 bytes per name) in nested folders.
        std::string path = dir.Path();
        std::string rel;
        while (path.size() + 1 + 255 < length) {
            rel += std::string(100, 'f') + "/";
            path += "/" + std::string(100, 'f');
            MakeFolder(path);
        }
        const size_t nameLength = length - path.size() - 1;
        const std::string name = std::string(nameLength - 4, 'n') + ".htm";
        rel += name;
        WriteFileBytes(dir / rel, "<i>long</i>");
        names.push_back(rel);
    }
    WriteFileBytes(dir / "\x95\x5c.htm", "<i>dbcs</i>");
    names.push_back("\x95\x5c.htm");
    std::string args;
    for (const std::string& n : names)
        args += " '" + n + "'";
    Result r = RunConvert(dir, args);
    EXPECT_EQ(r.code, 0) << r.err;
    for (const std::string& n : names) {
        const std::string out = n.substr(0, n.size() - 4) + ".txt";
        bool exists = false;
        ReadFileBytes(dir / out, &exists);
        EXPECT_TRUE(exists) << out;
    }
}

} // namespace
