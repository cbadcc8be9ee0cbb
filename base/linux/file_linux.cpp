// Files and the process on Linux: 64-bit offsets through fseeko and ftello,
// exit codes of 8 bits, and the opening, removal, kind and identity of a
// host file through fopen, unlink and stat. Apart from the rest of the seam, so that a
// program that puts its own message box or clock in place of the
// platform's still gets these.
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include "base/platform.h"

int platform_file_seek(FILE* f, u64 offset) { return fseeko(f, (off_t)offset, SEEK_SET); }

u64 platform_file_length(FILE* f) {
    if (fseeko(f, 0, SEEK_END) != 0) return 0;
    off_t n = ftello(f);
    return n > 0 ? (u64)n : 0;
}

int platform_exit_code(u32 status) { return status > 255 ? 255 : (int)status; }

FILE* platform_file_open(const char* path, const char* mode) { return path && mode ? fopen(path, mode) : nullptr; }

int platform_remove_file(const char* path) { return path && unlink(path) == 0 ? 0 : -1; }

platform_file_kind platform_file_kind_of(const char* path, u64* size) {
    if (size) *size = 0;
    struct stat st;
    if (!path || stat(path, &st) != 0) return PLATFORM_FILE_NONE;
    if (!S_ISREG(st.st_mode)) return PLATFORM_FILE_OTHER;
    if (size) *size = st.st_size > 0 ? (u64)st.st_size : 0;
    return PLATFORM_FILE_REGULAR;
}

int platform_same_file(const char* a, const char* b) {
    struct stat sa, sb;
    if (!a || !b || stat(a, &sa) != 0 || stat(b, &sb) != 0) return 0;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino ? 1 : 0;
}
