// A narrow path of the platform seam as the wide file calls take it. The
// narrow path is text of the code page that fopen and the A calls read
// (UTF-8 under the programs' manifest), converted exactly. The plain
// calls take a path of fewer than MAX_PATH (260) UTF-16 units, and a
// folder to create one of 12 fewer (room for a name of 8.3 characters in
// it), counted on the full path: a relative one is read from the current
// folder, which may itself be nearly MAX_PATH long. A longer path is given
// in the \\?\ form, which Windows takes up to 32,767 units: made absolute,
// with '\' separators and no "." or ".." parts, as the plain calls would
// have read it. (wine takes long plain paths in the wide calls too;
// Windows does not.)
#pragma once

#include <windows.h>

#include <string>

#include "base/win32/wide_text.h"

// The units from which a path takes the \\?\ form.
constexpr size_t WIDE_PATH_LONG_FROM = MAX_PATH - 12;

// The path's \\?\ form: the full path as GetFullPathNameW reads it, then
// "\\?\" before a drive's path and "\\?\UNC\" in place of the "\\" of a
// share's; a device ("\\.\") or a path already in that form stays as it is.
// False when the path cannot be read.
inline bool wide_path_long_form(const std::wstring& path, std::wstring* out) {
    DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
    if (n == 0) return false;
    std::wstring full(n, L'\0');
    DWORD written = GetFullPathNameW(path.c_str(), n, full.data(), nullptr);
    if (written == 0 || written >= n) return false;
    full.resize(written);
    if (full.compare(0, 4, L"\\\\?\\") == 0 || full.compare(0, 4, L"\\\\.\\") == 0)
        *out = full;
    else if (full.compare(0, 2, L"\\\\") == 0)
        *out = L"\\\\?\\UNC\\" + full.substr(2);
    else
        *out = L"\\\\?\\" + full;
    return true;
}

// The NUL-ended narrow path as the wide calls take it, into out (without
// the NUL): as it stands while both it and its full path are shorter than
// WIDE_PATH_LONG_FROM units, else in the \\?\ form. False for a null path
// or a byte sequence that is none of the code page's (a path that names no
// file).
inline bool wide_path(const char* path, std::wstring* out) {
    if (!path || !wide_text_from_page(CP_ACP, path, -1, out)) return false;
    out->pop_back();  // the NUL that came along
    if (out->size() < WIDE_PATH_LONG_FROM) {
        // The units of the full path and its NUL; 0 when it cannot be read.
        const DWORD full = GetFullPathNameW(out->c_str(), 0, nullptr, nullptr);
        if (full == 0 || full - 1 < WIDE_PATH_LONG_FROM) return true;
    }
    std::wstring plain = *out;
    return wide_path_long_form(plain, out);
}
