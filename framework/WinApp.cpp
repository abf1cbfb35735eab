/*
 * Runs the application object's lifecycle and routes help and message-box requests through it. The
 * first CWinApp constructed registers in a file-level pointer that AfxGetApp returns. AfxWinMain
 * calls InitInstance, runs Run's GetMessageA loop only if that returned true, and takes the exit
 * code from ExitInstance. Help goes through AfxHtmlHelp to the platform services with the
 * application's help file.
 */
#include "WinApp.h"

#include <exception>
#include <vector>

#include "PathChars.h"
#include "PlatformServices.h"

namespace {

CWinApp* g_app = nullptr;

// The executable's path with ".CHM" for its extension.
std::string DefaultHelpFilePath() {
    return ReplaceExtension(GetExecutablePath(), ".CHM", SystemPathSyntax());
}

} // namespace

CWinApp::CWinApp() : m_hInstance(::GetModuleHandleA(nullptr)) {
    // Only the first object registers; a second one built while it lives stays unregistered, and
    // only the registered object clears the pointer.
    if (g_app == nullptr)
        g_app = this;
    m_helpFilePath = DefaultHelpFilePath();
}

CWinApp::~CWinApp() {
    if (g_app == this)
        g_app = nullptr;
}

int CWinApp::Run() {
    MSG message;
    int got;
    while ((got = ::GetMessageA(&message, nullptr, 0, 0)) > 0) {
        ::TranslateMessage(&message);
        ::DispatchMessageA(&message);
    }
    // GetMessageA returns 0 for WM_QUIT, whose wParam is the exit code; -1 is an error and keeps
    // the earlier exit code.
    if (got == 0)
        m_exitCode = static_cast<int>(message.wParam);
    return ExitInstance();
}

void CWinApp::OnHelp() {
    HWND owner = m_pMainWnd != nullptr ? m_pMainWnd->m_hWnd : nullptr;
    AfxHtmlHelp(owner, m_helpTopic.empty() ? nullptr : m_helpTopic.c_str());
}

CWinApp* AfxGetApp() {
    return g_app;
}

int AfxWinMain() {
    CWinApp* app = AfxGetApp();
    if (app == nullptr)
        return 1;
    try {
        if (!app->InitInstance())
            return app->ExitInstance();
        return app->Run();
    } catch (...) {
        return 1;
    }
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    return AfxWinMain();
}

std::string GetExecutablePath() {
    std::vector<char> buffer(MAX_PATH + 1);
    for (;;) {
        DWORD size = static_cast<DWORD>(buffer.size());
        DWORD copied = ::GetModuleFileNameA(nullptr, buffer.data(), size);
        if (copied == 0)
            return std::string();
        // A full buffer means the path was cut short.
        if (copied < size)
            return std::string(buffer.data(), copied);
        buffer.resize(buffer.size() * 2);
    }
}

std::string GetExecutableTitle() {
    return FileTitle(GetExecutablePath(), SystemPathSyntax());
}

bool AfxHtmlHelp(HWND owner, const char* topic) {
    CWinApp* app = AfxGetApp();
    // With no application object help is tried with the default file; with one, only after
    // EnableHtmlHelp.
    bool enabled = app == nullptr || app->IsHtmlHelpEnabled();
    std::string helpFile = app != nullptr ? app->m_helpFilePath : DefaultHelpFilePath();
    bool shown = enabled && GetPlatformServices().ShowHelpTopic(owner, helpFile.c_str(), topic);
    if (!shown && app != nullptr && !app->m_helpFailureMessage.empty())
        AfxMessageBox(app->m_helpFailureMessage.c_str(), MB_OK, app->m_helpFailureIcon);
    return shown;
}

// The window's help requests go to the application, so these two live here.

bool CWnd::HtmlHelp(const char* topic) {
    return AfxHtmlHelp(m_hWnd, topic);
}

bool CWnd::OnHelpInfo(HELPINFO*) {
    bool modifier = (::GetKeyState(VK_SHIFT) & 0x8000) != 0 ||
                    (::GetKeyState(VK_CONTROL) & 0x8000) != 0 ||
                    (::GetKeyState(VK_MENU) & 0x8000) != 0;
    CWinApp* app = AfxGetApp();
    // An F1 with no Shift, Ctrl or Alt becomes the Help command, sent to the main window;
    // otherwise, or with no main window, it gets default handling.
    if (!modifier && app != nullptr && app->m_pMainWnd != nullptr &&
        app->m_pMainWnd->m_hWnd != nullptr) {
        ::SendMessageA(app->m_pMainWnd->m_hWnd, WM_COMMAND, kHelpCommandId, 0);
        return true;
    }
    return Default() != 0;
}

int AfxMessageBox(const char* text, UINT buttons, UINT icon) {
    HWND owner = nullptr;
    CWinApp* app = AfxGetApp();
    if (app != nullptr && app->m_pMainWnd != nullptr && app->m_pMainWnd->m_hWnd != nullptr)
        owner = ::GetLastActivePopup(app->m_pMainWnd->m_hWnd);
    if (owner == nullptr)
        owner = ::GetActiveWindow();
    UINT type = (buttons & MB_TYPEMASK) | icon;
    return GetPlatformServices().MessageBox(owner, text, GetExecutableTitle().c_str(), type);
}
