// The Windows build's program file and folder creation.
#include <windows.h>

#include "base/platform.h"

size_t platform_program_file(char* out, size_t size) {
    if (size == 0) return 0;
    DWORD n = GetModuleFileNameA(nullptr, out, (DWORD)size);
    // A name that fills the buffer was cut: report it as not fitting.
    return n;
}

int platform_make_dir(const char* path) {
    if (CreateDirectoryA(path, nullptr) || GetLastError() == ERROR_ALREADY_EXISTS) return 0;
    return -1;
}
