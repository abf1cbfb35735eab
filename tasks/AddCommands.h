#pragma once

// The two adding commands of the main dialog: files picked in the Open
// dialog, and the HTML files of one folder. Both ask the user through the
// platform services (so tests can answer for the user) and hand every path
// they find to a sink, in order.

#include <windows.h>

#include <string>
#include <vector>

// Receives the paths of new tasks, all of one command at once, in order.
class ITaskAdder {
public:
    virtual void AddTasks(const std::vector<std::string>& paths) = 0;

protected:
    ~ITaskAdder() = default;
};

// "Add Files": the multi-select Open dialog owned by `owner`. On OK every
// chosen file becomes a task, in the order the dialog returns them, and the
// current directory moves to the folder of the chosen files; on cancel (or
// when the names overflow the dialog's buffer) nothing changes.
void AddFiles(HWND owner, ITaskAdder& tasks);

// "Add Dir": the folder browser; on OK every name in that folder matching
// "*.htm*" becomes a task, in the order the file system yields them. Only
// the folder itself is searched, and a matching subfolder is added like a
// file. Nothing is added, and nothing shown, on cancel, when nothing
// matches, or when the search pattern would reach MAX_PATH bytes.
void AddFolder(ITaskAdder& tasks);
