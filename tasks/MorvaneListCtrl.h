#pragma once

// The task list of the main dialog: a one-column list view whose items are
// the tasks. Each item's text is the input path and its small image is the
// task's state, so the control itself holds all task data.

#include <string>
#include <vector>

#include "AddCommands.h"
#include "BatchCommands.h"
#include "ListCtrl.h"

class CMorvaneListCtrl : public CListCtrl, public ITaskAdder {
public:
    const char* GetRuntimeClassName() const override { return "CMorvaneListCtrl"; }
    // Handles only WM_DROPFILES.
    const MessageMap* GetMessageMap() const override;

    // Called once after the control is bound: the "HTML files" column, the
    // state pictures as small images, full-row selection. Returns false when
    // the state pictures cannot be loaded.
    bool InitTaskList();

    // Appends a Pending task for `path`. Duplicates are allowed.
    void AddTask(const std::string& path);
    // AddTask for each path, in order, with the list's drawing held back
    // until the last one is in: the list view repaints and updates its
    // scroll bars after every single insertion otherwise, which makes adding
    // thousands of files take seconds.
    void AddTasks(const std::vector<std::string>& paths) override;

    // Files dropped from the shell: every name, in the drop's order, becomes
    // a task, whatever its type (folders included).
    void OnDropFiles(HDROP drop);

    CImageList m_stateImages;
};

// The batch commands' view of a list view: item text is the path, the image
// index is the TaskState. Holds the control by reference; it must outlive
// the adapter.
class TaskListAdapter final : public ITaskList {
public:
    explicit TaskListAdapter(CListCtrl& list) : m_list(list) {}

    int GetItemCount() const override { return m_list.GetItemCount(); }
    std::string GetItemText(int index) const override { return m_list.GetItemText(index, 0); }
    TaskState GetTaskState(int index) const override;
    void SetTaskState(int index, TaskState state) override { m_list.SetItemImage(index, state); }
    void EnsureVisible(int index) override { m_list.EnsureVisible(index, false); }
    void RepaintNow() override { m_list.RedrawNow(); }
    int GetNextSelected(int after) const override { return m_list.GetNextSelectedItem(after); }
    void DeleteItem(int index) override { m_list.DeleteItem(index); }

private:
    CListCtrl& m_list;
};
