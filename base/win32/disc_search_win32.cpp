// Disc search services of the Windows build: FindFirstFileW and
// FindNextFileW for the folder listing, MoveFileExW for replacing a file
// (both with the paths of wide_path.h), GetOpenFileNameA for the dialog and
// MessageBoxA for the Retry box.
//
// The listing takes the wide calls, with the pattern and the names
// converted in the code page the A calls use: the A calls' find data holds
// MAX_PATH bytes of a name, and a name of 255 UTF-16 units takes up to 765
// bytes in UTF-8.
#include <windows.h>
#include <commdlg.h>

#include <cstring>
#include <string>

#include "base/platform.h"
#include "base/win32/wide_path.h"
#include "base/win32/wide_text.h"

struct platform_find {
    HANDLE handle;
    WIN32_FIND_DATAW data;
};

namespace {

// The name in the code page of the narrow paths, into name (size bytes):
// false when it does not fit, or holds a character that code page lacks
// (the A calls would give a '?' in its place: a name that opens no file).
bool narrow_name(const wchar_t* wide, char* name, size_t size) {
    std::string narrow;  // with its NUL
    if (!wide_text_to_page(CP_ACP, wide, -1, &narrow) || narrow.size() > size) return false;
    memcpy(name, narrow.data(), narrow.size());
    return true;
}

// The current result if it fits, else the next one that does.
bool take_fitting(platform_find* find, char* name, size_t size, bool advance) {
    for (;;) {
        if (advance && !FindNextFileW(find->handle, &find->data)) return false;
        advance = true;
        if (narrow_name(find->data.cFileName, name, size)) return true;
    }
}

}  // namespace

platform_find* platform_find_first(const char* pattern, char* name, size_t size) {
    if (!pattern || !name || !size) return nullptr;
    std::wstring wide;
    if (!wide_path(pattern, &wide)) return nullptr;
    platform_find* find = new platform_find{};
    find->handle = FindFirstFileW(wide.c_str(), &find->data);
    if (find->handle == INVALID_HANDLE_VALUE) {
        delete find;
        return nullptr;
    }
    if (take_fitting(find, name, size, false)) return find;
    platform_find_close(find);
    return nullptr;
}

int platform_find_next(platform_find* find, char* name, size_t size) {
    return find && name && size && take_fitting(find, name, size, true) ? 1 : 0;
}

void platform_find_close(platform_find* find) {
    if (!find) return;
    FindClose(find->handle);
    delete find;
}

int platform_replace_file(const char* from, const char* to) {
    std::wstring wide_from, wide_to;
    if (!wide_path(from, &wide_from) || !wide_path(to, &wide_to)) return -1;
    return MoveFileExW(wide_from.c_str(), wide_to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ? 0
                                                                                                                : -1;
}

int platform_open_file_dialog(const char* title, const char* filters, char* path, size_t size) {
    if (!path || !size) return -1;
    path[0] = 0;
    OPENFILENAMEA ofn;
    memset(&ofn, 0, sizeof ofn);
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = nullptr;
    ofn.lpstrFilter = filters;
    ofn.nFilterIndex = 1;
    ofn.lpstrFile = path;
    ofn.nMaxFile = (DWORD)size;
    ofn.lpstrTitle = title;
    ofn.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (!GetOpenFileNameA(&ofn)) {
        path[0] = 0;
        return -1;
    }
    return 0;
}

int platform_retry_box(const char* text, const char* title) {
    return MessageBoxA(nullptr, text, title, MB_ICONWARNING | MB_RETRYCANCEL) == IDRETRY ? 1 : 0;
}
