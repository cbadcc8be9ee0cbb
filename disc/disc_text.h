// Text helpers of the disc search: ASCII case rules, path formatting that
// refuses to cut, and whole-line reading of small text files (.cue sheets
// and grundholt.ini) with their byte order mark and code page.
#pragma once

#include <cstddef>
#include <cstdio>

char disc_lower(char c);
// 1 when a and b are equal ignoring ASCII case.
int disc_equal_ci(const char* a, const char* b);
// 1 when the first n bytes of text equal prefix (n bytes) ignoring ASCII case.
int disc_prefix_ci(const char* text, const char* prefix, size_t n);
// snprintf into out; -1 (and an empty out) when the text does not fit.
int disc_format(char* out, size_t size, const char* format, ...) __attribute__((format(printf, 3, 4)));

// One line of a text file as it stands, line break included. A line longer
// than the buffer is read to its end, its first bytes kept and marked long.
constexpr size_t DISC_LINE_MAX = 8191;
struct disc_line {
    char text[DISC_LINE_MAX + 1];  // NUL after the kept bytes
    size_t length;                 // kept bytes
    bool overlong;                 // the line had more than DISC_LINE_MAX bytes
    bool has_break;                // the line ended in '\n' (not at the file's end)
};
// false at the end of the file.
bool disc_read_line(FILE* f, disc_line& line);

// The UTF-8 byte order mark that some editors put at the start of a text
// file (Notepad before Windows 10 1903 put it into every UTF-8 file).
constexpr char DISC_UTF8_MARK[] = "\xEF\xBB\xBF";
constexpr size_t DISC_UTF8_MARK_LENGTH = sizeof DISC_UTF8_MARK - 1;
// Drops a byte order mark from the start of the line, a file's first:
// true when the line had one.
bool disc_line_drop_mark(disc_line& line);
// true when the bytes are UTF-8 as Windows checks it (MB_ERR_INVALID_CHARS):
// no sequence cut short, overlong, standing for a surrogate or beyond
// U+10FFFF, and no byte that begins no sequence.
bool disc_is_utf8(const char* text, size_t length);
// Makes a line of a .cue sheet or of grundholt.ini read as the narrow path
// calls read the names in it. A line that is not UTF-8 was written in the
// system's ANSI code page (Windows tools write .cue sheets in it, and
// earlier builds of these programs wrote the disc= entry in it): it is
// converted (platform_text_from_system). A line that does not convert, whose
// conversion would not fit, or that holds a NUL stays as it is.
void disc_line_as_path_text(disc_line& line);
// The next line of a .cue sheet or grundholt.ini as its names are to be
// read: disc_read_line, the mark dropped from the file's first line (first
// is true for it), then disc_line_as_path_text. false at the end of the
// file.
bool disc_read_text_line(FILE* f, disc_line& line, bool first);
