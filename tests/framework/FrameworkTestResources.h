/*
 * Numeric identifiers the tests use to load their dialog, menu, bitmap and strings, and to address
 * dialog controls and menu commands.
 */
#pragma once

// Identifiers of the framework tests' own resources.

#define IDD_TEST_DIALOG 100
#define IDR_TEST_MENU 200
#define IDB_STRIP 300
#define IDS_SHORT 101
#define IDS_LONG 102

#define IDC_TEST_LIST 1000
#define IDC_TEST_EDIT 1001
#define IDC_TEST_RADIO_A 1002
#define IDC_TEST_RADIO_B 1003
#define IDC_TEST_BUTTON 1004

#define ID_MENU_FIRST 301
#define ID_MENU_SECOND 302
#define ID_MENU_NESTED 303
