// Text between a code page and UTF-16 for the Windows calls of the
// platform seam, converted exactly: a byte sequence that is none of the
// page's, or a character the page lacks, refuses the conversion instead of
// leaving a stand-in ('?', U+FFFD) in its place.
#pragma once

#include <windows.h>

#include <string>

// length bytes of text in code page `page` (-1: up to its NUL, which comes
// along) into out; false for a byte sequence that is none of the page's.
inline bool wide_text_from_page(UINT page, const char* text, int length, std::wstring* out) {
    const int n = MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, text, length, nullptr, 0);
    if (n <= 0) return false;
    out->assign((size_t)n, L'\0');
    return MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, text, length, out->data(), n) == n;
}

// length units of UTF-16 (-1: up to the NUL, which comes along) into code
// page `page`; false for a character the page lacks, or a lone surrogate.
inline bool wide_text_to_page(UINT page, const wchar_t* wide, int length, std::string* out) {
    // UTF-8 holds every character but refuses the best-fit flag and the
    // lost-character answer; it still refuses a lone surrogate.
    const bool utf8 = page == CP_UTF8 || (page == CP_ACP && GetACP() == CP_UTF8);
    const DWORD flags = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    BOOL lost = FALSE;
    const int n = WideCharToMultiByte(page, flags, wide, length, nullptr, 0, nullptr, utf8 ? nullptr : &lost);
    if (n <= 0 || lost) return false;
    out->assign((size_t)n, '\0');
    return WideCharToMultiByte(page, flags, wide, length, out->data(), n, nullptr, nullptr) == n;
}
