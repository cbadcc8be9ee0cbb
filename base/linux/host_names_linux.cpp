// Host file names on Linux: names are bytes, and every byte stands for
// itself.
#include "base/platform.h"

int platform_name_char_from_system(const char* text, size_t* length, char* out, size_t size) {
    *length = 1;
    if (size < 2) return -1;
    out[0] = text[0];
    out[1] = 0;
    return 0;
}
