// Text helpers of the disc search.
#include "disc/disc_text.h"

#include <cstdarg>

char disc_lower(char c) { return ('A' <= c && c <= 'Z') ? (char)(c + ('a' - 'A')) : c; }

int disc_equal_ci(const char* a, const char* b) {
    for (; *a && disc_lower(*a) == disc_lower(*b); a++, b++) {}
    return disc_lower(*a) == disc_lower(*b);
}

int disc_prefix_ci(const char* text, const char* prefix, size_t n) {
    for (size_t i = 0; i < n; i++)
        if (!text[i] || disc_lower(text[i]) != disc_lower(prefix[i])) return 0;
    return 1;
}

int disc_format(char* out, size_t size, const char* format, ...) {
    if (!size) return -1;
    va_list args;
    va_start(args, format);
    int n = vsnprintf(out, size, format, args);
    va_end(args);
    if (n < 0 || (size_t)n >= size) {
        out[0] = 0;
        return -1;
    }
    return 0;
}

bool disc_read_line(FILE* f, disc_line& line) {
    line.length = 0;
    line.overlong = false;
    line.has_break = false;
    int c;
    bool any = false;
    while ((c = getc(f)) != EOF) {
        any = true;
        if (line.length < DISC_LINE_MAX) line.text[line.length++] = (char)c;
        else line.overlong = true;
        if (c == '\n') {
            line.has_break = true;
            break;
        }
    }
    line.text[line.length] = 0;
    return any;
}
