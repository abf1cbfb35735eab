#pragma once

// Identifiers of Morvane's resources: dialog templates, their controls, menus
// and their commands, pictures, the icon and the string table. The numbers are
// part of the program's resources and must not change.
//
// Included by Morvane.rc and by C++ code alike, so it holds only #defines.

#ifndef IDC_STATIC
#define IDC_STATIC (-1)
#endif

// The standard Help command; the "&Help" button of the main dialog carries it.
#ifndef ID_HELP
#define ID_HELP 57670
#endif

// Dialog templates.
#define IDD_ABOUTBOX 100
#define IDD_MORVANE_DIALOG 102

// String table.
#define IDS_ABOUTBOX 101 // the system menu entry that opens the about box

// Icon, pictures and menus.
#define IDI_MORVANE 128       // the application icon
#define IDR_ADD_TASK_MENU 129 // pop-up of the "&Add Task ->" button
#define IDB_STATE_IMAGES 132  // task-state pictures, 16 x 16 each, white is transparent
#define IDB_LOGO 134          // 60 x 60 publisher logo in the main dialog
#define IDR_TASK_MENU 135     // context menu of the task list
// The task-state pictures and the logo drawn for higher DPIs (125 %, 150 %
// and 200 %): 20, 24 and 32 pixels; 75, 90 and 120 pixels.
#define IDB_STATE_IMAGES_20 136
#define IDB_STATE_IMAGES_24 137
#define IDB_STATE_IMAGES_32 138
#define IDB_LOGO_75 139
#define IDB_LOGO_90 140
#define IDB_LOGO_120 141

// Controls of the main dialog (IDD_MORVANE_DIALOG). Its "E&xit" button is IDCANCEL.
#define IDC_TASK_LIST 1000
#define IDC_ADD_TASK 1001
#define IDC_DELETE_TASK 1002
#define IDC_CONVERT 1003
#define IDC_CONVERT_ALL 1004
#define IDC_ABOUT 1005
#define IDC_HOME_PAGE 1006
#define IDC_SAME_FOLDER 1007
#define IDC_FOLDER 1008
#define IDC_OUTPUT_FOLDER 1009
#define IDC_BROWSE_OUTPUT 1010
#define IDC_ENHANCED 1012
#define IDC_LOGO 1014 // the logo picture

// Controls of the about box (IDD_ABOUTBOX). Its "OK" button is IDOK.
#define IDC_HOME_LINK 1010
#define IDC_SUPPORT_LINK 1011
#define IDC_ENHANCED_LINK 1013
#define IDC_ENHANCED_TEXT 1015 // the sunken paragraph about the enhanced editions

// Menu commands of IDR_ADD_TASK_MENU and IDR_TASK_MENU.
#define ID_ADD_FILES 130
#define ID_ADD_DIR 131
#define ID_TASK_CONVERT 32777
#define ID_TASK_CONVERT_ALL 32778
#define ID_TASK_DELETE 32779

// System menu command that opens the about box. System commands below 0xF000
// are the application's own; the low four bits must be zero.
#define ID_SYSMENU_ABOUT 0x0010
