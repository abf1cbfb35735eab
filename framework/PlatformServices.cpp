/*
 * Implements the platform interface over Win32, the common dialogs, the shell and HTML Help, and
 * keeps the pointer that lets a fake replace it. GetPlatformServices returns the fake when one is
 * set, else one function-local Win32PlatformServices. An open-file request becomes an
 * OPENFILENAMEA whose filter MakeFilterString rewrites, and SplitOpenFileBuffer turns the returned
 * buffer into full paths. CFileDialog keeps its request and asks whichever services are current on
 * each DoModal.
 */
#include "PlatformServices.h"

#include <commdlg.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstring>

#include "PathChars.h"

namespace {

// HH_DISPLAY_TOPIC of htmlhelp.h.
const UINT kHelpDisplayTopic = 0;

using HtmlHelpAFunction = HWND(WINAPI*)(HWND, LPCSTR, UINT, DWORD_PTR);

// hhctrl.ocx is loaded on first use and stays loaded: its help window lives
// on after the call returns. Linking its import library instead would make
// the program fail to start where HTML Help is missing.
HtmlHelpAFunction LoadHtmlHelp() {
    // The lambda runs once, on the first call; a failed load is remembered as null and never
    // retried.
    static HtmlHelpAFunction function = [] {
        HMODULE module = ::LoadLibraryA("hhctrl.ocx");
        if (module == nullptr)
            return HtmlHelpAFunction(nullptr);
        FARPROC proc = ::GetProcAddress(module, "HtmlHelpA");
        return reinterpret_cast<HtmlHelpAFunction>(reinterpret_cast<void*>(proc));
    }();
    return function;
}

// `text` in the ANSI code page, however long.
std::string ToAnsi(const wchar_t* text) {
    // With a null output the call returns the bytes needed including the '\0'; 0 is failure and 1
    // is an empty text.
    const int size = ::WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1)
        return std::string();
    std::string result(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, text, -1, &result[0], size, nullptr, nullptr);
    // Drops the terminating '\0' that the conversion wrote and that size counted.
    result.resize(static_cast<std::size_t>(size - 1));
    return result;
}

class Win32PlatformServices final : public IPlatformServices {
public:
    int MessageBox(HWND owner, const char* text, const char* caption, UINT type) override {
        return ::MessageBoxA(owner, text, caption, type);
    }

    UINT TrackPopupMenu(HMENU menu, UINT flags, int x, int y, HWND owner) override {
        return static_cast<UINT>(::TrackPopupMenu(menu, flags, x, y, 0, owner, nullptr));
    }

    bool GetOpenFileNames(const OpenFileRequest& request,
                          std::vector<std::string>& paths) override {
        paths.clear();
        // The buffer holds at least 2 characters and starts zeroed, so strncpy's size - 1 is never
        // 0 and the last character stays '\0'.
        DWORD size = request.bufferSize < 2 ? 2 : request.bufferSize;
        std::vector<char> buffer(size, '\0');
        if (request.initialFileName != nullptr)
            std::strncpy(buffer.data(), request.initialFileName, size - 1);
        std::string filter = MakeFilterString(request.filter);

        OPENFILENAMEA ofn = {};
        ofn.lStructSize = sizeof ofn;
        ofn.hwndOwner = request.owner;
        ofn.lpstrFilter = request.filter != nullptr ? filter.c_str() : nullptr;
        ofn.nFilterIndex = static_cast<DWORD>(request.filterIndex);
        ofn.lpstrFile = buffer.data();
        ofn.nMaxFile = size;
        ofn.lpstrDefExt = request.defaultExtension;
        ofn.lpstrTitle = request.title;
        ofn.Flags = request.flags | OFN_EXPLORER;
        if (!::GetOpenFileNameA(&ofn))
            return false;
        // The whole buffer size is passed so the split can read the names after the first '\0'.
        paths = SplitOpenFileBuffer(buffer.data(), buffer.size(), ofn.nFileOffset);
        return !paths.empty();
    }

    bool BrowseForFolder(const BrowseFolderRequest& request, std::string& path) override {
        BROWSEINFOA info = {};
        info.hwndOwner = nullptr;
        info.pidlRoot = nullptr;
        info.lpszTitle = request.title;
        info.ulFlags = request.flags;
        LPITEMIDLIST chosen = ::SHBrowseForFolderA(&info);
        if (chosen == nullptr)
            return false;
        // The UTF-16 path, converted here: SHGetPathFromIDListA's buffer holds
        // MAX_PATH bytes, fewer characters than the path may have in UTF-8.
        wchar_t buffer[MAX_PATH] = L"";
        bool ok = ::SHGetPathFromIDListW(chosen, buffer) != FALSE;
        ::CoTaskMemFree(chosen);
        if (ok)
            path = ToAnsi(buffer);
        return ok && !path.empty();
    }

    bool OpenAddress(const char* address) override {
        HINSTANCE result = ::ShellExecuteA(nullptr, nullptr, address, nullptr, nullptr, SW_SHOW);
        // ShellExecuteA returns a value above 32 on success; smaller values are error codes.
        return reinterpret_cast<INT_PTR>(result) > 32;
    }

    bool ShowHelpTopic(HWND owner, const char* helpFile, const char* topic) override {
        HtmlHelpAFunction htmlHelp = LoadHtmlHelp();
        if (htmlHelp == nullptr)
            return false;
        const char* page = nullptr;
        // Only the text after the first "::" is the page, e.g. "a.chm::/b.htm" gives "/b.htm";
        // null or empty text passes a null page.
        if (topic != nullptr && *topic != '\0') {
            const char* afterFile = std::strstr(topic, "::");
            page = afterFile != nullptr ? afterFile + 2 : topic;
        }
        return htmlHelp(owner, helpFile, kHelpDisplayTopic, reinterpret_cast<DWORD_PTR>(page)) !=
               nullptr;
    }
};

// Set by SetPlatformServices; null means the real services are used.
IPlatformServices* g_services = nullptr;

} // namespace

IPlatformServices& RealPlatformServices() {
    static Win32PlatformServices services;
    return services;
}

IPlatformServices& GetPlatformServices() {
    return g_services != nullptr ? *g_services : RealPlatformServices();
}

IPlatformServices* SetPlatformServices(IPlatformServices* services) {
    IPlatformServices* previous = g_services;
    g_services = services;
    return previous;
}

std::vector<std::string> SplitOpenFileBuffer(const char* buffer, std::size_t size,
                                             WORD fileOffset) {
    std::vector<std::string> paths;
    if (buffer == nullptr || size == 0)
        return paths;
    // strnlen stops at size, so a buffer with no '\0' yields its full length instead of reading
    // past it.
    std::size_t firstLength = strnlen(buffer, size);
    if (firstLength == 0)
        return paths;
    std::string first(buffer, firstLength);
    // Several names: the folder stands alone, and the first name starts
    // right after its '\0'. One name: the offset points into the full path.
    bool severalNames = fileOffset == firstLength + 1 && fileOffset < size;
    if (!severalNames) {
        paths.push_back(first);
        return paths;
    }
    std::string folder = first;
    if (!EndsWithSeparator(folder, SystemPathSyntax()))
        folder += '\\';
    std::size_t position = fileOffset;
    // Stops at the empty string after the last name, or at the buffer's end.
    while (position < size && buffer[position] != '\0') {
        std::size_t length = strnlen(buffer + position, size - position);
        paths.push_back(folder + std::string(buffer + position, length));
        position += length + 1;
    }
    return paths;
}

// E.g. "a|*.a||" becomes "a\0*.a\0\0" and needs nothing appended, while a null or empty filter
// becomes two '\0'.
std::string MakeFilterString(const char* filter) {
    // A trail byte equal to '|' is part of a double-byte character.
    std::string result =
        ReplaceSingleByteCharacter(filter != nullptr ? filter : "", '|', '\0', &IsSystemLeadByte);
    // The list ends with an empty string: two '\0' in a row.
    while (result.size() < 2 || result[result.size() - 1] != '\0' ||
           result[result.size() - 2] != '\0')
        result += '\0';
    return result;
}

CFileDialog::CFileDialog(const char* filter, DWORD flags, HWND owner, DWORD bufferSize) {
    m_request.owner = owner;
    m_request.filter = filter;
    m_request.flags = flags | OFN_EXPLORER;
    m_request.bufferSize = bufferSize;
}

INT_PTR CFileDialog::DoModal() {
    // Cleared first, so a cancelled dialog leaves no names from an earlier call.
    m_paths.clear();
    return GetPlatformServices().GetOpenFileNames(m_request, m_paths) ? IDOK : IDCANCEL;
}
