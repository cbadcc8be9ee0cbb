// Files and the process on Windows: 64-bit offsets through _fseeki64 and
// _ftelli64, and exit codes of 32 bits. Apart from the rest of the seam, so
// that a program that puts its own message box or clock in place of the
// platform's still gets these.
#include <cstdio>

#include "base/platform.h"

int platform_file_seek(FILE* f, u64 offset) { return _fseeki64(f, (__int64)offset, SEEK_SET); }

u64 platform_file_length(FILE* f) {
    if (_fseeki64(f, 0, SEEK_END) != 0) return 0;
    __int64 n = _ftelli64(f);
    return n > 0 ? (u64)n : 0;
}

int platform_exit_code(u32 status) { return (int)status; }
