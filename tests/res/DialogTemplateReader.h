#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Reads an extended dialog template (DLGTEMPLATEEX, what the resource
// compiler writes for DIALOGEX) into plain values, so tests can compare a
// template with what the dialog is meant to look like.

// A name-or-ordinal field: a class, a title or a menu. An ordinal is written
// "#<number>" (a bitmap or icon resource as a static control's text, or a
// predefined window class such as #128 for "Button").
struct TemplateText {
    bool isOrdinal = false;
    uint16_t ordinal = 0;
    std::string text; // UTF-16 narrowed to ASCII; other characters become '?'

    std::string Describe() const;
};

struct DialogItem {
    DWORD helpId = 0;
    DWORD exStyle = 0;
    DWORD style = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    int id = 0; // a DWORD in the template; -1 (IDC_STATIC) stays -1
    TemplateText windowClass;
    TemplateText title;
    std::vector<BYTE> creationData;
};

struct DialogTemplate {
    DWORD helpId = 0;
    DWORD exStyle = 0;
    DWORD style = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    TemplateText menu;
    TemplateText windowClass;
    std::string caption;
    // Present when the style has DS_SETFONT.
    WORD pointSize = 0;
    WORD weight = 0;
    BYTE italic = 0;
    BYTE charset = 0;
    std::string typeface;
    std::vector<DialogItem> items;
};

// Parses `size` bytes of an extended dialog template. Returns an empty
// optional when the bytes are not one (wrong signature, too short, a field
// running past the end); `error` then says which part failed.
std::optional<DialogTemplate> ReadDialogTemplate(const void* data, size_t size, std::string* error);

// What a control is, from its window class and the type bits of its style.
enum class ControlKind {
    PushButton,
    DefPushButton,
    AutoRadioButton,
    GroupBox,
    OtherButton,
    Edit,
    StaticText,
    StaticIcon,
    StaticBitmap,
    OtherStatic,
    ListView,
    Unknown,
};

ControlKind KindOf(const DialogItem& item);
const char* KindName(ControlKind kind);
