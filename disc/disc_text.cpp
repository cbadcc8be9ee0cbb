// Text helpers of the disc search.
#include "disc/disc_text.h"

#include <cstdarg>
#include <cstring>

#include "base/platform.h"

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

bool disc_line_drop_mark(disc_line& line) {
    if (line.length < DISC_UTF8_MARK_LENGTH || memcmp(line.text, DISC_UTF8_MARK, DISC_UTF8_MARK_LENGTH) != 0)
        return false;
    line.length -= DISC_UTF8_MARK_LENGTH;
    memmove(line.text, line.text + DISC_UTF8_MARK_LENGTH, line.length + 1);  // with the NUL
    return true;
}

bool disc_is_utf8(const char* text, size_t length) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    size_t i = 0;
    while (i < length) {
        const unsigned char c = p[i];
        if (c < 0x80) {
            i++;
            continue;
        }
        // The continuation bytes a lead byte asks for, and the range the
        // first of them must lie in: the narrower ones refuse overlong
        // forms (E0, F0), surrogates (ED) and code points beyond U+10FFFF (F4).
        size_t more;
        unsigned char low = 0x80, high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) more = 1;
        else if (c >= 0xE0 && c <= 0xEF) {
            more = 2;
            if (c == 0xE0) low = 0xA0;
            if (c == 0xED) high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            more = 3;
            if (c == 0xF0) low = 0x90;
            if (c == 0xF4) high = 0x8F;
        } else {
            return false;  // a continuation byte, C0, C1 or F5 and above
        }
        if (length - i <= more) return false;
        if (p[i + 1] < low || p[i + 1] > high) return false;
        for (size_t k = 2; k <= more; k++)
            if (p[i + k] < 0x80 || p[i + k] > 0xBF) return false;
        i += more + 1;
    }
    return true;
}

void disc_line_as_path_text(disc_line& line) {
    if (disc_is_utf8(line.text, line.length) || memchr(line.text, 0, line.length)) return;
    static char converted[DISC_LINE_MAX + 1];
    if (platform_text_from_system(line.text, converted, sizeof converted) != 0) return;
    line.length = strlen(converted);
    memcpy(line.text, converted, line.length + 1);
}

bool disc_read_text_line(FILE* f, disc_line& line, bool first) {
    if (!disc_read_line(f, line)) return false;
    if (first) disc_line_drop_mark(line);
    disc_line_as_path_text(line);
    return true;
}
