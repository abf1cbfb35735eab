/*
 * Parses the bytes of an extended dialog template into DialogTemplate and DialogItem values, and
 * classifies each item as a ControlKind. A private Cursor checks every read against the data's
 * length. After the first short read, all later reads return zero values and the error names the
 * first field that ran out, so ReadDialogTemplate reads every field unconditionally and checks
 * once at the end. KindOf matches a class given either as a predefined atom or by name, then
 * splits buttons and statics by the type bits of their style. KindName turns a kind into readable
 * words for comparisons and messages.
 */
#include "DialogTemplateReader.h"

#include <cstring>

namespace {

// Walks the template's bytes. Every read checks the remaining length; after
// the first failure all reads fail and `error` names the first field that did.
class Cursor {
public:
    Cursor(const BYTE* data, size_t size) : data_(data), size_(size) {}

    bool Ok() const { return ok_; }
    const std::string& Error() const { return error_; }

    // Reads through memcpy instead of a pointer cast, so fields at any offset read correctly. On
    // failure it returns a value-initialized T and leaves pos_ where it was.
    template <typename T> T Read(const char* what) {
        T value{};
        if (!Need(sizeof(T), what))
            return value;
        std::memcpy(&value, data_ + pos_, sizeof(T));
        pos_ += sizeof(T);
        return value;
    }

    // A zero-terminated UTF-16 string.
    std::string ReadString(const char* what) {
        std::string out;
        for (;;) {
            // Stops at the terminating zero or at the first failed read. A string cut off by the
            // end of the data returns what was read so far, with Ok() false.
            WCHAR c = Read<WCHAR>(what);
            if (!ok_ || c == 0)
                return out;
            // Each UTF-16 unit above 0x7F becomes one '?', so both halves of a surrogate pair give
            // two.
            out += c < 0x80 ? static_cast<char>(c) : '?';
        }
    }

    // 0x0000: nothing; 0xFFFF and a WORD: an ordinal; otherwise a string.
    TemplateText ReadNameOrOrdinal(const char* what) {
        TemplateText t;
        // The first WORD is only peeked at, because in the string case it is the string's first
        // character and ReadString must read it again.
        if (!Need(sizeof(WORD), what))
            return t;
        WORD first;
        std::memcpy(&first, data_ + pos_, sizeof first);
        if (first == 0x0000) {
            pos_ += sizeof first;
        } else if (first == 0xFFFF) {
            pos_ += sizeof first;
            t.isOrdinal = true;
            // The ordinal is the WORD that follows 0xFFFF.
            t.ordinal = Read<WORD>(what);
        } else {
            t.text = ReadString(what);
        }
        return t;
    }

    void Skip(size_t n, const char* what) {
        if (Need(n, what))
            pos_ += n;
    }

    // Items start on a DWORD boundary from the start of the template.
    void AlignToDword() { pos_ = (pos_ + 3) & ~static_cast<size_t>(3); }

private:
    bool Need(size_t n, const char* what) {
        // pos_ > size_ is tested first so size_ - pos_ cannot wrap. That case arises after
        // AlignToDword: with size_ 10 and pos_ 9, aligning gives 12. Only the first failure sets
        // error_.
        if (ok_ && (pos_ > size_ || size_ - pos_ < n)) {
            ok_ = false;
            error_ = std::string("template ends inside ") + what;
        }
        return ok_;
    }

    const BYTE* data_;
    size_t size_;
    size_t pos_ = 0;
    bool ok_ = true;
    std::string error_;
};

} // namespace

std::string TemplateText::Describe() const {
    return isOrdinal ? "#" + std::to_string(ordinal) : text;
}

std::optional<DialogTemplate> ReadDialogTemplate(const void* data, size_t size,
                                                 std::string* error) {
    Cursor in(static_cast<const BYTE*>(data), size);
    DialogTemplate dlg;
    WORD version = in.Read<WORD>("dlgVer");
    WORD signature = in.Read<WORD>("signature");
    // The check runs only when both words were read. A shorter buffer falls through and is
    // reported at the end with the field that ran out.
    if (in.Ok() && (version != 1 || signature != 0xFFFF)) {
        if (error)
            *error = "not an extended dialog template";
        return std::nullopt;
    }
    dlg.helpId = in.Read<DWORD>("helpID");
    dlg.exStyle = in.Read<DWORD>("exStyle");
    dlg.style = in.Read<DWORD>("style");
    WORD count = in.Read<WORD>("cDlgItems");
    dlg.x = in.Read<short>("x");
    dlg.y = in.Read<short>("y");
    dlg.cx = in.Read<short>("cx");
    dlg.cy = in.Read<short>("cy");
    dlg.menu = in.ReadNameOrOrdinal("menu");
    dlg.windowClass = in.ReadNameOrOrdinal("windowClass");
    dlg.caption = in.ReadString("title");
    // The font block exists only with DS_SETFONT; reading it unconditionally would take bytes from
    // the first item.
    if (dlg.style & DS_SETFONT) {
        dlg.pointSize = in.Read<WORD>("pointsize");
        dlg.weight = in.Read<WORD>("weight");
        dlg.italic = in.Read<BYTE>("italic");
        dlg.charset = in.Read<BYTE>("charset");
        dlg.typeface = in.ReadString("typeface");
    }
    // The item count comes from the template itself. The loop stops as soon as a read fails, so
    // truncated data cannot drive it past the end.
    for (WORD i = 0; i < count && in.Ok(); ++i) {
        // Each item begins on a DWORD boundary counted from the start of the template. This relies
        // on data being the template's first byte.
        in.AlignToDword();
        DialogItem item;
        item.helpId = in.Read<DWORD>("item helpID");
        item.exStyle = in.Read<DWORD>("item exStyle");
        item.style = in.Read<DWORD>("item style");
        item.x = in.Read<short>("item x");
        item.y = in.Read<short>("item y");
        item.cx = in.Read<short>("item cx");
        item.cy = in.Read<short>("item cy");
        item.id = static_cast<int>(in.Read<DWORD>("item id"));
        item.windowClass = in.ReadNameOrOrdinal("item windowClass");
        item.title = in.ReadNameOrOrdinal("item title");
        // The count of creation-data bytes that follow. Each byte is read singly, so a short
        // template fails at this exact field.
        WORD extra = in.Read<WORD>("item extraCount");
        for (WORD b = 0; b < extra && in.Ok(); ++b)
            item.creationData.push_back(in.Read<BYTE>("item creation data"));
        dlg.items.push_back(item);
    }
    // Any failed read, anywhere, discards the whole partial result.
    if (!in.Ok()) {
        if (error)
            *error = in.Error();
        return std::nullopt;
    }
    return dlg;
}

namespace {

// An ordinal class matches only its atom and a named class only its name, compared
// case-insensitively, so "button" also matches.
bool ClassIs(const TemplateText& cls, WORD atom, const char* name) {
    if (cls.isOrdinal)
        return cls.ordinal == atom;
    return lstrcmpiA(cls.text.c_str(), name) == 0;
}

// Atoms of the predefined control classes in a template.
constexpr WORD kButtonAtom = 0x0080;
constexpr WORD kEditAtom = 0x0081;
constexpr WORD kStaticAtom = 0x0082;

} // namespace

ControlKind KindOf(const DialogItem& item) {
    if (ClassIs(item.windowClass, kButtonAtom, "Button")) {
        // Only the type bits decide. Flags outside BS_TYPEMASK, such as BS_FLAT or BS_MULTILINE,
        // leave the kind unchanged.
        switch (item.style & BS_TYPEMASK) {
        case BS_PUSHBUTTON:
            return ControlKind::PushButton;
        case BS_DEFPUSHBUTTON:
            return ControlKind::DefPushButton;
        case BS_AUTORADIOBUTTON:
            return ControlKind::AutoRadioButton;
        case BS_GROUPBOX:
            return ControlKind::GroupBox;
        default:
            return ControlKind::OtherButton;
        }
    }
    if (ClassIs(item.windowClass, kEditAtom, "Edit"))
        return ControlKind::Edit;
    if (ClassIs(item.windowClass, kStaticAtom, "Static")) {
        // SS_LEFT is zero, so a static with no type bits counts as text. SS_OWNERDRAW and the
        // other types fall to OtherStatic.
        switch (item.style & SS_TYPEMASK) {
        case SS_LEFT:
        case SS_CENTER:
        case SS_RIGHT:
        case SS_LEFTNOWORDWRAP:
            return ControlKind::StaticText;
        case SS_ICON:
            return ControlKind::StaticIcon;
        case SS_BITMAP:
            return ControlKind::StaticBitmap;
        default:
            return ControlKind::OtherStatic;
        }
    }
    // This is the one class checked here without an atom, so only its name can match.
    if (!item.windowClass.isOrdinal &&
        lstrcmpiA(item.windowClass.text.c_str(), "SysListView32") == 0)
        return ControlKind::ListView;
    return ControlKind::Unknown;
}

const char* KindName(ControlKind kind) {
    switch (kind) {
    case ControlKind::PushButton:
        return "push button";
    case ControlKind::DefPushButton:
        return "default push button";
    case ControlKind::AutoRadioButton:
        return "automatic radio button";
    case ControlKind::GroupBox:
        return "group box";
    case ControlKind::OtherButton:
        return "other button";
    case ControlKind::Edit:
        return "edit field";
    case ControlKind::StaticText:
        return "static text";
    case ControlKind::StaticIcon:
        return "icon";
    case ControlKind::StaticBitmap:
        return "picture";
    case ControlKind::OtherStatic:
        return "other static";
    case ControlKind::ListView:
        return "list view";
    case ControlKind::Unknown:
        break;
    }
    // The return sits outside the switch so a value not named by any case still gets a name.
    return "unknown";
}
