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
    // state pictures as small images, full-row selection, all sized for the
    // control's DPI. Returns false when the state pictures cannot be loaded.
    bool InitTaskList();
    // Sizes the column and the state pictures for `dpi`: the column keeps
    // its width at 96 DPI (356 pixels, or what the user made it) scaled by
    // dpi / 96; the pictures are those drawn for the DPI. Returns false when
    // the pictures cannot be loaded (the list then keeps its old ones).
    bool ApplyDpi(UINT dpi);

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
    // The DPI the column and the pictures are sized for.
    UINT m_dpi = 96;
};

// The size of the task-state pictures at `dpi`: 16 pixels at 96 DPI scaled
// to the DPI, rounded down to a size the pictures are drawn at (16, 20, 24
// or 32), so they are never enlarged into blur.
int StateImageSizeForDpi(UINT dpi);

// The batch commands' view of a list view: item text is the path, the image
// index is the TaskState. Holds the control by reference; it must outlive
// the adapter.
class TaskListAdapter final : public ITaskList {
public:
    explicit TaskListAdapter(CListCtrl& list) : m_list(list) {}

    int GetItemCount() const override { return m_list.GetItemCount(); }
    std::string GetItemText(int index) const override { return m_list.GetItemText(index, 0); }
    TaskState GetTaskState(int index) const override;
    void SetTaskState(int index, TaskState state) override {
        m_list.SetItemImage(index, StateImage(state));
    }
    void EnsureVisible(int index) override { m_list.EnsureVisible(index, false); }
    void RepaintNow() override { m_list.RedrawNow(); }
    int GetNextSelected(int after) const override { return m_list.GetNextSelectedItem(after); }
    void DeleteItem(int index) override { m_list.DeleteItem(index); }

private:
    CListCtrl& m_list;
};
