// How fast the main dialog takes in and converts many tasks: 10,000 files
// dropped on the list at once, the same number added one AddTask at a time,
// and one Convert All over them, in the real dialog with the real list view.
// For comparison it also times the bare conversions of the same files.
//
//   task_list_bench [COUNT] [--shown] [--breakdown] [--no-convert]
//
// COUNT defaults to 10000. --shown keeps the dialog on screen, so every task
// also repaints the list as it does for the user; by default the dialog is
// hidden. --breakdown also times each list operation a conversion makes,
// once per task; --no-convert stops after adding. The input files (about 3 KB of HTML each) are
// written to a temporary folder first and removed at the end.

#include <windows.h>
#include <shlobj.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ConvertFile.h"
#include "ConverterDialog.h"

namespace {

class Stopwatch {
public:
    Stopwatch() {
        ::QueryPerformanceFrequency(&m_frequency);
        ::QueryPerformanceCounter(&m_start);
    }
    double Seconds() const {
        LARGE_INTEGER now;
        ::QueryPerformanceCounter(&now);
        return static_cast<double>(now.QuadPart - m_start.QuadPart) /
               static_cast<double>(m_frequency.QuadPart);
    }

private:
    LARGE_INTEGER m_frequency;
    LARGE_INTEGER m_start;
};

std::string SamplePage() {
    std::string page = "<html><head><title>Sample</title><style>p{color:red}</style></head><body>";
    for (int i = 0; i < 20; ++i)
        page += "<h2>Section</h2><p class=x>Some text&nbsp;with  spaces &amp; a <b>bold</b> "
                "word.</p><ul><li>one<li>two</ul><br>\r\n";
    return page + "</body></html>";
}

bool WriteWholeFile(const std::string& path, const std::string& bytes) {
    HANDLE file = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    DWORD written = 0;
    bool ok =
        ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
        written == bytes.size();
    return ::CloseHandle(file) && ok;
}

HDROP MakeDrop(const std::vector<std::string>& names) {
    size_t chars = 1;
    for (const std::string& name : names)
        chars += name.size() + 1;
    HGLOBAL memory = ::GlobalAlloc(GHND, sizeof(DROPFILES) + chars);
    if (memory == nullptr)
        return nullptr;
    auto* header = static_cast<DROPFILES*>(::GlobalLock(memory));
    header->pFiles = sizeof(DROPFILES);
    char* p = reinterpret_cast<char*>(header) + sizeof(DROPFILES);
    for (const std::string& name : names) {
        std::memcpy(p, name.c_str(), name.size() + 1);
        p += name.size() + 1;
    }
    ::GlobalUnlock(memory);
    return static_cast<HDROP>(memory);
}

void Report(const char* phase, int count, double seconds) {
    std::printf("%-34s %6d tasks %9.3f s %10.0f tasks/s\n", phase, count, seconds,
                seconds > 0 ? count / seconds : 0.0);
    std::fflush(stdout);
}

int CountState(const CListCtrl& list, TaskState state) {
    int n = 0;
    for (int i = 0; i < list.GetItemCount(); ++i)
        n += list.GetItemImage(i) == StateImage(state);
    return n;
}

// Convert All in the dialog, then the bare conversions of the same files.
// Returns 0 when every task ended Done and every bare conversion worked.
int ConvertAndCompare(CConverterDialog& dialog, const std::vector<std::string>& inputs) {
    const int count = static_cast<int>(inputs.size());
    Stopwatch converting;
    ::SendMessageA(dialog.GetDlgItem(IDC_CONVERT_ALL), BM_CLICK, 0, 0);
    const double seconds = converting.Seconds();
    const int done = CountState(dialog.m_taskList, TaskState::Done);
    Report("Convert All", done, seconds);

    // The same conversions without the dialog and the list, for comparison.
    // The outputs are removed first, so both runs create their files: under
    // Wine, creating a file in a large folder costs far more than
    // overwriting one.
    for (const std::string& input : inputs)
        ::DeleteFileA((input.substr(0, input.size() - 4) + ".txt").c_str());
    Stopwatch alone;
    int converted = 0;
    for (const std::string& input : inputs) {
        const std::string output = input.substr(0, input.size() - 4) + ".txt";
        converted += ::ConvertFile(input.c_str(), output.c_str()) == 0;
    }
    Report("ConvertFile alone, same files", converted, alone.Seconds());

    if (done == count && converted == count)
        return 0;
    std::fprintf(stderr, "%d of %d tasks ended Done, %d of %d files converted\n", done, count,
                 converted, count);
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    int count = 10000;
    bool shown = false;
    bool breakdown = false;
    bool convert = true;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--shown") == 0)
            shown = true;
        else if (std::strcmp(argv[i], "--breakdown") == 0)
            breakdown = true;
        else if (std::strcmp(argv[i], "--no-convert") == 0)
            convert = false;
        else
            count = std::atoi(argv[i]);
    }
    if (count <= 0) {
        std::fprintf(stderr,
                     "usage: task_list_bench [COUNT] [--shown] [--breakdown] [--no-convert]\n");
        return 2;
    }

    char temp[MAX_PATH] = "";
    ::GetTempPathA(MAX_PATH, temp);
    const std::string folder =
        std::string(temp) + "morvane-bench-" + std::to_string(::GetCurrentProcessId());
    if (!::CreateDirectoryA(folder.c_str(), nullptr)) {
        std::fprintf(stderr, "cannot create %s\n", folder.c_str());
        return 1;
    }
    const std::string page = SamplePage();
    std::vector<std::string> inputs;
    Stopwatch writing;
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "\\page%05d.htm", i);
        inputs.push_back(folder + name);
        if (!WriteWholeFile(inputs.back(), page)) {
            std::fprintf(stderr, "cannot write %s\n", inputs.back().c_str());
            return 1;
        }
    }
    std::printf("inputs: %d files of %zu bytes written in %.3f s; dialog %s\n", count, page.size(),
                writing.Seconds(), shown ? "shown" : "hidden");

    CConverterDialog dialog;
    if (!dialog.Create()) {
        std::fprintf(stderr, "cannot create the main dialog\n");
        return 1;
    }
    dialog.ShowWindow(shown ? SW_SHOWNOACTIVATE : SW_HIDE);
    CMorvaneListCtrl& list = dialog.m_taskList;

    Stopwatch adding;
    for (const std::string& input : inputs)
        list.AddTask(input);
    Report("AddTask, one at a time", list.GetItemCount(), adding.Seconds());
    list.DeleteAllItems();

    HDROP drop = MakeDrop(inputs);
    Stopwatch dropping;
    list.SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);
    Report("drop of all files at once", list.GetItemCount(), dropping.Seconds());

    if (breakdown) {
        // What one task of Convert All costs the list, step by step.
        TaskListAdapter tasks(list);
        struct Step {
            const char* name;
            void (*run)(TaskListAdapter&, int);
        };
        const Step steps[] = {
            {"  EnsureVisible", [](TaskListAdapter& t, int i) { t.EnsureVisible(i); }},
            {"  SetTaskState",
             [](TaskListAdapter& t, int i) { t.SetTaskState(i, TaskState::Pending); }},
            {"  RepaintNow", [](TaskListAdapter& t, int) { t.RepaintNow(); }},
            {"  GetItemText", [](TaskListAdapter& t, int i) { t.GetItemText(i); }},
            {"  GetTaskState", [](TaskListAdapter& t, int i) { t.GetTaskState(i); }},
        };
        for (const Step& step : steps) {
            Stopwatch watch;
            for (int i = 0; i < count; ++i)
                step.run(tasks, i);
            Report(step.name, count, watch.Seconds());
        }
    }

    int status = 0;
    if (convert)
        status = ConvertAndCompare(dialog, inputs);

    dialog.DestroyWindow();
    for (const std::string& input : inputs) {
        ::DeleteFileA(input.c_str());
        ::DeleteFileA((input.substr(0, input.size() - 4) + ".txt").c_str());
    }
    ::RemoveDirectoryA(folder.c_str());
    return status;
}
