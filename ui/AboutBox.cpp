#include "AboutBox.h"

#include "Links.h"
#include "PlatformServices.h"

CAboutBox::CAboutBox() : CDialog(kTemplateId, nullptr) {}

const MessageMap* CAboutBox::GetMessageMap() const {
    static const MessageEntry entries[] = {
        MapCommand<&CAboutBox::OnHomeLink>(IDC_HOME_LINK),
        MapCommand<&CAboutBox::OnSupportLink>(IDC_SUPPORT_LINK),
        MapCommand<&CAboutBox::OnEnhancedLink>(IDC_ENHANCED_LINK),
    };
    static const MessageMap map = MakeMessageMap(entries, CDialog::GetMessageMap());
    return &map;
}

void CAboutBox::OnHomeLink() {
    OpenAddress(MORVANE_HOME_PAGE_URL);
}

void CAboutBox::OnSupportLink() {
    OpenAddress(MORVANE_SUPPORT_MAILTO);
}

void CAboutBox::OnEnhancedLink() {
    OpenAddress(MORVANE_ENHANCED_URL);
}

void OpenAddress(const char* address) {
    // Nothing useful can be said when no browser or mail program answers.
    GetPlatformServices().OpenAddress(address);
}
