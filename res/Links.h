#pragma once

// Addresses Morvane hands to the desktop shell and to HTML Help. Plain
// #defines because Morvane.rc shows two of them as button texts.

#define MORVANE_HOME_PAGE_URL "https://www.quillstone.example/morvane/"
// The home page as the about box's link button shows it: without the scheme,
// because the whole URL is wider than the button in the dialog font.
#define MORVANE_HOME_PAGE_TEXT "www.quillstone.example/morvane/"
#define MORVANE_ENHANCED_URL "https://www.quillstone.example/morvane/enhanced.htm"

// The about box shows the bare address; the mail command opens the mailto form.
#define MORVANE_SUPPORT_ADDRESS "support@quillstone.example"
#define MORVANE_SUPPORT_MAILTO "mailto:support@quillstone.example"

// The help topic, asked of the help file named after the executable
// (Morvane.exe -> Morvane.CHM): the page index.htm at the root of morvane.chm.
#define MORVANE_HELP_TOPIC "morvane.chm::/index.htm"
