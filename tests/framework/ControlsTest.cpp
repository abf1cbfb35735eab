// Control wrappers on real controls: the list view, image lists, menus,
// window texts and resource strings.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakePlatformServices.h"
#include "Framework.h"
#include "FrameworkTestResources.h"
#include "ListItems.h"

namespace {

// Binds the list control of the test dialog resource to m_list through data exchange, so
// m_list.m_hWnd is set once Create has run the exchange.
class ListDialog : public CDialog {
public:
    ListDialog() : CDialog(IDD_TEST_DIALOG) {}
    CListCtrl m_list;

protected:
    void DoDataExchange(CDataExchange* pDX) override { DDX_Control(pDX, IDC_TEST_LIST, m_list); }
};

// Each test gets a freshly created dialog whose list already has one left-aligned "Files" column;
// TearDown destroys the window, and with it the list, before the next test.
class ListCtrlTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dialog.Create());
        ASSERT_NE(list.m_hWnd, nullptr);
        // InsertColumn returns the index of the new column, which is 0 because the list starts
        // with no columns.
        ASSERT_EQ(list.InsertColumn(0, "Files", LVCFMT_LEFT), 0);
    }
    void TearDown() override { dialog.DestroyWindow(); }

    // Appends items named by `texts`; returns nothing, checks the indexes.
    void Append(const std::vector<std::string>& texts) {
        for (const std::string& text : texts) {
            // Inserting at the current count appends, and InsertItem must return that count as the
            // new index: the third text, after two items, lands at 2. A failed ASSERT here only
            // leaves this helper, not the calling test.
            int count = list.GetItemCount();
            ASSERT_EQ(list.InsertItem(count, text.c_str(), 0), count);
        }
    }
    // Only the selected bit is named in the mask, so earlier selections stay: selecting 3 and then
    // 1 leaves two items selected.
    void Select(int index) { ASSERT_TRUE(list.SetItemState(index, LVIS_SELECTED, LVIS_SELECTED)); }

    ListDialog dialog;
    // Members are initialised in declaration order, so dialog exists before this reference to its
    // list is bound.
    CListCtrl& list = dialog.m_list;
};

// Text lengths around the first buffer size and its doublings.
class ListItemText : public ListCtrlTest, public testing::WithParamInterface<int> {};

// The text cycles through the alphabet, so a length of 28 gives "abc...zab". It sits between two
// neighbours so that reading item 1 cannot pick up their text.
TEST_P(ListItemText, RoundTripsWhateverItsLength) {
    std::string text;
    for (int i = 0; i < GetParam(); ++i)
        text += static_cast<char>('a' + i % 26);
    Append({"before", text, "after"});
    EXPECT_EQ(list.GetItemText(1), text);
    EXPECT_EQ(list.GetItemText(1).size(), text.size());
}

INSTANTIATE_TEST_SUITE_P(Lengths, ListItemText,
                         testing::Values(0, 1, 259, 260, 261, 300, 521, 522, 523, 2000));

// An index past the end, or a negative one, reads as an empty string rather than failing.
TEST_F(ListCtrlTest, ItemTextOfAMissingItemIsEmpty) {
    Append({"only"});
    EXPECT_EQ(list.GetItemText(5), "");
    EXPECT_EQ(list.GetItemText(-1), "");
}

TEST_F(ListCtrlTest, ColumnWidthIsSetAfterInsertion) {
    // Width can be changed after the column exists; the heading and alignment given at insertion
    // must survive.
    EXPECT_TRUE(list.SetColumnWidth(0, 356));
    EXPECT_EQ(list.GetColumnWidth(0), 356);
    char heading[32] = "";
    LVCOLUMNA column = {};
    column.mask = LVCF_TEXT | LVCF_FMT;
    column.pszText = heading;
    // The capacity is the full 32-char buffer, enough for "Files" and its terminator.
    column.cchTextMax = sizeof heading;
    // Sends the raw list-view message to read what the wrapper stored, without going through the
    // wrapper's own getters.
    ASSERT_TRUE(list.SendMessage(LVM_GETCOLUMNA, 0, reinterpret_cast<LPARAM>(&column)));
    EXPECT_STREQ(heading, "Files");
    // The justify mask isolates the alignment bits from any other format flags the control may
    // report.
    EXPECT_EQ(column.fmt & LVCFMT_JUSTIFYMASK, LVCFMT_LEFT);
}

TEST_F(ListCtrlTest, ItemsKeepInsertionOrderAndImages) {
    Append({"a", "b", "c"});
    // Image index 3 here, while Append always passes 0, so the image reads below tell the items
    // apart.
    EXPECT_EQ(list.InsertItem(list.GetItemCount(), "d", 3), 3);
    EXPECT_EQ(ItemTexts(list), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(list.GetItemImage(0), 0);
    EXPECT_EQ(list.GetItemImage(3), 3);
    EXPECT_TRUE(list.SetItemImage(1, 2));
    EXPECT_EQ(list.GetItemImage(1), 2);
    EXPECT_EQ(list.GetItemText(1), "b");
    // A missing item reports image -1, and setting its image fails.
    EXPECT_EQ(list.GetItemImage(9), -1);
    EXPECT_FALSE(list.SetItemImage(9, 1));
}

TEST_F(ListCtrlTest, SelectionIsWalkedInIndexOrder) {
    Append({"a", "b", "c", "d", "e"});
    // Starting from -1 searches from the first item; with nothing selected it finds none.
    EXPECT_EQ(list.GetNextSelectedItem(-1), -1);
    Select(3);
    Select(1);
    EXPECT_EQ(list.GetSelectedCount(), 2u);
    // The walk follows index order, not the order of selection: 3 was selected before 1, yet 1
    // comes first.
    EXPECT_EQ(list.GetNextSelectedItem(-1), 1);
    EXPECT_EQ(list.GetNextSelectedItem(1), 3);
    EXPECT_EQ(list.GetNextSelectedItem(3), -1);
    EXPECT_EQ(list.GetItemState(3, LVIS_SELECTED), static_cast<UINT>(LVIS_SELECTED));
    EXPECT_EQ(list.GetItemState(2, LVIS_SELECTED), 0u);
}

TEST_F(ListCtrlTest, DeletingSelectedItemsOneByOne) {
    Append({"a", "b", "c", "d"});
    Select(0);
    Select(2);
    // Each step restarts the search instead of continuing from the deleted index, because deleting
    // shifts later items. Selecting 0 and 2 and deleting 0 moves "c" to index 1; the next search
    // finds it there and deletes it, leaving "b" and "d".
    for (int index = list.GetNextSelectedItem(); index != -1; index = list.GetNextSelectedItem())
        ASSERT_TRUE(list.DeleteItem(index));
    EXPECT_EQ(ItemTexts(list), (std::vector<std::string>{"b", "d"}));
    // Deleting an index beyond the count fails.
    EXPECT_FALSE(list.DeleteItem(7));
}

TEST_F(ListCtrlTest, EnsureVisibleAndRedraw) {
    for (int i = 0; i < 60; ++i)
        Append({"item " + std::to_string(i)});
    // Scrolling item 59 into view moves the top index off 0, which holds only if the 60 rows do
    // not all fit in the control.
    EXPECT_TRUE(list.EnsureVisible(59, false));
    int top = static_cast<int>(list.SendMessage(LVM_GETTOPINDEX));
    EXPECT_GT(top, 0);
    EXPECT_TRUE(list.RedrawNow());
}

TEST_F(ListCtrlTest, ExtendedStyleReplacesEveryBit) {
    // Sets two bits first so the next call can show that they are dropped rather than kept.
    list.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_CHECKBOXES);
    // The return value is the style before the call, so it must still include the two bits just
    // set.
    DWORD previous = list.SetExtendedStyle(LVS_EX_FULLROWSELECT);
    EXPECT_EQ(previous & (LVS_EX_GRIDLINES | LVS_EX_CHECKBOXES),
              static_cast<DWORD>(LVS_EX_GRIDLINES | LVS_EX_CHECKBOXES));
    // Only full-row select remains: the call replaces the whole extended style instead of adding
    // to it.
    EXPECT_EQ(list.GetExtendedStyle(), static_cast<DWORD>(LVS_EX_FULLROWSELECT));
}

TEST(ImageList, IsCutFromTheBitmapWithAMask) {
    CImageList images;
    // Cuts the bitmap into 16-pixel-wide images and uses white as the mask colour, so a mask
    // bitmap is built alongside the images.
    ASSERT_TRUE(images.Create(IDB_STRIP, 16, 1, RGB(255, 255, 255)));
    EXPECT_EQ(images.GetImageCount(), 4);
    IMAGEINFO info = {};
    ASSERT_TRUE(::ImageList_GetImageInfo(images.m_hImageList, 3, &info));
    EXPECT_EQ(info.rcImage.right - info.rcImage.left, 16);
    EXPECT_NE(info.hbmMask, nullptr);
    // A holder keeps its first list.
    EXPECT_FALSE(images.Create(IDB_STRIP, 16, 1, RGB(255, 255, 255)));
}

TEST(ImageList, MissingBitmapFails) {
    CImageList images;
    // 4242 names no bitmap resource; the failure leaves the holder without a handle.
    EXPECT_FALSE(images.Create(4242, 16, 1, RGB(255, 255, 255)));
    EXPECT_EQ(images.m_hImageList, nullptr);
}

TEST(ImageList, SurvivesTheListViewItIsInstalledIn) {
    CImageList images;
    ASSERT_TRUE(images.Create(IDB_STRIP, 16, 1, RGB(255, 255, 255)));
    {
        ListDialog dialog;
        ASSERT_TRUE(dialog.Create());
        // Installing the list sets the shared-image-lists style, so the control leaves the list
        // alone when it is destroyed.
        dialog.m_list.SetImageList(images, LVSIL_SMALL);
        EXPECT_EQ(dialog.m_list.GetImageList(LVSIL_SMALL), images.m_hImageList);
        EXPECT_NE(dialog.m_list.GetStyle() & LVS_SHAREIMAGELISTS, 0u);
        dialog.DestroyWindow();
    }
    // The control did not destroy the list: its owner still can use it.
    EXPECT_EQ(images.GetImageCount(), 4);
    // Deleting releases the list and clears the handle, so the holder has nothing left to free
    // afterwards.
    EXPECT_TRUE(images.DeleteImageList());
    EXPECT_EQ(images.m_hImageList, nullptr);
}

// --- menus ---

TEST(Menu, LoadedMenuOffersItsPopupAndItems) {
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDR_TEST_MENU));
    // The popup is borrowed from the loaded menu: this wrapper does not destroy it (see the
    // ownership test below).
    CMenu popup = menu.GetSubMenu(0);
    ASSERT_NE(popup.m_hMenu, nullptr);
    EXPECT_EQ(popup.GetMenuItemCount(), 4);
    EXPECT_EQ(popup.GetMenuItemID(0), static_cast<UINT>(ID_MENU_FIRST));
    // By command, the item is found by its ID wherever it sits; by position, the index counts
    // items in the popup.
    EXPECT_EQ(popup.GetMenuString(ID_MENU_SECOND, MF_BYCOMMAND), "&Second");
    // Item 3 is itself a popup, and its first entry is read by position.
    EXPECT_EQ(popup.GetSubMenu(3).GetMenuString(0, MF_BYPOSITION), "&Nested");
    // A position beyond the menu's items gives a wrapper with a null handle.
    EXPECT_EQ(menu.GetSubMenu(5).m_hMenu, nullptr);
}

TEST(Menu, EnableMenuItemGraysAndReportsThePreviousState) {
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDR_TEST_MENU));
    CMenu popup = menu.GetSubMenu(0);
    // The return value is the state before the change: the item started enabled.
    EXPECT_EQ(popup.EnableMenuItem(ID_MENU_SECOND, MF_BYCOMMAND | MF_GRAYED),
              static_cast<UINT>(MF_ENABLED));
    EXPECT_NE(popup.GetMenuState(ID_MENU_SECOND, MF_BYCOMMAND) & MF_GRAYED, 0u);
    EXPECT_EQ(popup.GetMenuState(ID_MENU_FIRST, MF_BYCOMMAND) & MF_GRAYED, 0u);
    // An ID that is in no item gives (UINT)-1 instead of a state.
    EXPECT_EQ(popup.EnableMenuItem(9999, MF_BYCOMMAND | MF_GRAYED), static_cast<UINT>(-1));
}

TEST(Menu, OwnedMenusAreDestroyedBorrowedOnesAreNot) {
    HMENU loaded = nullptr;
    HMENU popup = nullptr;
    {
        CMenu menu;
        ASSERT_TRUE(menu.LoadMenu(IDR_TEST_MENU));
        loaded = menu.m_hMenu;
        {
            // Destroying this borrowed wrapper at the end of its scope must leave the popup alive.
            CMenu borrowed = menu.GetSubMenu(0);
            popup = borrowed.m_hMenu;
        }
        EXPECT_TRUE(::IsMenu(popup));
        // The move hands ownership over and empties the source, so only moved destroys the menu
        // when the scope ends.
        CMenu moved(std::move(menu));
        EXPECT_EQ(menu.m_hMenu, nullptr);
        EXPECT_EQ(moved.m_hMenu, loaded);
        EXPECT_TRUE(::IsMenu(loaded));
    }
    // Once its owner is gone, the loaded handle is no longer a menu.
    EXPECT_FALSE(::IsMenu(loaded));
}

TEST(Menu, MissingMenuFailsToLoad) {
    CMenu menu;
    // 4242 names no menu resource; the failed load leaves the handle null.
    EXPECT_FALSE(menu.LoadMenu(4242));
    EXPECT_EQ(menu.m_hMenu, nullptr);
}

TEST(Menu, TrackingGoesThroughThePlatformServices) {
    FakePlatformServices fake;
    // While use lives, the framework's platform calls go to fake, which records each popup it is
    // asked to track and returns the next queued answer.
    ScopedPlatformServices use(fake);
    ListDialog owner;
    ASSERT_TRUE(owner.Create());
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(IDR_TEST_MENU));
    CMenu popup = menu.GetSubMenu(0);
    popup.EnableMenuItem(ID_MENU_FIRST, MF_BYCOMMAND | MF_GRAYED);
    // Queued before tracking, since the fake answers from this list instead of showing the menu.
    fake.menuAnswers.push_back(ID_MENU_SECOND);

    // Return-command makes the call give back the chosen ID instead of sending a command message;
    // no-notify suppresses the menu notifications.
    UINT flags = TPM_LEFTALIGN | TPM_RETURNCMD | TPM_NONOTIFY;
    EXPECT_EQ(popup.TrackPopupMenu(flags, 120, 80, &owner), static_cast<UINT>(ID_MENU_SECOND));

    ASSERT_EQ(fake.menus.size(), 1u);
    const FakePlatformServices::MenuCall& call = fake.menus[0];
    EXPECT_EQ(call.flags, flags);
    EXPECT_EQ(call.x, 120);
    EXPECT_EQ(call.y, 80);
    EXPECT_EQ(call.owner, owner.m_hWnd);
    // The fake stores a snapshot of the popup's items, including the gray state set above, the
    // separator and the nested popup's entries.
    ASSERT_EQ(call.items.size(), 4u);
    EXPECT_EQ(call.items[0].text, "&First");
    EXPECT_TRUE(call.items[0].IsGrayed());
    EXPECT_NE(call.items[1].state & MF_SEPARATOR, 0u);
    EXPECT_FALSE(call.items[2].IsGrayed());
    ASSERT_EQ(call.items[3].subItems.size(), 1u);
    EXPECT_EQ(call.items[3].subItems[0].id, static_cast<UINT>(ID_MENU_NESTED));
    owner.DestroyWindow();
}

TEST(Menu, SystemMenuIsBorrowedAndTakesNewEntries) {
    ListDialog dialog;
    ASSERT_TRUE(dialog.Create());
    int before = 0;
    {
        // The system menu belongs to the window: this wrapper borrows it, so leaving the scope
        // keeps the new entries.
        CMenu system = dialog.GetSystemMenu(false);
        ASSERT_NE(system.m_hMenu, nullptr);
        before = system.GetMenuItemCount();
        EXPECT_TRUE(system.AppendMenu(MF_SEPARATOR));
        // 0x0010 has its low four bits clear, as system command IDs need.
        EXPECT_TRUE(system.AppendMenu(MF_STRING, 0x0010, "&About the tests..."));
    }
    CMenu again = dialog.GetSystemMenu(false);
    ASSERT_TRUE(::IsMenu(again.m_hMenu));
    // Fetching the menu again without reverting sees both appended entries: a separator and the
    // string.
    EXPECT_EQ(again.GetMenuItemCount(), before + 2);
    EXPECT_EQ(again.GetMenuString(0x0010, MF_BYCOMMAND), "&About the tests...");
    dialog.DestroyWindow();
}

// --- texts ---

TEST(WindowText, LongTextsComeBackWhole) {
    ListDialog dialog;
    ASSERT_TRUE(dialog.Create());
    // Lengths on either side of 64, plus one far beyond it.
    for (std::size_t length :
         {std::size_t(0), std::size_t(63), std::size_t(64), std::size_t(1000)}) {
        std::string text(length, 'q');
        // A distinct last character means a truncated read differs in content, not only in length.
        if (length > 0)
            text.back() = 'Z';
        ASSERT_TRUE(dialog.SetDlgItemText(IDC_TEST_EDIT, text.c_str()));
        // Streaming the length names the failing case in the test output.
        EXPECT_EQ(dialog.GetDlgItemText(IDC_TEST_EDIT), text) << length;
        ASSERT_TRUE(dialog.SetWindowText(text.c_str()));
        EXPECT_EQ(dialog.GetWindowText(), text) << length;
    }
    // An ID with no control reads as an empty string.
    EXPECT_EQ(dialog.GetDlgItemText(4242), "");
    dialog.DestroyWindow();
}

TEST(WindowText, RadioButtonsOfAGroup) {
    ListDialog dialog;
    ASSERT_TRUE(dialog.Create());
    // Checks the named button and clears every other button in the ID range.
    EXPECT_TRUE(dialog.CheckRadioButton(IDC_TEST_RADIO_A, IDC_TEST_RADIO_B, IDC_TEST_RADIO_A));
    EXPECT_EQ(dialog.IsDlgButtonChecked(IDC_TEST_RADIO_A), static_cast<UINT>(BST_CHECKED));
    EXPECT_TRUE(dialog.CheckRadioButton(IDC_TEST_RADIO_A, IDC_TEST_RADIO_B, IDC_TEST_RADIO_B));
    EXPECT_EQ(dialog.IsDlgButtonChecked(IDC_TEST_RADIO_A), static_cast<UINT>(BST_UNCHECKED));
    EXPECT_EQ(dialog.IsDlgButtonChecked(IDC_TEST_RADIO_B), static_cast<UINT>(BST_CHECKED));
    dialog.DestroyWindow();
}

// A missing string ID gives an empty string; a 300-character string comes back in full.
TEST(ResourceString, LoadsWholeOrEmpty) {
    EXPECT_EQ(LoadResourceString(IDS_SHORT), "&About the tests...");
    EXPECT_EQ(LoadResourceString(IDS_LONG), std::string(300, 'L'));
    EXPECT_EQ(LoadResourceString(4242), "");
}

TEST(Icons, SetIconReturnsThePreviousOne) {
    ListDialog dialog;
    ASSERT_TRUE(dialog.Create());
    HICON icon = ::LoadIconA(nullptr, MAKEINTRESOURCEA(32512)); // IDI_APPLICATION
    // Sets the same icon as both the big and the small icon.
    dialog.SetIcon(icon, true);
    dialog.SetIcon(icon, false);
    // Clearing the big icon returns the one it replaced and leaves the small icon in place.
    EXPECT_EQ(dialog.SetIcon(nullptr, true), icon);
    EXPECT_EQ(reinterpret_cast<HICON>(dialog.SendMessage(WM_GETICON, ICON_SMALL, 0)), icon);
    dialog.DestroyWindow();
}

} // namespace
