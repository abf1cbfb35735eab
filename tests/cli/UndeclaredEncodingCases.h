#pragma once

// Pages that name no encoding in their first 64 KiB, run through
// morvane-convert where the legacy encoding is windows-1252 (Linux, and a
// Western Windows system): windows-1252 bytes give windows-1252 references,
// UTF-8 or ASCII give UTF-8, a declaration there decides from the first
// byte, one after 64 KiB switches from where it stands, and --charset holds
// whatever the bytes.

#include <gtest/gtest.h>

#include <string>

#include "CliRun.h"

// Converts each page as dir/page.htm, from the file and from standard input
// (which decide alike), and checks the text.
inline void ExpectPagesThatNameNoEncoding(const TempFolder& dir) {
    const std::string late = "<!--" + std::string(64 * 1024, '-') + "-->";
    const struct {
        const char* name;
        std::string html;
        const char* args;
        std::string text;
    } rows[] = {
        {"windows-1252", "<p>caf\xE9 &eacute;t&eacute;</p>", "", "\r\n\r\ncaf\xE9 \xE9t\xE9"},
        {"utf-8", "<p>caf\xC3\xA9 &eacute;t&eacute;</p>", "",
         "\r\n\r\ncaf\xC3\xA9 \xC3\xA9t\xC3\xA9"},
        {"ascii", "caf&eacute;", "", "caf\xC3\xA9"},
        {"declared after a reference",
         "caf&eacute;<meta charset=\"windows-1252\">&eacute;t&eacute;", "", "caf\xE9\xE9t\xE9"},
        {"declared after a reference in the title",
         "<title>Caf&eacute;</title><meta charset=\"windows-1252\">&eacute;t&eacute;", "",
         "Caf\xE9 \xE9t\xE9"},
        {"declared after 64 KiB", late + "&eacute;<meta charset=koi8-r>&eacute;&#x416;", "",
         "\xC3\xA9&eacute;\xF6"},
        {"chosen over windows-1252 bytes", "caf\xE9 &ccaron;", "--charset windows-1250",
         "caf\xE9 \xE8"},
        {"chosen over utf-8 bytes", "caf\xC3\xA9 &ccaron;", "--charset windows-1250",
         "caf\xC3\xA9 \xE8"},
    };
    for (const auto& row : rows) {
        WriteFileBytes(dir / "page.htm", row.html);
        CliResult file = RunConvert(dir, std::string(row.args) + " page.htm");
        EXPECT_EQ(file.code, 0) << row.name << ": " << file.err;
        EXPECT_EQ(ReadFileBytes(dir / "page.txt"), row.text) << row.name;
        CliResult stream = RunConvert(dir, row.args, dir / "page.htm");
        EXPECT_EQ(stream.code, 0) << row.name << ", standard input: " << stream.err;
        EXPECT_EQ(stream.out, row.text) << row.name << ", standard input";
    }
}
