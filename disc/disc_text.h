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

// One line of a text file as it is stored, line break included. A line longer
// than the buffer is read to its end, its first bytes kept and marked long.
constexpr size_t DISC_LINE_MAX = 8191;
struct disc_line {
    char text[DISC_LINE_MAX + 1];  // NUL after the kept bytes
    size_t length;                 // kept bytes
    bool overlong;                 // the line had more than DISC_LINE_MAX bytes
    bool has_break;                // the line ended in '\n' (not at the file's end)
};

// The UTF-8 byte order mark that some editors put at the start of a text
// file (Notepad before Windows 10 1903 put it into every UTF-8 file).
constexpr char DISC_UTF8_MARK[] = "\xEF\xBB\xBF";
constexpr size_t DISC_UTF8_MARK_LENGTH = sizeof DISC_UTF8_MARK - 1;
// The mark of UTF-16 little-endian text, which Notepad saves as "Unicode".
constexpr char DISC_UTF16LE_MARK[] = "\xFF\xFE";
constexpr size_t DISC_UTF16LE_MARK_LENGTH = sizeof DISC_UTF16LE_MARK - 1;
// true when the bytes are UTF-8 as Windows checks it (MB_ERR_INVALID_CHARS):
// no sequence cut short, overlong, standing for a surrogate or beyond
// U+10FFFF, and no byte that begins no sequence.
bool disc_is_utf8(const char* text, size_t length);

// How a .cue sheet or grundholt.ini is stored, as the mark at its start
// tells; the mark belongs to the file, not to its first line.
enum disc_text_encoding {
    DISC_TEXT_PLAIN,    // no mark: each line UTF-8 or in the system's ANSI code page
    DISC_TEXT_UTF8,     // the UTF-8 mark, then lines as without it
    DISC_TEXT_UTF16LE,  // the UTF-16 LE mark, then 16-bit units, low byte first
};
// A text file being read line by line, its mark read.
struct disc_text_file {
    FILE* f;
    disc_text_encoding encoding;
    unsigned char ahead[3];  // bytes read after the start that were no mark
    size_t ahead_count, ahead_next;
};
// Reads the mark at the start of f (opened "rb", at its start).
void disc_text_begin(disc_text_file& t, FILE* f);
// The next line as stored, false at the end of the file: the bytes of a
// plain or UTF-8 line, or the units of a UTF-16 line up to
// and including the unit '\n', two bytes each. A last byte of a UTF-16 file
// that makes no whole unit is no text and is dropped; a UTF-16 line keeps
// at most DISC_LINE_MAX - 1 bytes, whole units.
bool disc_text_read_stored(disc_text_file& t, disc_line& line);
// The UTF-16 LE units of a stored line as UTF-8 (the line's flags kept; a
// line whose UTF-8 passes DISC_LINE_MAX bytes is marked long). A surrogate
// that has no partner is no character: it becomes a NUL, which no path
// holds, so that the line names no file.
void disc_line_from_utf16(const disc_line& stored, disc_line& out);
// UTF-8 text (length bytes) as UTF-16 LE units into out (size bytes) with
// their byte count in *out_length: false when the text is not UTF-8
// (disc_is_utf8) or its units do not fit.
bool disc_utf16_from_utf8(const char* text, size_t length, char* out, size_t size, size_t* out_length);

// A line of a .cue sheet or grundholt.ini as the narrow path calls may read
// the names in it: one reading, or two where its bytes may mean either.
struct disc_text_line {
    disc_line text;   // the likelier reading
    disc_line other;  // the other reading, when has_other
    bool has_other;
};
// The readings of a line (unicode: the line is UTF-8 decoded from UTF-16):
//  - a line of UTF-16 is Unicode: its one reading is its text in the narrow
//    paths' code page (platform_text_from_utf8);
//  - a line that is UTF-8 is read as UTF-8 first, and in the system's ANSI
//    code page (platform_text_from_system) as the other reading where that
//    gives other text: the bytes of an ANSI name can happen to be UTF-8
//    ("CAF\xC9\x96X" in code page 1252). Where the UTF-8 text has no place
//    in the narrow paths' code page, the ANSI reading is the only one;
//  - a line that is not UTF-8 was written in the system's ANSI code page
//    (Windows tools write .cue sheets in it, and earlier builds of these
//    programs wrote the disc= entry in it): that is its one reading.
// A reading that does not convert, or whose conversion would not fit,
// leaves the line as it is; a line that holds a NUL stays as it is.
void disc_line_readings(const disc_line& line, bool unicode, disc_text_line& out);
// The next line of a .cue sheet or grundholt.ini read with
// disc_text_read_stored, decoded from UTF-16 where the file is, with its
// readings. false at the end of the file.
bool disc_text_read_line(disc_text_file& t, disc_text_line& line);
// 1 when the path names something there (platform_file_kind_of), else 0:
// the test of a reading's name before the other reading is tried.
int disc_path_names_file(const char* path);
