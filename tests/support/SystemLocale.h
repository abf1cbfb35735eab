#pragma once

#include <windows.h>

// The ANSI code page of the system's default locale: the code page of a
// program whose manifest names none. GetACP() answers for the calling
// program, which may have chosen UTF-8 in its own manifest. 0 when it
// cannot be told.
inline UINT SystemAnsiCodePage() {
    DWORD codePage = 0;
    ::GetLocaleInfoW(LOCALE_SYSTEM_DEFAULT, LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER,
                     reinterpret_cast<LPWSTR>(&codePage), sizeof codePage / sizeof(WCHAR));
    return codePage;
}
