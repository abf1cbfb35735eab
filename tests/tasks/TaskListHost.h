#pragma once

// Test helpers for the task list: the main dialog's template hosting a
// CMorvaneListCtrl bound to its list view, and hand-made drops. ListItems.h
// reads and selects the list's items.

#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Dialog.h"
#include "ListItems.h"
#include "MorvaneListCtrl.h"
#include "resource.h"

// The list view of the real template, in a hidden modeless dialog, bound to
// a CMorvaneListCtrl and initialised as the main dialog does.
class TaskListHost {
public:
    TaskListHost() : m_dialog(IDD_MORVANE_DIALOG) {
        created = m_dialog.Create();
        m_dialog.ShowWindow(SW_HIDE);
        bound = list.SubclassDlgItem(IDC_TASK_LIST, m_dialog);
        initialised = bound && list.InitTaskList();
    }

    HWND Dialog() const { return m_dialog.m_hWnd; }

    bool created = false;
    bool bound = false;
    bool initialised = false;
    CMorvaneListCtrl list;

private:
    CDialog m_dialog;
};

// A drop as the shell hands it over: a DROPFILES block followed by the
// names, each ending in '\0', and an empty name at the end; ANSI names, or
// UTF-16 ones when `wide`. The receiver frees it with DragFinish.
inline HDROP MakeDrop(const std::vector<std::string>& names, bool wide = false) {
    std::wstring list;
    for (const std::string& name : names) {
        list.append(name.begin(), name.end()); // ASCII names: the same in UTF-16
        list += L'\0';
    }
    list += L'\0';
    std::string narrow(list.begin(), list.end());
    const size_t bytes = wide ? list.size() * sizeof(wchar_t) : narrow.size();
    HGLOBAL memory = ::GlobalAlloc(GHND, sizeof(DROPFILES) + bytes);
    auto* header = static_cast<DROPFILES*>(::GlobalLock(memory));
    header->pFiles = sizeof(DROPFILES);
    header->pt = {10, 10};
    header->fNC = FALSE;
    header->fWide = wide;
    char* text = reinterpret_cast<char*>(header) + sizeof(DROPFILES);
    std::memcpy(text, wide ? static_cast<const void*>(list.data()) : narrow.data(), bytes);
    ::GlobalUnlock(memory);
    return static_cast<HDROP>(memory);
}
