// CMorvaneListCtrl and the batch commands' adapter, on the real list view of
// the main dialog's template.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TaskListHost.h"
#include "TestFiles.h"

namespace {

class TaskListTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(host.created);
        ASSERT_TRUE(host.bound);
        ASSERT_TRUE(host.initialised);
    }

    TaskListHost host;
    CMorvaneListCtrl& list = host.list;
};

TEST_F(TaskListTest, InitTaskListSetsColumnPicturesAndStyle) {
    EXPECT_STREQ(list.GetRuntimeClassName(), "CMorvaneListCtrl");

    char heading[64] = "";
    LVCOLUMNA column = {};
    column.mask = LVCF_TEXT | LVCF_FMT | LVCF_WIDTH;
    column.pszText = heading;
    column.cchTextMax = sizeof heading;
    ASSERT_TRUE(list.SendMessage(LVM_GETCOLUMNA, 0, reinterpret_cast<LPARAM>(&column)));
    EXPECT_STREQ(heading, "HTML files");
    EXPECT_EQ(column.fmt & LVCFMT_JUSTIFYMASK, LVCFMT_LEFT);
    EXPECT_EQ(column.cx, 356);
    // One column only.
    EXPECT_FALSE(list.SendMessage(LVM_GETCOLUMNA, 1, reinterpret_cast<LPARAM>(&column)));

    HIMAGELIST small = list.GetImageList(LVSIL_SMALL);
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small, list.m_stateImages.GetSafeHandle());
    EXPECT_EQ(ImageList_GetImageCount(small), 4);
    int width = 0, height = 0;
    ASSERT_TRUE(ImageList_GetIconSize(small, &width, &height));
    EXPECT_EQ(width, 16);
    EXPECT_EQ(height, 16);

    EXPECT_EQ(list.GetExtendedStyle(), static_cast<DWORD>(LVS_EX_FULLROWSELECT));
}

TEST_F(TaskListTest, AddTaskAppendsPendingTasksInOrder) {
    const std::string longPath = "C:\\long\\" + std::string(400, 'n') + ".htm";
    const std::vector<std::string> paths = {"C:\\web\\b.htm", "C:\\web\\a.htm", longPath,
                                            "C:\\web\\b.htm"};
    for (const std::string& path : paths)
        list.AddTask(path);
    EXPECT_EQ(ItemTexts(list), paths);
    EXPECT_EQ(ItemImages(list), std::vector<int>(paths.size(), StateImage(TaskState::Pending)));
}

// The names come whole (no cut at MAX_PATH), in the drop's order, after the
// tasks already there; a folder is taken like a file. The shell hands over
// ANSI or UTF-16 names.
TEST_F(TaskListTest, DroppedNamesBecomeTasksUncutAndInOrder) {
    TempFolder folder;
    const std::string longName = "C:\\drop\\" + std::string(290, 'x') + ".htm";
    ASSERT_GE(longName.size(), 300u);
    const std::vector<std::string> dropped = {longName, folder.Path(), "C:\\drop\\page.html"};
    std::vector<std::string> expected = {"C:\\first.htm"};
    expected.insert(expected.end(), dropped.begin(), dropped.end());

    for (bool wide : {false, true}) {
        list.DeleteAllItems();
        list.AddTask("C:\\first.htm");
        list.SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(dropped, wide)), 0);

        EXPECT_EQ(ItemTexts(list), expected) << (wide ? "wide" : "ANSI");
        EXPECT_EQ(ItemImages(list),
                  std::vector<int>(expected.size(), StateImage(TaskState::Pending)));
    }
}

// Drawing is held back while many names go in, and only then: afterwards the
// list scrolls over all of them.
TEST_F(TaskListTest, ListIsUpToDateAfterALargeDrop) {
    std::vector<std::string> dropped;
    for (int i = 0; i < 200; ++i)
        dropped.push_back("C:\\many\\" + std::to_string(i) + ".htm");
    list.SendMessage(WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(dropped)), 0);
    ASSERT_EQ(list.GetItemCount(), 200);

    SCROLLINFO scroll = {};
    scroll.cbSize = sizeof scroll;
    scroll.fMask = SIF_RANGE | SIF_PAGE;
    ASSERT_TRUE(::GetScrollInfo(list.m_hWnd, SB_VERT, &scroll));
    EXPECT_EQ(scroll.nMax - scroll.nMin + 1, 200);
    EXPECT_LT(scroll.nPage, 200u);
    EXPECT_TRUE(list.EnsureVisible(199, false));
    EXPECT_GT(list.SendMessage(LVM_GETTOPINDEX), 0);
}

TEST_F(TaskListTest, AdapterReadsAndWritesStatesAsImages) {
    TaskListAdapter tasks(list);
    const TaskState states[] = {TaskState::Pending, TaskState::Converting, TaskState::Done,
                                TaskState::Failed};
    for (TaskState state : states)
        list.AddTask("C:\\t\\" + std::to_string(StateImage(state)) + ".htm");
    for (int i = 0; i < 4; ++i)
        tasks.SetTaskState(i, states[3 - i]);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(tasks.GetTaskState(i), states[3 - i]) << i;
        EXPECT_EQ(list.GetItemImage(i), StateImage(states[3 - i])) << i;
    }
    EXPECT_EQ(tasks.GetItemCount(), 4);
}

TEST_F(TaskListTest, AdapterReadsTextsOfAnyLength) {
    TaskListAdapter tasks(list);
    const std::vector<std::string> paths = {"",
                                            "C:\\a.htm",
                                            std::string(259, 'p'),
                                            std::string(260, 'q'),
                                            std::string(261, 'r'),
                                            "C:\\" + std::string(5000, 's')};
    for (const std::string& path : paths)
        list.AddTask(path);
    for (size_t i = 0; i < paths.size(); ++i)
        EXPECT_EQ(tasks.GetItemText(static_cast<int>(i)), paths[i]) << "length " << paths[i].size();
}

// In UTF-8 the list hands back only whole characters: a character that
// does not fit the reader's buffer leaves up to three bytes of it unused,
// and the text must still be read again with a larger buffer, not taken as
// whole. Paths put a 3-byte character across each buffer size in turn.
TEST_F(TaskListTest, AdapterReadsMultibyteTextsWholeAtEveryBufferEnd) {
    if (GetACP() != CP_UTF8)
        GTEST_SKIP() << "the test program runs in code page " << GetACP();
    TaskListAdapter tasks(list);
    std::vector<std::string> paths;
    for (size_t characters : {84, 85, 86, 87, 170, 171, 172, 173, 174}) {
        for (size_t lead = 0; lead < 3; ++lead) {
            std::string path = "C:\\" + std::string(lead, 'a');
            for (size_t i = 0; i < characters; ++i)
                path += "\xE3\x81\x82"; // HIRAGANA LETTER A
            paths.push_back(path);
        }
    }
    for (const std::string& path : paths)
        list.AddTask(path);
    for (size_t i = 0; i < paths.size(); ++i) {
        const std::string text = tasks.GetItemText(static_cast<int>(i));
        EXPECT_TRUE(text == paths[i]) << paths[i].size() << " bytes read as " << text.size();
    }
}

TEST_F(TaskListTest, AdapterWalksTheSelectionAndDeletes) {
    struct Case {
        const char* name;
        std::vector<int> selected;
        std::vector<std::string> remainAfterDeletingSelection;
    };
    const Case cases[] = {
        {"none", {}, {"0", "1", "2", "3", "4"}},
        {"first and last", {0, 4}, {"1", "2", "3"}},
        {"middle run", {1, 2, 3}, {"0", "4"}},
        {"all", {0, 1, 2, 3, 4}, {}},
    };
    for (const Case& c : cases) {
        list.DeleteAllItems();
        for (int i = 0; i < 5; ++i)
            list.AddTask(std::to_string(i));
        SelectItems(list, c.selected);
        TaskListAdapter tasks(list);

        std::vector<int> walked;
        for (int item = tasks.GetNextSelected(-1); item >= 0; item = tasks.GetNextSelected(item))
            walked.push_back(item);
        EXPECT_EQ(walked, c.selected) << c.name;

        for (int item = tasks.GetNextSelected(-1); item >= 0; item = tasks.GetNextSelected(-1))
            tasks.DeleteItem(item);
        EXPECT_EQ(ItemTexts(list), c.remainAfterDeletingSelection) << c.name;
    }
}

// An item cut off at the bottom edge counts as not visible: the list
// scrolls until all of it shows.
TEST_F(TaskListTest, EnsureVisibleWantsTheWholeItem) {
    TaskListAdapter tasks(list);
    for (int i = 0; i < 20; ++i)
        list.AddTask("C:\\t\\" + std::to_string(i) + ".htm");

    RECT first = {LVIR_BOUNDS, 0, 0, 0};
    ASSERT_TRUE(list.SendMessage(LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first)));
    const int itemHeight = first.bottom - first.top;
    ASSERT_GT(itemHeight, 2);
    // Room for three whole items and half of the fourth below the header.
    RECT window = {}, client = {};
    list.GetWindowRect(&window);
    list.GetClientRect(&client);
    const int frame = (window.bottom - window.top) - client.bottom;
    const int wanted = first.top + 3 * itemHeight + itemHeight / 2;
    ::SetWindowPos(list.m_hWnd, nullptr, 0, 0, window.right - window.left, wanted + frame,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    ASSERT_EQ(list.SendMessage(LVM_GETTOPINDEX), 0);

    tasks.EnsureVisible(3);
    RECT item = {LVIR_BOUNDS, 0, 0, 0};
    ASSERT_TRUE(list.SendMessage(LVM_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&item)));
    list.GetClientRect(&client);
    EXPECT_LE(item.bottom, client.bottom);
    EXPECT_GE(item.top, first.top);
    EXPECT_EQ(list.SendMessage(LVM_GETTOPINDEX), 1);
}

// The repaint happens before the call returns, so a state picture shows
// while a conversion holds the thread.
TEST_F(TaskListTest, RepaintNowPaintsBeforeReturning) {
    // On top, so that no other program's window hides the list: a hidden
    // part of a window has nothing to repaint.
    ::SetWindowPos(host.Dialog(), HWND_TOPMOST, 0, 0, 0, 0,
                   SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    list.AddTask("C:\\t\\a.htm");
    ::UpdateWindow(host.Dialog());
    list.Invalidate();
    ASSERT_TRUE(::GetUpdateRect(list.m_hWnd, nullptr, FALSE));

    TaskListAdapter(list).RepaintNow();
    EXPECT_FALSE(::GetUpdateRect(list.m_hWnd, nullptr, FALSE));
}

} // namespace
