// Checks the built help file: Morvane asks HTML Help for the topic
// "morvane.chm::/index.htm", so the file must be a compiled help file whose
// directory holds /index.htm at its root. HTML Help under Wine opens a window
// even for a missing topic, so the file's directory is read here instead.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "TestFiles.h"

namespace {

// Where the build wrote the help file; empty when chmcmd was not found and
// no help file was built.
const char kHelpFile[] = MORVANE_HELP_FILE;

uint32_t Le32(const std::vector<unsigned char>& b, size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

uint64_t Le64(const std::vector<unsigned char>& b, size_t at) {
    return Le32(b, at) | static_cast<uint64_t>(Le32(b, at + 4)) << 32;
}

bool TagAt(const std::vector<unsigned char>& b, uint64_t at, const char* tag) {
    return at + 4 <= b.size() && std::memcmp(&b[at], tag, 4) == 0;
}

// The names in a compiled help file's directory ("/index.htm", "/#SYSTEM",
// ...). Returns false when the bytes are not a readable help file.
//
// Layout: the ITSF header gives the directory's offset; the directory starts
// with an ITSP header (chunk size, first listing chunk) followed by chunks;
// listing chunks ("PMGL") hold entries of a name and three numbers, each
// number and the name's length a big-endian base-128 integer.
bool ReadChmNames(const std::vector<unsigned char>& b, std::set<std::string>& names,
                  std::string& error) {
    if (b.size() < 0x60 || !TagAt(b, 0, "ITSF")) {
        error = "no ITSF header";
        return false;
    }
    uint64_t dir = Le64(b, 0x48);
    if (dir + 0x54 > b.size() || !TagAt(b, dir, "ITSP")) {
        error = "no ITSP directory header";
        return false;
    }
    uint32_t headerLength = Le32(b, dir + 8);
    uint32_t chunkSize = Le32(b, dir + 0x10);
    int32_t chunk = static_cast<int32_t>(Le32(b, dir + 0x20));
    uint64_t chunks = dir + headerLength;
    for (int guard = 0; chunk != -1; ++guard) {
        uint64_t start = chunks + static_cast<uint64_t>(chunk) * chunkSize;
        if (guard > 1000 || chunkSize < 20 || start + chunkSize > b.size() ||
            !TagAt(b, start, "PMGL")) {
            error = "bad listing chunk";
            return false;
        }
        uint64_t end = start + chunkSize - Le32(b, start + 4);
        uint64_t at = start + 20;
        auto encint = [&](uint64_t& value) {
            value = 0;
            while (at < end) {
                unsigned char c = b[at++];
                value = value << 7 | (c & 0x7F);
                if (!(c & 0x80))
                    return true;
            }
            return false;
        };
        while (at < end) {
            uint64_t length, section, offset, size;
            if (!encint(length) || at + length > end) {
                error = "bad entry name";
                return false;
            }
            names.insert(std::string(b.begin() + at, b.begin() + at + length));
            at += length;
            if (!encint(section) || !encint(offset) || !encint(size)) {
                error = "bad entry";
                return false;
            }
        }
        chunk = static_cast<int32_t>(Le32(b, start + 16));
    }
    return true;
}

TEST(HelpFile, HoldsTheTopicAtItsRoot) {
    if (kHelpFile[0] == '\0')
        GTEST_SKIP() << "built without chmcmd: no help file";
    bool exists = false;
    const std::string file = ReadFileBytes(kHelpFile, &exists);
    ASSERT_TRUE(exists) << kHelpFile;
    const std::vector<unsigned char> bytes(file.begin(), file.end());
    std::set<std::string> names;
    std::string error;
    ASSERT_TRUE(ReadChmNames(bytes, names, error)) << error;
    for (const char* name : {"/index.htm", "/toc.hhc", "/#SYSTEM"})
        EXPECT_EQ(names.count(name), 1u) << name;
}

} // namespace
