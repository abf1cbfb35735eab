// The main dialog and the about box at the DPI the program meets: the
// task list's column, the state pictures, the logo, the enhanced-editions
// button's text and the about box's paragraph margin. Under Wine the DPI
// comes from HKCU\Control Panel\Desktop\LogPixels; dpi-run.sh runs these
// tests at 96, 120, 144 and 192 DPI and sets MORVANE_TEST_DPI to the DPI
// the run must meet. Measurements are recorded as test properties and
// printed.

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "AboutBox.h"
#include "MainDialogHarness.h"

#ifndef WM_DPICHANGED
#define WM_DPICHANGED 0x02E0
#endif

namespace {

using Harness = MainDialogHarness;

void Measured(const char* name, int value) {
    testing::Test::RecordProperty(name, value);
    std::printf("  %s = %d\n", name, value);
}

// The DPI the run was set up for; 0 when the run did not choose one.
UINT ExpectedDpi() {
    const char* text = std::getenv("MORVANE_TEST_DPI");
    return text != nullptr ? static_cast<UINT>(std::atoi(text)) : 0;
}

SIZE BitmapSize(HBITMAP bitmap) {
    BITMAP info = {};
    if (bitmap == nullptr || ::GetObjectA(bitmap, sizeof info, &info) == 0)
        return {0, 0};
    return {info.bmWidth, info.bmHeight};
}

SIZE ImageSize(HIMAGELIST list) {
    int cx = 0, cy = 0;
    if (list == nullptr || !ImageList_GetIconSize(list, &cx, &cy))
        return {0, 0};
    return {cx, cy};
}

// The sizes of the dialog that depend on its DPI.
struct DialogSizes {
    int column;
    SIZE images;
    SIZE logo;
    SIZE logoControl;
};

DialogSizes Measure(const CConverterDialog& d) {
    DialogSizes sizes = {};
    sizes.column = d.m_taskList.GetColumnWidth(0);
    sizes.images = ImageSize(d.m_taskList.GetImageList(LVSIL_SMALL));
    HWND logo = d.GetDlgItem(IDC_LOGO);
    sizes.logo =
        BitmapSize(reinterpret_cast<HBITMAP>(::SendMessageA(logo, STM_GETIMAGE, IMAGE_BITMAP, 0)));
    RECT client = {};
    ::GetClientRect(logo, &client);
    sizes.logoControl = {client.right, client.bottom};
    return sizes;
}

void ExpectSizedFor(const DialogSizes& sizes, UINT dpi) {
    const int images = StateImageSizeForDpi(dpi);
    const int logo = ScaleForDpi(60, dpi);
    EXPECT_EQ(sizes.column, ScaleForDpi(356, dpi)) << dpi;
    EXPECT_EQ(sizes.images.cx, images) << dpi;
    EXPECT_EQ(sizes.images.cy, images) << dpi;
    EXPECT_EQ(sizes.logo.cx, logo) << dpi;
    EXPECT_EQ(sizes.logo.cy, logo) << dpi;
    // The picture control takes the logo's size: the logo fills it.
    EXPECT_EQ(sizes.logoControl.cx, logo) << dpi;
    EXPECT_EQ(sizes.logoControl.cy, logo) << dpi;
}

TEST(DpiSizes, PicturesAreTheDrawnSizeAtOrBelowTheScaledOne) {
    const struct {
        UINT dpi;
        int size;
    } cases[] = {{72, 16},  {96, 16},  {110, 16}, {120, 20},
                 {144, 24}, {168, 24}, {192, 32}, {288, 32}};
    for (const auto& c : cases)
        EXPECT_EQ(StateImageSizeForDpi(c.dpi), c.size) << c.dpi;
}

TEST(DpiMainDialog, SizedForTheDpiItMeets) {
    Harness h;
    ASSERT_TRUE(h.created);
    const UINT dpi = h.dialog.GetDpi();
    Measured("dpi", static_cast<int>(dpi));
    if (ExpectedDpi() != 0) {
        ASSERT_EQ(dpi, ExpectedDpi()) << "the run did not reach the DPI it set";
    }

    const DialogSizes sizes = Measure(h.dialog);
    Measured("column_width", sizes.column);
    Measured("state_image_size", sizes.images.cx);
    Measured("logo_size", sizes.logo.cx);
    RECT list = {};
    h.dialog.m_taskList.GetClientRect(&list);
    Measured("list_client_width", list.right);
    // The logo's frame in the template: 40 x 37 dialog units at (7, 4).
    RECT frame = {7, 4, 47, 41};
    ::MapDialogRect(h.dialog.m_hWnd, &frame);
    Measured("logo_frame_width", frame.right - frame.left);
    Measured("logo_frame_height", frame.bottom - frame.top);
    ExpectSizedFor(sizes, dpi);
    // The column stays inside the list: no horizontal scroll bar at start.
    EXPECT_LE(sizes.column, list.right);
}

// A move to a monitor of another DPI: the sizes are made again for it, and
// again for the first one on the way back.
TEST(DpiMainDialog, RemadeWhenTheDpiChanges) {
    Harness h;
    ASSERT_TRUE(h.created);
    const UINT start = h.dialog.GetDpi();
    RECT window = {};
    h.dialog.GetWindowRect(&window);
    for (UINT dpi : {start == 144 ? 192u : 144u, start}) {
        h.dialog.SendMessage(WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                             reinterpret_cast<LPARAM>(&window));
        ExpectSizedFor(Measure(h.dialog), dpi);
        // The small icon follows the DPI too.
        HICON smallIcon = reinterpret_cast<HICON>(h.dialog.SendMessage(WM_GETICON, ICON_SMALL, 0));
        ASSERT_NE(smallIcon, nullptr);
        ICONINFO info = {};
        ASSERT_TRUE(::GetIconInfo(smallIcon, &info));
        EXPECT_EQ(BitmapSize(info.hbmColor).cx, GetSystemMetricForDpi(SM_CXSMICON, dpi));
        ::DeleteObject(info.hbmColor);
        ::DeleteObject(info.hbmMask);
    }
    // A column the user widened keeps its share when the DPI changes.
    h.dialog.m_taskList.SetColumnWidth(0, 400);
    const UINT other = start == 144 ? 192 : 144;
    h.dialog.SendMessage(WM_DPICHANGED, MAKEWPARAM(other, other),
                         reinterpret_cast<LPARAM>(&window));
    EXPECT_EQ(h.dialog.m_taskList.GetColumnWidth(0), ::MulDiv(400, other, start));
}

// The enhanced-editions button's words fit inside it, with room to spare
// on every side, in the button's own font.
TEST(DpiMainDialog, EnhancedButtonTextFitsWithAMargin) {
    Harness h;
    ASSERT_TRUE(h.created);
    const UINT dpi = h.dialog.GetDpi();
    HWND button = h.dialog.GetDlgItem(IDC_ENHANCED);
    RECT client = {};
    ::GetClientRect(button, &client);
    const std::string text = h.dialog.GetDlgItemText(IDC_ENHANCED);
    HDC dc = ::GetDC(button);
    HGDIOBJ old =
        ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageA(button, WM_GETFONT, 0, 0)));
    // The button's edge and focus rectangle take 3 pixels at 96 DPI on each
    // side; the words keep as much again clear of them.
    const int margin = ScaleForDpi(6, dpi);
    RECT words = {0, 0, client.right - 2 * margin, 0};
    const int height = ::DrawTextA(dc, text.c_str(), -1, &words,
                                   DT_CALCRECT | DT_WORDBREAK | DT_CENTER | DT_NOPREFIX);
    ::SelectObject(dc, old);
    ::ReleaseDC(button, dc);
    Measured("enhanced_button_width", client.right);
    Measured("enhanced_button_height", client.bottom);
    Measured("enhanced_text_width", words.right - words.left);
    Measured("enhanced_text_height", height);
    EXPECT_LE(words.right - words.left, client.right - 2 * margin) << text;
    EXPECT_LE(height + 2 * ScaleForDpi(3, dpi), client.bottom - 2 * ScaleForDpi(3, dpi)) << text;
}

// The about box's sunken paragraph keeps its words clear of its edge: drawn
// into a bitmap, its left, top and right bands stay the background colour.
TEST(DpiAboutBox, ParagraphHasAnInnerMargin) {
    FakePlatformServices fake;
    ScopedPlatformServices useFake(fake);
    CAboutBox about;
    ASSERT_TRUE(about.Create());
    HWND paragraph = about.GetDlgItem(IDC_ENHANCED_TEXT);
    ASSERT_NE(paragraph, nullptr);
    RECT client = {};
    ::GetClientRect(paragraph, &client);

    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = client.right;
    info.bmiHeader.biHeight = -client.bottom;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ::ReleaseDC(nullptr, screen);
    ASSERT_NE(bitmap, nullptr);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    DRAWITEMSTRUCT item = {};
    item.CtlType = ODT_STATIC;
    item.CtlID = IDC_ENHANCED_TEXT;
    item.itemAction = ODA_DRAWENTIRE;
    item.hwndItem = paragraph;
    item.hDC = dc;
    item.rcItem = client;
    about.SendMessage(WM_DRAWITEM, IDC_ENHANCED_TEXT, reinterpret_cast<LPARAM>(&item));
    ::GdiFlush();

    const auto* pixels = static_cast<const DWORD*>(bits);
    const DWORD background = pixels[0] & 0xFFFFFF;
    int left = client.right, top = client.bottom, right = -1;
    for (int y = 0; y < client.bottom; ++y) {
        for (int x = 0; x < client.right; ++x) {
            if ((pixels[y * client.right + x] & 0xFFFFFF) == background)
                continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
        }
    }
    ::SelectObject(dc, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    about.DestroyWindow();

    ASSERT_GE(right, 0) << "nothing was drawn";
    const UINT dpi = GetWindowDpi(paragraph);
    Measured("about_text_left_margin", left);
    Measured("about_text_top_margin", top);
    Measured("about_text_right_margin", client.right - 1 - right);
    EXPECT_GE(left, ScaleForDpi(4, dpi));
    EXPECT_GE(top, ScaleForDpi(3, dpi));
    EXPECT_GE(client.right - 1 - right, ScaleForDpi(3, dpi));
}

} // namespace
