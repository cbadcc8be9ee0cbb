// Files and the process on Linux: 64-bit offsets through fseeko and ftello,
// and exit codes of 8 bits. Apart from the rest of the seam, so that a
// program that puts its own message box or clock in place of the
// platform's still gets these.
#include <sys/types.h>

#include "base/platform.h"

int platform_file_seek(FILE* f, u64 offset) { return fseeko(f, (off_t)offset, SEEK_SET); }

u64 platform_file_length(FILE* f) {
    if (fseeko(f, 0, SEEK_END) != 0) return 0;
    off_t n = ftello(f);
    return n > 0 ? (u64)n : 0;
}

int platform_exit_code(u32 status) { return status > 255 ? 255 : (int)status; }
