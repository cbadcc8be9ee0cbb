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

namespace {

int next_byte(disc_text_file& t) {
    if (t.ahead_next < t.ahead_count) return t.ahead[t.ahead_next++];
    return getc(t.f);
}

// One line of bytes up to and including '\n'; false at the end.
bool read_bytes_line(disc_text_file& t, disc_line& line) {
    line.length = 0;
    line.overlong = false;
    line.has_break = false;
    int c;
    bool any = false;
    while ((c = next_byte(t)) != EOF) {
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

// One line of UTF-16 LE units up to and including the unit '\n'.
bool read_units_line(disc_text_file& t, disc_line& line) {
    line.length = 0;
    line.overlong = false;
    line.has_break = false;
    bool any = false;
    int low;
    while ((low = next_byte(t)) != EOF) {
        any = true;
        const int high = next_byte(t);
        if (high == EOF) break;  // half a unit at the file's end: no text
        if (line.length + 2 < DISC_LINE_MAX) {
            line.text[line.length++] = (char)low;
            line.text[line.length++] = (char)high;
        } else {
            line.overlong = true;
        }
        if (low == '\n' && high == 0) {
            line.has_break = true;
            break;
        }
    }
    line.text[line.length] = 0;
    return any;
}

unsigned unit_at(const disc_line& line, size_t i) {
    return (unsigned char)line.text[i] | (unsigned)(unsigned char)line.text[i + 1] << 8;
}

// Appends code point c as UTF-8; false when it does not fit.
bool put_utf8(disc_line& out, unsigned c) {
    unsigned char bytes[4];
    size_t n;
    if (c < 0x80) {
        bytes[0] = (unsigned char)c;
        n = 1;
    } else if (c < 0x800) {
        bytes[0] = (unsigned char)(0xC0 | c >> 6);
        bytes[1] = (unsigned char)(0x80 | (c & 0x3F));
        n = 2;
    } else if (c < 0x10000) {
        bytes[0] = (unsigned char)(0xE0 | c >> 12);
        bytes[1] = (unsigned char)(0x80 | (c >> 6 & 0x3F));
        bytes[2] = (unsigned char)(0x80 | (c & 0x3F));
        n = 3;
    } else {
        bytes[0] = (unsigned char)(0xF0 | c >> 18);
        bytes[1] = (unsigned char)(0x80 | (c >> 12 & 0x3F));
        bytes[2] = (unsigned char)(0x80 | (c >> 6 & 0x3F));
        bytes[3] = (unsigned char)(0x80 | (c & 0x3F));
        n = 4;
    }
    if (out.length + n > DISC_LINE_MAX) return false;
    memcpy(out.text + out.length, bytes, n);
    out.length += n;
    return true;
}

void copy_line(const disc_line& from, disc_line& to) {
    memcpy(to.text, from.text, from.length + 1);  // with the NUL
    to.length = from.length;
    to.overlong = from.overlong;
    to.has_break = from.has_break;
}

// The line's text through a conversion of the platform seam into out:
// true when it converted; out is the line as it is otherwise.
bool converted(int (*convert)(const char*, char*, size_t), const disc_line& line, disc_line& out) {
    copy_line(line, out);
    static char text[DISC_LINE_MAX + 1];
    if (convert(line.text, text, sizeof text) != 0) return false;
    out.length = strlen(text);
    memcpy(out.text, text, out.length + 1);
    return true;
}

}  // namespace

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

void disc_text_begin(disc_text_file& t, FILE* f) {
    t.f = f;
    t.encoding = DISC_TEXT_PLAIN;
    t.ahead_count = t.ahead_next = 0;
    // Only as many bytes as the marks need are read ahead, one at a time,
    // so that a byte that is no mark's is given back as text.
    int c;
    while (t.ahead_count < DISC_UTF8_MARK_LENGTH && (c = getc(f)) != EOF) {
        t.ahead[t.ahead_count++] = (unsigned char)c;
        const bool utf8 = memcmp(t.ahead, DISC_UTF8_MARK, t.ahead_count) == 0;
        const bool utf16 =
            t.ahead_count <= DISC_UTF16LE_MARK_LENGTH && memcmp(t.ahead, DISC_UTF16LE_MARK, t.ahead_count) == 0;
        if (utf16 && t.ahead_count == DISC_UTF16LE_MARK_LENGTH) t.encoding = DISC_TEXT_UTF16LE;
        if (utf8 && t.ahead_count == DISC_UTF8_MARK_LENGTH) t.encoding = DISC_TEXT_UTF8;
        if (t.encoding != DISC_TEXT_PLAIN) {
            t.ahead_count = 0;
            return;
        }
        if (!utf8 && !utf16) return;
    }
}

bool disc_text_read_stored(disc_text_file& t, disc_line& line) {
    return t.encoding == DISC_TEXT_UTF16LE ? read_units_line(t, line) : read_bytes_line(t, line);
}

void disc_line_from_utf16(const disc_line& stored, disc_line& out) {
    out.length = 0;
    out.overlong = stored.overlong;
    out.has_break = stored.has_break;
    const size_t units_end = stored.length & ~(size_t)1;
    for (size_t i = 0; i < units_end; i += 2) {
        unsigned c = unit_at(stored, i);
        if (c >= 0xD800 && c <= 0xDBFF && i + 2 < units_end && unit_at(stored, i + 2) >= 0xDC00 &&
            unit_at(stored, i + 2) <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (unit_at(stored, i + 2) - 0xDC00);
            i += 2;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0;  // a surrogate without its partner
        }
        if (!put_utf8(out, c)) {
            out.overlong = true;
            break;
        }
    }
    out.text[out.length] = 0;
}

bool disc_utf16_from_utf8(const char* text, size_t length, char* out, size_t size, size_t* out_length) {
    if (!disc_is_utf8(text, length)) return false;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    size_t n = 0;
    auto put = [&](unsigned unit) {
        if (n + 2 > size) return false;
        out[n++] = (char)(unit & 0xFF);
        out[n++] = (char)(unit >> 8);
        return true;
    };
    for (size_t i = 0; i < length;) {
        // Valid UTF-8: the lead byte tells the length, the rest add 6 bits each.
        unsigned c = p[i];
        size_t more = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        if (more) c &= 0x3F >> more;
        for (size_t k = 1; k <= more; k++) c = c << 6 | (p[i + k] & 0x3F);
        i += more + 1;
        const bool fits = c < 0x10000 ? put(c) : put(0xD800 + ((c - 0x10000) >> 10)) && put(0xDC00 + (c & 0x3FF));
        if (!fits) return false;
    }
    *out_length = n;
    return true;
}

void disc_line_readings(const disc_line& line, bool unicode, disc_text_line& out) {
    out.has_other = false;
    if (memchr(line.text, 0, line.length)) {
        copy_line(line, out.text);
        return;
    }
    const bool utf8 = unicode || disc_is_utf8(line.text, line.length);
    if (utf8 && converted(platform_text_from_utf8, line, out.text)) {
        if (unicode) return;
        out.has_other =
            converted(platform_text_from_system, line, out.other) &&
            (out.other.length != out.text.length || memcmp(out.other.text, out.text.text, out.text.length) != 0);
        return;
    }
    if (!unicode) converted(platform_text_from_system, line, out.text);
}

bool disc_text_read_line(disc_text_file& t, disc_text_line& line) {
    static disc_line stored, decoded;
    if (!disc_text_read_stored(t, stored)) return false;
    if (t.encoding == DISC_TEXT_UTF16LE) {
        disc_line_from_utf16(stored, decoded);
        disc_line_readings(decoded, true, line);
    } else {
        disc_line_readings(stored, false, line);
    }
    return true;
}

int disc_path_names_file(const char* path) { return platform_file_kind_of(path, nullptr) != PLATFORM_FILE_NONE; }
