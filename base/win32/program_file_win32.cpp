// The Windows build's program file and folder creation (the folder's path
// read as the other file calls of the seam read it: wide_path.h).
#include <windows.h>

#include <vector>

#include "base/platform.h"
#include "base/win32/wide_path.h"

size_t platform_program_file(char* out, size_t size) {
    if (size == 0) return 0;
    out[0] = 0;
    // The wide name, converted into the narrow paths' code page as the A
    // calls convert it (a character that a code page other than UTF-8
    // lacks becomes '?', as there). Not GetModuleFileNameA: under UTF-8 it
    // cuts a name too long for the buffer before the first character that
    // does not fit whole, and may then answer a length below the buffer's
    // size, so that the cut name reads as whole (wine answered 510 for a
    // name of 565 bytes and a buffer of 512).
    std::vector<wchar_t> wide(32768);  // the longest path Windows has
    DWORD n = GetModuleFileNameW(nullptr, wide.data(), (DWORD)wide.size());
    if (n == 0 || n >= wide.size()) return 0;
    int length = WideCharToMultiByte(CP_ACP, 0, wide.data(), (int)n, nullptr, 0, nullptr, nullptr);
    if (length <= 0) return 0;
    if ((size_t)length >= size) return size;  // does not fit
    WideCharToMultiByte(CP_ACP, 0, wide.data(), (int)n, out, length, nullptr, nullptr);
    out[length] = 0;
    return (size_t)length;
}

int platform_make_dir(const char* path) {
    std::wstring wide;
    if (!wide_path(path, &wide)) return -1;
    if (CreateDirectoryW(wide.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS) return 0;
    return -1;
}
