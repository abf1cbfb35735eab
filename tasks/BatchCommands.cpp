#include "BatchCommands.h"

namespace {

// Shows the wait cursor for exactly as long as a command runs, early stops
// included.
class WaitCursorScope {
public:
    explicit WaitCursorScope(IBatchHost& host) : m_host(host) { m_host.BeginWait(); }
    ~WaitCursorScope() { m_host.EndWait(); }
    WaitCursorScope(const WaitCursorScope&) = delete;
    WaitCursorScope& operator=(const WaitCursorScope&) = delete;

private:
    IBatchHost& m_host;
};

// In chosen-folder mode an empty folder field would put the files in the
// current directory; ask for a folder instead.
bool RefuseEmptyFolder(IBatchHost& host) {
    if (host.GetOutputPlace() == OutputPlace::BesideInput || !host.GetFolderText().empty())
        return false;
    host.ShowMessage("Please input output path!", ButtonsOk);
    return true;
}

} // namespace

void ConvertTask(ITaskList& list, IBatchHost& host, int index) {
    list.EnsureVisible(index);
    list.SetTaskState(index, TaskState::Converting);
    // Conversions run on the window's own thread: paint the arrow now, or it
    // would never be seen.
    list.RepaintNow();

    const std::string inputPath = list.GetItemText(index);
    const OutputPlace place = host.GetOutputPlace();
    // The folder field is read for every task, so an edit between two
    // conversions takes effect at once.
    const std::string folderText =
        place == OutputPlace::BesideInput ? std::string() : host.GetFolderText();
    const std::string outputPath =
        MakeOutputPath(inputPath, place, folderText, host.GetPathSyntax());

    const int result = host.RunConversion(inputPath, outputPath);
    list.SetTaskState(index, result == 0 ? TaskState::Done : TaskState::Failed);
}

void ConvertSelectedTasks(ITaskList& list, IBatchHost& host) {
    WaitCursorScope wait(host);
    int item = list.GetNextSelected(-1);
    if (item < 0)
        return;
    if (RefuseEmptyFolder(host))
        return;
    while (item >= 0) {
        // Fetch the next selected item first, so the walk does not depend on
        // what converting this one does to the list.
        const int next = list.GetNextSelected(item);
        ConvertTask(list, host, item);
        item = next;
    }
}

void ConvertAllTasks(ITaskList& list, IBatchHost& host) {
    WaitCursorScope wait(host);
    if (RefuseEmptyFolder(host))
        return;
    const int count = list.GetItemCount();
    for (int index = 0; index < count; ++index) {
        if (list.GetTaskState(index) != TaskState::Done)
            ConvertTask(list, host, index);
    }
}

void DeleteSelectedTasks(ITaskList& list, IBatchHost& host) {
    if (list.GetNextSelected(-1) < 0)
        return;
    if (host.ShowMessage("Do you really want to delete these files?", ButtonsYesNo) != AnswerYes)
        return;
    for (int item = list.GetNextSelected(-1); item >= 0; item = list.GetNextSelected(-1))
        list.DeleteItem(item);
}
