#include "MorvaneListCtrl.h"

#include <shellapi.h>
#include <shlobj.h>

#include <cstring>
#include <cwchar>
#include <vector>

#include "resource.h"

namespace {

// At 96 DPI.
const int kPathColumnWidth = 356;
// Each bitmap holds the four pictures side by side, square; pure white is
// transparent. Ordered by size.
struct StateImageBitmap {
    int size;
    UINT id;
};
const StateImageBitmap kStateImageBitmaps[] = {
    {16, IDB_STATE_IMAGES},
    {20, IDB_STATE_IMAGES_20},
    {24, IDB_STATE_IMAGES_24},
    {32, IDB_STATE_IMAGES_32},
};
const int kStateImageGrowth = 1;
const COLORREF kStateImageMask = RGB(255, 255, 255);

UINT StateImageBitmapFor(int size) {
    for (const StateImageBitmap& bitmap : kStateImageBitmaps) {
        if (bitmap.size == size)
            return bitmap.id;
    }
    return IDB_STATE_IMAGES;
}

// The names of a drop, read in one pass over its DROPFILES block, at most
// `count`. DragQueryFileA would walk the list from its start for every
// index, so a drop of n names would cost n * n / 2 name scans: seconds for
// ten thousand files. Each name is taken whole, however long; wide names are
// converted to the ANSI code page as DragQueryFileA converts them.
std::vector<std::string> DroppedNames(HDROP drop, UINT count) {
    std::vector<std::string> names;
    const auto* header = static_cast<const DROPFILES*>(::GlobalLock(drop));
    if (header == nullptr)
        return names;
    const char* start = reinterpret_cast<const char*>(header) + header->pFiles;
    if (header->fWide) {
        for (const auto* name = reinterpret_cast<const wchar_t*>(start);
             *name != L'\0' && names.size() < count; name += std::wcslen(name) + 1) {
            const int size =
                ::WideCharToMultiByte(CP_ACP, 0, name, -1, nullptr, 0, nullptr, nullptr);
            std::string converted(size > 0 ? size : 1, '\0');
            ::WideCharToMultiByte(CP_ACP, 0, name, -1, &converted[0], size, nullptr, nullptr);
            converted.resize(std::strlen(converted.c_str()));
            names.push_back(converted);
        }
    } else {
        for (const char* name = start; *name != '\0' && names.size() < count;
             name += std::strlen(name) + 1)
            names.emplace_back(name);
    }
    ::GlobalUnlock(drop);
    return names;
}

} // namespace

int StateImageSizeForDpi(UINT dpi) {
    const int wanted = ScaleForDpi(16, dpi);
    int size = kStateImageBitmaps[0].size;
    for (const StateImageBitmap& bitmap : kStateImageBitmaps) {
        if (bitmap.size <= wanted)
            size = bitmap.size;
    }
    return size;
}

const MessageMap* CMorvaneListCtrl::GetMessageMap() const {
    static const MessageEntry entries[] = {
        MapDropFiles<&CMorvaneListCtrl::OnDropFiles>(),
    };
    static const MessageMap map = MakeMessageMap(entries, CListCtrl::GetMessageMap());
    return &map;
}

bool CMorvaneListCtrl::InitTaskList() {
    InsertColumn(0, "HTML files", LVCFMT_LEFT);
    m_dpi = 96;
    SetColumnWidth(0, kPathColumnWidth);
    SetExtendedStyle(LVS_EX_FULLROWSELECT);
    return ApplyDpi(GetDpi());
}

bool CMorvaneListCtrl::ApplyDpi(UINT dpi) {
    if (dpi == 0)
        return false;
    SetColumnWidth(0, ::MulDiv(GetColumnWidth(0), static_cast<int>(dpi), static_cast<int>(m_dpi)));
    m_dpi = dpi;
    const int size = StateImageSizeForDpi(dpi);
    CImageList images;
    if (!images.Create(StateImageBitmapFor(size), size, kStateImageGrowth, kStateImageMask))
        return false;
    // The list shares the image list: the old one is destroyed only after
    // the new one is in place.
    SetImageList(images, LVSIL_SMALL);
    m_stateImages.Swap(images);
    return true;
}

void CMorvaneListCtrl::AddTask(const std::string& path) {
    InsertItem(GetItemCount(), path.c_str(), StateImage(TaskState::Pending));
}

void CMorvaneListCtrl::AddTasks(const std::vector<std::string>& paths) {
    if (paths.empty())
        return;
    SendMessage(WM_SETREDRAW, FALSE, 0);
    for (const std::string& path : paths)
        AddTask(path);
    SendMessage(WM_SETREDRAW, TRUE, 0);
    Invalidate();
}

void CMorvaneListCtrl::OnDropFiles(HDROP drop) {
    const UINT count = ::DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
    AddTasks(DroppedNames(drop, count));
    Default();
    // The receiver of a drop frees its memory; the list view's own handling
    // does not.
    ::DragFinish(drop);
}

TaskState TaskListAdapter::GetTaskState(int index) const {
    return static_cast<TaskState>(m_list.GetItemImage(index));
}
