#pragma once

#include <string>

#include "OutputPath.h"
#include "TaskState.h"
#include "UserMessages.h"

// The task list as the batch commands see it. The Windows program implements
// it over the list view (CMorvaneListCtrl); tests use a plain vector.
class ITaskList {
public:
    virtual int GetItemCount() const = 0;
    // The item's text: the task's input path.
    virtual std::string GetItemText(int index) const = 0;
    virtual TaskState GetTaskState(int index) const = 0;
    virtual void SetTaskState(int index, TaskState state) = 0;
    // Scrolls until the item is wholly visible.
    virtual void EnsureVisible(int index) = 0;
    // Invalidates, erases and repaints the list at once, so a state picture
    // shows while a synchronous conversion runs.
    virtual void RepaintNow() = 0;
    // The first selected item after `after` (-1 starts at the top), or -1.
    virtual int GetNextSelected(int after) const = 0;
    virtual void DeleteItem(int index) = 0;

protected:
    ~ITaskList() = default;
};

// The main dialog as the batch commands see it: the output mode, the folder
// field, message boxes, the wait cursor and the conversion itself.
class IBatchHost : public IUserMessages {
public:
    // Beside the input, or the folder field's folder.
    virtual OutputPlace GetOutputPlace() const = 0;
    // The folder field's current text, read anew on every call.
    virtual std::string GetFolderText() const = 0;
    virtual PathSyntax GetPathSyntax() const = 0;
    // The wait cursor, from before the first conversion of a command until
    // after its last.
    virtual void BeginWait() = 0;
    virtual void EndWait() = 0;
    // Converts one file; 0 on success, 1 on failure (see ConvertFile).
    virtual int RunConversion(const std::string& inputPath, const std::string& outputPath) = 0;

protected:
    ~IBatchHost() = default;
};

// Converts the task at `index`: scrolls to it, shows Converting at once, derives
// the output path from the current mode and folder text, converts, and ends
// in Done or Failed.
void ConvertTask(ITaskList& list, IBatchHost& host, int index);

// "Convert": every selected task, whatever its state, in index order.
void ConvertSelectedTasks(ITaskList& list, IBatchHost& host);

// "Convert All": every task not yet Done, in index order.
void ConvertAllTasks(ITaskList& list, IBatchHost& host);

// "Delete Task": after one Yes, removes the selected items from the list.
// No file is touched.
void DeleteSelectedTasks(ITaskList& list, IBatchHost& host);
