#pragma once

// Web and mail addresses, for the main dialog's and the about box's link
// buttons.

// Hands `address` to the shell with its default action; a failure is silent.
void OpenAddress(const char* address);
