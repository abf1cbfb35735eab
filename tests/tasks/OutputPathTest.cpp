/*
 * Checks how MakeOutputPath derives a text file's path, using one table of named cases per path
 * syntax. The extension of the final name becomes .txt, and a name without a dot gets .txt
 * appended. In chosen-folder mode only the final name goes into the folder text, with a separator
 * added unless the text already ends in one. Windows cases read names with a Shift JIS lead-byte
 * test, so a 0x5C trail byte is not a separator. One test shows a single-byte reading splitting
 * there, and the Posix cases treat only '/' as a separator.
 */
#include <gtest/gtest.h>

#include <string>

#include "OutputPath.h"
#include "TestText.h"

namespace {

// Short names that keep the table rows on one line.
constexpr OutputPlace kBeside = OutputPlace::BesideInput;
constexpr OutputPlace kInto = OutputPlace::ChosenFolder;

struct PathCase {
    // Becomes the generated test's name, so it must be unique within its table and use only
    // letters, digits and underscores.
    const char* name;
    std::string input;
    OutputPlace place;
    std::string folder;
    std::string expected;
};

// Rows pin down these rules: only the last dot of the final name counts, and a leading dot counts
// too (.htaccess becomes .txt). The folder text is used as typed, spaces included. A trailing '\'
// or '/' is not doubled. A lone lead byte at the end stays in the extension that gets replaced.
const PathCase kWindowsCases[] = {
    {"SameFolder", "C:\\web\\index.html", kBeside, "", "C:\\web\\index.txt"},
    {"FolderWithoutSeparator", "C:\\web\\page.htm", kInto, "D:\\out", "D:\\out\\page.txt"},
    {"FolderWithSeparator", "C:\\web\\page.htm", kInto, "D:\\out\\", "D:\\out\\page.txt"},
    {"RelativeFolder", "C:\\web\\page.htm", kInto, "out", "out\\page.txt"},
    {"FolderTextTakenAsTyped", "C:\\web\\page.htm", kInto, " out ", " out \\page.txt"},
    {"SeveralDots", "C:\\web\\archive.2003.html", kBeside, "", "C:\\web\\archive.2003.txt"},
    {"OnlyExtension", "C:\\web\\.htaccess", kBeside, "", "C:\\web\\.txt"},
    {"AlreadyText", "C:\\web\\notes.txt", kBeside, "", "C:\\web\\notes.txt"},
    {"NoDotAppends", "C:\\web\\README", kBeside, "", "C:\\web\\README.txt"},
    {"DotInFolderUntouched", "C:\\my.site\\README", kBeside, "", "C:\\my.site\\README.txt"},
    {"DotInChosenFolderUntouched", "C:\\web\\README", kInto, "D:\\v1.2", "D:\\v1.2\\README.txt"},
    {"BareNameInFolder", "page.htm", kInto, "D:\\out", "D:\\out\\page.txt"},
    {"BareName", "page.htm", kBeside, "", "page.txt"},
    {"RootFolder", "C:\\web\\page.htm", kInto, "C:\\", "C:\\page.txt"},
    // '/' separates on Windows too, and "C:" ends a drive prefix: the name
    // alone goes into the chosen folder.
    {"SlashInInputFolder", "C:\\web/page.htm", kInto, "D:\\out", "D:\\out\\page.txt"},
    {"FolderTextEndingInSlash", "C:\\web\\page.htm", kInto, "D:\\out/", "D:\\out/page.txt"},
    {"DriveRelativeInput", "C:page.htm", kInto, "D:\\out", "D:\\out\\page.txt"},
    // "\x95\x5C" is one double-byte character whose trail byte is 0x5C.
    {"DoubleByteNameSameFolder", "C:\\web\\\x95\x5C.htm", kBeside, "", "C:\\web\\\x95\x5C.txt"},
    {"DoubleByteNameIntoFolder", "C:\\web\\\x95\x5C.htm", kInto, "D:\\out",
     "D:\\out\\\x95\x5C.txt"},
    {"DoubleByteNameWithoutDot", "C:\\web\\\x95\x5C", kBeside, "", "C:\\web\\\x95\x5C.txt"},
    {"DoubleByteFolderSameFolder", "C:\\\x95\x5C\\a.htm", kBeside, "", "C:\\\x95\x5C\\a.txt"},
    {"FolderEndingInDoubleByte", "C:\\web\\page.htm", kInto, "D:\\\x95\x5C",
     "D:\\\x95\x5C\\page.txt"},
    {"FolderEndingInDoubleByteAndSeparator", "C:\\web\\page.htm", kInto, "D:\\\x95\x5C\\",
     "D:\\\x95\x5C\\page.txt"},
    {"LoneLeadByteAtEnd", "C:\\web\\a.htm\x95", kBeside, "", "C:\\web\\a.txt"},
};

class WindowsOutputPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(WindowsOutputPath, Rule) {
    const PathCase& c = GetParam();
    // Every Windows row uses the Shift JIS lead-byte test.
    EXPECT_EQ(MakeOutputPath(c.input, c.place, c.folder, WindowsPathSyntax(IsShiftJisLeadByte)),
              c.expected);
}

INSTANTIATE_TEST_SUITE_P(Paths, WindowsOutputPath, ::testing::ValuesIn(kWindowsCases),
                         [](const ::testing::TestParamInfo<PathCase>& p) { return p.param.name; });

// Without a double-byte code page the same bytes split where a single-byte
// reading says: the 0x5C is a separator.
TEST(OutputPathCodePage, SingleByteReadingSplitsAtTrailByte) {
    // With no lead-byte test the last separator is the 0x5C, so the name is ".htm" and becomes
    // ".txt".
    EXPECT_EQ(MakeOutputPath("C:\\web\\\x95\x5C.htm", kInto, "D:\\out", WindowsPathSyntax(nullptr)),
              "D:\\out\\.txt");
}

// '/' is the only separator, so a backslash stays inside the name, and a folder without a trailing
// slash gets one.
const PathCase kPosixCases[] = {
    {"SameFolder", "/home/u/a.html", kBeside, "", "/home/u/a.txt"},
    {"IntoFolder", "/home/u/a.html", kInto, "out", "out/a.txt"},
    {"IntoFolderWithSlash", "/home/u/a.html", kInto, "/tmp/", "/tmp/a.txt"},
    {"DotInFolder", "/home/u.v/readme", kBeside, "", "/home/u.v/readme.txt"},
    {"BackslashIsAnOrdinaryByte", "/home/u/a\\b.htm", kInto, "o", "o/a\\b.txt"},
};

class PosixOutputPath : public ::testing::TestWithParam<PathCase> {};

TEST_P(PosixOutputPath, Rule) {
    const PathCase& c = GetParam();
    EXPECT_EQ(MakeOutputPath(c.input, c.place, c.folder, PosixPathSyntax()), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Paths, PosixOutputPath, ::testing::ValuesIn(kPosixCases),
                         [](const ::testing::TestParamInfo<PathCase>& p) { return p.param.name; });

} // namespace
