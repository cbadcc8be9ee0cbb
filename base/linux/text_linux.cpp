// Text of the system's code page on Linux: file names are bytes, and no
// code page stands between a text and the file it names, so every text
// stays as it is.
#include <cstring>

#include "base/platform.h"

namespace {

int copy(const char* text, char* out, size_t size) {
    if (!text || !out || !size) return -1;
    const size_t length = strlen(text);
    if (length >= size) return -1;
    memcpy(out, text, length + 1);
    return 0;
}

}  // namespace

int platform_text_from_system(const char* text, char* out, size_t size) { return copy(text, out, size); }

int platform_text_to_system(const char* text, char* out, size_t size) { return copy(text, out, size); }

int platform_text_from_utf8(const char* text, char* out, size_t size) { return copy(text, out, size); }

int platform_text_to_utf8(const char* text, char* out, size_t size) { return copy(text, out, size); }
