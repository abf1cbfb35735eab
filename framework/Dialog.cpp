/*
 * Drives resource-template dialogs through one static dialog procedure. DoModal or Create passes
 * the object as the creation parameter. DialogProc stores it in DWLP_USER at WM_INITDIALOG, looks
 * it up for each later message and hands the message to HandleMessage. HandleMessage tries the
 * message table, then the application's table for WM_COMMAND when routing is on, then the wait
 * cursor. The result goes back either directly or through DWLP_MSGRESULT. At WM_NCDESTROY the
 * stored pointer is cleared and ForgetWindow is called.
 */
#include "Dialog.h"

#include "WinApp.h"

namespace {

// Messages whose result a dialog procedure returns itself instead of
// through DWLP_MSGRESULT.
bool ReturnsResultDirectly(UINT message) {
    // For these messages the handler's value is itself the procedure's return value, such as a
    // brush for WM_CTLCOLOR* or an index for WM_VKEYTOITEM.
    switch (message) {
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
    case WM_COMPAREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM:
    case WM_QUERYDRAGICON:
    case WM_INITDIALOG:
        return true;
    default:
        return false;
    }
}

} // namespace

bool DDX_Control(CDataExchange* pDX, int id, CWnd& control) {
    // Already bound, so a later UpdateData does not subclass the control a second time.
    if (control.m_hWnd != nullptr)
        return true;
    return control.SubclassDlgItem(id, *pDX->m_pDlgWnd);
}

CDialog::~CDialog() {
    // Only a modeless window is destroyed here; a modal one is ended inside DialogBoxParamA.
    if (m_hWnd != nullptr && !m_bModal)
        ::DestroyWindow(m_hWnd);
}

const MessageMap* CDialog::GetMessageMap() const {
    static const MessageEntry entries[] = {
        MapCommand<&CDialog::OnOK>(IDOK),
        MapCommand<&CDialog::OnCancel>(IDCANCEL),
        MapHelpInfo<&CDialog::OnHelpInfo>(),
    };
    // Built once, with CWnd's table passed as the base of this one.
    static const MessageMap map = MakeMessageMap(entries, CWnd::GetMessageMap());
    return &map;
}

INT_PTR CDialog::DoModal() {
    HWND owner = m_pParentWnd != nullptr ? m_pParentWnd->m_hWnd : nullptr;
    CWinApp* app = AfxGetApp();
    // Falls back to the main window as owner unless this dialog is that window, since a dialog
    // cannot own itself.
    if (owner == nullptr && app != nullptr && app->m_pMainWnd != nullptr &&
        app->m_pMainWnd != this && app->m_pMainWnd->m_hWnd != nullptr)
        owner = app->m_pMainWnd->m_hWnd;
    m_bModal = true;
    m_nModalResult = -1;
    // `this` arrives in DialogProc as the lParam of WM_INITDIALOG.
    INT_PTR result = ::DialogBoxParamA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(m_nIDTemplate),
                                       owner, &CDialog::DialogProc, reinterpret_cast<LPARAM>(this));
    m_bModal = false;
    return result;
}

bool CDialog::Create(CWnd* parent) {
    if (m_hWnd != nullptr)
        return false;
    if (parent != nullptr)
        m_pParentWnd = parent;
    m_bModal = false;
    m_nModalResult = -1;
    HWND hWnd = ::CreateDialogParamA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(m_nIDTemplate),
                                     m_pParentWnd != nullptr ? m_pParentWnd->m_hWnd : nullptr,
                                     &CDialog::DialogProc, reinterpret_cast<LPARAM>(this));
    return hWnd != nullptr;
}

void CDialog::EndDialog(int result) {
    // Stored before the window check, so GetResult still answers after the window is gone.
    m_nModalResult = result;
    if (m_hWnd == nullptr)
        return;
    // Modal: DialogBoxParamA returns `result`. Modeless: the window is destroyed and the result is
    // kept in m_nModalResult.
    if (m_bModal)
        ::EndDialog(m_hWnd, result);
    else
        ::DestroyWindow(m_hWnd);
}

bool CDialog::UpdateData(bool saveAndValidate) {
    if (m_hWnd == nullptr)
        return false;
    CDataExchange exchange(this, saveAndValidate);
    DoDataExchange(&exchange);
    return true;
}

bool CDialog::OnInitDialog() {
    // Moves the members into the controls and binds any DDX_Control controls.
    UpdateData(false);
    return true;
}

void CDialog::OnOK() {
    // Ends only when there was a window to read the controls from.
    if (UpdateData(true))
        EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

LRESULT CDialog::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // DefDlgProcA calls DialogProc again with this message. The flag makes that inner call return
    // FALSE, so the table does not handle the message twice.
    m_bSkipNextMessage = true;
    LRESULT result = ::DefDlgProcA(m_hWnd, message, wParam, lParam);
    m_bSkipNextMessage = false;
    return result;
}

INT_PTR CALLBACK CDialog::DialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CDialog* dialog = nullptr;
    if (message == WM_INITDIALOG) {
        dialog = reinterpret_cast<CDialog*>(lParam);
        ::SetWindowLongPtrA(hWnd, DWLP_USER, lParam);
        if (dialog != nullptr)
            dialog->m_hWnd = hWnd;
    } else {
        dialog = reinterpret_cast<CDialog*>(::GetWindowLongPtrA(hWnd, DWLP_USER));
    }
    // Messages before WM_INITDIALOG (WM_SETFONT) have no object yet.
    if (dialog == nullptr)
        return FALSE;
    if (dialog->m_bSkipNextMessage) {
        dialog->m_bSkipNextMessage = false;
        return FALSE;
    }

    INT_PTR result = FALSE;
    try {
        result = dialog->HandleMessage(message, wParam, lParam);
    } catch (...) {
        // An exception must not unwind through the dialog manager.
        result = FALSE;
    }

    // After the last message DWLP_USER is zeroed, so nothing reaches an object that may be deleted
    // next.
    if (message == WM_NCDESTROY) {
        ::SetWindowLongPtrA(hWnd, DWLP_USER, 0);
        dialog->ForgetWindow(hWnd);
    }
    return result;
}

INT_PTR CDialog::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    const CurrentMessageScope current(m_current, {message, wParam, lParam});

    // Bypasses the table; its TRUE or FALSE decides whether the dialog manager sets the focus.
    if (message == WM_INITDIALOG)
        return OnInitDialog() ? TRUE : FALSE;

    LRESULT result = 0;
    bool handled = OnWndMsg(message, wParam, lParam, &result);
    if (!handled && message == WM_COMMAND && m_bRouteCommandsToApp) {
        CWinApp* app = AfxGetApp();
        handled = app != nullptr && app->OnWndMsg(message, wParam, lParam, &result);
    }
    // Without this, a control under the mouse would put back its own cursor; TRUE tells the system
    // the cursor is already set.
    if (!handled && message == WM_SETCURSOR && m_bKeepWaitCursor && WaitCursorDepth() > 0) {
        ::SetCursor(::LoadCursorA(nullptr, IDC_WAIT));
        handled = true;
        result = TRUE;
    }
    // FALSE hands the message to the dialog manager's default handling.
    if (!handled)
        return FALSE;
    if (ReturnsResultDirectly(message))
        return static_cast<INT_PTR>(result);
    // For other messages TRUE only means "handled"; the actual result travels through
    // DWLP_MSGRESULT.
    if (m_hWnd != nullptr)
        ::SetWindowLongPtrA(m_hWnd, DWLP_MSGRESULT, result);
    return TRUE;
}
