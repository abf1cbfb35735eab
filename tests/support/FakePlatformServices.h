#pragma once

// A stand-in for the platform services: records every call and answers
// from scripts, so dialog tests never show a real modal window.
//
//   FakePlatformServices fake;
//   ScopedPlatformServices use(fake);
//   fake.messageBoxAnswers.push_back(IDYES);
//   ...click "Delete"...
//   EXPECT_EQ(fake.messageBoxes.at(0).text, "Do you really want to delete these files?");
//
// Without a scripted answer: a message box answers IDOK for MB_OK and IDNO
// otherwise, a menu chooses nothing (0), the file dialog and the folder
// browser are cancelled.

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "PlatformServices.h"

class FakePlatformServices : public IPlatformServices {
public:
    struct MessageBoxCall {
        HWND owner;
        std::string text;
        std::string caption;
        UINT type;
    };

    struct MenuItem {
        UINT id; // 0 for separators and pop-ups
        std::string text;
        UINT state; // GetMenuState bits: MF_GRAYED, MF_DISABLED, MF_CHECKED, MF_SEPARATOR, ...
        std::vector<MenuItem> subItems;

        bool IsGrayed() const { return (state & (MF_GRAYED | MF_DISABLED)) != 0; }
    };

    struct MenuCall {
        std::vector<MenuItem> items; // the menu as it was when shown
        UINT flags;
        int x;
        int y;
        HWND owner;
    };

    struct OpenFileCall {
        HWND owner;
        std::string filter; // as given, '|'-separated
        int filterIndex;
        DWORD flags;
        DWORD bufferSize;
        std::string defaultExtension;
        std::string initialFileName;
        std::string title;
    };

    struct BrowseCall {
        std::string title;
        UINT flags;
    };

    struct HelpCall {
        HWND owner;
        std::string helpFile;
        std::string topic;
    };

    int MessageBox(HWND owner, const char* text, const char* caption, UINT type) override;
    UINT TrackPopupMenu(HMENU menu, UINT flags, int x, int y, HWND owner) override;
    bool GetOpenFileNames(const OpenFileRequest& request, std::vector<std::string>& paths) override;
    bool BrowseForFolder(const BrowseFolderRequest& request, std::string& path) override;
    bool OpenAddress(const char* address) override;
    bool ShowHelpTopic(HWND owner, const char* helpFile, const char* topic) override;

    // The menu's items, recursively (texts by GetMenuStringA).
    static std::vector<MenuItem> ReadMenu(HMENU menu);

    std::vector<MessageBoxCall> messageBoxes;
    std::deque<int> messageBoxAnswers;
    // Runs when a message box is shown, before its answer is taken (e.g. to
    // look at the list while a command waits for the user).
    std::function<void(const MessageBoxCall&)> onMessageBox;

    std::vector<MenuCall> menus;
    std::deque<UINT> menuAnswers;

    std::vector<OpenFileCall> openFileCalls;
    std::deque<std::optional<std::vector<std::string>>> openFileAnswers; // nullopt: cancel

    std::vector<BrowseCall> browseCalls;
    std::deque<std::optional<std::string>> folderAnswers; // nullopt: cancel

    std::vector<std::string> openedAddresses;
    bool openAddressSucceeds = true;

    std::vector<HelpCall> helpCalls;
    bool helpOpens = true;
};
