// The Linux build's program file and folder creation.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/platform.h"

size_t platform_program_file(char* out, size_t size) {
    if (size == 0) return 0;
    ssize_t n = readlink("/proc/self/exe", out, size);
    if (n <= 0) return 0;
    if ((size_t)n >= size) {
        out[size - 1] = 0;
        return size;  // did not fit
    }
    out[n] = 0;
    return (size_t)n;
}

int platform_make_dir(const char* path) {
    if (mkdir(path, 0777) == 0 || errno == EEXIST) return 0;
    return -1;
}
