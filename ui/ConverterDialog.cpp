#include "ConverterDialog.h"

#include <shlobj.h>

#include "AboutBox.h"
#include "AddCommands.h"
#include "ConvertFile.h"
#include "Links.h"
#include "PlatformServices.h"
#include "WinApp.h"

namespace {

// The choice comes back as the call's result, and the dialog receives no
// menu messages while the menu is open.
const UINT kPopupFlags = TPM_LEFTALIGN | TPM_RETURNCMD | TPM_NONOTIFY;

// The system uses the low four bits of a system command for itself; the
// command is the rest.
const UINT kSysCommandMask = 0xFFF0;

} // namespace

CConverterDialog::CConverterDialog()
    : CDialog(kTemplateId, nullptr),
      m_hIcon(::LoadIconA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(IDI_MORVANE))) {}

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
    SetIcon(m_hIcon, false);

    m_taskList.InitTaskList();
    CheckRadioButton(IDC_SAME_FOLDER, IDC_FOLDER, IDC_SAME_FOLDER);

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

void CConverterDialog::AddFiles() {
    ::AddFiles(m_hWnd, m_taskList);
}

void CConverterDialog::AddFolder() {
    ::AddFolder(m_taskList);
}

void CConverterDialog::RunMenuCommand(UINT command) {
    switch (command) {
    case ID_ADD_FILES:
        AddFiles();
        break;
    case ID_ADD_DIR:
        AddFolder();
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
    CAboutBox about;
    about.DoModal();
}

void CConverterDialog::ShowHelp() {
    HtmlHelp(MORVANE_HELP_TOPIC);
}

// --- IBatchHost ---

int CConverterDialog::ShowMessage(const char* text, MessageButtons buttons) {
    return AfxMessageBox(text, buttons == ButtonsYesNo ? MB_YESNO : MB_OK);
}

std::string CConverterDialog::GetFolderText() const {
    return GetDlgItemText(IDC_OUTPUT_FOLDER);
}

PathSyntax CConverterDialog::GetPathSyntax() const {
    return WindowsPathSyntax(&IsSystemLeadByte);
}

void CConverterDialog::BeginWaitCursor() {
    ::BeginWaitCursor();
}

void CConverterDialog::EndWaitCursor() {
    ::EndWaitCursor();
}

int CConverterDialog::ConvertFile(const std::string& inputPath, const std::string& outputPath) {
    ConverterOptions options;
    options.encoding = SystemDefaultEncoding();
    options.encoder = &m_encoder;
    return ::ConvertFile(inputPath.c_str(), outputPath.c_str(), this, nullptr, &options);
}
