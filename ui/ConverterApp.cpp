#include "ConverterApp.h"

#include <commctrl.h>

#include "ConverterDialog.h"
#include "resource.h"

CConverterApp::CConverterApp() {
    EnableHtmlHelp();
}

const MessageMap* CConverterApp::GetMessageMap() const {
    static const MessageEntry entries[] = {
        MapCommand<&CWinApp::OnHelp>(ID_HELP),
    };
    static const MessageMap map = MakeMessageMap(entries, CWinApp::GetMessageMap());
    return &map;
}

bool CConverterApp::InitInstance() {
    // The list view and the visual styles of the manifest's Common Controls.
    INITCOMMONCONTROLSEX controls = {};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_WIN95_CLASSES;
    ::InitCommonControlsEx(&controls);

    CWinApp::InitInstance();

    CConverterDialog dialog;
    m_pMainWnd = &dialog;
    dialog.DoModal();
    m_pMainWnd = nullptr;
    // The dialog was the program: end without a message loop, whatever the
    // dialog's result.
    return false;
}
