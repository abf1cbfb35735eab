#pragma once

// The list view control and image lists.

#include <utility>

#include "Wnd.h"

// Owns an image list and destroys it with the holder.
class CImageList {
public:
    CImageList() = default;
    CImageList(const CImageList&) = delete;
    CImageList& operator=(const CImageList&) = delete;
    ~CImageList() { DeleteImageList(); }

    HIMAGELIST m_hImageList = nullptr;

    HIMAGELIST GetSafeHandle() const { return m_hImageList; }
    // Loads bitmap resource `bitmapId` of the executable and cuts it into
    // images `width` pixels wide; `grow` images are added per growth step;
    // pixels of colour `mask` are transparent. Fails when the holder already
    // has a list or the bitmap cannot be loaded.
    bool Create(UINT bitmapId, int width, int grow, COLORREF mask);
    bool DeleteImageList();
    // Exchanges the lists of two holders.
    void Swap(CImageList& other) { std::swap(m_hImageList, other.m_hImageList); }
    int GetImageCount() const { return ::ImageList_GetImageCount(m_hImageList); }
};

class CListCtrl : public CWnd {
public:
    const char* GetRuntimeClassName() const override { return "CListCtrl"; }

    // Returns the new column's index, or -1.
    int InsertColumn(int column, const char* heading, int format = LVCFMT_LEFT, int width = -1,
                     int subItem = -1) const;
    bool SetColumnWidth(int column, int width) const {
        return SendMessage(LVM_SETCOLUMNWIDTH, column, MAKELPARAM(width, 0)) != 0;
    }
    int GetColumnWidth(int column) const {
        return static_cast<int>(SendMessage(LVM_GETCOLUMNWIDTH, column, 0));
    }

    // Inserts an item with `text` and image index `image` at `index`
    // (the item count appends). Returns the new item's index, or -1.
    int InsertItem(int index, const char* text, int image) const;
    bool DeleteItem(int index) const { return SendMessage(LVM_DELETEITEM, index, 0) != 0; }
    bool DeleteAllItems() const { return SendMessage(LVM_DELETEALLITEMS, 0, 0) != 0; }
    int GetItemCount() const { return static_cast<int>(SendMessage(LVM_GETITEMCOUNT, 0, 0)); }

    // The item's text in column `subItem`, however long; empty for a bad index.
    std::string GetItemText(int index, int subItem = 0) const;

    // The item's image index, or -1 for a bad index.
    int GetItemImage(int index) const;
    bool SetItemImage(int index, int image) const;

    // LVIS_* bits of the item within `mask`.
    UINT GetItemState(int index, UINT mask) const {
        return static_cast<UINT>(SendMessage(LVM_GETITEMSTATE, index, mask));
    }
    // Sets the `mask` bits of the item's state to those of `state`;
    // index -1 means every item.
    bool SetItemState(int index, UINT state, UINT mask) const;
    UINT GetSelectedCount() const {
        return static_cast<UINT>(SendMessage(LVM_GETSELECTEDCOUNT, 0, 0));
    }
    // The first selected item after `after` (-1: from the top), or -1.
    int GetNextSelectedItem(int after = -1) const {
        return static_cast<int>(SendMessage(LVM_GETNEXTITEM, after, LVNI_SELECTED));
    }

    // Scrolls until the item is visible; wholly, unless `partialOK`.
    bool EnsureVisible(int index, bool partialOK) const {
        return SendMessage(LVM_ENSUREVISIBLE, index, partialOK) != 0;
    }

    // Installs `images` as the LVSIL_SMALL / LVSIL_NORMAL / LVSIL_STATE list.
    // The control is told to share it, so the CImageList stays its owner.
    // Returns the previous list.
    HIMAGELIST SetImageList(CImageList& images, int which) const;
    HIMAGELIST GetImageList(int which) const {
        return reinterpret_cast<HIMAGELIST>(SendMessage(LVM_GETIMAGELIST, which, 0));
    }

    // LVS_EX_* bits; every bit is replaced. Returns the previous style.
    DWORD SetExtendedStyle(DWORD exStyle) const {
        return static_cast<DWORD>(SendMessage(LVM_SETEXTENDEDLISTVIEWSTYLE, 0, exStyle));
    }
    DWORD GetExtendedStyle() const {
        return static_cast<DWORD>(SendMessage(LVM_GETEXTENDEDLISTVIEWSTYLE, 0, 0));
    }

    // Invalidates, erases and repaints the control at once.
    bool RedrawNow() const { return RedrawWindow(RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW); }
};
