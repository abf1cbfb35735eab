/*
 * Drives a GUI program under test from a separate process. Start launches it suspended inside a
 * kill-on-close job and waits for its main dialog; most other members rely on the process handle,
 * dialog and thread id that Start fills in. Controls whose messages carry pointers (list view,
 * tree view, open dialog) get their structures and text buffers through Remote blocks in the
 * program's address space, written before the message and read back after. Commands go through
 * SendThenPost, which sends with a completion callback and, while waiting, pumps the driver's own
 * messages and reports each newly visible dialog or menu window to the caller.
 */
#include "MorvaneProcess.h"

#include <commctrl.h>
#include <commdlg.h>
#include <shlobj.h>

#include <cstring>
#include <set>

namespace {

// System class names of dialog boxes and of popup menus; SendThenPost reports new windows of only
// these two classes.
const char kDialogClass[] = "#32770";
const char kMenuClass[] = "#32768";
// Caption the main dialog must carry for Start to accept it.
const char kCaption[] = "Morvane - Quillstone Software";

// Carries the process id into the EnumWindows callback and collects the matching windows.
struct TopWindows {
    DWORD pid;
    std::vector<HWND> windows;
};

// Keeps windows whose owning process matches; returning TRUE lets the enumeration go on over every
// top-level window.
BOOL CALLBACK CollectTopWindow(HWND window, LPARAM parameter) {
    auto* found = reinterpret_cast<TopWindows*>(parameter);
    DWORD pid = 0;
    ::GetWindowThreadProcessId(window, &pid);
    if (pid == found->pid)
        found->windows.push_back(window);
    return TRUE;
}

// The program's top-level windows, in z-order.
std::vector<HWND> TopWindowsOf(DWORD pid) {
    TopWindows found = {pid, {}};
    ::EnumWindows(&CollectTopWindow, reinterpret_cast<LPARAM>(&found));
    return found.windows;
}

// Completion of SendMessageCallback calls: each call gets the next number,
// and the callback records the highest number whose message was handled.
// Calls are made one after another, so a number at or below that is done.
ULONG_PTR g_nextSend = 0;
ULONG_PTR g_lastHandledSend = 0;

// Keeps the maximum, so a callback for an older number arriving late cannot move the mark back.
void CALLBACK OnSendHandled(HWND, UINT, ULONG_PTR number, LRESULT) {
    if (number > g_lastHandledSend)
        g_lastHandledSend = number;
}

// Reads a NUL-terminated string at `address` in `process`, in small pieces
// so that no read crosses into memory that is not there.
bool ReadRemoteString(HANDLE process, const char* address, size_t maxSize, std::string* text) {
    // Each pass reads the next 256 bytes after what is already collected, and a failed read ends
    // with false. Example: a 300-character string takes two reads, the first appending 256 bytes
    // and the second finding the NUL at index 44. With maxSize 8192, a string with no NUL in its
    // first 8192 bytes fails after 32 reads.
    text->clear();
    char piece[256];
    while (text->size() < maxSize) {
        if (!::ReadProcessMemory(process, address + text->size(), piece, sizeof piece, nullptr))
            return false;
        const void* end = std::memchr(piece, '\0', sizeof piece);
        if (end != nullptr) {
            text->append(piece, static_cast<const char*>(end) - piece);
            return true;
        }
        text->append(piece, sizeof piece);
    }
    return false;
}

// Retrieving messages here is what lets the system deliver SendMessageCallback completions to
// OnSendHandled, which it does only while this thread retrieves messages.
void PumpOwnMessages() {
    MSG message;
    while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
        ::TranslateMessage(&message);
        ::DispatchMessageA(&message);
    }
}

} // namespace

// A local buffer works because the system marshals WM_GETTEXT across processes. A hung or slow
// window gives an empty string after 5 s instead of blocking. copied excludes the NUL; clamping to
// 4095 keeps the length inside the buffer.
std::string WindowTextOf(HWND window) {
    char text[4096] = "";
    DWORD_PTR copied = 0;
    if (!::SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text),
                               SMTO_ABORTIFHUNG, 5000, &copied))
        return std::string();
    return std::string(text, copied < sizeof text ? copied : sizeof text - 1);
}

// Returns 0 both on timeout or a hung target and when the handler itself returns 0, so callers
// cannot tell these apart.
LRESULT SendWithin(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    DWORD_PTR result = 0;
    if (!::SendMessageTimeoutA(window, message, wParam, lParam, SMTO_ABORTIFHUNG, 10000, &result))
        return 0;
    return static_cast<LRESULT>(result);
}

// Gives an empty string if GetClassNameA fails, since the buffer starts empty.
std::string ClassNameOf(HWND window) {
    char name[256] = "";
    ::GetClassNameA(window, name, sizeof name);
    return name;
}

// Posted, so this returns at once even when the click opens a modal dialog; no completion is
// tracked.
void PostButton(HWND dialog, int id) {
    ::PostMessageA(::GetDlgItem(dialog, id), BM_CLICK, 0, 0);
}

// lParam holds repeat count 1; for key-up, bit 30 marks the key as previously down and bit 31
// marks the release.
void PostKey(HWND window, WPARAM key) {
    ::PostMessageA(window, WM_KEYDOWN, key, 1);
    ::PostMessageA(window, WM_KEYUP, key, 1 | (1u << 30) | (1u << 31));
}

// Polls every 10 ms, and done is checked before the deadline, so a condition met at the last
// moment still counts; a timeout of 0 checks exactly once.
bool WaitUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    const ULONGLONG deadline = ::GetTickCount64() + timeoutMs;
    for (;;) {
        if (done())
            return true;
        if (::GetTickCount64() >= deadline)
            return false;
        ::Sleep(10);
    }
}

// A block of memory inside the program, for list view structures and their
// text buffers. Freed with the object.
struct MorvaneProcess::Remote {
    // base stays null if the allocation fails; Write and Read then return false and the destructor
    // frees nothing.
    Remote(HANDLE target, size_t size) : process(target) {
        base = static_cast<char*>(
            ::VirtualAllocEx(target, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    }
    ~Remote() {
        if (base != nullptr)
            ::VirtualFreeEx(process, base, 0, MEM_RELEASE);
    }
    // Not copyable, since two copies would release the same block.
    Remote(const Remote&) = delete;
    Remote& operator=(const Remote&) = delete;

    bool Write(size_t offset, const void* data, size_t size) {
        return base != nullptr &&
               ::WriteProcessMemory(process, base + offset, data, size, nullptr) != FALSE;
    }
    bool Read(size_t offset, void* data, size_t size) {
        return base != nullptr &&
               ::ReadProcessMemory(process, base + offset, data, size, nullptr) != FALSE;
    }

    HANDLE process;
    char* base = nullptr;
};

MorvaneProcess::MorvaneProcess(std::string exePath) : m_exePath(std::move(exePath)) {}

// Terminate comes first because it waits on the process handle closed below; closing the job also
// ends any process still in it.
MorvaneProcess::~MorvaneProcess() {
    Terminate();
    if (m_info.hThread != nullptr)
        ::CloseHandle(m_info.hThread);
    if (m_info.hProcess != nullptr)
        ::CloseHandle(m_info.hProcess);
    if (m_job != nullptr)
        ::CloseHandle(m_job);
}

std::string MorvaneProcess::Start(const std::string& folder) {
    // The job ends the program with the driver, should the driver be
    // stopped (by its watchdog) before it could close the program.
    m_job = ::CreateJobObjectA(nullptr, nullptr);
    // If the job cannot be created, the program still starts, only without being tied to the
    // driver's lifetime.
    if (m_job != nullptr) {
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits = {};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        ::SetInformationJobObject(m_job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    }

    // CreateProcessA may write into the command line, so it gets a mutable string holding the
    // quoted path.
    std::string commandLine = "\"" + m_exePath + "\"";
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    // Created suspended so the process is in the job before its first instruction runs.
    if (!::CreateProcessA(m_exePath.c_str(), &commandLine[0], nullptr, nullptr, FALSE,
                          CREATE_SUSPENDED, nullptr, folder.empty() ? nullptr : folder.c_str(),
                          &startup, &m_info))
        return "cannot start " + m_exePath + ", error " + std::to_string(::GetLastError());
    if (m_job != nullptr)
        ::AssignProcessToJobObject(m_job, m_info.hProcess);
    ::ResumeThread(m_info.hThread);
    ::WaitForInputIdle(m_info.hProcess, 10000);

    // Found by class, caption and process: another program may show a
    // dialog with the same caption at the same time.
    const bool found = WaitUntil(
        [&] {
            // Each try enumerates only this process's top-level windows; the class is checked
            // before any WM_GETTEXT is sent.
            for (HWND window : TopWindowsOf(Pid())) {
                if (ClassNameOf(window) == kDialogClass && ::IsWindowVisible(window) &&
                    WindowTextOf(window) == kCaption) {
                    m_dialog = window;
                    return true;
                }
            }
            // An ended program stops the wait early; the check after the wait separates this from
            // a found dialog.
            return !IsRunning();
        },
        15000);
    // found is also true when the program ended, so a null m_dialog tells that case apart.
    if (!found || m_dialog == nullptr) {
        DWORD code = 0;
        ::GetExitCodeProcess(m_info.hProcess, &code);
        // A program that is still running just had no matching dialog within 15 s; otherwise its
        // exit code is reported.
        return IsRunning() ? std::string("the main dialog did not appear")
                           : "the program ended at start with code " + std::to_string(code);
    }
    // The thread that owns the dialog; FocusedWindow asks this thread's GUI state.
    m_threadId = ::GetWindowThreadProcessId(m_dialog, nullptr);
    return std::string();
}

bool MorvaneProcess::IsRunning() const {
    // A zero-length wait returning WAIT_TIMEOUT means the process object is not yet signalled; a
    // null handle, before or after a failed Start, counts as not running.
    return m_info.hProcess != nullptr && ::WaitForSingleObject(m_info.hProcess, 0) == WAIT_TIMEOUT;
}

std::vector<HWND> MorvaneProcess::OtherWindows(const std::string& className,
                                               const std::string& caption) const {
    std::vector<HWND> windows;
    for (HWND window : TopWindowsOf(Pid())) {
        // Skips the main dialog; an empty caption matches any caption, and text is fetched only
        // for windows of the right class.
        if (window != m_dialog && ::IsWindowVisible(window) && ClassNameOf(window) == className &&
            (caption.empty() || WindowTextOf(window) == caption))
            windows.push_back(window);
    }
    return windows;
}

HWND MorvaneProcess::FocusedWindow() const {
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    // Null when GetGUIThreadInfo fails or the thread has no focused window.
    if (!::GetGUIThreadInfo(m_threadId, &info))
        return nullptr;
    return info.hwndFocus;
}

bool MorvaneProcess::Activate() {
    // Retries SetForegroundWindow every 10 ms for up to 5 s; success needs both the main dialog in
    // front and some focused control in its thread.
    return WaitUntil(
        [&] {
            if (::GetForegroundWindow() == m_dialog && FocusedWindow() != nullptr)
                return true;
            ::SetForegroundWindow(m_dialog);
            return false;
        },
        5000);
}

// The system marshals WM_SETTEXT, so a pointer to local text works; the result is ignored.
void MorvaneProcess::SetControlText(int id, const std::string& text) {
    DWORD_PTR result = 0;
    ::SendMessageTimeoutA(Control(id), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()),
                          SMTO_ABORTIFHUNG, 5000, &result);
}

LRESULT MorvaneProcess::SendWithText(HWND window, UINT message, WPARAM wParam,
                                     const std::wstring& text) {
    // For messages whose lParam points to wide text: the text and its NUL are copied into the
    // program, and the block lives until the send returns. Example: L"ab" needs 3 * 2 = 6 bytes. A
    // failed write returns 0.
    const size_t size = (text.size() + 1) * sizeof(wchar_t);
    Remote remote(m_info.hProcess, size);
    if (!remote.Write(0, text.c_str(), size))
        return 0;
    return SendWithin(window, message, wParam, reinterpret_cast<LPARAM>(remote.base));
}

std::wstring MorvaneProcess::TreeSelectionText(HWND tree) const {
    // TVGN_CARET asks for the selected item; 0 means nothing is selected.
    const LRESULT item = SendWithin(tree, TVM_GETNEXTITEM, TVGN_CARET, 0);
    if (item == 0)
        return std::wstring();
    // The TVITEMW sits at offset 0 and the text buffer at 256, so the structure must fit in 256
    // bytes.
    const size_t textOffset = 256;
    const int textLength = 1024;
    Remote remote(m_info.hProcess, textOffset + textLength * sizeof(wchar_t));
    TVITEMW request = {};
    request.mask = TVIF_TEXT;
    request.hItem = reinterpret_cast<HTREEITEM>(item);
    request.pszText = reinterpret_cast<wchar_t*>(remote.base + textOffset);
    request.cchTextMax = textLength;
    // One element more than is read, so data() stays terminated even if the buffer holds 1024
    // characters without a NUL.
    std::vector<wchar_t> text(textLength + 1, L'\0');
    if (!remote.Write(0, &request, sizeof request) ||
        !SendWithin(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(remote.base)) ||
        !remote.Read(textOffset, text.data(), textLength * sizeof(wchar_t)))
        return std::wstring();
    return text.data();
}

// --- the task list ---

int MorvaneProcess::ItemCount() const {
    // Control 1000 is the list view that every task-list member addresses.
    return static_cast<int>(SendWithin(Control(1000), LVM_GETITEMCOUNT, 0, 0));
}

bool MorvaneProcess::ReadItem(int item, int subItem, UINT mask, std::string* text,
                              int* image) const {
    // The item structure at the start, its text buffer behind it.
    const size_t textOffset = 256;
    const size_t textSize = 8192;
    // The list view may answer LVM_GETITEM by pointing pszText at its own storage instead of
    // filling the given buffer, so the structure is read back and ReadRemoteString follows
    // whichever pointer it holds.
    Remote remote(m_info.hProcess, textOffset + textSize);
    LVITEMA request = {};
    request.mask = mask;
    request.iItem = item;
    request.iSubItem = subItem;
    request.pszText = remote.base + textOffset;
    request.cchTextMax = static_cast<int>(textSize);
    if (!remote.Write(0, &request, sizeof request))
        return false;
    if (!SendWithin(Control(1000), LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(remote.base)))
        return false;
    LVITEMA answer = {};
    if (!remote.Read(0, &answer, sizeof answer))
        return false;
    if (image != nullptr)
        *image = answer.iImage;
    if (text != nullptr && !ReadRemoteString(m_info.hProcess, answer.pszText, textSize, text))
        return false;
    return true;
}

std::vector<std::string> MorvaneProcess::ItemTexts() const {
    std::vector<std::string> texts;
    const int count = ItemCount();
    for (int i = 0; i < count; ++i) {
        // Stays "(unreadable)" only when ReadItem fails before reading text; a failed string read
        // leaves whatever part ReadRemoteString had collected, since it clears text on entry.
        std::string text = "(unreadable)";
        ReadItem(i, 0, LVIF_TEXT, &text, nullptr);
        texts.push_back(text);
    }
    return texts;
}

std::vector<std::wstring> MorvaneProcess::ItemTextsWide() const {
    std::vector<std::wstring> texts;
    const int count = ItemCount();
    const size_t textOffset = 256;
    const int textLength = 4096;
    // LVM_GETITEMTEXTW takes the item index in wParam and copies into the given buffer, so reading
    // at offset 256 suffices. One block serves every item; an item that fails becomes an empty
    // string.
    Remote remote(m_info.hProcess, textOffset + (textLength + 1) * sizeof(wchar_t));
    for (int i = 0; i < count; ++i) {
        LVITEMW request = {};
        request.iSubItem = 0;
        request.pszText = reinterpret_cast<wchar_t*>(remote.base + textOffset);
        request.cchTextMax = textLength;
        std::vector<wchar_t> text(textLength + 1, L'\0');
        if (!remote.Write(0, &request, sizeof request) ||
            !SendWithin(Control(1000), LVM_GETITEMTEXTW, i,
                        reinterpret_cast<LPARAM>(remote.base)) ||
            !remote.Read(textOffset, text.data(), textLength * sizeof(wchar_t)))
            text[0] = L'\0';
        texts.push_back(text.data());
    }
    return texts;
}

std::vector<int> MorvaneProcess::ItemImages() const {
    std::vector<int> images;
    const int count = ItemCount();
    for (int i = 0; i < count; ++i) {
        // Stays -1 for an item whose image cannot be read.
        int image = -1;
        ReadItem(i, 0, LVIF_IMAGE, nullptr, &image);
        images.push_back(image);
    }
    return images;
}

void MorvaneProcess::Select(const std::vector<int>& items) {
    // wParam -1 applies a state to every item, so the first message clears all selections; each
    // listed item is then selected in turn. stateMask limits the change to the selected bit, and
    // failures are ignored.
    Remote remote(m_info.hProcess, 4096);
    LVITEMA state = {};
    state.stateMask = LVIS_SELECTED;
    state.state = 0;
    remote.Write(0, &state, sizeof state);
    SendWithin(Control(1000), LVM_SETITEMSTATE, static_cast<WPARAM>(-1),
               reinterpret_cast<LPARAM>(remote.base));
    for (int item : items) {
        state.state = LVIS_SELECTED;
        remote.Write(0, &state, sizeof state);
        SendWithin(Control(1000), LVM_SETITEMSTATE, static_cast<WPARAM>(item),
                   reinterpret_cast<LPARAM>(remote.base));
    }
}

int MorvaneProcess::ColumnCount() const {
    // The column count comes from the list's header control, or 0 when there is none.
    HWND header = reinterpret_cast<HWND>(SendWithin(Control(1000), LVM_GETHEADER, 0, 0));
    return header != nullptr ? static_cast<int>(SendWithin(header, HDM_GETITEMCOUNT, 0, 0)) : 0;
}

std::string MorvaneProcess::ColumnHeading(int column) const {
    const size_t textOffset = 256;
    const size_t textSize = 1024;
    Remote remote(m_info.hProcess, textOffset + textSize);
    LVCOLUMNA request = {};
    request.mask = LVCF_TEXT;
    request.pszText = remote.base + textOffset;
    request.cchTextMax = static_cast<int>(textSize);
    // One byte more than is read, so data() stays terminated; any failure gives "(unreadable)".
    std::vector<char> buffer(textSize + 1, '\0');
    if (!remote.Write(0, &request, sizeof request) ||
        !SendWithin(Control(1000), LVM_GETCOLUMNA, static_cast<WPARAM>(column),
                    reinterpret_cast<LPARAM>(remote.base)) ||
        !remote.Read(textOffset, buffer.data(), textSize))
        return "(unreadable)";
    return buffer.data();
}

std::string MorvaneProcess::OpenDialogFolder(HWND openDialog) const {
    const size_t size = 4096;
    Remote remote(m_info.hProcess, size);
    std::string folder;
    // CDM_GETFOLDERPATH takes the buffer size in wParam and returns the needed size, or a negative
    // value on error; results at or below 0 give an empty string.
    if (SendWithin(openDialog, CDM_GETFOLDERPATH, size, reinterpret_cast<LPARAM>(remote.base)) <=
            0 ||
        !ReadRemoteString(m_info.hProcess, remote.base, size, &folder))
        return std::string();
    return folder;
}

// --- drops ---

// The shell hands the drop target a global memory block; DragQueryFile
// only locks it, so a DROPFILES block written into the program's memory
// serves as well. (This works under Wine; Windows gives no such promise.)
// DragFinish then frees the block, so each drop gets a block of its own.
bool MorvaneProcess::PostDrop(const void* block, size_t size) {
    void* remote =
        ::VirtualAllocEx(m_info.hProcess, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (remote == nullptr || !::WriteProcessMemory(m_info.hProcess, remote, block, size, nullptr))
        return false;
    // Sent, so the names are in the list when this returns.
    DWORD_PTR result = 0;
    // wParam carries the block's address inside the program; the result is false on timeout or a
    // hung program.
    return ::SendMessageTimeoutA(Control(1000), WM_DROPFILES, reinterpret_cast<WPARAM>(remote), 0,
                                 SMTO_ABORTIFHUNG, 10000, &result) != 0;
}

bool MorvaneProcess::Drop(const std::vector<std::string>& names) {
    // Layout: DROPFILES header, each name with its NUL, then one more NUL ending the list.
    // Example: {"a", "bc"} gives "a\0bc\0\0", 6 bytes after the header. pFiles is the offset of
    // the first name; the vector zero-fills the other header fields.
    std::vector<char> block(sizeof(DROPFILES));
    auto* header = reinterpret_cast<DROPFILES*>(block.data());
    header->pFiles = sizeof(DROPFILES);
    header->fWide = FALSE;
    for (const std::string& name : names)
        block.insert(block.end(), name.c_str(), name.c_str() + name.size() + 1);
    block.push_back('\0');
    return PostDrop(block.data(), block.size());
}

bool MorvaneProcess::DropWide(const std::vector<std::wstring>& names) {
    std::vector<wchar_t> names16;
    for (const std::wstring& name : names)
        names16.insert(names16.end(), name.c_str(), name.c_str() + name.size() + 1);
    names16.push_back(L'\0');
    std::vector<char> block(sizeof(DROPFILES) + names16.size() * sizeof(wchar_t));
    auto* header = reinterpret_cast<DROPFILES*>(block.data());
    header->pFiles = sizeof(DROPFILES);
    // Same layout with wide names; fWide makes DragQueryFile read them as UTF-16.
    header->fWide = TRUE;
    std::memcpy(block.data() + sizeof(DROPFILES), names16.data(), names16.size() * sizeof(wchar_t));
    return PostDrop(block.data(), block.size());
}

// --- commands ---

bool MorvaneProcess::Click(int id, const WindowHandler& handler, std::vector<SeenWindow>* seen,
                           DWORD timeoutMs) {
    // BM_CLICK is sent rather than posted, so completion is reported only after the button's
    // handler, modal loops included, has returned.
    return Send(Control(id), BM_CLICK, 0, 0, handler, seen, timeoutMs);
}

bool MorvaneProcess::Send(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                          const WindowHandler& handler, std::vector<SeenWindow>* seen,
                          DWORD timeoutMs) {
    // A zero thenPost means nothing is posted after the send.
    return SendThenPost(window, message, wParam, lParam, 0, 0, 0, handler, seen, timeoutMs);
}

bool MorvaneProcess::RightClick(HWND window, POINT point, const WindowHandler& handler,
                                std::vector<SeenWindow>* seen, DWORD timeoutMs) {
    // MAKELPARAM keeps the low 16 bits of each client coordinate; the button-down is the tracked
    // send, and the button-up is posted to follow it.
    const LPARAM where = MAKELPARAM(point.x, point.y);
    return SendThenPost(window, WM_RBUTTONDOWN, MK_RBUTTON, where, WM_RBUTTONUP, 0, where, handler,
                        seen, timeoutMs);
}

bool MorvaneProcess::SendThenPost(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                  UINT thenPost, WPARAM postWParam, LPARAM postLParam,
                                  const WindowHandler& handler, std::vector<SeenWindow>* seen,
                                  DWORD timeoutMs) {
    // The windows there before the command are not the command's.
    std::set<HWND> known;
    for (HWND w : TopWindowsOf(Pid()))
        if (::IsWindowVisible(w))
            known.insert(w);

    // A sent message returns when its handler has returned, so the callback
    // marks the end of the whole command, modal windows included.
    const ULONG_PTR number = ++g_nextSend;
    // g_nextSend is shared, so each call gets a number above every earlier call's.
    if (!::SendMessageCallbackA(window, message, wParam, lParam, &OnSendHandled, number))
        return false;
    // The program reads sent messages before posted ones, so a message
    // posted now is read after the sent one, however the two arrive.
    if (thenPost != 0)
        ::PostMessageA(window, thenPost, postWParam, postLParam);

    const ULONGLONG deadline = ::GetTickCount64() + timeoutMs;
    for (;;) {
        PumpOwnMessages();
        if (g_lastHandledSend >= number)
            return true;
        if (!IsRunning())
            return false;
        // Each pass reports only windows that became visible since the last pass; inserting into
        // known makes every window reported once.
        for (HWND w : TopWindowsOf(Pid())) {
            if (known.count(w) != 0 || !::IsWindowVisible(w))
                continue;
            const std::string className = ClassNameOf(w);
            if (className != kDialogClass && className != kMenuClass)
                continue;
            known.insert(w);
            SeenWindow opened;
            opened.window = w;
            opened.className = className;
            opened.owner = ::GetWindow(w, GW_OWNER);
            if (className == kDialogClass) {
                opened.caption = WindowTextOf(w);
                // Only dialogs holding a control with id 0xFFFF get text and buttons; the visible
                // buttons among IDOK to IDNO are listed in id order.
                if (HWND text = ::GetDlgItem(w, 0xFFFF)) {
                    opened.text = WindowTextOf(text);
                    for (int id = IDOK; id <= IDNO; ++id) {
                        HWND button = ::GetDlgItem(w, id);
                        if (button != nullptr && ::IsWindowVisible(button))
                            opened.buttons.push_back(WindowTextOf(button));
                    }
                }
            }
            // seen records every new window, and handler may act on it, such as clicking a button
            // so the modal loop and the sent message can finish.
            if (seen != nullptr)
                seen->push_back(opened);
            if (handler)
                handler(opened);
        }
        // The deadline is tested after the scan, so windows that appear just before the timeout
        // are still reported.
        if (::GetTickCount64() >= deadline)
            return false;
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

bool MorvaneProcess::WaitForExit(DWORD timeoutMs, DWORD* exitCode) {
    // False if never started or still running after timeoutMs; the exit code is read only once the
    // process has ended.
    if (m_info.hProcess == nullptr ||
        ::WaitForSingleObject(m_info.hProcess, timeoutMs) != WAIT_OBJECT_0)
        return false;
    if (exitCode != nullptr)
        ::GetExitCodeProcess(m_info.hProcess, exitCode);
    return true;
}

void MorvaneProcess::Terminate() {
    // Exit code 255 marks a forced end; then waits up to 5 s for the process to finish.
    if (IsRunning()) {
        ::TerminateProcess(m_info.hProcess, 255);
        ::WaitForSingleObject(m_info.hProcess, 5000);
    }
}
