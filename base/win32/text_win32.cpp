// Text of the system's ANSI code page, and of UTF-8, on Windows. Under the programs'
// manifest GetACP answers 65001 (UTF-8), so the system's own ANSI code page,
// the one programs without the manifest get, is asked of the system's
// locale; MultiByteToWideChar and WideCharToMultiByte convert through
// UTF-16, refusing what a page lacks instead of putting a stand-in there.
#include <windows.h>

#include <climits>
#include <cstring>
#include <string>

#include "base/platform.h"
#include "base/win32/system_page.h"
#include "base/win32/wide_text.h"

namespace {

// The text in code page from into code page to; false when a byte
// sequence is none of from's or a character has no place in to.
bool convert(UINT from, UINT to, const std::string& text, std::string* out) {
    if (text.size() > INT_MAX / 4) return false;
    std::wstring wide;
    return wide_text_from_page(from, text.data(), (int)text.size(), &wide) &&
           wide_text_to_page(to, wide.data(), (int)wide.size(), out);
}

bool ascii(const char* text) {
    for (; *text; text++)
        if ((unsigned char)*text >= 0x80) return false;
    return true;
}

// The text from code page from into code page to, exactly: the result
// must convert back to the same bytes. A page of 0 (none) converts nothing.
int convert_exactly(UINT from, UINT to, const char* text, char* out, size_t size) {
    const std::string given(text);
    std::string converted = given;
    if (from && to && from != to) {
        std::string back;
        if (!convert(from, to, given, &converted) || !convert(to, from, converted, &back) || back != given) return -1;
    }
    if (converted.size() >= size) return -1;
    memcpy(out, converted.c_str(), converted.size() + 1);
    return 0;
}

}  // namespace

// ASCII is the same in every ANSI code page: the pages are asked only
// for text beyond it.
int platform_text_from_system(const char* text, char* out, size_t size) {
    if (!text || !out || !size) return -1;
    if (ascii(text)) return convert_exactly(0, 0, text, out, size);
    return convert_exactly(system_page_of_locale(), GetACP(), text, out, size);
}

int platform_text_to_system(const char* text, char* out, size_t size) {
    if (!text || !out || !size) return -1;
    if (ascii(text)) return convert_exactly(0, 0, text, out, size);
    return convert_exactly(GetACP(), system_page_of_locale(), text, out, size);
}

// The narrow paths' code page is GetACP's: 65001 under the manifest, where
// convert_exactly keeps the text as it is.
int platform_text_from_utf8(const char* text, char* out, size_t size) {
    if (!text || !out || !size) return -1;
    if (ascii(text)) return convert_exactly(0, 0, text, out, size);
    return convert_exactly(CP_UTF8, GetACP(), text, out, size);
}

int platform_text_to_utf8(const char* text, char* out, size_t size) {
    if (!text || !out || !size) return -1;
    if (ascii(text)) return convert_exactly(0, 0, text, out, size);
    return convert_exactly(GetACP(), CP_UTF8, text, out, size);
}
