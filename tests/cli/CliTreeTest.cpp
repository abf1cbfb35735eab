// morvane-convert on folders and trees, collisions between outputs, file
// lists and line breaks, end to end on temporary trees.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <unistd.h>

#include "CliRun.h"
#include "TestFiles.h"
#include "UndeclaredEncodingCases.h"

namespace {

// The site of CliRun.h, with a deeper folder, a page that is not HTML, a
// subfolder named like a page and a link that loops back up.
void MakeDeepSite(const TempFolder& dir) {
    MakeSite(dir);
    WriteTree(dir, {{"site/a/deep/x.HTML", "x&amp;y"},
                    {"site/a/notes.txt", "not a page"},
                    {"site/page.html/inner.htm", "inner"}});
    EXPECT_EQ(symlink("..", (dir / "site/a/up").c_str()), 0);
    EXPECT_EQ(symlink("../index.htm", (dir / "site/b/linked.htm").c_str()), 0);
}

// -r converts every page of the tree: under -o into a mirror of it, else
// beside each page. A link that loops back up is not followed, a link to a
// file is a file, and a folder named like a page is a folder.
TEST(CliTree, RecursiveConvertsTheWholeTree) {
    const struct {
        const char* args;
        const char* root; // where the text files go
        // What root, root/a and root/b then hold.
        const char* top;
        const char* a;
        const char* b;
    } rows[] = {
        {"-r -o out site", "out", "a b index.txt page.html", "deep index.txt",
         "index.txt linked.txt"},
        {"--recursive site/", "site", "a b index.htm index.txt page.html",
         "deep index.htm index.txt notes.txt up", "index.htm index.txt linked.htm linked.txt"},
    };
    for (const auto& row : rows) {
        TempFolder dir;
        MakeDeepSite(dir);
        CliResult r = RunConvert(dir, row.args);
        EXPECT_EQ(r.code, 0) << row.args << ": " << r.err;
        EXPECT_EQ(r.err, "") << row.args;
        const std::string root = dir / row.root;
        EXPECT_EQ(ListFolder(root), row.top) << row.args;
        EXPECT_EQ(ListFolder(root + "/a"), row.a) << row.args << ": the link up is not followed";
        EXPECT_EQ(ListFolder(root + "/b"), row.b) << row.args << ": a link to a file is a file";
        for (const auto& [name, text] : {std::pair<const char*, const char*>{"a/index.txt", "a"},
                                         {"b/index.txt", "b"},
                                         {"b/linked.txt", "top"},
                                         {"a/deep/x.txt", "x&y"},
                                         {"page.html/inner.txt", "inner"}})
            EXPECT_EQ(ReadFileBytes(root + "/" + name), text) << row.args << ": " << name;
    }
}

// Without -r one level is scanned: subfolders, matching or not, are passed
// over without a word.
TEST(CliTree, OneLevelWithoutRecursive) {
    TempFolder dir;
    MakeDeepSite(dir);
    CliResult r = RunConvert(dir, "-o out site");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(ListFolder(dir / "out"), "index.txt");
}

// Two inputs of one run never write one output: the later one is named
// with the earlier and not converted, the rest of the run goes on.
TEST(CliTree, CollidingOutputsAreNotOverwritten) {
    TempFolder dir;
    WriteTree(
        dir,
        {{"x/a.htm", "htm"}, {"x/a.html", "html"}, {"x/index.htm", "x"}, {"y/index.htm", "y"}});
    const struct {
        const char* args;
        const char* err;
        const char* kept; // output file and its text
        const char* text;
    } rows[] = {
        {"x", "morvane-convert: x/a.html: not converted: x/a.htm writes the same file x/a.txt\n",
         "x/a.txt", "htm"},
        {"-o out x/index.htm y/index.htm",
         "morvane-convert: y/index.htm: not converted: x/index.htm writes the same file "
         "out/index.txt\n",
         "out/index.txt", "x"},
        // The same file under two spellings is the same output too.
        {"-o out y/index.htm y/../x/index.htm",
         "morvane-convert: y/../x/index.htm: not converted: y/index.htm writes the same file "
         "out/index.txt\n",
         "out/index.txt", "y"},
        {"-o out -o ./out/ x/index.htm y/index.htm",
         "morvane-convert: y/index.htm: not converted: x/index.htm writes the same file "
         "./out/index.txt\n",
         "out/index.txt", "x"},
    };
    for (const auto& row : rows) {
        CliResult r = RunConvert(dir, row.args);
        EXPECT_EQ(r.code, 1) << row.args;
        EXPECT_EQ(r.err, row.err) << row.args;
        EXPECT_EQ(ReadFileBytes(dir / row.kept), row.text) << row.args;
    }
    // An earlier run's output is still replaced, and one input given twice
    // is simply converted once.
    CliResult again = RunConvert(dir, "-o out y/index.htm ./y/index.htm y//index.htm");
    EXPECT_EQ(again.code, 0) << again.err;
    EXPECT_EQ(again.err, "");
    EXPECT_EQ(ReadFileBytes(dir / "out/index.txt"), "y");
}

TEST(CliTree, FilesFromLists) {
    TempFolder dir;
    WriteTree(dir, {{"site/one.htm", "1"},
                    {"site/sub/two words.htm", "2"},
                    {"site/sub/line\nbreak.htm", "3"},
                    {"three.htm", "3"}});
    // Lines (CR LF too, blank lines skipped), combined with a PATH argument.
    WriteFileBytes(dir / "list", "site/one.htm\r\n\nsite/sub/two words.htm\n");
    CliResult r = RunConvert(dir, "-o out --files-from list three.htm");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(ListFolder(dir / "out"), "one.txt three.txt two words.txt");

    // NUL-separated from standard input, as find -print0 writes it.
    const std::string command = "cd '" + dir.Path() +
                                "' && find site -name '*.htm' -print0 | '" MORVANE_CONVERT
                                "' -0 --files-from - -o nul 2>.stderr";
    EXPECT_EQ(std::system(command.c_str()), 0) << ReadFileBytes(dir / ".stderr");
    EXPECT_EQ(ListFolder(dir / "nul"), "line\nbreak.txt one.txt two words.txt");

    CliResult missing = RunConvert(dir, "--files-from nolist three.htm");
    EXPECT_EQ(missing.code, 1);
    EXPECT_EQ(missing.err,
              "morvane-convert: nolist: cannot read the file list: No such file or directory\n");
    EXPECT_EQ(ReadFileBytes(dir / "three.txt"), "3") << "the rest still converts";
}

// --base keeps each file's folders below it under -o, however the file is
// named (a list, a PATH, a scanned folder, an absolute path): equal names in
// different folders never meet, and a file outside it is one failure line.
TEST(CliTree, BaseKeepsTheTreeOfListedFiles) {
    TempFolder dir;
    MakeDeepSite(dir);
    WriteTree(dir, {{"other/x.htm", "x"}});
    WriteFileBytes(dir / "list", "site/a/index.htm\n./site/b/index.htm\n" + dir.Path() +
                                     "/site/index.htm\nsite/a/../a/deep/x.HTML\n");
    const struct {
        const char* args;
        int code;
        const char* err;
    } rows[] = {
        {"--base site -o out --files-from list", 0, ""},
        {"--base ./site/ -o out --files-from list", 0, ""},
        {"--base site -o out -r site/a site/b/index.htm site/index.htm", 0, ""},
        {"--base site -o out --files-from list other/x.htm site", 1,
         "morvane-convert: other/x.htm: not converted: outside the --base folder site\n"},
    };
    for (const auto& row : rows) {
        RemoveTree(dir / "out");
        CliResult r = RunConvert(dir, row.args);
        EXPECT_EQ(r.code, row.code) << row.args;
        EXPECT_EQ(r.err, row.err) << row.args;
        EXPECT_EQ(ListFolder(dir / "out"), "a b index.txt") << row.args;
        EXPECT_EQ(ListFolder(dir / "out/a"), "deep index.txt") << row.args;
        EXPECT_EQ(ReadFileBytes(dir / "out/a/index.txt"), "a") << row.args;
        EXPECT_EQ(ReadFileBytes(dir / "out/b/index.txt"), "b") << row.args;
        EXPECT_EQ(ReadFileBytes(dir / "out/a/deep/x.txt"), "x&y") << row.args;
    }

    // Two runs given disjoint lists write disjoint outputs.
    RemoveTree(dir / "out");
    WriteFileBytes(dir / "list1", "site/a/index.htm\n");
    WriteFileBytes(dir / "list2", "site/b/index.htm\nsite/index.htm\n");
    EXPECT_EQ(RunConvert(dir, "--base site -o out --files-from list1").code, 0);
    EXPECT_EQ(RunConvert(dir, "--base site -o out --files-from list2").code, 0);
    EXPECT_EQ(ReadFileBytes(dir / "out/a/index.txt"), "a");
    EXPECT_EQ(ReadFileBytes(dir / "out/b/index.txt"), "b");
    EXPECT_EQ(ReadFileBytes(dir / "out/index.txt"), "top");
}

// --newline=lf writes the converter's line breaks as LF; bytes inside
// preformatted text pass unchanged either way.
TEST(CliTree, NewlineOption) {
    TempFolder dir;
    // Block tags (<pre>, the cells) keep words apart with a space.
    const std::string page = "<p>a<br>b<pre>c\r\nd</pre><p>e</td><td>f";
    WriteFileBytes(dir / "p.htm", page);
    const struct {
        const char* option;
        const char* text;
    } rows[] = {
        {"", "\r\n\r\na\r\nb c\r\nd\r\n\r\ne f"},
        {"--newline=crlf", "\r\n\r\na\r\nb c\r\nd\r\n\r\ne f"},
        {"--newline=lf", "\n\na\nb c\r\nd\n\ne f"},
        {"--newline lf", "\n\na\nb c\r\nd\n\ne f"},
    };
    for (const auto& row : rows) {
        CliResult file = RunConvert(dir, std::string(row.option) + " p.htm");
        EXPECT_EQ(file.code, 0) << row.option << file.err;
        EXPECT_EQ(ReadFileBytes(dir / "p.txt"), row.text) << row.option;
        CliResult stream = RunConvert(dir, row.option, dir / "p.htm");
        EXPECT_EQ(stream.out, row.text) << row.option;
    }
}

// Decoded references are written in the page's encoding: --charset sets
// the default, a declaration in the page overrides it; a character the
// encoding cannot hold keeps its reference.
TEST(CliCharset, DefaultDeclaredAndUnknown) {
    TempFolder dir;
    WriteFileBytes(dir / "plain.htm", "caf&eacute; &rarr;");
    WriteFileBytes(dir / "latin.htm", "<meta charset=\"iso-8859-1\">caf&eacute; &rarr;");
    WriteFileBytes(dir / "korean.htm",
                   "<meta http-equiv=Content-Type content='text/html; charset=euc-kr'>&para;");
    const struct {
        const char* args;
        const char* file;
        const char* text;
    } rows[] = {
        {"plain.htm", "plain.txt", "caf\xC3\xA9 \xE2\x86\x92"}, // UTF-8 by default on Linux
        {"--charset=windows-1252 plain.htm", "plain.txt", "caf\xE9 &rarr;"},
        {"--charset LATIN1 plain.htm", "plain.txt", "caf\xE9 &rarr;"},
        {"--charset shift_jis plain.htm", "plain.txt", "caf&eacute; \x81\xA8"},
        {"--charset=utf-8 latin.htm", "latin.txt", "caf\xE9 &rarr;"},
        {"korean.htm", "korean.txt", "\xA2\xD2"},
    };
    for (const auto& row : rows) {
        CliResult r = RunConvert(dir, row.args);
        EXPECT_EQ(r.code, 0) << row.args << r.err;
        EXPECT_EQ(ReadFileBytes(dir / row.file), row.text) << row.args;
    }
    // Standard input uses the same encoding.
    CliResult stream = RunConvert(dir, "--charset=cp1252", dir / "plain.htm");
    EXPECT_EQ(stream.out, "caf\xE9 &rarr;");

    CliResult unknown = RunConvert(dir, "--charset=klingon plain.htm");
    EXPECT_EQ(unknown.code, 2);
    EXPECT_EQ(unknown.err,
              "morvane-convert: unknown character set 'klingon'\nTry 'morvane-convert --help'.\n");
}

// A page that names no encoding in its first 64 KiB is read from its own
// bytes there (windows-1252 is the legacy encoding on Linux).
TEST(CliCharset, PagesThatNameNoEncoding) {
    TempFolder dir;
    ExpectPagesThatNameNoEncoding(dir);
}

} // namespace
