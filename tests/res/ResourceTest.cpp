// Checks Morvane's resources as the executable carries them: this test
// program links the same compiled resources as Morvane.exe and reads them
// back from its own module.

#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "DialogTemplateReader.h"
#include "Links.h"
#include "Version.h"
#include "resource.h"

namespace {

// The numbers other code and the templates rely on.
static_assert(IDD_ABOUTBOX == 100 && IDD_MORVANE_DIALOG == 102);
static_assert(IDS_ABOUTBOX == 101 && IDI_MORVANE == 128);
static_assert(IDR_ADD_TASK_MENU == 129 && IDR_TASK_MENU == 135);
static_assert(IDB_STATE_IMAGES == 132 && IDB_LOGO == 134);
// The scaled state images and logos occupy ids 136 to 141, next to the base images 132 and 134.
static_assert(IDB_STATE_IMAGES_20 == 136 && IDB_STATE_IMAGES_24 == 137 &&
              IDB_STATE_IMAGES_32 == 138 && IDB_LOGO_75 == 139 && IDB_LOGO_90 == 140 &&
              IDB_LOGO_120 == 141);
static_assert(IDC_TASK_LIST == 1000 && IDC_ADD_TASK == 1001 && IDC_DELETE_TASK == 1002 &&
              IDC_CONVERT == 1003 && IDC_CONVERT_ALL == 1004 && IDC_ABOUT == 1005 &&
              IDC_HOME_PAGE == 1006 && IDC_SAME_FOLDER == 1007 && IDC_FOLDER == 1008 &&
              IDC_OUTPUT_FOLDER == 1009 && IDC_BROWSE_OUTPUT == 1010 && IDC_ENHANCED == 1012 &&
              IDC_LOGO == 1014);
// IDC_HOME_LINK shares 1010 with IDC_BROWSE_OUTPUT. One is in the about box and the other in the
// main dialog, as kDialogs shows.
static_assert(IDC_HOME_LINK == 1010 && IDC_SUPPORT_LINK == 1011 && IDC_ENHANCED_LINK == 1013 &&
              IDC_ENHANCED_TEXT == 1015);
// The main dialog's Help button uses this id, 57670 in kDialogs.
static_assert(ID_HELP == 57670);
// These command ids must equal the ones the menus carry; kMenus checks them again after loading.
static_assert(ID_ADD_FILES == 130 && ID_ADD_DIR == 131 && ID_TASK_CONVERT == 32777 &&
              ID_TASK_CONVERT_ALL == 32778 && ID_TASK_DELETE == 32779);
// The system menu reserves the low four bits of a command and the range from
// 0xF000 up; the about entry is found by masking with 0xFFF0.
static_assert(ID_SYSMENU_ABOUT == 0x0010 && (ID_SYSMENU_ABOUT & 0xF) == 0);

// The test executable's own module, which holds the linked resources.
HINSTANCE Self() {
    return GetModuleHandleA(nullptr);
}

// The bytes of a resource of this program, or an empty vector.
std::vector<BYTE> ResourceBytes(LPCSTR name, LPCSTR type) {
    // Any failing step yields an empty vector, which callers treat as not found.
    HRSRC found = FindResourceA(Self(), name, type);
    if (!found)
        return {};
    HGLOBAL loaded = LoadResource(Self(), found);
    const BYTE* data = loaded ? static_cast<const BYTE*>(LockResource(loaded)) : nullptr;
    if (!data)
        return {};
    // The locked bytes belong to the module and are not freed. They are copied so callers may
    // change their copy, as CreatesItsWindows does.
    return std::vector<BYTE>(data, data + SizeofResource(Self(), found));
}

// ---------------------------------------------------------------------------
// Dialog templates.

enum class Match { Exact, Prefix, Contains };

// One control as the template must hold it. Coordinates are dialog units, and style and exStyle
// are checked as subsets, so other bits may also be set.
struct ExpectedControl {
    int id;
    ControlKind kind;
    const char* text;
    Match match;
    short x, y, cx, cy;
    DWORD style;   // bits that must be set
    DWORD exStyle; // bits that must be set
};

struct ExpectedDialog {
    const char* name;
    int id;
    const char* caption;
    short cx, cy;
    DWORD style;
    DWORD exStyle;
    std::vector<ExpectedControl> controls; // in template, that is tab, order
};

// gtest finds PrintTo by argument-dependent lookup and uses it to name a failing parameter,
// instead of dumping the struct's raw bytes.
void PrintTo(const ExpectedDialog& d, std::ostream* os) {
    *os << d.name << " dialog " << d.id;
}

using K = ControlKind;
constexpr DWORD kTab = WS_TABSTOP;

// Controls must follow the template's item order, because both ControlsInTabOrder and
// CreatesItsWindows compare by index. An id of -1 marks labels and group boxes. "#134" and "#128"
// are ordinal titles, as TemplateText::Describe spells them: IDB_LOGO and IDI_MORVANE. Contains
// and Prefix let longer texts vary around the checked part.
const ExpectedDialog kDialogs[] = {
    {"Main",
     102,
     "Morvane - Quillstone Software",
     320,
     200,
     WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | DS_MODALFRAME |
         DS_SHELLFONT,
     WS_EX_APPWINDOW,
     {
         {2, K::PushButton, "E&xit", Match::Exact, 263, 177, 50, 16, kTab, 0},
         {57670, K::PushButton, "&Help", Match::Exact, 263, 154, 50, 16, kTab, 0},
         {1000, K::ListView, "", Match::Exact, 7, 46, 252, 147,
          LVS_REPORT | LVS_SHOWSELALWAYS | LVS_EDITLABELS | LVS_ALIGNLEFT | WS_BORDER | kTab,
          WS_EX_ACCEPTFILES},
         {1001, K::PushButton, "&Add Task ->", Match::Exact, 263, 46, 50, 16, kTab, 0},
         {1002, K::PushButton, "&Delete Task", Match::Exact, 263, 64, 50, 16, kTab, 0},
         {1003, K::PushButton, "&Convert", Match::Exact, 263, 82, 50, 16, kTab, 0},
         {1004, K::PushButton, "C&onvert All", Match::Exact, 263, 100, 50, 16, kTab, 0},
         {1005, K::PushButton, "A&bout", Match::Exact, 263, 118, 50, 16, kTab, 0},
         {1006, K::PushButton, "Home &Page", Match::Exact, 263, 136, 50, 16, kTab, 0},
         {-1, K::GroupBox, "Output To:", Match::Exact, 151, 3, 162, 40, 0, 0},
         {1007, K::AutoRadioButton, "Same Folder as Original", Match::Exact, 157, 14, 91, 10, 0, 0},
         {1008, K::AutoRadioButton, "Folder:", Match::Exact, 157, 27, 36, 10, 0, 0},
         {1009, K::Edit, "", Match::Exact, 196, 26, 93, 14, WS_BORDER | ES_AUTOHSCROLL | kTab, 0},
         {1010, K::PushButton, "...", Match::Exact, 293, 26, 16, 14, kTab, 0},
         {1014, K::StaticBitmap, "#134", Match::Exact, 7, 4, 40, 37, 0, 0},
         {-1, K::GroupBox, "Get Enhanced Edition", Match::Exact, 54, 3, 91, 40, 0, 0},
         {1012, K::PushButton, "enhanced edition", Match::Contains, 56, 11, 87, 30,
          BS_MULTILINE | BS_FLAT | BS_CENTER | kTab, 0},
     }},
    {"About",
     100,
     "About Morvane",
     235,
     154,
     WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SHELLFONT,
     0,
     {
         {-1, K::StaticIcon, "#128", Match::Exact, 11, 13, 21, 20, 0, 0},
         {-1, K::StaticText, "Morvane Version 1.0 (Build 1)", Match::Exact, 40, 10, 119, 8,
          SS_NOPREFIX, 0},
         {-1, K::StaticText, "Quillstone Software", Match::Contains, 40, 25, 119, 8, 0, 0},
         {1, K::DefPushButton, "OK", Match::Exact, 178, 7, 50, 16, kTab, 0},
         {1010, K::PushButton, "www.quillstone.example/morvane/", Match::Exact, 73, 42, 143, 14,
          BS_FLAT | kTab, 0},
         {1011, K::PushButton, "support@quillstone.example", Match::Exact, 73, 57, 143, 14,
          BS_FLAT | kTab, 0},
         {-1, K::StaticText, "Homepage:", Match::Exact, 21, 44, 38, 8, 0, 0},
         {-1, K::StaticText, "Support E-mail:", Match::Exact, 21, 60, 50, 8, 0, 0},
         // Owner-drawn: the about box draws its text inside a margin.
         {1015, K::OtherStatic, "GET ENHANCED VERSIONS:", Match::Prefix, 21, 97, 195, 50,
          SS_OWNERDRAW | SS_SUNKEN | SS_NOPREFIX, 0},
         {1013, K::PushButton, "CLICK HERE TO GET ENHANCED VERSIONS", Match::Exact, 21, 78, 195, 14,
          BS_FLAT | kTab, 0},
     }},
};

// Prefix compares the first strlen(expected) characters. When actual is shorter, the comparison is
// nonzero, so the match fails.
bool TextMatches(const std::string& actual, const char* expected, Match match) {
    switch (match) {
    case Match::Exact:
        return actual == expected;
    case Match::Prefix:
        return actual.compare(0, std::strlen(expected), expected) == 0;
    case Match::Contains:
        return actual.find(expected) != std::string::npos;
    }
    // Reached only with a value outside the enum.
    return false;
}

const char* MatchName(Match match) {
    return match == Match::Exact ? "equal to" : match == Match::Prefix ? "start with" : "contain";
}

std::vector<BYTE> TemplateBytes(int id) {
    return ResourceBytes(MAKEINTRESOURCEA(id), RT_DIALOG);
}

class DialogResource : public ::testing::TestWithParam<ExpectedDialog> {
protected:
    // Registers the list view class before any test in the suite runs, so the main dialog can
    // create its SysListView32 control.
    static void SetUpTestSuite() {
        INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_LISTVIEW_CLASSES | ICC_STANDARD_CLASSES};
        InitCommonControlsEx(&icc);
    }

    // A fatal ASSERT in SetUp skips the test body, so the tests can use dlg_ and bytes_ without
    // checking them.
    void SetUp() override {
        bytes_ = TemplateBytes(GetParam().id);
        ASSERT_FALSE(bytes_.empty()) << "dialog template " << GetParam().id << " not found";
        std::string error;
        auto parsed = ReadDialogTemplate(bytes_.data(), bytes_.size(), &error);
        ASSERT_TRUE(parsed) << error;
        dlg_ = *parsed;
    }

    std::vector<BYTE> bytes_;
    DialogTemplate dlg_;
};

TEST_P(DialogResource, FrameCaptionAndFont) {
    const ExpectedDialog& want = GetParam();
    EXPECT_EQ(dlg_.caption, want.caption);
    EXPECT_EQ(dlg_.cx, want.cx);
    EXPECT_EQ(dlg_.cy, want.cy);
    // Masking with the wanted bits keeps the dialog's extra bits out of the comparison.
    EXPECT_EQ(dlg_.style & want.style, want.style) << std::hex << "style 0x" << dlg_.style;
    EXPECT_EQ(dlg_.exStyle & want.exStyle, want.exStyle)
        << std::hex << "exStyle 0x" << dlg_.exStyle;
    // DS_SHELLFONT includes DS_SETFONT, so the reader has filled typeface and pointSize.
    EXPECT_EQ(dlg_.typeface, "MS Shell Dlg");
    EXPECT_EQ(dlg_.pointSize, 8);
    // No menu bar and the ordinary dialog class.
    EXPECT_EQ(dlg_.menu.Describe(), "");
    EXPECT_EQ(dlg_.windowClass.Describe(), "");
}

TEST_P(DialogResource, ControlsInTabOrder) {
    const auto& want = GetParam().controls;
    // An ASSERT, so indexing got alongside want stays in range.
    ASSERT_EQ(dlg_.items.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        const DialogItem& got = dlg_.items[i];
        const ExpectedControl& c = want[i];
        SCOPED_TRACE("control " + std::to_string(i) + " (id " + std::to_string(c.id) + ", \"" +
                     c.text + "\")");
        EXPECT_EQ(got.id, c.id);
        // Kinds are compared as names so a mismatch prints readable words, along with the class
        // and style that led KindOf to its choice.
        EXPECT_STREQ(KindName(KindOf(got)), KindName(c.kind))
            << "class " << got.windowClass.Describe() << std::hex << ", style 0x" << got.style;
        std::string text = got.title.Describe();
        EXPECT_TRUE(TextMatches(text, c.text, c.match))
            << "text \"" << text << "\" should " << MatchName(c.match) << " \"" << c.text << "\"";
        EXPECT_EQ(got.x, c.x);
        EXPECT_EQ(got.y, c.y);
        EXPECT_EQ(got.cx, c.cx);
        EXPECT_EQ(got.cy, c.cy);
        // Every control must be a visible child, whatever its expected style bits.
        EXPECT_TRUE(got.style & WS_CHILD);
        EXPECT_TRUE(got.style & WS_VISIBLE);
        EXPECT_EQ(got.style & c.style, c.style) << std::hex << "style 0x" << got.style;
        EXPECT_EQ(got.exStyle & c.exStyle, c.exStyle) << std::hex << "exStyle 0x" << got.exStyle;
    }
}

// Returning TRUE for WM_INITDIALOG lets the dialog manager set the default focus. Every other
// message returns FALSE and gets the default handling.
INT_PTR CALLBACK QuietDialogProc(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

bool ClassNameIs(HWND hwnd, const char* name) {
    // A class name longer than the buffer is cut and then compares unequal.
    char cls[64] = {};
    GetClassNameA(hwnd, cls, sizeof cls);
    return lstrcmpiA(cls, name) == 0;
}

// Maps each kind back to the class the dialog manager creates; every button kind shares "Button".
const char* WindowClassFor(ControlKind kind) {
    switch (kind) {
    case K::Edit:
        return "Edit";
    case K::StaticText:
    case K::StaticIcon:
    case K::StaticBitmap:
    case K::OtherStatic:
        return "Static";
    case K::ListView:
        return "SysListView32";
    default:
        return "Button";
    }
}

// The dialog manager builds the dialog from the template: every control
// exists with its class, the picture and the icon find their resources.
TEST_P(DialogResource, CreatesItsWindows) {
    // A hidden copy: the main dialog's template asks to be shown at once.
    std::vector<BYTE> hidden = bytes_;
    DWORD style;
    // In the extended header, dlgVer and signature (2 bytes each) and helpID and exStyle (4 bytes
    // each) come before the style, so it sits at 2+2+4+4 = 12.
    std::memcpy(&style, hidden.data() + 12, sizeof style);
    style &= ~WS_VISIBLE;
    std::memcpy(hidden.data() + 12, &style, sizeof style);

    // A modeless dialog with no owner returns at once, so the test can inspect its windows and
    // must destroy them itself.
    HWND dlg = CreateDialogIndirectParamA(Self(), reinterpret_cast<LPCDLGTEMPLATEA>(hidden.data()),
                                          nullptr, QuietDialogProc, 0);
    ASSERT_NE(dlg, nullptr) << "error " << GetLastError();

    char caption[128] = {};
    GetWindowTextA(dlg, caption, sizeof caption);
    EXPECT_STREQ(caption, GetParam().caption);

    // Walk the children in creation order; it is the template's order.
    const auto& want = GetParam().controls;
    size_t i = 0;
    // i advances together with child, so after the loop it counts the children. ASSERT_LT stops
    // the test before want[i] would be read past its end.
    for (HWND child = GetWindow(dlg, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT), ++i) {
        ASSERT_LT(i, want.size());
        const ExpectedControl& c = want[i];
        SCOPED_TRACE("control " + std::to_string(i) + " (id " + std::to_string(c.id) + ")");
        EXPECT_EQ(GetDlgCtrlID(child), c.id);
        EXPECT_TRUE(ClassNameIs(child, WindowClassFor(c.kind)));
        if (c.kind == K::StaticBitmap) {
            // A nonzero handle shows the dialog manager loaded the bitmap named by the item's
            // ordinal title.
            EXPECT_NE(SendMessageA(child, STM_GETIMAGE, IMAGE_BITMAP, 0), 0);
        }
        if (c.kind == K::StaticIcon) {
            EXPECT_NE(SendMessageA(child, STM_GETICON, 0, 0), 0);
        }
        if (c.kind == K::ListView) {
            EXPECT_EQ(GetWindowLongPtrA(child, GWL_STYLE) & LVS_TYPEMASK, LVS_REPORT);
            EXPECT_TRUE(GetWindowLongPtrA(child, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
        }
    }
    // Catches too few children, which the loop alone would not notice.
    EXPECT_EQ(i, want.size());
    DestroyWindow(dlg);
}

// The reader stops at the end of a damaged template instead of reading past
// it: every truncated copy is refused.
TEST_P(DialogResource, ReaderRefusesTruncatedTemplate) {
    // Every proper prefix of the template must be refused, from zero bytes up to one byte short.
    // The full length is left out because it parses.
    for (size_t size = 0; size < bytes_.size(); ++size) {
        std::string error;
        EXPECT_FALSE(ReadDialogTemplate(bytes_.data(), size, &error)) << "size " << size;
    }
}

// The lambda names the tests Main and About instead of by index.
INSTANTIATE_TEST_SUITE_P(Templates, DialogResource, ::testing::ValuesIn(kDialogs),
                         [](const ::testing::TestParamInfo<ExpectedDialog>& p) {
                             return std::string(p.param.name);
                         });

// The about box's version line and the version resource give the same numbers.
TEST(VersionResource, AgreesWithTheAboutBox) {
    // The version resource is read from this test executable's file, which carries the same
    // resources.
    char path[MAX_PATH] = {};
    ASSERT_GT(GetModuleFileNameA(nullptr, path, sizeof path), 0u);
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeA(path, &handle);
    ASSERT_GT(size, 0u);
    std::vector<BYTE> info(size);
    ASSERT_TRUE(GetFileVersionInfoA(path, 0, size, info.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT len = 0;
    ASSERT_TRUE(VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &len));
    EXPECT_EQ(HIWORD(fixed->dwFileVersionMS), 1);
    EXPECT_EQ(LOWORD(fixed->dwFileVersionMS), 0);
    EXPECT_EQ(HIWORD(fixed->dwFileVersionLS), 0);
    EXPECT_EQ(LOWORD(fixed->dwFileVersionLS), 1);

    char line[64];
    std::snprintf(line, sizeof line, "Morvane Version %u.%u (Build %u)",
                  HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS),
                  LOWORD(fixed->dwFileVersionLS));
    std::vector<BYTE> aboutBytes = TemplateBytes(IDD_ABOUTBOX);
    // A null error pointer is accepted here; the ASSERT alone reports a failure.
    auto about = ReadDialogTemplate(aboutBytes.data(), aboutBytes.size(), nullptr);
    ASSERT_TRUE(about);
    ASSERT_GE(about->items.size(), 2u);
    // Item 1 is the version line in the about box's control order. .text is read directly, so an
    // ordinal title would leave it empty and fail.
    EXPECT_EQ(about->items[1].title.text, line);

    struct Field {
        const char* name;
        const char* value;
    };
    const Field fields[] = {
        {"CompanyName", "Quillstone Software"},
        {"ProductName", "Morvane"},
        {"FileVersion", "1.0.0.1"},
        {"ProductVersion", "1.0.0"},
        {"OriginalFilename", "Morvane.exe"},
    };
    for (const Field& f : fields) {
        // The block key is a language id followed by a code page, four hex digits each. The
        // resource must use this exact block, or VerQueryValueA fails.
        std::string key = std::string("\\StringFileInfo\\040904b0\\") + f.name;
        char* value = nullptr;
        ASSERT_TRUE(
            VerQueryValueA(info.data(), key.c_str(), reinterpret_cast<void**>(&value), &len))
            << f.name;
        EXPECT_STREQ(value, f.value) << f.name;
    }
}

// ---------------------------------------------------------------------------
// Menus and the string table.

struct MenuLine {
    int depth;
    const char* text; // nullptr for a separator
    UINT id;          // 0 for a pop-up
    bool popup;
};

struct LoadedMenuLine {
    int depth;
    std::string text;
    bool separator;
    UINT id;
    bool popup;
};

// A menu flattened depth first: each entry with its nesting depth.
void Flatten(HMENU menu, int depth, std::vector<LoadedMenuLine>& out) {
    // GetMenuItemCount returns -1 on failure, so the loop then runs zero times.
    int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        char text[128] = {};
        MENUITEMINFOA mii = {};
        mii.cbSize = sizeof mii;
        mii.fMask = MIIM_FTYPE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING;
        mii.dwTypeData = text;
        // cch is the buffer size in characters; a separator's text comes back empty.
        mii.cch = sizeof text;
        // An ASSERT in a void helper returns only from Flatten. The caller carries on with a
        // shorter list, and its size check then fails.
        ASSERT_TRUE(GetMenuItemInfoA(menu, i, TRUE, &mii));
        // A pop-up's id is recorded as 0, matching MenuLine's convention, so only commands carry
        // ids.
        out.push_back({depth, text, (mii.fType & MFT_SEPARATOR) != 0, mii.hSubMenu ? 0 : mii.wID,
                       mii.hSubMenu != nullptr});
        if (mii.hSubMenu)
            Flatten(mii.hSubMenu, depth + 1, out);
    }
}

struct ExpectedMenu {
    const char* name;
    int id;
    std::vector<MenuLine> lines;
};

// Lines are depth first: a pop-up at depth d is followed by its items at depth d+1. In TaskList,
// the root pop-up nests the Add Task pop-up and puts a separator between the delete and convert
// commands.
const ExpectedMenu kMenus[] = {
    {"AddTask",
     129,
     {
         {0, "Add Task", 0, true},
         {1, "Add &Files", 130, false},
         {1, "Add &Dir", 131, false},
     }},
    {"TaskList",
     135,
     {
         {0, "RightClick", 0, true},
         {1, "Add &Task", 0, true},
         {2, "Add &Files...", 130, false},
         {2, "Add &Dir...", 131, false},
         {1, "&Delete Task", 32779, false},
         {1, nullptr, 0, false},
         {1, "&Convert", 32777, false},
         {1, "Convert &All", 32778, false},
     }},
};

void PrintTo(const ExpectedMenu& m, std::ostream* os) {
    *os << m.name << " menu " << m.id;
}

class MenuResource : public ::testing::TestWithParam<ExpectedMenu> {};

TEST_P(MenuResource, ItemsAndNesting) {
    HMENU menu = LoadMenuA(Self(), MAKEINTRESOURCEA(GetParam().id));
    ASSERT_NE(menu, nullptr);
    std::vector<LoadedMenuLine> got;
    Flatten(menu, 0, got);
    // The flattened lines own copies of their strings, so the menu can be destroyed before the
    // comparison.
    DestroyMenu(menu);

    const auto& want = GetParam().lines;
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE("item " + std::to_string(i));
        EXPECT_EQ(got[i].depth, want[i].depth);
        EXPECT_EQ(got[i].popup, want[i].popup);
        EXPECT_EQ(got[i].id, want[i].id);
        // A separator is expected exactly where the text is null, and its text is not compared.
        EXPECT_EQ(got[i].separator, want[i].text == nullptr);
        if (want[i].text) {
            EXPECT_EQ(got[i].text, want[i].text);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Menus, MenuResource, ::testing::ValuesIn(kMenus),
                         [](const ::testing::TestParamInfo<ExpectedMenu>& p) {
                             return std::string(p.param.name);
                         });

TEST(StringResource, SystemMenuEntry) {
    char text[64] = {};
    // LoadStringA returns the length without the terminating zero: the 17 characters of the entry,
    // its ampersand included.
    EXPECT_EQ(LoadStringA(Self(), 101, text, sizeof text), 17);
    EXPECT_STREQ(text, "&About Morvane...");
}

// ---------------------------------------------------------------------------
// Pictures and icon.

struct BitmapShape {
    const char* name;
    int id;
    LONG width, height;
    WORD bitsPerPixel;
};

// State images are strips of four square pictures side by side, 64 = 4 × 16 wide at 16 high up to
// 128 = 4 × 32 at 32, at 4 bits per pixel. The logos are square and 24-bit.
const BitmapShape kBitmaps[] = {
    {"StateImages", 132, 64, 16, 4},   {"StateImages20", 136, 80, 20, 4},
    {"StateImages24", 137, 96, 24, 4}, {"StateImages32", 138, 128, 32, 4},
    {"Logo", 134, 60, 60, 24},         {"Logo75", 139, 75, 75, 24},
    {"Logo90", 140, 90, 90, 24},       {"Logo120", 141, 120, 120, 24},
};

void PrintTo(const BitmapShape& b, std::ostream* os) {
    *os << b.name << " bitmap " << b.id;
}

class BitmapResource : public ::testing::TestWithParam<BitmapShape> {};

TEST_P(BitmapResource, SizeAndDepth) {
    const BitmapShape& want = GetParam();
    HBITMAP bmp = static_cast<HBITMAP>(
        LoadImageA(Self(), MAKEINTRESOURCEA(want.id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    ASSERT_NE(bmp, nullptr);
    DIBSECTION dib = {};
    ASSERT_EQ(GetObjectA(bmp, sizeof dib, &dib), static_cast<int>(sizeof dib));
    EXPECT_EQ(dib.dsBmih.biWidth, want.width);
    EXPECT_EQ(dib.dsBmih.biHeight, want.height);
    EXPECT_EQ(dib.dsBmih.biBitCount, want.bitsPerPixel);
    DeleteObject(bmp);
}

INSTANTIATE_TEST_SUITE_P(Bitmaps, BitmapResource, ::testing::ValuesIn(kBitmaps),
                         [](const ::testing::TestParamInfo<BitmapShape>& p) {
                             return std::string(p.param.name);
                         });

// The pixels of IDB_STATE_IMAGES, top row first, as 0x00RRGGBB.
std::vector<COLORREF> StateImagePixels() {
    // LoadBitmapA gives a device bitmap; GetDIBits below converts it to 32 bits per pixel,
    // whatever its stored depth.
    HBITMAP bmp = LoadBitmapA(Self(), MAKEINTRESOURCEA(IDB_STATE_IMAGES));
    if (!bmp)
        return {};
    BITMAPINFO bi = {};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = 64;
    // A negative height asks for a top-down DIB, so row 0 of pixels is the top row.
    bi.bmiHeader.biHeight = -16;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    std::vector<COLORREF> pixels(64 * 16);
    HDC dc = GetDC(nullptr);
    // GetDIBits returns the number of rows copied. Anything but all 16 rows is treated as failure.
    int rows = GetDIBits(dc, bmp, 0, 16, pixels.data(), &bi, DIB_RGB_COLORS);
    ReleaseDC(nullptr, dc);
    DeleteObject(bmp);
    if (rows != 16)
        return {};
    for (COLORREF& p : pixels)
        p &= 0xFFFFFF;
    return pixels;
}

// The four pictures in state order: a page (grey and pale), a green arrow,
// a green disc, a red disc. Each stands on the transparent white, which
// fills its corners, and each is a picture of its own.
TEST(StateImages, FourPicturesOnTransparentWhite) {
    std::vector<COLORREF> px = StateImagePixels();
    ASSERT_EQ(px.size(), 64u * 16u);
    enum Tint { Neutral, Green, Red };
    const Tint tints[4] = {Neutral, Green, Green, Red};
    for (int image = 0; image < 4; ++image) {
        SCOPED_TRACE("picture " + std::to_string(image));
        // Picture n occupies columns n*16 to n*16+15 of the 64-pixel strip; for picture 2, at(0,
        // 0) is px[32].
        auto at = [&](int x, int y) { return px[y * 64 + image * 16 + x]; };
        EXPECT_EQ(at(0, 0), 0xFFFFFFu);
        EXPECT_EQ(at(15, 0), 0xFFFFFFu);
        EXPECT_EQ(at(0, 15), 0xFFFFFFu);
        EXPECT_EQ(at(15, 15), 0xFFFFFFu);
        int opaque = 0, green = 0, red = 0;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                COLORREF c = at(x, y); // 0x00RRGGBB from GetDIBits
                if (c == 0xFFFFFF)
                    continue;
                ++opaque;
                int r = (c >> 16) & 0xFF, g = (c >> 8) & 0xFF, b = c & 0xFF;
                // A pixel counts as green or red only when that channel exceeds both others by
                // more than 40, so greys and pale tones count as neither.
                green += g > r + 40 && g > b + 40;
                red += r > g + 40 && r > b + 40;
            }
        }
        // More than 85 of the 256 pixels (16*16/3 in integer arithmetic) must be non-white.
        EXPECT_GT(opaque, 16 * 16 / 3);
        switch (tints[image]) {
        case Neutral:
            EXPECT_EQ(green + red, 0);
            break;
        case Green:
            EXPECT_GT(green, opaque / 2);
            EXPECT_EQ(red, 0);
            break;
        case Red:
            EXPECT_GT(red, opaque / 2);
            EXPECT_EQ(green, 0);
            break;
        }
    }
    // The check mark and the arrow are both green: they must still differ.
    for (int a = 0; a < 4; ++a) {
        for (int b = a + 1; b < 4; ++b) {
            bool same = true;
            // Compares whole 16-pixel rows and stops at the first row that differs.
            for (int y = 0; y < 16 && same; ++y)
                same =
                    std::memcmp(&px[y * 64 + a * 16], &px[y * 64 + b * 16], 16 * sizeof px[0]) == 0;
            EXPECT_FALSE(same) << "pictures " << a << " and " << b << " are identical";
        }
    }
}

// The task list loads IDB_STATE_IMAGES as an image list of 16-pixel pictures with
// white as the mask colour; that must yield one picture per task state.
TEST(StateImages, LoadAsFourMaskedListImages) {
    // A width of 16 cuts the 64-pixel strip into four images. The white mask colour makes the list
    // build a mask bitmap, which the check below looks for.
    HIMAGELIST list = ImageList_LoadImageA(Self(), MAKEINTRESOURCEA(IDB_STATE_IMAGES), 16, 1,
                                           RGB(255, 255, 255), IMAGE_BITMAP, LR_CREATEDIBSECTION);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(ImageList_GetImageCount(list), 4);
    IMAGEINFO info = {};
    ASSERT_TRUE(ImageList_GetImageInfo(list, 0, &info));
    EXPECT_NE(info.hbmMask, nullptr);
    ImageList_Destroy(list);
}

#pragma pack(push, 2)
// A group-icon directory entry whose last field is the RT_ICON id. pack(2) keeps it at 14 bytes
// (4+2+2+4+2) instead of padding it to 16.
struct IconDirEntry {
    BYTE width, height, colours, reserved;
    WORD planes, bitCount;
    DWORD bytes;
    WORD id;
};
#pragma pack(pop)

// The icon group holds images drawn at every size from 16 to 256 pixels
// (not one image the system scales), and each loads as an icon. The
// 256-pixel image is a PNG, as Windows stores large icons.
TEST(IconResource, HasImagesFrom16To256Pixels) {
    std::vector<BYTE> group = ResourceBytes(MAKEINTRESOURCEA(IDI_MORVANE), RT_GROUP_ICON);
    ASSERT_GE(group.size(), 6u);
    WORD count;
    // The group header is three WORDs: reserved, type and count. The count is the third, at offset
    // 4.
    std::memcpy(&count, group.data() + 4, sizeof count);
    // The size must match exactly: 6 header bytes plus 14 per entry, so 6 + 8 × 14 = 118 for eight
    // images.
    ASSERT_EQ(group.size(), 6u + count * sizeof(IconDirEntry));
    std::vector<int> sizes;
    for (WORD i = 0; i < count; ++i) {
        IconDirEntry e;
        std::memcpy(&e, group.data() + 6 + i * sizeof e, sizeof e);
        // A width byte of 0 stands for 256, which a byte cannot hold.
        int size = e.width ? e.width : 256;
        EXPECT_EQ(e.width, e.height);
        sizes.push_back(size);
        std::vector<BYTE> image = ResourceBytes(MAKEINTRESOURCEA(e.id), RT_ICON);
        ASSERT_GE(image.size(), sizeof(BITMAPINFOHEADER));
        // A PNG image has no BITMAPINFOHEADER; it is recognized by the standard signature in its
        // first eight bytes.
        if (std::memcmp(image.data(), "\x89PNG\r\n\x1a\n", 8) == 0) {
            // The width and height in the IHDR chunk, big-endian.
            ASSERT_GE(image.size(), 24u);
            const auto word = [&](size_t at) {
                return (image[at] << 24) | (image[at + 1] << 16) | (image[at + 2] << 8) |
                       image[at + 3];
            };
            // Offset 16 follows the 8-byte signature, the 4-byte chunk length and the 4-byte chunk
            // type; the height follows at 20.
            EXPECT_EQ(word(16), size);
            EXPECT_EQ(word(20), size);
            continue;
        }
        BITMAPINFOHEADER h;
        std::memcpy(&h, image.data(), sizeof h);
        EXPECT_EQ(h.biWidth, size);
        EXPECT_EQ(h.biHeight, 2 * size); // colour and mask
        EXPECT_EQ(h.biBitCount, e.bitCount);
    }
    // Also checks the order: entries must be listed by growing size.
    EXPECT_EQ(sizes, (std::vector<int>{16, 20, 24, 32, 40, 48, 64, 256}));
    for (int size : {16, 20, 24, 32, 40, 48, 64, 256}) {
        EXPECT_NE(std::find(sizes.begin(), sizes.end(), size), sizes.end()) << size;
        // With an explicit size, LoadImageA picks the group's best image. A non-null icon at every
        // listed size shows each one loads.
        HICON icon = static_cast<HICON>(
            LoadImageA(Self(), MAKEINTRESOURCEA(IDI_MORVANE), IMAGE_ICON, size, size, 0));
        EXPECT_NE(icon, nullptr) << size;
        if (icon)
            DestroyIcon(icon);
    }
}

// ---------------------------------------------------------------------------
// Manifest and addresses.

TEST(Manifest, BindsCommonControlsSix) {
    // Resource type 24 is RT_MANIFEST, and id 1 is the manifest an executable is loaded with.
    std::vector<BYTE> bytes = ResourceBytes(MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
    ASSERT_FALSE(bytes.empty());
    std::string xml(bytes.begin(), bytes.end());
    size_t dep = xml.find("name=\"Microsoft.Windows.Common-Controls\"");
    ASSERT_NE(dep, std::string::npos);
    // The version and token are searched only from the name attribute to the end of that element,
    // so they must belong to the same dependency.
    size_t end = xml.find("/>", dep);
    std::string identity = xml.substr(dep, end - dep);
    EXPECT_NE(identity.find("version=\"6.0.0.0\""), std::string::npos) << identity;
    EXPECT_NE(identity.find("publicKeyToken=\"6595b64144ccf1df\""), std::string::npos) << identity;
}

// The addresses hang together: one site, the product's folder on it, and the
// mail command built from the address the about box shows.
TEST(Links, AddressesShareTheSite) {
    // Each link is checked against the text shown for it, so the address the user sees and the one
    // opened cannot drift apart.
    const std::string home = MORVANE_HOME_PAGE_URL;
    const std::string enhanced = MORVANE_ENHANCED_URL;
    EXPECT_EQ(home, "https://www.quillstone.example/morvane/");
    EXPECT_EQ(home, std::string("https://") + MORVANE_HOME_PAGE_TEXT);
    // The enhanced-edition page must sit inside the home page's folder.
    EXPECT_EQ(enhanced, home + "enhanced.htm");
    EXPECT_EQ(std::string(MORVANE_SUPPORT_MAILTO),
              std::string("mailto:") + MORVANE_SUPPORT_ADDRESS);
    EXPECT_STREQ(MORVANE_SUPPORT_ADDRESS, "support@quillstone.example");
    // The topic names the help file and the root page that HelpFileTest requires inside it.
    EXPECT_STREQ(MORVANE_HELP_TOPIC, "morvane.chm::/index.htm");
}

} // namespace
