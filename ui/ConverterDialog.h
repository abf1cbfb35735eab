#pragma once

// The main window: the task list, the output mode and folder, and the
// buttons and menus that run the commands. It is also the batch commands'
// host: it answers for the output mode and folder, shows their messages and
// runs each conversion.

#include <string>

#include "BatchCommands.h"
#include "SystemCharacterEncoder.h"
#include "Dialog.h"
#include "MorvaneListCtrl.h"
#include "resource.h"

class CConverterDialog : public CDialog, public IBatchHost {
public:
    static constexpr UINT kTemplateId = IDD_MORVANE_DIALOG;

    CConverterDialog();
    ~CConverterDialog() override;

    const char* GetRuntimeClassName() const override { return "CConverterDialog"; }
    const MessageMap* GetMessageMap() const override;

    // --- handlers ---
    void OnAddTask();
    void OnDeleteTask();
    void OnConvert();
    void OnConvertAll();
    void OnAbout();
    void OnHomePage();
    void OnHelpButton();
    void OnSameFolder();
    void OnChosenFolder();
    void OnBrowseOutput();
    void OnEnhanced();
    void OnTaskListRightClick(NMHDR* header, LRESULT* result);
    // Delete in the task list: Delete Task, with its question.
    void OnTaskListKeyDown(NMHDR* header, LRESULT* result);
    // The dialog moved to a monitor of another DPI, or that monitor's DPI
    // changed: the column, the pictures, the logo and the icons are made
    // again for the new DPI, and the window takes the suggested rectangle.
    LRESULT OnDpiChanged(WPARAM wParam, LPARAM lParam);
    // F1: shows the help topic once and goes no further.
    bool OnHelpInfo(HELPINFO* info) override;
    void OnSysCommand(UINT id, LPARAM lParam);
    void OnPaint();
    HCURSOR OnQueryDragIcon();

    // --- IBatchHost ---
    int ShowMessage(const char* text, MessageButtons buttons) override;
    OutputPlace GetOutputPlace() const override {
        return m_bSameFolder ? OutputPlace::BesideInput : OutputPlace::ChosenFolder;
    }
    std::string GetFolderText() const override;
    PathSyntax GetPathSyntax() const override;
    void BeginWait() override;
    void EndWait() override;
    int RunConversion(const std::string& inputPath, const std::string& outputPath) override;

    // Sizes the DPI-dependent parts for `dpi`: the task list's column and
    // pictures, the logo (60 pixels at 96 DPI, scaled) and the small icon.
    void ApplyDpi(UINT dpi);

    HICON m_hIcon;
    // The caption's icon at the small-icon size of the current DPI, owned.
    HICON m_hSmallIcon = nullptr;
    // The logo the picture control shows, owned.
    HBITMAP m_logo = nullptr;
    CMorvaneListCtrl m_taskList;
    // 1: text files go beside their inputs; 0: into the "Folder:" field's folder.
    int m_bSameFolder = 1;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;

private:
    // Runs a command chosen in the Add Task pop-up or the context menu.
    void RunMenuCommand(UINT command);
    void ShowAboutBox();
    void ShowHelp();

    // Decoded references are written in the ANSI code page unless a page
    // declares its own encoding; one encoder serves the whole session.
    SystemCharacterEncoder m_encoder;
};
