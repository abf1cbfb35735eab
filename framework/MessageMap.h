#pragma once

// Message tables: which member function handles which window message.
//
// A class that handles messages overrides GetMessageMap() and returns a static
// table chained to its base class's table:
//
//   const MessageMap* CMyDialog::GetMessageMap() const {
//       static const MessageEntry entries[] = {
//           MapCommand<&CMyDialog::OnAdd>(IDC_ADD),                 // button or menu command
//           MapNotify<&CMyDialog::OnListRightClick>(IDC_LIST, NM_RCLICK),
//           MapSysCommand<&CMyDialog::OnSysCommand>(),
//           MapPaint<&CMyDialog::OnPaint>(),
//       };
//       static const MessageMap map = MakeMessageMap(entries, CDialog::GetMessageMap());
//       return &map;
//   }
//
// Lookup walks the class's own table first, then its base's, and so on; in a
// table the first matching entry wins. A message nobody maps gets the
// window's default handling.

#include <windows.h>
#include <shellapi.h>

#include <cstddef>

class CCmdTarget;

// Calls one handler; the member function is bound at compile time.
using MessageThunk = LRESULT (*)(CCmdTarget& target, WPARAM wParam, LPARAM lParam);

struct MessageEntry {
    UINT message; // WM_COMMAND, WM_NOTIFY, WM_PAINT, ...
    UINT code;    // WM_COMMAND: notification code; WM_NOTIFY: NMHDR::code; else 0
    UINT id;      // WM_COMMAND: command or control id; WM_NOTIFY: NMHDR::idFrom; else 0
    MessageThunk thunk;
};

struct MessageMap {
    const MessageEntry* entries;
    std::size_t count;
    const MessageMap* base; // the base class's table, or null
};

template <std::size_t N>
constexpr MessageMap MakeMessageMap(const MessageEntry (&entries)[N], const MessageMap* base) {
    return MessageMap{entries, N, base};
}

// Anything that owns a message table: windows and the application object.
class CCmdTarget {
public:
    CCmdTarget() = default;
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;
    virtual ~CCmdTarget() = default;

    // The most derived class's table; the base returns an empty table.
    virtual const MessageMap* GetMessageMap() const;

    // The class name shown in diagnostics, e.g. "CListCtrl".
    virtual const char* GetRuntimeClassName() const { return "CCmdTarget"; }

    // Looks the message up in the table chain and calls the handler.
    // Returns true and stores the handler's result when an entry matched.
    bool OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

    // The entry that handles this message, or null.
    const MessageEntry* FindEntry(UINT message, WPARAM wParam, LPARAM lParam) const;
};

namespace message_map_detail {

template <class F> struct MemberOf;
template <class T, class R, class... A> struct MemberOf<R (T::*)(A...)> { using Class = T; };
template <class T, class R, class... A> struct MemberOf<R (T::*)(A...) const> { using Class = T; };

template <auto F> using ClassOf = typename MemberOf<decltype(F)>::Class;

template <auto F> LRESULT CallVoid(CCmdTarget& t, WPARAM, LPARAM) {
    (static_cast<ClassOf<F>&>(t).*F)();
    return 0;
}
template <auto F> LRESULT CallNotify(CCmdTarget& t, WPARAM, LPARAM lParam) {
    LRESULT result = 0;
    (static_cast<ClassOf<F>&>(t).*F)(reinterpret_cast<NMHDR*>(lParam), &result);
    return result;
}
template <auto F> LRESULT CallSysCommand(CCmdTarget& t, WPARAM wParam, LPARAM lParam) {
    (static_cast<ClassOf<F>&>(t).*F)(static_cast<UINT>(wParam), lParam);
    return 0;
}
template <auto F> LRESULT CallQueryDragIcon(CCmdTarget& t, WPARAM, LPARAM) {
    return reinterpret_cast<LRESULT>((static_cast<ClassOf<F>&>(t).*F)());
}
template <auto F> LRESULT CallHelpInfo(CCmdTarget& t, WPARAM, LPARAM lParam) {
    return (static_cast<ClassOf<F>&>(t).*F)(reinterpret_cast<HELPINFO*>(lParam)) ? TRUE : FALSE;
}
template <auto F> LRESULT CallDropFiles(CCmdTarget& t, WPARAM wParam, LPARAM) {
    (static_cast<ClassOf<F>&>(t).*F)(reinterpret_cast<HDROP>(wParam));
    return 0;
}
template <auto F> LRESULT CallRaw(CCmdTarget& t, WPARAM wParam, LPARAM lParam) {
    return (static_cast<ClassOf<F>&>(t).*F)(wParam, lParam);
}

} // namespace message_map_detail

// WM_COMMAND with notification code 0: a button's BN_CLICKED or a menu
// command. Handler: void F().
template <auto F> constexpr MessageEntry MapCommand(UINT id) {
    return {WM_COMMAND, 0, id, &message_map_detail::CallVoid<F>};
}

// WM_COMMAND with another notification code (EN_CHANGE, ...). Handler: void F().
template <auto F> constexpr MessageEntry MapCommandCode(UINT id, UINT code) {
    return {WM_COMMAND, code, id, &message_map_detail::CallVoid<F>};
}

// WM_NOTIFY from control `id`. Handler: void F(NMHDR*, LRESULT* result);
// *result starts at 0 and becomes the message's result.
template <auto F> constexpr MessageEntry MapNotify(UINT id, UINT code) {
    return {WM_NOTIFY, code, id, &message_map_detail::CallNotify<F>};
}

// WM_SYSCOMMAND. Handler: void F(UINT id, LPARAM).
template <auto F> constexpr MessageEntry MapSysCommand() {
    return {WM_SYSCOMMAND, 0, 0, &message_map_detail::CallSysCommand<F>};
}

// WM_PAINT. Handler: void F().
template <auto F> constexpr MessageEntry MapPaint() {
    return {WM_PAINT, 0, 0, &message_map_detail::CallVoid<F>};
}

// WM_QUERYDRAGICON. Handler: HCURSOR F().
template <auto F> constexpr MessageEntry MapQueryDragIcon() {
    return {WM_QUERYDRAGICON, 0, 0, &message_map_detail::CallQueryDragIcon<F>};
}

// WM_HELP (F1). Handler: bool F(HELPINFO*).
template <auto F> constexpr MessageEntry MapHelpInfo() {
    return {WM_HELP, 0, 0, &message_map_detail::CallHelpInfo<F>};
}

// WM_DROPFILES. Handler: void F(HDROP).
template <auto F> constexpr MessageEntry MapDropFiles() {
    return {WM_DROPFILES, 0, 0, &message_map_detail::CallDropFiles<F>};
}

// Any other message. Handler: LRESULT F(WPARAM, LPARAM).
template <auto F> constexpr MessageEntry MapMessage(UINT message) {
    return {message, 0, 0, &message_map_detail::CallRaw<F>};
}
