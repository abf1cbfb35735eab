/*
 * The about box centres itself over its owner, and its three link buttons each pass a fixed
 * address to OpenAddress. The message map sends those commands and WM_DRAWITEM to the handlers
 * here and leaves every other message to the base dialog's map. The paragraph control is drawn
 * here: its face is filled, a margin is converted from dialog units to pixels, and the control's
 * text is drawn word-wrapped in the control's own font.
 */
#include "AboutBox.h"

#include <string>

#include "Links.h"
#include "OpenAddress.h"

namespace {

// The paragraph's margin inside its sunken edge, in dialog units.
const int kParagraphMarginX = 4;
const int kParagraphMarginY = 3;

} // namespace

CAboutBox::CAboutBox(CWnd* parent) : CDialog(kTemplateId, parent) {}

bool CAboutBox::OnInitDialog() {
    CDialog::OnInitDialog();
    // Over the window that opened it; the template opens at the screen's corner.
    HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
    // A hidden or absent owner gives null, so the box centres on the screen instead.
    CenterWindow(owner != nullptr && ::IsWindowVisible(owner) ? owner : nullptr);
    return true;
}

const MessageMap* CAboutBox::GetMessageMap() const {
    static const MessageEntry entries[] = {
        MapCommand<&CAboutBox::OnHomeLink>(IDC_HOME_LINK),
        MapCommand<&CAboutBox::OnSupportLink>(IDC_SUPPORT_LINK),
        MapCommand<&CAboutBox::OnEnhancedLink>(IDC_ENHANCED_LINK),
        MapMessage<&CAboutBox::OnDrawItem>(WM_DRAWITEM),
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

LRESULT CAboutBox::OnDrawItem(WPARAM, LPARAM lParam) {
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    // Returning FALSE for other controls leaves their drawing to the default handling.
    if (item == nullptr || item->CtlID != IDC_ENHANCED_TEXT)
        return FALSE;
    // The control's own border (SS_SUNKEN) lies outside this rectangle.
    RECT area = item->rcItem;
    ::FillRect(item->hDC, &area, ::GetSysColorBrush(COLOR_BTNFACE));
    // MapDialogRect turns right and bottom into the horizontal and vertical margins in pixels.
    RECT margin = {0, 0, kParagraphMarginX, kParagraphMarginY};
    ::MapDialogRect(m_hWnd, &margin);
    ::InflateRect(&area, -margin.right, -margin.bottom);

    const std::string text = CWnd::GetDlgItemText(IDC_ENHANCED_TEXT);
    HGDIOBJ font = reinterpret_cast<HGDIOBJ>(::SendMessageA(item->hwndItem, WM_GETFONT, 0, 0));
    // Without a font of its own the control's text uses the DC's current font, and nothing is
    // restored afterwards.
    HGDIOBJ oldFont = font != nullptr ? ::SelectObject(item->hDC, font) : nullptr;
    ::SetBkMode(item->hDC, TRANSPARENT);
    ::SetTextColor(item->hDC, ::GetSysColor(COLOR_BTNTEXT));
    ::DrawTextA(item->hDC, text.c_str(), static_cast<int>(text.size()), &area,
                DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
    if (oldFont != nullptr)
        ::SelectObject(item->hDC, oldFont);
    return TRUE;
}
