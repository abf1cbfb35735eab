// The characters of a path: folder part, file name, extension and trailing
// separator, for Windows paths in a double-byte code page, in a single-byte
// or UTF-8 reading, and for POSIX paths.

#include <gtest/gtest.h>

#include <string>

#include "PathChars.h"
#include "TestText.h"

namespace {

// One path and the four results it must give under one Windows syntax. name becomes the test's
// suffix through the lambda in the instantiation, so it must be unique and a valid identifier.
struct SplitCase {
    const char* name;
    std::string path;
    bool shiftJis;             // read in code page 932; else byte by byte
    std::string folderWith;    // FolderWithSeparator
    std::string folderWithout; // FolderWithoutSeparator
    std::string title;         // FileTitle
    std::string chm;           // ReplaceExtension(path, ".CHM")
};

// Rules the expected values pin down: the folder runs up to and including the last '\\' or '/'. A
// colon counts only right after a drive letter, so "C:\\x\\a:b.htm" has title "a:b". A root keeps
// its separator in both folder forms ("C:\\a.htm" gives "C:\\" twice). Only the last '.' starts
// the extension ("my.tool.v2.exe" gives "my.tool.v2"). Under code page 932, "C:\\x.y\x95\\z" has
// its last separator after "C:", so its title is "x". A lone lead byte at the end is replaced
// along with the extension.
const SplitCase kWindowsCases[] = {
    {"Plain", "C:\\Program Files\\Morvane\\Morvane.exe", false, "C:\\Program Files\\Morvane\\",
     "C:\\Program Files\\Morvane", "Morvane", "C:\\Program Files\\Morvane\\Morvane.CHM"},
    {"SeveralDots", "C:\\x\\my.tool.v2.exe", false, "C:\\x\\", "C:\\x", "my.tool.v2",
     "C:\\x\\my.tool.v2.CHM"},
    {"NoExtension", "C:\\x\\tool", false, "C:\\x\\", "C:\\x", "tool", "C:\\x\\tool.CHM"},
    {"DotOnlyInFolder", "C:\\x.y\\tool", false, "C:\\x.y\\", "C:\\x.y", "tool",
     "C:\\x.y\\tool.CHM"},
    {"ForwardSlash", "Z:/x.y/tool.htm", false, "Z:/x.y/", "Z:/x.y", "tool", "Z:/x.y/tool.CHM"},
    {"MixedSeparators", "C:\\web/page.htm", false, "C:\\web/", "C:\\web", "page",
     "C:\\web/page.CHM"},
    {"TrailingDot", "C:\\x\\tool.", false, "C:\\x\\", "C:\\x", "tool", "C:\\x\\tool.CHM"},
    {"DriveRoot", "C:\\a.htm", false, "C:\\", "C:\\", "a", "C:\\a.CHM"},
    {"DriveRelative", "C:a.htm", false, "C:", "C:", "a", "C:a.CHM"},
    {"RootOfCurrentDrive", "\\a.htm", false, "\\", "\\", "a", "\\a.CHM"},
    {"BareName", "a.htm", false, "", "", "a", "a.CHM"},
    {"UncShare", "\\\\srv\\share\\a.htm", false, "\\\\srv\\share\\", "\\\\srv\\share", "a",
     "\\\\srv\\share\\a.CHM"},
    {"ColonInsideIsNoDrive", "C:\\x\\a:b.htm", false, "C:\\x\\", "C:\\x", "a:b", "C:\\x\\a:b.CHM"},
    // UTF-8 names, read byte by byte as under code page 65001: "日本.htm",
    // "Ωμέγα.htm" and an emoji. No byte of them is '\\', '/' or '.'.
    {"Utf8Japanese", "C:\\w\\\xE6\x97\xA5\xE6\x9C\xAC.htm", false, "C:\\w\\", "C:\\w",
     "\xE6\x97\xA5\xE6\x9C\xAC", "C:\\w\\\xE6\x97\xA5\xE6\x9C\xAC.CHM"},
    {"Utf8Emoji", "C:\\\xF0\x9F\x93\x84\\\xF0\x9F\x93\x84.htm", false, "C:\\\xF0\x9F\x93\x84\\",
     "C:\\\xF0\x9F\x93\x84", "\xF0\x9F\x93\x84", "C:\\\xF0\x9F\x93\x84\\\xF0\x9F\x93\x84.CHM"},
    // "\x95\x5C" is one character in code page 932: no separator there, so
    // the '.' before it is in the file name.
    {"TrailByteIsNotASeparator", "C:\\x.y\x95\\z", true, "C:\\", "C:\\", "x", "C:\\x.CHM"},
    {"SameBytesSingleByte", "C:\\x.y\x95\\z", false, "C:\\x.y\x95\\", "C:\\x.y\x95", "z",
     "C:\\x.y\x95\\z.CHM"},
    {"FolderEndingInTrailByte", "C:\\\x95\\\\a.htm", true, "C:\\\x95\\\\", "C:\\\x95\\", "a",
     "C:\\\x95\\\\a.CHM"},
    {"LoneLeadByteAtEnd", "C:\\w\\a.htm\x95", true, "C:\\w\\", "C:\\w", "a", "C:\\w\\a.CHM"},
};

// A fixture with no state: each SplitCase becomes one test.
class WindowsPathParts : public testing::TestWithParam<SplitCase> {};

TEST_P(WindowsPathParts, Split) {
    const SplitCase& c = GetParam();
    // A null lead-byte test reads every byte as its own character, which covers the single-byte
    // and UTF-8 cases. With IsShiftJisLeadByte, the byte after a lead byte is never taken as a
    // separator or a dot.
    const PathSyntax syntax = WindowsPathSyntax(c.shiftJis ? &IsShiftJisLeadByte : nullptr);
    EXPECT_EQ(FolderWithSeparator(c.path, syntax), c.folderWith);
    EXPECT_EQ(FolderWithoutSeparator(c.path, syntax), c.folderWithout);
    EXPECT_EQ(FileTitle(c.path, syntax), c.title);
    EXPECT_EQ(ReplaceExtension(c.path, ".CHM", syntax), c.chm);
}

INSTANTIATE_TEST_SUITE_P(Paths, WindowsPathParts, testing::ValuesIn(kWindowsCases),
                         [](const testing::TestParamInfo<SplitCase>& p) { return p.param.name; });

struct EndCase {
    const char* name;
    std::string path;
    bool shiftJis;
    bool endsWithSeparator;
};

// Only the last character decides. The final '\\' in "D:\\\x95\\" belongs to a two-byte character
// under code page 932, so the result is false there and true when the same bytes are read singly.
// A drive colon and the empty string give false.
const EndCase kEndCases[] = {
    {"Backslash", "D:\\out\\", false, true},
    {"Slash", "D:\\out/", false, true},
    {"NoSeparator", "D:\\out", false, false},
    {"DriveColonIsNotOne", "D:", false, false},
    {"Empty", "", false, false},
    {"TrailByteIsNotOne", "D:\\\x95\\", true, false},
    {"SeparatorAfterTrailByte", "D:\\\x95\\\\", true, true},
    {"SameBytesSingleByte", "D:\\\x95\\", false, true},
};

class WindowsTrailingSeparator : public testing::TestWithParam<EndCase> {};

// The same lead-byte choice as in Split, so each EndCase is read in its own code page.
TEST_P(WindowsTrailingSeparator, LastCharacterCounts) {
    const EndCase& c = GetParam();
    const PathSyntax syntax = WindowsPathSyntax(c.shiftJis ? &IsShiftJisLeadByte : nullptr);
    EXPECT_EQ(EndsWithSeparator(c.path, syntax), c.endsWithSeparator);
}

INSTANTIATE_TEST_SUITE_P(Paths, WindowsTrailingSeparator, testing::ValuesIn(kEndCases),
                         [](const testing::TestParamInfo<EndCase>& p) { return p.param.name; });

// POSIX syntax has only '/' as a separator and has no drives, so '\\' and ':' stay inside names.
// The root "/" is kept whole as a folder without a separator.
TEST(PosixPathParts, BackslashAndColonAreOrdinaryBytes) {
    const PathSyntax syntax = PosixPathSyntax();
    EXPECT_EQ(FolderWithSeparator("/home/u/a\\b.htm", syntax), "/home/u/");
    EXPECT_EQ(FolderWithoutSeparator("/home/u/a\\b.htm", syntax), "/home/u");
    EXPECT_EQ(FolderWithoutSeparator("/a.htm", syntax), "/");
    EXPECT_EQ(FileTitle("c:x.htm", syntax), "c:x");
    EXPECT_FALSE(EndsWithSeparator("dir\\", syntax));
    EXPECT_TRUE(EndsWithSeparator("dir/", syntax));
}

TEST(ReplaceSingleByteCharacter, LeavesTrailBytesAlone) {
    // 0x7C ('|') is a trail byte in some double-byte code pages.
    const std::string filter = "A\x95|B|*.htm";
    // Under the Shift-JIS test, the first '|' is the trail byte of 0x95 and is kept, so only the
    // second '|' becomes '\0'.
    EXPECT_EQ(ReplaceSingleByteCharacter(filter, '|', '\0', &IsShiftJisLeadByte),
              std::string("A\x95|B\0*.htm", 10));
    // With no lead-byte test, every '|' is replaced, including the one right after 0x95.
    EXPECT_EQ(ReplaceSingleByteCharacter(filter, '|', '\0', nullptr),
              std::string("A\x95\0B\0*.htm", 10));
}

TEST(JoinPath, AddsOneSeparatorOnlyWhereTheFolderNeedsIt) {
    const PathSyntax windows = WindowsPathSyntax(nullptr);
    const PathSyntax shiftJis = WindowsPathSyntax(&IsShiftJisLeadByte);
    const PathSyntax posix = PosixPathSyntax();
    // syntax is a reference to the three locals above, so cases must not outlive them.
    struct Case {
        const char* folder;
        const PathSyntax& syntax;
        const char* joined;
    } const cases[] = {
        {"", windows, "a.htm"},
        {"web", windows, "web\\a.htm"},
        {"web\\", windows, "web\\a.htm"},
        {"web/", windows, "web/a.htm"},
        {"C:", windows, "C:a.htm"}, // the drive's current folder, not its root
        {"C:\\", windows, "C:\\a.htm"},
        // "\x95\\" is one Shift-JIS character whose trail byte is not a separator.
        {"web\x95\\", shiftJis, "web\x95\\\\a.htm"},
        {"web\x95\\", windows, "web\x95\\a.htm"},
        {"web", posix, "web/a.htm"},
        {"web\\", posix, "web\\/a.htm"},
        {"C:", posix, "C:/a.htm"},
    };
    // The streamed folder names the failing row, because the loop has no SCOPED_TRACE.
    for (const Case& c : cases)
        EXPECT_EQ(JoinPath(c.folder, "a.htm", c.syntax), c.joined) << c.folder;
}

TEST(UnifySeparators, SpellsEveryWindowsSeparatorAsBackslash) {
    // Every '/' and '\\' in a Windows path comes out as '\\'.
    EXPECT_EQ(UnifySeparators("C:/web/sub\\a.htm", WindowsPathSyntax(nullptr)),
              "C:\\web\\sub\\a.htm");
    // The '\\' is a trail byte; the '/' after it is a separator.
    EXPECT_EQ(UnifySeparators("\x95\\/a", WindowsPathSyntax(&IsShiftJisLeadByte)), "\x95\\\\a");
    // POSIX paths come back unchanged: '/' is already the only separator, and '\\' is an ordinary
    // byte.
    EXPECT_EQ(UnifySeparators("/home/u\\a.htm", PosixPathSyntax()), "/home/u\\a.htm");
}

} // namespace
