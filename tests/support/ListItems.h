#pragma once

// Readers and selectors of a list view's items, for tests of the task list
// and of the dialogs that hold it.

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "ListCtrl.h"

// Each item's text, in list order.
inline std::vector<std::string> ItemTexts(const CListCtrl& list) {
    std::vector<std::string> texts;
    for (int i = 0; i < list.GetItemCount(); ++i)
        texts.push_back(list.GetItemText(i, 0));
    return texts;
}

// Each item's image index, in list order: for the task list, its TaskState.
inline std::vector<int> ItemImages(const CListCtrl& list) {
    std::vector<int> images;
    for (int i = 0; i < list.GetItemCount(); ++i)
        images.push_back(list.GetItemImage(i));
    return images;
}

// Selects exactly the items at `indexes`.
inline void SelectItems(const CListCtrl& list, const std::vector<int>& indexes) {
    list.SetItemState(-1, 0, LVIS_SELECTED);
    for (int index : indexes)
        list.SetItemState(index, LVIS_SELECTED, LVIS_SELECTED);
}
