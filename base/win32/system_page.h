// The system's ANSI code page on Windows: the one programs without the
// UTF-8 manifest get (GetACP answers 65001 under it), asked of the system's
// locale.
#pragma once

#include <windows.h>

// 0 when it cannot be asked, or the system's locale has none (a locale of
// Unicode alone).
inline UINT system_page_of_locale() {
    DWORD page = 0;
    if (!GetLocaleInfoW(LOCALE_SYSTEM_DEFAULT, LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER,
                        reinterpret_cast<LPWSTR>(&page), sizeof page / sizeof(WCHAR)))
        return 0;
    return page;
}
