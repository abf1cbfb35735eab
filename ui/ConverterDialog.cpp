#include "ConverterDialog.h"

#include <shlobj.h>

#include <iterator>

#include "AboutBox.h"
#include "AddCommands.h"
#include "ConvertFile.h"
#include "ConverterApp.h"
#include "Links.h"
#include "OpenAddress.h"
#include "PlatformServices.h"
#include "WinApp.h"

// The Help button's id in the resources is the framework's Help command, the
// one F1 in the about box sends to the main window.
static_assert(ID_HELP == kHelpCommandId, "the Help button must send the Help command");

namespace {

// The choice comes back as the call's result, and the dialog receives no
// menu messages while the menu is open.
const UINT kPopupFlags = TPM_LEFTALIGN | TPM_RETURNCMD | TPM_NONOTIFY;

// The system uses the low four bits of a system command for itself; the
// command is the rest.
const UINT kSysCommandMask = 0xFFF0;

#ifndef WM_DPICHANGED
#define WM_DPICHANGED 0x02E0
#endif

// The logo is 60 pixels square at 96 DPI. It is drawn at these sizes; at
// another size the next larger drawing is scaled down (or the largest up).
const int kLogoSize = 60;
struct LogoBitmap {
    int size;
    UINT id;
};
const LogoBitmap kLogoBitmaps[] = {
    {60, IDB_LOGO},
    {75, IDB_LOGO_75},
    {90, IDB_LOGO_90},
    {120, IDB_LOGO_120},
};

// The logo `size` pixels square, as a new bitmap; null when it cannot be made.
HBITMAP MakeLogo(int size) {
    const LogoBitmap* source = &kLogoBitmaps[std::size(kLogoBitmaps) - 1];
    for (const LogoBitmap& bitmap : kLogoBitmaps) {
        if (bitmap.size >= size) {
            source = &bitmap;
            break;
        }
    }
    HINSTANCE instance = ::GetModuleHandleA(nullptr);
    auto drawn = static_cast<HBITMAP>(::LoadImageA(instance, MAKEINTRESOURCEA(source->id),
                                                   IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    if (drawn == nullptr || source->size == size)
        return drawn;
    HDC screen = ::GetDC(nullptr);
    HDC from = ::CreateCompatibleDC(screen);
    HDC to = ::CreateCompatibleDC(screen);
    HBITMAP scaled = ::CreateCompatibleBitmap(screen, size, size);
    if (from != nullptr && to != nullptr && scaled != nullptr) {
        HGDIOBJ oldFrom = ::SelectObject(from, drawn);
        HGDIOBJ oldTo = ::SelectObject(to, scaled);
        // HALFTONE averages the pixels a target pixel covers.
        ::SetStretchBltMode(to, HALFTONE);
        ::SetBrushOrgEx(to, 0, 0, nullptr);
        ::StretchBlt(to, 0, 0, size, size, from, 0, 0, source->size, source->size, SRCCOPY);
        ::SelectObject(from, oldFrom);
        ::SelectObject(to, oldTo);
    }
    if (to != nullptr)
        ::DeleteDC(to);
    if (from != nullptr)
        ::DeleteDC(from);
    ::ReleaseDC(nullptr, screen);
    ::DeleteObject(drawn);
    return scaled;
}

} // namespace

CConverterDialog::CConverterDialog()
    : CDialog(kTemplateId, nullptr),
      m_hIcon(::LoadIconA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_MORVANE))) {
    // Conversions run on this thread and the list repaints between files, so
    // the dialog gets WM_SETCURSOR meanwhile: the hourglass stays up.
    m_bKeepWaitCursor = true;
}

CConverterDialog::~CConverterDialog() {
    // The window, and with it every control that showed these, is gone.
    if (m_hSmallIcon != nullptr)
        ::DestroyIcon(m_hSmallIcon);
    if (m_logo != nullptr)
        ::DeleteObject(m_logo);
}

const MessageMap* CConverterDialog::GetMessageMap() const {
    static const MessageEntry entries[] = {
        MapCommand<&CConverterDialog::OnAddTask>(IDC_ADD_TASK),
        MapCommand<&CConverterDialog::OnDeleteTask>(IDC_DELETE_TASK),
        MapCommand<&CConverterDialog::OnConvert>(IDC_CONVERT),
        MapCommand<&CConverterDialog::OnConvertAll>(IDC_CONVERT_ALL),
        MapCommand<&CConverterDialog::OnAbout>(IDC_ABOUT),
        MapCommand<&CConverterDialog::OnHomePage>(IDC_HOME_PAGE),
        MapCommand<&CConverterDialog::OnHelpButton>(ID_HELP),
        MapCommand<&CConverterDialog::OnSameFolder>(IDC_SAME_FOLDER),
        MapCommand<&CConverterDialog::OnChosenFolder>(IDC_FOLDER),
        MapCommand<&CConverterDialog::OnBrowseOutput>(IDC_BROWSE_OUTPUT),
        MapCommand<&CConverterDialog::OnEnhanced>(IDC_ENHANCED),
        MapNotify<&CConverterDialog::OnTaskListRightClick>(IDC_TASK_LIST, NM_RCLICK),
        MapNotify<&CConverterDialog::OnTaskListKeyDown>(IDC_TASK_LIST, LVN_KEYDOWN),
        MapMessage<&CConverterDialog::OnDpiChanged>(WM_DPICHANGED),
        MapHelpInfo<&CConverterDialog::OnHelpInfo>(),
        MapSysCommand<&CConverterDialog::OnSysCommand>(),
        MapPaint<&CConverterDialog::OnPaint>(),
        MapQueryDragIcon<&CConverterDialog::OnQueryDragIcon>(),
    };
    static const MessageMap map = MakeMessageMap(entries, CDialog::GetMessageMap());
    return &map;
}

void CConverterDialog::DoDataExchange(CDataExchange* pDX) {
    DDX_Control(pDX, IDC_TASK_LIST, m_taskList);
}

bool CConverterDialog::OnInitDialog() {
    CDialog::OnInitDialog();

    CMenu systemMenu = GetSystemMenu(false);
    if (systemMenu.GetSafeHmenu() != nullptr) {
        const std::string about = LoadResourceString(IDS_ABOUTBOX);
        if (!about.empty()) {
            systemMenu.AppendMenu(MF_SEPARATOR);
            systemMenu.AppendMenu(MF_STRING, ID_SYSMENU_ABOUT, about.c_str());
        }
    }

    SetIcon(m_hIcon, true);

    m_taskList.InitTaskList();
    ApplyDpi(GetDpi());
    CheckRadioButton(IDC_SAME_FOLDER, IDC_FOLDER, IDC_SAME_FOLDER);
    // The template opens at the screen's corner; the dialog is not shown yet.
    CenterWindow();

    // The dialog manager puts the focus on the first tab stop, "E&xit".
    return true;
}

// --- buttons ---

void CConverterDialog::OnAddTask() {
    CMenu menu;
    if (!menu.LoadMenu(IDR_ADD_TASK_MENU))
        return;
    CMenu popup = menu.GetSubMenu(0);
    RECT button = {};
    ::GetWindowRect(GetDlgItem(IDC_ADD_TASK), &button);
    // The menu opens beside the button's arrow: at its right edge, level
    // with its top.
    const UINT command = popup.TrackPopupMenu(kPopupFlags, button.right, button.top, this);
    menu.DestroyMenu();
    RunMenuCommand(command);
}

void CConverterDialog::OnDeleteTask() {
    TaskListAdapter tasks(m_taskList);
    DeleteSelectedTasks(tasks, *this);
}

void CConverterDialog::OnConvert() {
    TaskListAdapter tasks(m_taskList);
    ConvertSelectedTasks(tasks, *this);
}

void CConverterDialog::OnConvertAll() {
    TaskListAdapter tasks(m_taskList);
    ConvertAllTasks(tasks, *this);
}

void CConverterDialog::OnAbout() {
    ShowAboutBox();
}

void CConverterDialog::OnHomePage() {
    OpenAddress(MORVANE_HOME_PAGE_URL);
}

void CConverterDialog::OnHelpButton() {
    ShowHelp();
}

void CConverterDialog::OnSameFolder() {
    m_bSameFolder = 1;
}

void CConverterDialog::OnChosenFolder() {
    m_bSameFolder = 0;
}

void CConverterDialog::OnBrowseOutput() {
    // The browser has no owner, so the main window stays usable meanwhile.
    // The output mode is left as it is: choosing a folder does not select it.
    BrowseFolderRequest request;
    request.title = "Please select the output folder:";
    request.flags = BIF_RETURNONLYFSDIRS;
    std::string folder;
    if (GetPlatformServices().BrowseForFolder(request, folder))
        SetDlgItemText(IDC_OUTPUT_FOLDER, folder.c_str());
}

void CConverterDialog::OnEnhanced() {
    OpenAddress(MORVANE_ENHANCED_URL);
}

// --- notifications and system messages ---

void CConverterDialog::OnTaskListRightClick(NMHDR*, LRESULT* result) {
    *result = 0;
    CMenu menu;
    if (!menu.LoadMenu(IDR_TASK_MENU))
        return;
    CMenu popup = menu.GetSubMenu(0);
    if (m_taskList.GetNextSelectedItem(-1) < 0) {
        popup.EnableMenuItem(ID_TASK_DELETE, MF_BYCOMMAND | MF_GRAYED);
        popup.EnableMenuItem(ID_TASK_CONVERT, MF_BYCOMMAND | MF_GRAYED);
    }
    POINT cursor = {};
    ::GetCursorPos(&cursor);
    const UINT command = popup.TrackPopupMenu(kPopupFlags, cursor.x, cursor.y, this);
    menu.DestroyMenu();
    RunMenuCommand(command);
}

void CConverterDialog::OnTaskListKeyDown(NMHDR* header, LRESULT* result) {
    *result = 0;
    const auto* key = reinterpret_cast<const NMLVKEYDOWN*>(header);
    if (key->wVKey == VK_DELETE)
        OnDeleteTask();
}

LRESULT CConverterDialog::OnDpiChanged(WPARAM wParam, LPARAM lParam) {
    // The dialog manager scales the dialog's font and controls first (per-
    // monitor v2); then the parts it does not know of follow. Both halves
    // of wParam carry the same DPI.
    Default();
    ApplyDpi(LOWORD(wParam));
    const RECT* suggested = reinterpret_cast<const RECT*>(lParam);
    if (suggested != nullptr)
        ::SetWindowPos(m_hWnd, nullptr, suggested->left, suggested->top,
                       suggested->right - suggested->left, suggested->bottom - suggested->top,
                       SWP_NOZORDER | SWP_NOACTIVATE);
    return 0;
}

bool CConverterDialog::OnHelpInfo(HELPINFO*) {
    // The Help button's command is not sent as well: that would show the
    // topic, or the failure message, a second time.
    ShowHelp();
    return true;
}

void CConverterDialog::OnSysCommand(UINT id, LPARAM) {
    if ((id & kSysCommandMask) == ID_SYSMENU_ABOUT)
        ShowAboutBox();
    else
        Default();
}

void CConverterDialog::OnPaint() {
    if (!IsIconic()) {
        Default();
        return;
    }
    CPaintDC dc(*this);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
    // The icon, centred in the client rectangle.
    RECT client = {};
    GetClientRect(&client);
    const int iconWidth = ::GetSystemMetrics(SM_CXICON);
    const int iconHeight = ::GetSystemMetrics(SM_CYICON);
    const int x = (client.right - client.left - iconWidth + 1) / 2;
    const int y = (client.bottom - client.top - iconHeight + 1) / 2;
    dc.DrawIcon(x, y, m_hIcon);
}

HCURSOR CConverterDialog::OnQueryDragIcon() {
    return static_cast<HCURSOR>(m_hIcon);
}

// --- commands ---

void CConverterDialog::RunMenuCommand(UINT command) {
    switch (command) {
    case ID_ADD_FILES:
        AddFiles(m_hWnd, m_taskList);
        break;
    case ID_ADD_DIR:
        AddFolder(m_taskList);
        break;
    case ID_TASK_CONVERT:
        OnConvert();
        break;
    case ID_TASK_CONVERT_ALL:
        OnConvertAll();
        break;
    case ID_TASK_DELETE:
        OnDeleteTask();
        break;
    default: // 0: the menu was dismissed
        break;
    }
}

void CConverterDialog::ShowAboutBox() {
    CAboutBox about(this);
    about.DoModal();
}

void CConverterDialog::ApplyDpi(UINT dpi) {
    if (dpi == 0)
        return;
    m_taskList.ApplyDpi(dpi);

    HBITMAP logo = MakeLogo(ScaleForDpi(kLogoSize, dpi));
    if (logo != nullptr) {
        // The picture control takes the bitmap's size. The bitmap it showed
        // before (its template's, or an earlier logo) is no longer in use.
        HGDIOBJ previous = reinterpret_cast<HGDIOBJ>(::SendDlgItemMessageA(
            m_hWnd, IDC_LOGO, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(logo)));
        if (previous != nullptr && previous != logo)
            ::DeleteObject(previous);
        m_logo = logo;
    }

    const int smallIcon = GetSystemMetricForDpi(SM_CXSMICON, dpi);
    auto icon =
        static_cast<HICON>(::LoadImageA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_MORVANE),
                                        IMAGE_ICON, smallIcon, smallIcon, 0));
    if (icon != nullptr) {
        SetIcon(icon, false);
        if (m_hSmallIcon != nullptr)
            ::DestroyIcon(m_hSmallIcon);
        m_hSmallIcon = icon;
    }
}

void CConverterDialog::ShowHelp() {
    HtmlHelp(MORVANE_HELP_TOPIC);
}

// --- IBatchHost ---

int CConverterDialog::ShowMessage(const char* text, MessageButtons buttons) {
    return AfxMessageBox(text, buttons == ButtonsYesNo ? MB_YESNO : MB_OK, kMessageBoxIcon);
}

std::string CConverterDialog::GetFolderText() const {
    return GetDlgItemText(IDC_OUTPUT_FOLDER);
}

PathSyntax CConverterDialog::GetPathSyntax() const {
    return SystemPathSyntax();
}

void CConverterDialog::BeginWait() {
    BeginWaitCursor();
}

void CConverterDialog::EndWait() {
    EndWaitCursor();
}

int CConverterDialog::RunConversion(const std::string& inputPath, const std::string& outputPath) {
    ConverterOptions options;
    options.legacyEncoding = SystemLegacyEncoding();
    options.encoder = &m_encoder;
    return ConvertFile(inputPath.c_str(), outputPath.c_str(), this, nullptr, &options);
}
