// Entry point of the Windows test programs: GoogleTest, COM for the shell
// dialogs, the common controls, and a watchdog that ends a hung run.
//
// A modal window that nobody answers would block a test forever; the
// watchdog ends the process with exit code 99 after MORVANE_TEST_WATCHDOG_MS
// milliseconds (default 120000) and names the test that was running.

#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

char g_currentTest[512] = "(none)";

class CurrentTestRecorder : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo& info) override {
        std::snprintf(g_currentTest, sizeof g_currentTest, "%s.%s", info.test_suite_name(),
                      info.name());
    }
};

DWORD WINAPI Watchdog(LPVOID parameter) {
    DWORD milliseconds = static_cast<DWORD>(reinterpret_cast<UINT_PTR>(parameter));
    ::Sleep(milliseconds);
    std::fprintf(stderr, "watchdog: no end after %lu ms, stopped in %s\n",
                 static_cast<unsigned long>(milliseconds), g_currentTest);
    std::fflush(stdout);
    std::fflush(stderr);
    ::TerminateProcess(::GetCurrentProcess(), 99);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    testing::UnitTest::GetInstance()->listeners().Append(new CurrentTestRecorder);

    DWORD milliseconds = 120000;
    if (const char* text = std::getenv("MORVANE_TEST_WATCHDOG_MS")) {
        long value = std::strtol(text, nullptr, 10);
        if (value > 0)
            milliseconds = static_cast<DWORD>(value);
    }
    HANDLE watchdog =
        ::CreateThread(nullptr, 0, &Watchdog,
                       reinterpret_cast<LPVOID>(static_cast<UINT_PTR>(milliseconds)), 0, nullptr);
    if (watchdog != nullptr)
        ::CloseHandle(watchdog);

    ::CoInitialize(nullptr);
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);

    int result = RUN_ALL_TESTS();
    std::fflush(stdout);
    ::CoUninitialize();
    return result;
}
