// Output naming for arbitrary input paths and folder texts, read in code page
// 932 (a double-byte code page whose trail bytes include '\'): the output must
// end in ".txt" and stay in the folder that the mode selects.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "OutputPath.h"

namespace {

bool IsShiftJisLeadByte(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

// Offset just past the last separator character ('\\' or '/'), reading
// character by character; 0 when there is none.
size_t AfterLastSeparator(const std::string& path) {
    size_t after = 0;
    for (size_t i = 0; i < path.size();) {
        const unsigned char c = static_cast<unsigned char>(path[i]);
        if (IsShiftJisLeadByte(c) && i + 1 < path.size()) {
            i += 2;
            continue;
        }
        if (c == '\\' || c == '/')
            after = i + 1;
        ++i;
    }
    return after;
}

// True when the last character is a lead byte with no trail byte: malformed
// text in the code page, which no file dialog, folder browser or keyboard
// produces. Anything appended to it would join that character, so such
// strings have no well-defined folder and are left out of the check.
bool EndsInLoneLeadByte(const std::string& path) {
    bool lone = false;
    for (size_t i = 0; i < path.size();) {
        const unsigned char c = static_cast<unsigned char>(path[i]);
        lone = IsShiftJisLeadByte(c) && i + 1 == path.size();
        i += (IsShiftJisLeadByte(c) && i + 1 < path.size()) ? 2 : 1;
    }
    return lone;
}

bool EndsWith(const std::string& s, const char* tail) {
    const std::string t(tail);
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

} // namespace

// Input layout: byte 0 picks the mode; the rest is the input path, then a
// zero byte, then the folder text.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const OutputPlace place = data[0] & 1 ? OutputPlace::BesideInput : OutputPlace::ChosenFolder;
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const size_t zero = rest.find('\0');
    const std::string input = rest.substr(0, zero);
    std::string folder = zero == std::string::npos ? std::string() : rest.substr(zero + 1);
    if (place == OutputPlace::ChosenFolder && folder.empty())
        folder = "out"; // callers never pass an empty folder in this mode

    if (EndsInLoneLeadByte(input) || EndsInLoneLeadByte(folder))
        return 0;

    const PathSyntax syntax = WindowsPathSyntax(IsShiftJisLeadByte);
    const std::string output = MakeOutputPath(input, place, folder, syntax);
    if (!EndsWith(output, ".txt"))
        std::abort();

    // The folder part of the output is exactly the chosen folder: the input's
    // own folder, or the folder text (with one separator added when its last
    // character is not one).
    const std::string outputFolder = output.substr(0, AfterLastSeparator(output));
    std::string expected;
    if (place == OutputPlace::BesideInput) {
        expected = input.substr(0, AfterLastSeparator(input));
    } else {
        expected = folder;
        if (AfterLastSeparator(folder) != folder.size())
            expected += '\\';
    }
    if (outputFolder != expected)
        std::abort();
    return 0;
}
