/*
 * Records each platform call in a per-kind list, with null strings stored as empty ones, and
 * answers from per-kind queues taken front first. Message boxes, menus and the two choosers use
 * one scripted answer per call and fall back to a default when their queue is empty. The address
 * and help calls return a fixed flag instead.
 */
#include "FakePlatformServices.h"

namespace {

std::string OrEmpty(const char* text) {
    return text != nullptr ? text : "";
}

// An empty queue gives nullopt, the same as a scripted nullopt, so both count as a cancel in the
// callers below.
template <class T> std::optional<T> TakeFront(std::deque<std::optional<T>>& answers) {
    if (answers.empty())
        return std::nullopt;
    std::optional<T> answer = answers.front();
    answers.pop_front();
    return answer;
}

} // namespace

int FakePlatformServices::MessageBox(HWND owner, const char* text, const char* caption, UINT type) {
    messageBoxes.push_back({owner, OrEmpty(text), OrEmpty(caption), type});
    // The hook sees the record already stored and runs before an answer is taken, so it can still
    // push the answer for this very call.
    if (onMessageBox)
        onMessageBox(messageBoxes.back());
    if (!messageBoxAnswers.empty()) {
        int answer = messageBoxAnswers.front();
        messageBoxAnswers.pop_front();
        return answer;
    }
    // Example: MB_YESNO with nothing scripted masks to MB_YESNO, not MB_OK, so the result is IDNO.
    return (type & MB_TYPEMASK) == MB_OK ? IDOK : IDNO;
}

std::vector<FakePlatformServices::MenuItem> FakePlatformServices::ReadMenu(HMENU menu) {
    std::vector<MenuItem> items;
    int count = ::GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        MenuItem item;
        item.state = ::GetMenuState(menu, i, MF_BYPOSITION);
        HMENU sub = ::GetSubMenu(menu, i);
        // Pop-up entries get id 0, and their contents go into subItems by recursion.
        item.id = sub != nullptr ? 0 : ::GetMenuItemID(menu, i);
        char text[256] = "";
        ::GetMenuStringA(menu, i, text, sizeof text, MF_BYPOSITION);
        item.text = text;
        if (sub != nullptr)
            item.subItems = ReadMenu(sub);
        items.push_back(std::move(item));
    }
    return items;
}

UINT FakePlatformServices::TrackPopupMenu(HMENU menu, UINT flags, int x, int y, HWND owner) {
    // The menu is copied into plain items when shown, so later changes to the HMENU leave the
    // record alone.
    menus.push_back({ReadMenu(menu), flags, x, y, owner});
    if (menuAnswers.empty())
        return 0;
    UINT answer = menuAnswers.front();
    menuAnswers.pop_front();
    return answer;
}

bool FakePlatformServices::GetOpenFileNames(const OpenFileRequest& request,
                                            std::vector<std::string>& paths) {
    openFileCalls.push_back({request.owner, OrEmpty(request.filter), request.filterIndex,
                             request.flags, request.bufferSize, OrEmpty(request.defaultExtension),
                             OrEmpty(request.initialFileName), OrEmpty(request.title)});
    // Cleared first, so a cancelled call leaves the caller an empty list rather than stale paths.
    paths.clear();
    std::optional<std::vector<std::string>> answer = TakeFront(openFileAnswers);
    if (!answer)
        return false;
    paths = *answer;
    return true;
}

bool FakePlatformServices::BrowseForFolder(const BrowseFolderRequest& request, std::string& path) {
    browseCalls.push_back({OrEmpty(request.title), request.flags});
    std::optional<std::string> answer = TakeFront(folderAnswers);
    // On cancel `path` keeps whatever the caller put in it.
    if (!answer)
        return false;
    path = *answer;
    return true;
}

bool FakePlatformServices::OpenAddress(const char* address) {
    openedAddresses.push_back(OrEmpty(address));
    return openAddressSucceeds;
}

bool FakePlatformServices::ShowHelpTopic(HWND owner, const char* helpFile, const char* topic) {
    helpCalls.push_back({owner, OrEmpty(helpFile), OrEmpty(topic)});
    return helpOpens;
}
