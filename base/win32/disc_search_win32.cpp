// Disc search services of the Windows build: FindFirstFileA and
// FindNextFileA for the folder listing, MoveFileExA for replacing a file,
// GetOpenFileNameA for the dialog and MessageBoxA for the Retry box.
#include <windows.h>
#include <commdlg.h>

#include <cstring>

#include "base/platform.h"

struct platform_find {
    HANDLE handle;
    WIN32_FIND_DATAA data;
};

namespace {

// The current result if it fits, else the next one that does.
bool take_fitting(platform_find* find, char* name, size_t size, bool advance) {
    for (;;) {
        if (advance && !FindNextFileA(find->handle, &find->data)) return false;
        advance = true;
        size_t n = strnlen(find->data.cFileName, MAX_PATH);
        if (n < size && n < MAX_PATH) {
            memcpy(name, find->data.cFileName, n + 1);
            return true;
        }
    }
}

}  // namespace

platform_find* platform_find_first(const char* pattern, char* name, size_t size) {
    if (!pattern || !name || !size) return nullptr;
    platform_find* find = new platform_find{};
    find->handle = FindFirstFileA(pattern, &find->data);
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
    return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) ? 0 : -1;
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
