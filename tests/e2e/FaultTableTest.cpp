// Faults that a batch run of the real Morvane.exe meets on disk: inputs that
// vanish or are folders, outputs that cannot be written, the same file under
// another name, paths at the limit of the ANSI file API, names the ANSI code
// page cannot spell, a full device, and inputs too big to hold in memory.
//
// Each case drops its tasks and one ordinary page after them on the list,
// runs Convert All and answers every message box with OK. It then checks
// each task's state and the messages shown, that every file that was there
// keeps its bytes, that no temporary file ("*.~mrv*") is left, and that the
// ordinary page still converted in the same run.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "E2eSupport.h"
#include "HtmlTextConverter.h"
#include "TaskState.h"
#include "TestFiles.h"
#include "WideFiles.h"
#include "resource.h"

namespace {

const char kCannotOpen[] = "Can not open file!";
const char kPage[] = "<p>Page  one</p><br>with&nbsp;text &amp; more";
const char kNextPage[] = "<h2>Next</h2><p>converts <b>as</b> usual";
const char kOldText[] = "old text, to be kept\r\n";

// One case, set up in a folder of its own: root\in holds the inputs,
// root\out is the output folder of folder mode.
struct Scene {
    Scene() : in(root / L"in"), out(root / L"out") {
        wide::MakeFolder(in);
        wide::MakeFolder(out);
    }

    TempFolder root;
    const std::wstring in;
    const std::wstring out;

    // Dropped on the list in this order, as the shell's UTF-16 names.
    std::vector<std::wstring> tasks;
    bool folderMode = false;
    std::wstring folderText;

    // The expected end of the case's own tasks and the messages, in order.
    std::vector<int> states;
    std::vector<std::string> messages;

    // Files that must keep their bytes, and text files the run must write.
    std::map<std::wstring, std::string> intact;
    std::map<std::wstring, std::string> written;
    // Where the ordinary page's text goes; by default beside it, or into
    // root\out in folder mode.
    std::wstring nextOutput;
    // Folders outside root where no temporary file may stay either.
    std::vector<std::wstring> watched;

    // Runs after the drop, before Convert All.
    std::function<void()> beforeConvert;
    // Runs while the first message box is shown.
    std::function<void(MorvaneProcess&)> atFirstMessage;
    // Further checks after the run.
    std::function<void()> verify;

    // A folder of the case outside root, when it needs one.
    std::unique_ptr<TempFolder> extra;

    DWORD timeoutMs = 20000;
    std::string skip; // why the case cannot run here
};

// Writes `bytes` to `path` and expects them there after the run.
void Keep(Scene& s, const std::wstring& path, const std::string& bytes) {
    ASSERT_TRUE(wide::WriteBytes(path, bytes))
        << wide::ToAnsi(path) << ", error " << ::GetLastError();
    s.intact[path] = bytes;
}

// An input page in root\in that must survive the run.
std::wstring Input(Scene& s, const std::wstring& name, const std::string& html = kPage) {
    const std::wstring path = s.in + L"\\" + name;
    Keep(s, path, html);
    return path;
}

// Creates folders below `base` so that the returned folder's path is
// exactly `length` characters long (ASCII, so as many ANSI bytes); `length`
// must exceed the length of `base` by 2 or more.
std::wstring LongFolder(const std::wstring& base, size_t length) {
    std::wstring path = base;
    wchar_t letter = L'a';
    while (path.size() < length) {
        const size_t remaining = length - path.size();
        // Each level adds a separator and a name of 1 to 100 characters;
        // never leave exactly one character over.
        size_t name = remaining - 1 < 100 ? remaining - 1 : 100;
        if (remaining - 1 - name == 1)
            --name;
        path += L"\\" + std::wstring(name, letter++);
        wide::MakeFolder(path);
    }
    return path;
}

// A page at an input path of exactly `length` characters.
std::wstring LongInput(Scene& s, size_t length) {
    const std::wstring name = L"\\x.htm";
    const std::wstring path = LongFolder(s.in, length - name.size()) + name;
    Keep(s, path, kPage);
    return path;
}

// Points the folder field at root\out while the first message is shown: the
// field is read anew for every task, so the next task converts there.
void RetargetToOut(Scene& s) {
    s.atFirstMessage = [&s](MorvaneProcess& morvane) {
        morvane.SetControlText(IDC_OUTPUT_FOLDER, wide::ToAnsi(s.out));
    };
}

// --- the cases ---

void InputRemovedAfterAdding(Scene& s) {
    const std::wstring input = s.in + L"\\gone.htm";
    ASSERT_TRUE(wide::WriteBytes(input, kPage));
    Keep(s, s.in + L"\\gone.txt", kOldText);
    s.tasks = {input};
    s.beforeConvert = [input] { ::DeleteFileW(input.c_str()); };
    s.states = {StateImage(TaskState::Failed)};
}

void DroppedFolder(Scene& s) {
    wide::MakeFolder(s.in + L"\\pages.htm");
    Keep(s, s.in + L"\\pages.txt", kOldText);
    s.tasks = {s.in + L"\\pages.htm"};
    s.states = {StateImage(TaskState::Failed)};
}

void OutputFolderMissing(Scene& s) {
    s.tasks = {Input(s, L"page.htm")};
    s.folderMode = true;
    s.folderText = s.root / L"missing";
    s.states = {StateImage(TaskState::Failed)};
    s.messages = {kCannotOpen};
    RetargetToOut(s);
    s.verify = [&s] {
        EXPECT_FALSE(wide::Exists(s.root / L"missing"));
        EXPECT_FALSE(wide::Exists(s.out + L"\\page.txt"));
    };
}

void OutputIsAFolder(Scene& s) {
    s.tasks = {Input(s, L"page.htm")};
    wide::MakeFolder(s.out + L"\\page.txt");
    s.folderMode = true;
    s.folderText = s.out;
    s.states = {StateImage(TaskState::Failed)};
    s.messages = {kCannotOpen};
    s.verify = [&s] {
        EXPECT_TRUE(wide::IsFolder(s.out + L"\\page.txt"));
        EXPECT_TRUE(wide::List(s.out + L"\\page.txt").empty());
    };
}

void ReadOnlyTextFile(Scene& s) {
    s.tasks = {Input(s, L"page.htm")};
    const std::wstring text = s.in + L"\\page.txt";
    Keep(s, text, kOldText);
    wide::SetAttributes(text, FILE_ATTRIBUTE_READONLY);
    if (wide::CanOpenForWriting(text))
        s.skip = "the read-only attribute does not stop writing here (Wine run as root writes "
                 "to read-only files)";
    s.states = {StateImage(TaskState::Failed)};
    s.messages = {kCannotOpen};
    s.verify = [text] {
        EXPECT_NE(::GetFileAttributesW(text.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    };
}

void ReadOnlyOutputFolder(Scene& s) {
    s.tasks = {Input(s, L"page.htm")};
    const std::wstring folder = s.root / L"read-only";
    wide::MakeFolder(folder);
    wide::SetAttributes(folder, FILE_ATTRIBUTE_READONLY);
    if (wide::CanCreateFileIn(folder))
        s.skip = "a read-only folder still takes new files here (so it does on Windows, where the "
                 "attribute does not protect a folder's contents)";
    s.folderMode = true;
    s.folderText = folder;
    s.states = {StateImage(TaskState::Failed)};
    s.messages = {kCannotOpen};
    RetargetToOut(s);
}

void SameFileInOtherLetterCase(Scene& s) {
    Keep(s, s.in + L"\\page.txt", kPage);
    s.tasks = {s.in + L"\\PAGE.TXT"};
    s.states = {StateImage(TaskState::Failed)};
}

void SameFileThroughDotDot(Scene& s) {
    Keep(s, s.in + L"\\page.txt", kPage);
    wide::MakeFolder(s.in + L"\\sub");
    s.tasks = {s.in + L"\\sub\\..\\page.txt"};
    s.states = {StateImage(TaskState::Failed)};
}

void SameFileThroughHardLink(Scene& s) {
    const std::wstring text = s.in + L"\\link.txt";
    const std::wstring link = s.in + L"\\link.htm";
    Keep(s, text, kPage);
    if (!::CreateHardLinkW(link.c_str(), text.c_str(), nullptr)) {
        s.skip = "this file system makes no hard links";
        return;
    }
    s.intact[link] = kPage;
    s.tasks = {link};
    s.states = {StateImage(TaskState::Failed)};
}

void SameFileInItsOwnFolder(Scene& s) {
    Keep(s, s.in + L"\\page.txt", kPage);
    s.tasks = {s.in + L"\\page.txt"};
    // The input's folder, spelled in capitals and with a final backslash.
    std::wstring folder = s.in + L"\\";
    ::CharUpperW(&folder[0]);
    s.folderMode = true;
    s.folderText = folder;
    s.nextOutput = s.in + L"\\next.txt";
    s.states = {StateImage(TaskState::Failed)};
}

// Whether the ANSI file API, which the program uses, can open the existing
// file `path`.
bool AnsiApiOpens(const std::wstring& path) {
    HANDLE file =
        ::CreateFileA(wide::ToAnsi(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    ::CloseHandle(file);
    return true;
}

// Whether the ANSI file API can create the file `path`; it is removed again.
bool AnsiApiCreates(const std::wstring& path) {
    HANDLE file = ::CreateFileA(wide::ToAnsi(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    ::CloseHandle(file);
    ::DeleteFileW(path.c_str());
    return true;
}

std::wstring TextFileBeside(const std::wstring& htmPath) {
    return htmPath.substr(0, htmPath.size() - 3) + L"txt";
}

// The ANSI file API takes paths shorter than MAX_PATH (260) bytes: a path
// of 259 bytes converts.
void InputPathOf259Bytes(Scene& s) {
    const std::wstring input = LongInput(s, 259);
    s.tasks = {input};
    s.states = {StateImage(TaskState::Done)};
    s.written[TextFileBeside(input)] = ConvertHtmlText(kPage);
}

// Windows refuses an ANSI path of 260 bytes; Wine's ANSI file API takes
// one byte more. Either way the task ends as the API allows and nothing
// is lost.
void InputPathOf260Bytes(Scene& s) {
    const std::wstring input = LongInput(s, 260);
    s.tasks = {input};
    if (AnsiApiOpens(input)) {
        s.states = {StateImage(TaskState::Done)};
        s.written[TextFileBeside(input)] = ConvertHtmlText(kPage);
    } else {
        s.states = {StateImage(TaskState::Failed)};
        s.verify = [input] { EXPECT_FALSE(wide::Exists(TextFileBeside(input))); };
    }
}

// Out of reach: the input cannot be opened, quietly.
void InputPathOf300Bytes(Scene& s) {
    const std::wstring input = LongInput(s, 300);
    s.tasks = {input};
    s.states = {StateImage(TaskState::Failed)};
    s.verify = [input] { EXPECT_FALSE(wide::Exists(TextFileBeside(input))); };
}

// An ordinary input whose text file would be 260 bytes long in folder mode.
void OutputPathOf260Bytes(Scene& s) {
    s.tasks = {Input(s, L"page.htm")};
    const std::wstring folder = LongFolder(s.out, 260 - std::wstring(L"\\page.txt").size());
    const std::wstring text = folder + L"\\page.txt";
    s.folderMode = true;
    s.folderText = folder;
    if (AnsiApiCreates(text)) {
        s.states = {StateImage(TaskState::Done)};
        s.written[text] = ConvertHtmlText(kPage);
        s.nextOutput = folder + L"\\next.txt";
    } else {
        s.states = {StateImage(TaskState::Failed)};
        s.messages = {kCannotOpen};
        RetargetToOut(s);
        s.verify = [folder] { EXPECT_TRUE(wide::List(folder).empty()); };
    }
}

// In code page 932 both characters of this name end in the byte 0x5C, a
// backslash: the program must not split the name there.
const std::wstring kDoubleByteName = L"\u8868\u30bd";

void DoubleByteName(Scene& s, bool toFolder) {
    s.tasks = {Input(s, kDoubleByteName + L".htm")};
    if (toFolder) {
        s.folderMode = true;
        s.folderText = s.out;
    }
    const std::wstring textFolder = toFolder ? s.out : s.in;
    ::testing::Test::RecordProperty("ProgramCodePage", static_cast<int>(ProgramCodePage()));
    bool spellable = false;
    AsProgramSees(kDoubleByteName, &spellable);
    if (spellable) {
        s.states = {StateImage(TaskState::Done)};
        s.written[textFolder + L"\\" + kDoubleByteName + L".txt"] = ConvertHtmlText(kPage);
    } else {
        // The shell's name reaches the program with '?' for each character
        // its code page lacks; no file has that name.
        s.states = {StateImage(TaskState::Failed)};
    }
    s.verify = [&s, textFolder, spellable] {
        std::vector<std::wstring> names = {L"next.txt"};
        if (spellable)
            names.push_back(kDoubleByteName + L".txt");
        if (textFolder == s.in) {
            names.push_back(kDoubleByteName + L".htm");
            names.push_back(L"next.htm");
        }
        std::sort(names.begin(), names.end());
        EXPECT_EQ(wide::List(textFolder), names) << "code page " << ProgramCodePage();
    };
}

void DoubleByteNameBesideItsInput(Scene& s) {
    DoubleByteName(s, false);
}

void DoubleByteNameInFolderMode(Scene& s) {
    DoubleByteName(s, true);
}

// The folder is a small file system mounted for this case only (see
// isolated-run.sh); its path comes in MORVANE_E2E_FULL_FOLDER.
// `textPathLength`: 0 for a short path, else the length of the text file's
// path (a full device at the end of a long path).
void OutputDeviceFull(Scene& s, size_t textPathLength) {
    const char* full = std::getenv("MORVANE_E2E_FULL_FOLDER");
    if (full == nullptr || *full == '\0') {
        s.skip = "needs a small file system; the ctest entry e2e_isolated provides one";
        return;
    }
    const std::wstring device = wide::FromAnsi(full);
    const std::wstring name = L"\\big.txt";
    const std::wstring folder =
        textPathLength == 0 ? device : LongFolder(device, textPathLength - name.size());
    // Far more text than the file system holds.
    s.tasks = {Input(s, L"big.htm", "<p>" + std::string(512 * 1024, 'x'))};
    Keep(s, folder + name, kOldText);
    s.folderMode = true;
    s.folderText = folder;
    s.nextOutput = folder + L"\\next.txt";
    s.watched = {device};
    s.states = {StateImage(TaskState::Failed)};
    s.verify = [device] {
        for (const std::wstring& entry : wide::List(device))
            RemoveTree(device + L"\\" + entry);
    };
}

void OutputDeviceFull(Scene& s) {
    OutputDeviceFull(s, 0);
}

// A text file of 259 bytes with a short name: the shortest temporary name
// the program tries still fits below MAX_PATH, so the full device fails the
// task as anywhere else, quietly, and the earlier text stays.
void OutputDeviceFullAtThePathLimit(Scene& s) {
    OutputDeviceFull(s, 259);
}

// "<a href=" and then zero bytes up to 2 GB and a few: one tag that never
// ends, so the text is empty. The file is sparse. Where the host's
// shared-memory file system shows (Z:\\dev\\shm under Wine), the file goes
// there: its holes read without filling 2 GB of the host's page cache,
// which on a disk takes seconds.
void TwoGigabyteUnterminatedTag(Scene& s) {
    const std::wstring sharedMemory = L"Z:\\dev\\shm";
    std::wstring folder = s.in;
    if (wide::IsFolder(sharedMemory) && wide::CanCreateFileIn(sharedMemory)) {
        s.extra = std::make_unique<TempFolder>(sharedMemory);
        folder = s.extra->WidePath();
        s.watched = {folder};
    }
    const std::wstring input = folder + L"\\huge.htm";
    const std::string start = "<a href=";
    ASSERT_TRUE(wide::WriteBytes(input, start));
    LARGE_INTEGER size;
    size.QuadPart = (2LL << 30) + 5;
    {
        HANDLE file = ::CreateFileW(input.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        const bool sized =
            ::SetFilePointerEx(file, size, nullptr, FILE_BEGIN) && ::SetEndOfFile(file);
        ::CloseHandle(file);
        ASSERT_TRUE(sized);
    }
    // An earlier text, which the empty text replaces.
    ASSERT_TRUE(wide::WriteBytes(folder + L"\\huge.txt", kOldText));
    s.tasks = {input};
    s.states = {StateImage(TaskState::Done)};
    // What follows the tag's start stays inside the tag, whatever its length.
    s.written[folder + L"\\huge.txt"] = ConvertHtmlText(start + std::string(4096, '\0'));
    s.timeoutMs = 300000;
    s.verify = [input, size, start] {
        WIN32_FILE_ATTRIBUTE_DATA data = {};
        ASSERT_TRUE(::GetFileAttributesExW(input.c_str(), GetFileExInfoStandard, &data));
        EXPECT_EQ(data.nFileSizeHigh, static_cast<DWORD>(size.QuadPart >> 32));
        EXPECT_EQ(data.nFileSizeLow, static_cast<DWORD>(size.QuadPart));
        HANDLE file = ::CreateFileW(input.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        char head[8] = {};
        DWORD got = 0;
        ::ReadFile(file, head, sizeof head, &got, nullptr);
        ::CloseHandle(file);
        EXPECT_EQ(std::string(head, got), start);
    };
}

// A bare "&" and text with no ";" after it: the text is kept as it is.
void UnterminatedReference(Scene& s) {
    const std::string page = "AT&T rocks, " + std::string(100000, 'x');
    s.tasks = {Input(s, L"reference.htm", page)};
    s.states = {StateImage(TaskState::Done)};
    s.written[s.in + L"\\reference.txt"] = ConvertHtmlText(page);
    s.verify = [&s, page] { EXPECT_EQ(wide::ReadBytes(s.in + L"\\reference.txt"), page); };
}

struct FaultCase {
    const char* name;
    void (*prepare)(Scene& scene);
    // A fault of the program this case shows and that is not fixed yet:
    // the case is skipped with this text unless MORVANE_E2E_KNOWN_FAULTS
    // is set. Remove it with the fix.
    const char* knownFault = nullptr;
};

const FaultCase kCases[] = {
    {"InputRemovedAfterAdding", InputRemovedAfterAdding},
    {"DroppedFolder", DroppedFolder},
    {"OutputFolderMissing", OutputFolderMissing},
    {"OutputIsAFolder", OutputIsAFolder},
    {"ReadOnlyTextFile", ReadOnlyTextFile},
    {"ReadOnlyOutputFolder", ReadOnlyOutputFolder},
    {"SameFileInOtherLetterCase", SameFileInOtherLetterCase},
    {"SameFileThroughDotDot", SameFileThroughDotDot},
    {"SameFileThroughHardLink", SameFileThroughHardLink},
    {"SameFileInItsOwnFolder", SameFileInItsOwnFolder},
    {"InputPathOf259Bytes", InputPathOf259Bytes},
    {"InputPathOf260Bytes", InputPathOf260Bytes},
    {"InputPathOf300Bytes", InputPathOf300Bytes},
    {"OutputPathOf260Bytes", OutputPathOf260Bytes},
    {"DoubleByteNameBesideItsInput", DoubleByteNameBesideItsInput},
    {"DoubleByteNameInFolderMode", DoubleByteNameInFolderMode},
    {"OutputDeviceFull", OutputDeviceFull},
    {"OutputDeviceFullAtThePathLimit", OutputDeviceFullAtThePathLimit},
    {"TwoGigabyteUnterminatedTag", TwoGigabyteUnterminatedTag},
    {"UnterminatedReference", UnterminatedReference},
};

// Failure messages name the case instead of dumping its bytes.
void PrintTo(const FaultCase& c, std::ostream* out) {
    *out << c.name;
}

class FaultTable : public ::testing::TestWithParam<FaultCase> {};

TEST_P(FaultTable, TaskEndsAsExpectedNothingIsLostAndTheNextTaskConverts) {
    const char* knownFault = GetParam().knownFault;
    if (knownFault != nullptr && std::getenv("MORVANE_E2E_KNOWN_FAULTS") == nullptr)
        GTEST_SKIP() << "known fault of the program: " << knownFault;
    Scene s;
    ASSERT_NO_FATAL_FAILURE(GetParam().prepare(s));
    if (!s.skip.empty())
        GTEST_SKIP() << s.skip;

    // The ordinary page after the case's tasks.
    const std::wstring next = Input(s, L"next.htm", kNextPage);
    if (s.nextOutput.empty())
        s.nextOutput = (s.folderMode ? s.out : s.in) + L"\\next.txt";
    s.written[s.nextOutput] = ConvertHtmlText(kNextPage);
    s.tasks.push_back(next);
    std::vector<int> states = s.states;
    states.push_back(StateImage(TaskState::Done));

    MorvaneProcess morvane(MorvaneExe());
    ASSERT_EQ(morvane.Start(), "");
    ASSERT_TRUE(morvane.DropWide(s.tasks));
    std::vector<std::wstring> texts;
    for (const std::wstring& task : s.tasks)
        texts.push_back(AsProgramSees(task));
    EXPECT_TRUE(morvane.ItemTextsWide() == texts) << "the list does not show the dropped names";

    if (s.beforeConvert)
        s.beforeConvert();
    if (s.folderMode) {
        ASSERT_TRUE(morvane.Click(IDC_FOLDER, NoWindowExpected()));
        morvane.SetControlText(IDC_OUTPUT_FOLDER, wide::ToAnsi(s.folderText));
    }

    std::vector<SeenWindow> seen;
    bool firstMessage = true;
    const DWORD started = ::GetTickCount();
    const bool ended = morvane.Click(
        IDC_CONVERT_ALL,
        [&](const SeenWindow& window) {
            if (!IsMessageBox(window)) {
                ADD_FAILURE() << "unexpected window " << window.className << " \"" << window.caption
                              << "\"";
                Dismiss(window);
                return;
            }
            // The box is modal to the main window.
            EXPECT_EQ(window.owner, morvane.Dialog());
            EXPECT_FALSE(::IsWindowEnabled(morvane.Dialog()));
            if (firstMessage && s.atFirstMessage)
                s.atFirstMessage(morvane);
            firstMessage = false;
            PostButton(window.window, IDOK);
        },
        &seen, s.timeoutMs);
    ASSERT_TRUE(ended) << "Convert All did not end within " << s.timeoutMs << " ms";
    const DWORD elapsed = ::GetTickCount() - started;
    RecordProperty("ConvertAllMs", static_cast<int>(elapsed));

    EXPECT_EQ(morvane.ItemImages(), states);
    std::vector<std::string> messages;
    for (const SeenWindow& window : seen) {
        messages.push_back(window.text);
        EXPECT_EQ(window.caption, "Morvane");
        EXPECT_EQ(window.buttons, (std::vector<std::string>{"OK"}));
    }
    EXPECT_EQ(messages, s.messages);

    for (const auto& [path, bytes] : s.intact) {
        bool exists = false;
        const std::string now = wide::ReadBytes(path, &exists);
        EXPECT_TRUE(exists) << "lost: " << wide::ToAnsi(path);
        EXPECT_TRUE(now == bytes) << "changed: " << wide::ToAnsi(path);
    }
    for (const auto& [path, bytes] : s.written) {
        bool exists = false;
        const std::string now = wide::ReadBytes(path, &exists);
        EXPECT_TRUE(exists) << "not written: " << wide::ToAnsi(path);
        EXPECT_TRUE(now == bytes) << "wrong text in " << wide::ToAnsi(path);
    }
    std::vector<std::wstring> folders = s.watched;
    folders.push_back(s.root.WidePath());
    for (const std::wstring& folder : folders) {
        for (const std::wstring& left : wide::FindNamesContaining(folder, L".~mrv"))
            ADD_FAILURE() << "temporary file left: " << wide::ToAnsi(left);
    }
    if (s.verify)
        s.verify();
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FaultCase>& row) {
                             return std::string(row.param.name);
                         });

} // namespace
