#pragma once

// The about box: product, version and publisher, and three buttons that
// hand the home page, the support mail address and the enhanced-editions
// page to the shell. Shown modally from the main dialog; F1 inside it
// reaches the main window's Help command through the default handling.

#include "Dialog.h"
#include "resource.h"

class CAboutBox : public CDialog {
public:
    static constexpr UINT kTemplateId = IDD_ABOUTBOX;

    // `parent`: the window the box is centred over and owned by (null: the
    // application's main window).
    explicit CAboutBox(CWnd* parent = nullptr);

    const char* GetRuntimeClassName() const override { return "CAboutBox"; }
    const MessageMap* GetMessageMap() const override;

    void OnHomeLink();
    void OnSupportLink();
    void OnEnhancedLink();
    // Draws the sunken paragraph: its text inside a margin.
    LRESULT OnDrawItem(WPARAM wParam, LPARAM lParam);

protected:
    bool OnInitDialog() override;
};
