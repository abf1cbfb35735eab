#pragma once

// Every modal or platform call of the windows layer goes through one
// interface, so that tests can put a fake in its place and drive dialogs
// without real message boxes, menus, file dialogs or a shell.

#include <windows.h>
#include <commdlg.h>

#include <string>
#include <vector>

// What the Open file dialog is asked for.
struct OpenFileRequest {
    HWND owner = nullptr;
    // Pairs of description and pattern separated by '|', ending in "||",
    // e.g. "HTML File (*.htm;*.html)|*.htm;*.html|All Files (*.*)|*.*||".
    const char* filter = nullptr;
    int filterIndex = 1; // 1 = the first pair
    // OFN_* flags; OFN_EXPLORER is always added.
    DWORD flags = 0;
    // Size in characters of the buffer for the returned names (at least 2).
    DWORD bufferSize = MAX_PATH;
    const char* defaultExtension = nullptr;
    const char* initialFileName = nullptr;
    const char* title = nullptr; // null: the platform's title
};

// What the folder browser is asked for. It never has an owner or a root.
struct BrowseFolderRequest {
    const char* title = nullptr;
    UINT flags = 0; // BIF_* flags of <shlobj.h>, e.g. BIF_RETURNONLYFSDIRS
};

class IPlatformServices {
public:
    // MessageBoxA. Returns the button pressed (IDOK, IDYES, IDNO, ...), 0 on failure.
    virtual int MessageBox(HWND owner, const char* text, const char* caption, UINT type) = 0;

    // TrackPopupMenu. With TPM_RETURNCMD returns the chosen command, 0 for none.
    virtual UINT TrackPopupMenu(HMENU menu, UINT flags, int x, int y, HWND owner) = 0;

    // GetOpenFileNameA. On OK returns true with the chosen full paths in the
    // order the dialog gives them; on cancel or failure (e.g. the names do not
    // fit the buffer) returns false and leaves `paths` empty.
    virtual bool GetOpenFileNames(const OpenFileRequest& request,
                                  std::vector<std::string>& paths) = 0;

    // SHBrowseForFolderA and SHGetPathFromIDListA. Returns false on cancel or
    // when the choice is not a file-system folder.
    virtual bool BrowseForFolder(const BrowseFolderRequest& request, std::string& path) = 0;

    // ShellExecuteA with no verb, parameters, folder or owner, and SW_SHOW.
    // Returns whether the shell accepted the address.
    virtual bool OpenAddress(const char* address) = 0;

    // HtmlHelpA with HH_DISPLAY_TOPIC: shows page `topic` of `helpFile`
    // (null or empty: its default page). A "name.chm::" before the page is
    // dropped: the page is always looked up in `helpFile`. Returns whether a
    // help window opened.
    virtual bool ShowHelpTopic(HWND owner, const char* helpFile, const char* topic) = 0;

protected:
    ~IPlatformServices() = default;
};

// The services in use: the real ones unless a test has put a fake in place.
IPlatformServices& GetPlatformServices();
// Puts `services` in place (null: the real ones); returns the previous ones.
IPlatformServices* SetPlatformServices(IPlatformServices* services);

// Puts a fake in place for one scope.
class ScopedPlatformServices {
public:
    explicit ScopedPlatformServices(IPlatformServices& services)
        : m_previous(SetPlatformServices(&services)) {}
    ScopedPlatformServices(const ScopedPlatformServices&) = delete;
    ScopedPlatformServices& operator=(const ScopedPlatformServices&) = delete;
    ~ScopedPlatformServices() { SetPlatformServices(m_previous); }

private:
    IPlatformServices* m_previous;
};

// The real implementation over Win32, the shell and HTML Help.
IPlatformServices& RealPlatformServices();

// Splits what GetOpenFileNameA returned with OFN_ALLOWMULTISELECT |
// OFN_EXPLORER into full paths. One name comes back as a full path;
// several come back as the folder, then each name, all ending in '\0',
// with an empty string at the end. `fileOffset` (OPENFILENAMEA::nFileOffset)
// tells the shapes apart: with several names the folder's terminating '\0'
// sits just before it. A folder already ending in '\\' (a drive root such as
// "C:\\") gets no second one. Reads at most `size` characters.
std::vector<std::string> SplitOpenFileBuffer(const char* buffer, std::size_t size, WORD fileOffset);

// Turns a '|'-separated filter into the '\0'-separated form the Open file
// dialog takes (the result ends in two '\0').
std::string MakeFilterString(const char* filter);

// The Open file dialog, asked through the platform services.
class CFileDialog {
public:
    // OFN_EXPLORER is added to `flags`; `bufferSize` is in characters.
    CFileDialog(const char* filter, DWORD flags, HWND owner, DWORD bufferSize = MAX_PATH);

    // IDOK with the names in GetPathNames(), or IDCANCEL.
    INT_PTR DoModal();
    const std::vector<std::string>& GetPathNames() const { return m_paths; }

    OpenFileRequest m_request;

private:
    std::vector<std::string> m_paths;
};
