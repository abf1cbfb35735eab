#include "ConverterApp.h"

#include <commctrl.h>

#include "ConverterDialog.h"

CConverterApp::CConverterApp() {
    EnableHtmlHelp();
    m_helpFailureMessage = "Failed to launch help.";
    m_helpFailureIcon = kMessageBoxIcon;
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
