#include "MorvaneListCtrl.h"

#include <shellapi.h>

#include <vector>

#include "resource.h"

namespace {

const int kPathColumnWidth = 356;
// Bitmap IDB_STATE_IMAGES: four 16 x 16 pictures side by side; pure white
// is transparent.
const int kStateImageWidth = 16;
const int kStateImageGrowth = 1;
const COLORREF kStateImageMask = RGB(255, 255, 255);

// Asking for the length first lets a name longer than MAX_PATH through
// whole instead of cut at 259 bytes.
std::string DroppedName(HDROP drop, UINT index) {
    UINT length = ::DragQueryFileA(drop, index, nullptr, 0);
    if (length == 0)
        return std::string();
    std::vector<char> buffer(length + 1, '\0');
    UINT copied = ::DragQueryFileA(drop, index, buffer.data(), length + 1);
    return std::string(buffer.data(), copied <= length ? copied : length);
}

} // namespace

const MessageMap* CMorvaneListCtrl::GetMessageMap() const {
    static const MessageEntry entries[] = {
        MapDropFiles<&CMorvaneListCtrl::OnDropFiles>(),
    };
    static const MessageMap map = MakeMessageMap(entries, CListCtrl::GetMessageMap());
    return &map;
}

bool CMorvaneListCtrl::InitTaskList() {
    InsertColumn(0, "HTML files", LVCFMT_LEFT);
    SetColumnWidth(0, kPathColumnWidth);
    bool loaded = m_stateImages.Create(IDB_STATE_IMAGES, kStateImageWidth, kStateImageGrowth,
                                       kStateImageMask);
    if (loaded)
        SetImageList(m_stateImages, LVSIL_SMALL);
    SetExtendedStyle(LVS_EX_FULLROWSELECT);
    return loaded;
}

void CMorvaneListCtrl::AddTask(const std::string& path) {
    InsertItem(GetItemCount(), path.c_str(), Pending);
}

void CMorvaneListCtrl::OnDropFiles(HDROP drop) {
    const UINT count = ::DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i)
        AddTask(DroppedName(drop, i));
    Default();
    // The receiver of a drop frees its memory; the list view's own handling
    // does not.
    ::DragFinish(drop);
}

TaskState TaskListAdapter::GetTaskState(int index) const {
    return static_cast<TaskState>(m_list.GetItemImage(index));
}
