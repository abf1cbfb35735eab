/*
 * Resolves a window message to its handler. FindEntry takes the id and notification code that
 * WM_COMMAND or WM_NOTIFY carry, and uses zero for both with any other message. It then scans each
 * table from the most derived class's up through the base links. OnWndMsg calls the matched
 * entry's thunk and reports whether an entry matched.
 */
#include "MessageMap.h"

#include <commctrl.h>

const MessageMap* CCmdTarget::GetMessageMap() const {
    // The base table has no entries and no base, so the lookup loop ends after it.
    static const MessageMap map = {nullptr, 0, nullptr};
    return &map;
}

const MessageEntry* CCmdTarget::FindEntry(UINT message, WPARAM wParam, LPARAM lParam) const {
    UINT id = 0;
    UINT code = 0;
    if (message == WM_COMMAND) {
        id = LOWORD(wParam);
        code = HIWORD(wParam);
    } else if (message == WM_NOTIFY) {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header == nullptr)
            return nullptr;
        id = static_cast<UINT>(header->idFrom);
        code = header->code;
    }
    // Derived tables come first, so a derived entry hides a base entry with the same message, id
    // and code.
    for (const MessageMap* map = GetMessageMap(); map != nullptr; map = map->base) {
        for (std::size_t i = 0; i < map->count; ++i) {
            const MessageEntry& entry = map->entries[i];
            if (entry.message == message && entry.id == id && entry.code == code)
                return &entry;
        }
    }
    return nullptr;
}

bool CCmdTarget::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    const MessageEntry* entry = FindEntry(message, wParam, lParam);
    if (entry == nullptr)
        return false;
    LRESULT value = entry->thunk(*this, wParam, lParam);
    if (result != nullptr)
        *result = value;
    return true;
}
