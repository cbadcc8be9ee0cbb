// Host file names on Windows: a character of the system's ANSI code page
// in the narrow paths' code page, and whether the file system's names hold
// it apart from every other character. Windows compares names without
// regard to letter case, beyond ASCII too (its file systems upper-case
// both names): of the characters that one upper-case letter stands for,
// only the one that the letter's lower case gives back is kept apart.
#include <windows.h>

#include <cstring>
#include <string>

#include "base/platform.h"
#include "base/win32/system_page.h"
#include "base/win32/wide_text.h"

namespace {

// The bytes that the character at text takes in the code page: a lead byte
// and its trail byte in a double-byte page, the bytes of a sequence in
// UTF-8 (up to the first byte that cannot continue it), else one.
size_t char_length(UINT page, const unsigned char* text) {
    if (page == CP_UTF8) {
        const size_t n = text[0] >= 0xF0 ? 4 : text[0] >= 0xE0 ? 3 : text[0] >= 0xC0 ? 2 : 1;
        for (size_t i = 1; i < n; i++)
            if ((text[i] & 0xC0) != 0x80) return i;
        return n;
    }
    return page && IsDBCSLeadByteEx(page, text[0]) && text[1] ? 2 : 1;
}

// The text in upper or lower case as Windows maps it for every locale;
// empty when it cannot be mapped.
std::wstring mapped(const std::wstring& text, DWORD flag) {
    const int n = LCMapStringEx(LOCALE_NAME_INVARIANT, flag, text.c_str(), (int)text.size(), nullptr, 0, nullptr,
                                nullptr, 0);
    if (n <= 0) return L"";
    std::wstring out((size_t)n, L'\0');
    if (LCMapStringEx(LOCALE_NAME_INVARIANT, flag, text.c_str(), (int)text.size(), out.data(), n, nullptr, nullptr,
                      0) != n)
        return L"";
    return out;
}

}  // namespace

int platform_name_char_from_system(const char* text, size_t* length, char* out, size_t size) {
    // A system without an ANSI code page of its own: the bytes are taken in
    // the narrow paths' page, as platform_text_from_system leaves them.
    const UINT system = system_page_of_locale();
    const UINT page = system ? system : GetACP();
    *length = char_length(page, reinterpret_cast<const unsigned char*>(text));
    const std::string bytes(text, *length);
    std::wstring wide, again;
    std::string back, narrow;
    if (!wide_text_from_page(page, bytes.data(), (int)bytes.size(), &wide) ||
        !wide_text_to_page(page, wide.data(), (int)wide.size(), &back) || back != bytes)
        return -1;
    if (mapped(mapped(wide, LCMAP_UPPERCASE), LCMAP_LOWERCASE) != wide) return -1;
    if (!wide_text_to_page(CP_ACP, wide.data(), (int)wide.size(), &narrow) ||
        !wide_text_from_page(CP_ACP, narrow.data(), (int)narrow.size(), &again) || again != wide)
        return -1;
    if (narrow.size() >= size) return -1;
    memcpy(out, narrow.c_str(), narrow.size() + 1);
    return 0;
}
