/*
 * Wraps image lists and the list view control. CImageList owns one HIMAGELIST loaded from the
 * executable's bitmap resources and destroys it itself. CListCtrl sends LVM_* messages to its
 * window, filling each LVCOLUMNA or LVITEMA with only the fields its mask names. Item text of any
 * length is read through ReadGrowing, starting from a MAX_PATH + 1 buffer. SetImageList marks the
 * control as sharing, so each list keeps one owner.
 */
#include "ListCtrl.h"

#include "ReadGrowing.h"

bool CImageList::Create(UINT bitmapId, int width, int grow, COLORREF mask) {
    // Refused so that an existing handle is not overwritten and leaked.
    if (m_hImageList != nullptr)
        return false;
    m_hImageList = ::ImageList_LoadImageA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(bitmapId),
                                          width, grow, mask, IMAGE_BITMAP, 0);
    return m_hImageList != nullptr;
}

bool CImageList::DeleteImageList() {
    if (m_hImageList == nullptr)
        return false;
    bool ok = ::ImageList_Destroy(m_hImageList) != FALSE;
    // Cleared even when the destroy call fails, so the destructor does not try again.
    m_hImageList = nullptr;
    return ok;
}

int CListCtrl::InsertColumn(int column, const char* heading, int format, int width,
                            int subItem) const {
    LVCOLUMNA col = {};
    col.mask = LVCF_FMT | LVCF_TEXT;
    col.fmt = format;
    col.pszText = const_cast<char*>(heading);
    // Width and subitem are sent only when given. For example, InsertColumn(0, "Name") sends just
    // LVCF_FMT | LVCF_TEXT, leaving the width to the control.
    if (width != -1) {
        col.mask |= LVCF_WIDTH;
        col.cx = width;
    }
    if (subItem != -1) {
        col.mask |= LVCF_SUBITEM;
        col.iSubItem = subItem;
    }
    return static_cast<int>(SendMessage(LVM_INSERTCOLUMNA, column, reinterpret_cast<LPARAM>(&col)));
}

int CListCtrl::InsertItem(int index, const char* text, int image) const {
    LVITEMA item = {};
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    item.iItem = index;
    item.pszText = const_cast<char*>(text);
    item.iImage = image;
    // An iItem equal to the item count appends the item.
    return static_cast<int>(SendMessage(LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
}

std::string CListCtrl::GetItemText(int index, int subItem) const {
    // LVM_GETITEMTEXTA copies at most cchTextMax - 1 bytes, whole characters
    // only, and returns how many it copied.
    return ReadGrowing(MAX_PATH + 1, [this, index, subItem](char* buffer, int size) {
        LVITEMA item = {};
        // iSubItem selects the column; 0 is the item's own label.
        item.iSubItem = subItem;
        item.pszText = buffer;
        item.cchTextMax = size;
        return static_cast<int>(
            SendMessage(LVM_GETITEMTEXTA, index, reinterpret_cast<LPARAM>(&item)));
    });
}

int CListCtrl::GetItemImage(int index) const {
    LVITEMA item = {};
    item.mask = LVIF_IMAGE;
    item.iItem = index;
    // Returns 0 when the index has no item; that case is reported as -1.
    if (SendMessage(LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item)) == 0)
        return -1;
    return item.iImage;
}

bool CListCtrl::SetItemImage(int index, int image) const {
    LVITEMA item = {};
    item.mask = LVIF_IMAGE;
    item.iItem = index;
    item.iImage = image;
    return SendMessage(LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item)) != 0;
}

bool CListCtrl::SetItemState(int index, UINT state, UINT mask) const {
    // LVM_SETITEMSTATE reads only state and stateMask; the index travels in wParam, where -1 means
    // every item.
    LVITEMA item = {};
    item.state = state;
    item.stateMask = mask;
    return SendMessage(LVM_SETITEMSTATE, index, reinterpret_cast<LPARAM>(&item)) != 0;
}

HIMAGELIST CListCtrl::SetImageList(CImageList& images, int which) const {
    // Without LVS_SHAREIMAGELISTS the control would destroy the list itself
    // when it is destroyed, and the CImageList would destroy it a second time.
    if ((GetStyle() & LVS_SHAREIMAGELISTS) == 0)
        ::SetWindowLongPtrA(m_hWnd, GWL_STYLE,
                            static_cast<LONG_PTR>(GetStyle() | LVS_SHAREIMAGELISTS));
    // Returns the list that previously occupied slot `which`.
    return reinterpret_cast<HIMAGELIST>(
        SendMessage(LVM_SETIMAGELIST, which, reinterpret_cast<LPARAM>(images.m_hImageList)));
}
