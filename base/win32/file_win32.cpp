// Files and the process on Windows: 64-bit offsets through _fseeki64 and
// _ftelli64, exit codes of 32 bits, and the opening, removal, kind and
// identity of a host file through the wide calls, with the path read in the
// code page that fopen reads (wide_path.h: long paths in the \\?\ form).
// Apart from the rest of the seam, so that a program that puts its own
// message box or clock in place of the platform's still gets these.
#include <windows.h>

#include <cstdio>
#include <string>

#include "base/platform.h"
#include "base/win32/wide_path.h"

namespace {

// What the file system says of the file or folder at path, following
// links: a handle that may only ask (no read or write access, every kind of
// sharing), so that a file another program holds open can be asked about.
bool file_information(const char* path, BY_HANDLE_FILE_INFORMATION* info, DWORD* type) {
    std::wstring wide;
    if (!wide_path(path, &wide)) return false;
    HANDLE h = CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);  // the flag lets a folder open too
    if (h == INVALID_HANDLE_VALUE) return false;
    *type = GetFileType(h);
    const bool ok = GetFileInformationByHandle(h, info) != 0;
    CloseHandle(h);
    return ok;
}

}  // namespace

int platform_file_seek(FILE* f, u64 offset) { return _fseeki64(f, (__int64)offset, SEEK_SET); }

u64 platform_file_length(FILE* f) {
    if (_fseeki64(f, 0, SEEK_END) != 0) return 0;
    __int64 n = _ftelli64(f);
    return n > 0 ? (u64)n : 0;
}

int platform_exit_code(u32 status) { return (int)status; }

FILE* platform_file_open(const char* path, const char* mode) {
    std::wstring wide, wide_mode;
    if (!wide_path(path, &wide) || !mode || !wide_text_from_page(CP_ACP, mode, -1, &wide_mode)) return nullptr;
    return _wfopen(wide.c_str(), wide_mode.c_str());
}

int platform_remove_file(const char* path) {
    std::wstring wide;
    return wide_path(path, &wide) && DeleteFileW(wide.c_str()) ? 0 : -1;
}

platform_file_kind platform_file_kind_of(const char* path, u64* size) {
    if (size) *size = 0;
    BY_HANDLE_FILE_INFORMATION info;
    DWORD type = FILE_TYPE_UNKNOWN;
    // A device name ("NUL", "CON") opens as a character device; it holds no file.
    if (!file_information(path, &info, &type)) return PLATFORM_FILE_NONE;
    if (type != FILE_TYPE_DISK || (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)))
        return PLATFORM_FILE_OTHER;
    if (size) *size = ((u64)info.nFileSizeHigh << 32) | info.nFileSizeLow;
    return PLATFORM_FILE_REGULAR;
}

int platform_same_file(const char* a, const char* b) {
    BY_HANDLE_FILE_INFORMATION ia, ib;
    DWORD ta, tb;
    if (!file_information(a, &ia, &ta) || !file_information(b, &ib, &tb)) return 0;
    return ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber && ia.nFileIndexHigh == ib.nFileIndexHigh &&
                   ia.nFileIndexLow == ib.nFileIndexLow
               ? 1
               : 0;
}
