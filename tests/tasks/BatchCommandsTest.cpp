/*
 * Runs the batch commands on a fake task list and a fake dialog, then checks the recorded calls,
 * task states, messages and wait-cursor counts. FakeList keeps its rows as plain data and logs
 * each state change, scroll and repaint. FakeHost supplies the output mode, the folder text and
 * scripted message answers. Its RunConversion checks, at the moment of converting, that the wait
 * cursor is up, that the item shows Converting and that a repaint came just before. RealFilesHost
 * keeps the rest of FakeHost but converts real files in a temporary folder.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BatchCommands.h"
#include "ConvertFile.h"
#include "HtmlTextConverter.h"
#include "TestFiles.h"

namespace {

// The task list as plain data; records what the commands do to it.
class FakeList : public ITaskList {
public:
    // One row of the list; `selected` is all that GetNextSelected looks at.
    struct Item {
        std::string path;
        TaskState state;
        bool selected;
    };

    // New rows default to Pending and unselected, as the tests mostly need.
    void Add(const std::string& path, TaskState state = TaskState::Pending, bool selected = false) {
        items.push_back({path, state, selected});
    }

    int GetItemCount() const override { return static_cast<int>(items.size()); }
    // `at` throws on a bad index, so a command that reads past the list fails the test instead of
    // reading garbage.
    std::string GetItemText(int i) const override { return items.at(i).path; }
    TaskState GetTaskState(int i) const override { return items.at(i).state; }
    void SetTaskState(int i, TaskState s) override {
        items.at(i).state = s;
        // The log writes the state as its StateImage number, which is the form
        // ConvertTaskStepsInOrder expects.
        log.push_back("state " + std::to_string(i) + "=" + std::to_string(StateImage(s)));
    }
    void EnsureVisible(int i) override { log.push_back("visible " + std::to_string(i)); }
    void RepaintNow() override { log.push_back("repaint"); }
    // The scan starts at `after + 1`, so -1 starts at row 0; it returns -1 once no selected row is
    // left.
    int GetNextSelected(int after) const override {
        for (int i = after + 1; i < GetItemCount(); ++i)
            if (items[i].selected)
                return i;
        return -1;
    }
    // Erasing shifts every later row down by one index.
    void DeleteItem(int i) override { items.erase(items.begin() + i); }

    std::vector<Item> items;
    std::vector<std::string> log;
};

// The dialog side: output mode, folder field, scripted message answers, the
// wait cursor, and a conversion that records what it was asked.
class FakeHost : public IBatchHost {
public:
    // Only a reference is kept, so the list must outlive the host.
    explicit FakeHost(FakeList& list) : m_list(list) {}

    OutputPlace GetOutputPlace() const override { return place; }
    std::string GetFolderText() const override {
        // Counts reads through a const method, hence the mutable counter.
        ++folderReads;
        return folderText;
    }
    // No lead-byte test, so every byte is read as a single-byte character.
    PathSyntax GetPathSyntax() const override { return WindowsPathSyntax(nullptr); }
    // `waitShown` counts how often the cursor came up and `waitDepth` how many are still up. A
    // command that shows it once and takes it away leaves 1 and 0.
    void BeginWait() override { ++waitDepth, ++waitShown; }
    void EndWait() override { --waitDepth; }
    // Records the text and buttons and returns the scripted answer, Yes unless a test changes it.
    int ShowMessage(const char* text, MessageButtons buttons) override {
        messages.push_back(text);
        lastButtons = buttons;
        return answer;
    }
    int RunConversion(const std::string& input, const std::string& output) override {
        if (expectWaitCursor) {
            EXPECT_EQ(waitDepth, 1) << "the wait cursor shows while converting";
        }
        // The item shows the arrow, and the list was repainted, before the work.
        const int index = IndexOf(input);
        EXPECT_EQ(m_list.items.at(index).state, TaskState::Converting);
        EXPECT_EQ(m_list.log.back(), "repaint");
        conversions.push_back(input + " -> " + output);
        // Runs after the call is recorded, so a test can change host state between two tasks of
        // one run.
        if (afterEachConversion)
            afterEachConversion(*this);
        // Nonzero marks failure: any input containing "bad" fails and the rest succeed.
        return input.find("bad") != std::string::npos ? 1 : 0;
    }

    OutputPlace place = OutputPlace::BesideInput;
    std::string folderText;
    int answer = AnswerYes;
    MessageButtons lastButtons = ButtonsOk;
    std::vector<std::string> messages;
    std::vector<std::string> conversions;
    // A plain function pointer; a lambda without captures, as in FolderIsReadForEveryTask,
    // converts to it.
    void (*afterEachConversion)(FakeHost&) = nullptr;
    mutable int folderReads = 0;
    int waitDepth = 0;
    int waitShown = 0;
    // Turned off where ConvertTask is called on its own, outside any command that raises the
    // cursor.
    bool expectWaitCursor = true;

private:
    // Only Converting rows match, so duplicate paths resolve to the one being converted.
    int IndexOf(const std::string& path) const {
        for (int i = 0; i < m_list.GetItemCount(); ++i)
            if (m_list.items[i].path == path && m_list.items[i].state == TaskState::Converting)
                return i;
        return 0;
    }
    FakeList& m_list;
};

class BatchCommandsTest : public ::testing::Test {
protected:
    // The states in list order, for comparing the whole list in one check.
    std::vector<TaskState> States() const {
        std::vector<TaskState> states;
        for (const auto& item : list.items)
            states.push_back(item.state);
        return states;
    }

    FakeList list;
    // Declared after `list`, so the host binds to an already constructed list.
    FakeHost host{list};
};

// Order checked: scroll into view, Converting, repaint, then the final state. Beside-input mode
// turns a.htm into a.txt in the same folder.
TEST_F(BatchCommandsTest, ConvertTaskStepsInOrder) {
    list.Add("C:\\web\\a.htm");
    host.expectWaitCursor = false;
    ConvertTask(list, host, 0);
    EXPECT_EQ(list.log,
              (std::vector<std::string>{"visible 0", "state 0=1", "repaint", "state 0=2"}));
    EXPECT_EQ(host.conversions, std::vector<std::string>{"C:\\web\\a.htm -> C:\\web\\a.txt"});
}

// Done rows are skipped and Failed ones retried; bad.htm fails. The run raises the cursor once and
// takes it away.
TEST_F(BatchCommandsTest, ConvertAllSkipsDoneAndRetriesFailed) {
    list.Add("C:\\w\\pending.htm", TaskState::Pending);
    list.Add("C:\\w\\done.htm", TaskState::Done);
    list.Add("C:\\w\\failed.htm", TaskState::Failed);
    list.Add("C:\\w\\bad.htm", TaskState::Pending);
    ConvertAllTasks(list, host);
    EXPECT_EQ(host.conversions,
              (std::vector<std::string>{"C:\\w\\pending.htm -> C:\\w\\pending.txt",
                                        "C:\\w\\failed.htm -> C:\\w\\failed.txt",
                                        "C:\\w\\bad.htm -> C:\\w\\bad.txt"}));
    EXPECT_EQ(States(), (std::vector<TaskState>{TaskState::Done, TaskState::Done, TaskState::Done,
                                                TaskState::Failed}));
    EXPECT_EQ(host.waitShown, 1);
    EXPECT_EQ(host.waitDepth, 0);
}

// Every selected row converts, even one already Done; the unselected Pending row stays untouched.
TEST_F(BatchCommandsTest, ConvertConvertsEverySelectedTaskWhateverItsState) {
    list.Add("C:\\w\\0.htm", TaskState::Done, true);
    list.Add("C:\\w\\1.htm", TaskState::Pending, false);
    list.Add("C:\\w\\2.htm", TaskState::Failed, true);
    list.Add("C:\\w\\3.htm", TaskState::Pending, true);
    ConvertSelectedTasks(list, host);
    EXPECT_EQ(host.conversions, (std::vector<std::string>{"C:\\w\\0.htm -> C:\\w\\0.txt",
                                                          "C:\\w\\2.htm -> C:\\w\\2.txt",
                                                          "C:\\w\\3.htm -> C:\\w\\3.txt"}));
    EXPECT_EQ(States(), (std::vector<TaskState>{TaskState::Done, TaskState::Pending,
                                                TaskState::Done, TaskState::Done}));
    EXPECT_EQ(host.waitDepth, 0);
}

// Nothing selected: no message, not even the missing-folder one.
TEST_F(BatchCommandsTest, ConvertWithNothingSelectedDoesNothing) {
    list.Add("C:\\w\\a.htm");
    host.place = OutputPlace::ChosenFolder;
    ConvertSelectedTasks(list, host);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_TRUE(host.conversions.empty());
    // The cursor still comes up and goes away once, even with no work.
    EXPECT_EQ(host.waitShown, 1);
    EXPECT_EQ(host.waitDepth, 0);
}

// Chosen-folder mode with an empty folder field: both commands ask for a
// folder and touch no task; the wait cursor goes away with them.
TEST_F(BatchCommandsTest, EmptyFolderFieldIsRefused) {
    // Each run gets a fresh list and host, so messages and states from one run do not leak into
    // the next.
    struct Run {
        const char* name;
        bool withTasks;
        void (*command)(ITaskList&, IBatchHost&);
    };
    // The empty-list run shows that ConvertAllTasks refuses the empty folder even with no tasks.
    // ConvertSelectedTasks with nothing selected asks nothing.
    const Run runs[] = {{"ConvertAllEmptyList", false, ConvertAllTasks},
                        {"ConvertAllWithTasks", true, ConvertAllTasks},
                        {"ConvertSelected", true, ConvertSelectedTasks}};
    for (const Run& run : runs) {
        FakeList l;
        FakeHost h(l);
        if (run.withTasks)
            l.Add("C:\\w\\a.htm", TaskState::Pending, true);
        h.place = OutputPlace::ChosenFolder;
        run.command(l, h);
        EXPECT_EQ(h.messages, std::vector<std::string>{"Please input output path!"}) << run.name;
        EXPECT_EQ(h.lastButtons, ButtonsOk) << run.name;
        EXPECT_TRUE(h.conversions.empty()) << run.name;
        EXPECT_EQ(h.waitDepth, 0) << run.name;
        if (run.withTasks) {
            EXPECT_EQ(l.items[0].state, TaskState::Pending) << run.name;
        }
    }
}

// The folder field is read for each task, so a change during a run counts.
TEST_F(BatchCommandsTest, FolderIsReadForEveryTask) {
    list.Add("C:\\w\\a.htm");
    list.Add("C:\\w\\b.htm");
    host.place = OutputPlace::ChosenFolder;
    host.folderText = "D:\\one";
    // After the first task the folder text changes to one ending in a separator. The second output
    // then joins it without doubling the backslash.
    host.afterEachConversion = [](FakeHost& h) { h.folderText = "E:\\two\\"; };
    ConvertAllTasks(list, host);
    EXPECT_EQ(host.conversions, (std::vector<std::string>{"C:\\w\\a.htm -> D:\\one\\a.txt",
                                                          "C:\\w\\b.htm -> E:\\two\\b.txt"}));
}

// The first run leaves the row Done, so the second run skips it and only one conversion is
// recorded.
TEST_F(BatchCommandsTest, ConvertAllTakesTheCountOnce) {
    list.Add("C:\\w\\a.htm");
    ConvertAllTasks(list, host);
    ConvertAllTasks(list, host);
    EXPECT_EQ(host.conversions.size(), 1u);
}

// Rows 0, 2 and 3 are selected, so only row 1 remains after one Yes/No question.
TEST_F(BatchCommandsTest, DeleteAsksOnceAndRemovesOnlySelected) {
    list.Add("C:\\w\\0.htm", TaskState::Pending, true);
    list.Add("C:\\w\\1.htm", TaskState::Done, false);
    list.Add("C:\\w\\2.htm", TaskState::Failed, true);
    list.Add("C:\\w\\3.htm", TaskState::Pending, true);
    DeleteSelectedTasks(list, host);
    EXPECT_EQ(host.messages, std::vector<std::string>{"Do you really want to delete these files?"});
    EXPECT_EQ(host.lastButtons, ButtonsYesNo);
    ASSERT_EQ(list.items.size(), 1u);
    EXPECT_EQ(list.items[0].path, "C:\\w\\1.htm");
    EXPECT_TRUE(host.conversions.empty());
}

// Answering No leaves the one selected row in place.
TEST_F(BatchCommandsTest, DeleteAnsweredNoKeepsEverything) {
    list.Add("C:\\w\\0.htm", TaskState::Pending, true);
    host.answer = AnswerNo;
    DeleteSelectedTasks(list, host);
    EXPECT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(list.items.size(), 1u);
}

// With no selection there is no question and nothing is removed.
TEST_F(BatchCommandsTest, DeleteWithNothingSelectedAsksNothing) {
    list.Add("C:\\w\\0.htm");
    DeleteSelectedTasks(list, host);
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(list.items.size(), 1u);
}

// With the real converter: duplicates convert twice to one path, and a later
// task whose output coincides replaces the earlier file; all end Done.
class RealFilesHost : public FakeHost {
public:
    using FakeHost::FakeHost;
    // Matches the build platform, since the paths are real files in a temporary folder.
    PathSyntax GetPathSyntax() const override {
#ifdef _WIN32
        return WindowsPathSyntax(nullptr);
#else
        return PosixPathSyntax();
#endif
    }
    // Records the input only, and returns the real converter's result as the task's result.
    int RunConversion(const std::string& input, const std::string& output) override {
        conversions.push_back(input);
        return ::ConvertFile(input.c_str(), output.c_str(), this);
    }
};

// Both a.htm rows and a.html all map to a.txt, so a.txt ends with the conversion of a.html, the
// last row to write it. missing.htm fails without a message and writes nothing, so the folder
// holds only three files.
TEST(BatchCommandsFiles, CoincidingOutputsAreWrittenInListOrder) {
    TempFolder dir;
    WriteFileBytes(dir / "a.htm", "<b>first</b>");
    WriteFileBytes(dir / "a.html", "<i>second</i>");
    FakeList list;
    RealFilesHost host(list);
    list.Add(dir / "a.htm");
    list.Add(dir / "a.htm");
    list.Add(dir / "a.html");
    list.Add(dir / "missing.htm");
    ConvertAllTasks(list, host);
    EXPECT_EQ(host.conversions.size(), 4u);
    EXPECT_EQ(list.items[0].state, TaskState::Done);
    EXPECT_EQ(list.items[1].state, TaskState::Done);
    EXPECT_EQ(list.items[2].state, TaskState::Done);
    EXPECT_EQ(list.items[3].state, TaskState::Failed);
    EXPECT_EQ(ReadFileBytes(dir / "a.txt"), ConvertHtmlText("<i>second</i>"));
    EXPECT_TRUE(host.messages.empty());
    EXPECT_EQ(ListFolder(dir.Path()), "a.htm a.html a.txt");
}

} // namespace
