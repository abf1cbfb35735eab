#pragma once

// Dialogs from resource templates, modal or modeless.
//
// One static dialog procedure serves every CDialog: it stores the object at
// WM_INITDIALOG and then hands each message to the object's message table.
// A message nobody handles gets the dialog manager's default handling. Two
// further behaviours are off unless the dialog turns them on (see
// m_bRouteCommandsToApp and m_bKeepWaitCursor).

#include "Wnd.h"

// Passed to DoDataExchange: which dialog, and in which direction.
class CDataExchange {
public:
    CDataExchange(CWnd* dialog, bool saveAndValidate)
        : m_pDlgWnd(dialog), m_bSaveAndValidate(saveAndValidate) {}

    CWnd* m_pDlgWnd;
    bool m_bSaveAndValidate; // true: controls to members; false: members to controls
};

// Binds `control` to the dialog's control `id` by subclassing it, the first
// time only. Returns false when there is no such control or it cannot be bound.
bool DDX_Control(CDataExchange* pDX, int id, CWnd& control);

class CDialog : public CWnd {
public:
    // `parent` null: a modal dialog is owned by the application's main window
    // (when there is one and it is not this dialog).
    explicit CDialog(UINT templateId, CWnd* parent = nullptr)
        : m_nIDTemplate(templateId), m_pParentWnd(parent) {}
    // Destroys a modeless dialog's window if it is still open.
    ~CDialog() override;

    const char* GetRuntimeClassName() const override { return "CDialog"; }
    // IDOK -> OnOK, IDCANCEL -> OnCancel, WM_HELP -> OnHelpInfo.
    const MessageMap* GetMessageMap() const override;

    // Runs the dialog modally (DialogBoxParamA). Returns the value passed to
    // EndDialog, or -1 when the dialog cannot be created.
    virtual INT_PTR DoModal();
    // Creates the dialog modeless (CreateDialogParamA); it stays hidden unless
    // its template is visible. Returns false when it cannot be created.
    bool Create(CWnd* parent = nullptr);
    // Ends the dialog with `result`: EndDialog when modal, DestroyWindow when
    // modeless (the result is then kept for GetResult).
    void EndDialog(int result);
    // The value the dialog ended with, -1 while it has not ended.
    INT_PTR GetResult() const { return m_nModalResult; }
    bool IsModal() const { return m_bModal; }

    // Runs DoDataExchange. Returns false when there is no window.
    bool UpdateData(bool saveAndValidate = true);

    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    const UINT m_nIDTemplate;
    CWnd* m_pParentWnd;

protected:
    // Runs the data exchange (binding controls). Returning true lets the
    // dialog manager put the focus on the first tab stop.
    virtual bool OnInitDialog();
    virtual void DoDataExchange(CDataExchange*) {}
    // Enter outside a push button: UpdateData(true), then EndDialog(IDOK).
    virtual void OnOK();
    // Escape, the close box, a button with id IDCANCEL: EndDialog(IDCANCEL).
    virtual void OnCancel();

    // Set by the derived class, usually in its constructor:
    // a WM_COMMAND that no table of the dialog handles goes on to the
    // application object's table;
    bool m_bRouteCommandsToApp = false;
    // while a wait cursor is up (BeginWaitCursor), the hourglass stays
    // wherever the mouse moves over the dialog and its controls.
    bool m_bKeepWaitCursor = false;

private:
    static INT_PTR CALLBACK DialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

    bool m_bModal = false;
    // DefDlgProcA calls the dialog procedure again with the same message
    // before doing its own handling; that call must not reach the table.
    bool m_bSkipNextMessage = false;
    INT_PTR m_nModalResult = -1;
};
