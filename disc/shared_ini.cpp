// The disc= entry of grundholt.ini in the program's folder, which both
// builds read and write. The file may begin with a UTF-8 byte order mark,
// be UTF-16 with its mark (Notepad's "Unicode"), and its lines may be in
// the system's ANSI code page, in which earlier builds wrote the entry. The
// file is rewritten in the encoding it was read in; without a mark the
// entry is in the narrow paths' code page (UTF-8 under the Windows
// programs' manifest), as earlier builds wrote it.
#include <cerrno>
#include <cstring>

#include "base/platform.h"
#include "core/core.h"
#include "disc/disc.h"
#include "disc/disc_text.h"

namespace {

constexpr size_t KEPT_MAX = 8192;  // the kept lines stay below this many bytes

int ini_path(char* out, size_t size) {
    return disc_format(out, size, "%s%c%s", program_dir, PLATFORM_PATH_SEPARATOR, "grundholt.ini");
}

const char* skip_blanks(const char* p) {
    while (*p == ' ' || *p == '\t') p++;
    return p;
}

// A line that begins, after blanks and tabs, with "disc" in any case: the
// rewrite drops all of them.
bool begins_with_disc(const disc_line& line) {
    return disc_prefix_ci(skip_blanks(line.text), "disc", 4);
}

// The value of a disc entry: 1 with [*value, *value + *length), or 0 when
// the line is no entry (no '=' after the key, or an empty value).
int entry_value(const disc_line& line, const char** value, size_t* length) {
    const char* p = skip_blanks(line.text);
    if (!disc_prefix_ci(p, "disc", 4)) return 0;
    p = skip_blanks(p + 4);
    if (*p != '=') return 0;
    p++;
    while (*p == ' ' || *p == '\t' || *p == '"') p++;
    const char* end = line.text + line.length;
    while (end > p && (end[-1] == ' ' || end[-1] == '\t' || end[-1] == '\r' || end[-1] == '\n' || end[-1] == '"'))
        end--;
    if (end == p) return 0;
    *value = p;
    *length = (size_t)(end - p);
    return 1;
}

// The path of a disc entry into out: 1, 0 when the entry cannot be a path
// (too long, or a NUL in it), -1 when the line is no entry.
int entry_path(const disc_line& line, char* out, size_t out_size) {
    const char* value;
    size_t length;
    if (!entry_value(line, &value, &length)) return -1;
    if (line.overlong || memchr(value, 0, length)) return 0;
    bool absolute = (length > 1 && value[1] == ':') || value[0] == '\\' || value[0] == '/';
    int fits = absolute ? disc_format(out, out_size, "%.*s", (int)length, value)
                        : disc_format(out, out_size, "%s%c%.*s", program_dir, PLATFORM_PATH_SEPARATOR, (int)length,
                                      value);
    return fits == 0 ? 1 : 0;
}

}  // namespace

int shared_ini_read_disc(char* out, size_t out_size) {
    if (!out || !out_size) return -1;
    out[0] = 0;
    char path[PLATFORM_PATH_BYTES];
    if (ini_path(path, sizeof path) != 0) return -1;
    FILE* f = platform_file_open(path, "rb");
    if (!f) return -1;
    disc_text_file t;
    disc_text_begin(t, f);
    static disc_text_line line;
    // The last entry wins, so every entry replaces the one before, also one
    // that is too long to use: an earlier entry is never taken in its place.
    int found = 0;
    bool usable = false;
    while (disc_text_read_line(t, line)) {
        const int entry = entry_path(line.text, out, out_size);
        if (entry < 0) continue;
        found = 1;
        usable = entry == 1;
        // Where the entry as first read names nothing there, the other
        // reading of its bytes, when it names a file.
        if (line.has_other && (!usable || !disc_path_names_file(out))) {
            static char other[PLATFORM_PATH_BYTES];
            if (entry_path(line.other, other, out_size < sizeof other ? out_size : sizeof other) == 1 &&
                disc_path_names_file(other)) {
                memcpy(out, other, strlen(other) + 1);
                usable = true;
            }
        }
    }
    fclose(f);
    if (found && !usable) {
        log_msg(1, "grundholt.ini: the disc entry is too long to be a path, ignored");
        out[0] = 0;
        return -1;
    }
    return found ? 0 : -1;
}

namespace {

// The text "disc=<stored>\n", or the header, in the file's encoding, into
// out: false when the path has no form in it (then the file is left as
// it was).
bool encoded(disc_text_encoding encoding, const char* text, char* out, size_t size, size_t* length) {
    static char utf8[2 * PLATFORM_PATH_BYTES];
    if (encoding != DISC_TEXT_PLAIN) {
        if (platform_text_to_utf8(text, utf8, sizeof utf8) != 0) return false;
        text = utf8;
    }
    if (encoding == DISC_TEXT_UTF16LE) return disc_utf16_from_utf8(text, strlen(text), out, size, length);
    if (disc_format(out, size, "%s", text) != 0) return false;
    *length = strlen(out);
    return true;
}

}  // namespace

void shared_ini_write_disc(const char* disc_path) {
    if (!disc_path) return;
    char path[PLATFORM_PATH_BYTES], temp[PLATFORM_PATH_BYTES];
    if (ini_path(path, sizeof path) != 0 || disc_format(temp, sizeof temp, "%s.new", path) != 0) return;

    // The lines to keep, exactly as stored; the last one gets a line break
    // when it has none, so the entry starts a line of its own.
    static char kept[KEPT_MAX];
    size_t kept_length = 0;
    // Only a missing file counts as one without lines; a file that is there
    // but cannot be read whole is left as it is rather than replaced by one
    // without its lines.
    FILE* old = platform_file_open(path, "rb");
    if (!old && errno != ENOENT) return;
    // The file is written back in the encoding it was read in, its mark
    // first again: the editor that wrote it reads it as it did, the new
    // entry among the lines, which stay as they were.
    disc_text_encoding encoding = DISC_TEXT_PLAIN;
    if (old) {
        disc_text_file t;
        disc_text_begin(t, old);
        encoding = t.encoding;
        const bool units = encoding == DISC_TEXT_UTF16LE;
        static disc_line line, decoded;
        while (disc_text_read_stored(t, line)) {
            if (line.length == 0) continue;  // half a unit at the end of a UTF-16 file
            if (units) disc_line_from_utf16(line, decoded);
            if (begins_with_disc(units ? decoded : line) || line.overlong) continue;
            const char* line_break = units ? "\n\0" : "\n";
            const size_t break_length = units ? 2 : 1;
            size_t need = line.length + (line.has_break ? 0 : break_length);
            if (kept_length + need >= KEPT_MAX) continue;
            memcpy(kept + kept_length, line.text, line.length);
            kept_length += line.length;
            if (!line.has_break) {
                memcpy(kept + kept_length, line_break, break_length);
                kept_length += break_length;
            }
        }
        bool failed = ferror(old) != 0;
        fclose(old);
        if (failed) return;
    }

    // A disc inside the program's folder is remembered relative to it.
    const char* stored = disc_path;
    size_t dir_length = strlen(program_dir);
    if (dir_length && disc_prefix_ci(disc_path, program_dir, dir_length) &&
        (disc_path[dir_length] == '\\' || disc_path[dir_length] == '/'))
        stored = disc_path + dir_length + 1;

    static char entry_text[PLATFORM_PATH_BYTES + 8], entry[4 * PLATFORM_PATH_BYTES], header[256];
    size_t entry_length, header_length = 0;
    if (disc_format(entry_text, sizeof entry_text, "disc=%s\n", stored) != 0 ||
        !encoded(encoding, entry_text, entry, sizeof entry, &entry_length))
        return;
    if (!kept_length && !encoded(encoding, "; Grundholt settings shared by the original and HD programs\n[paths]\n",
                                 header, sizeof header, &header_length))
        return;
    const char* mark = encoding == DISC_TEXT_UTF8      ? DISC_UTF8_MARK
                       : encoding == DISC_TEXT_UTF16LE ? DISC_UTF16LE_MARK
                                                       : "";
    const size_t mark_length = strlen(mark);
    // A file without a mark whose kept lines begin with the bytes of one (a
    // line that followed a dropped entry) would read back as marked, in
    // UTF-16 even: there the entry goes first, so the file reads as before.
    const bool entry_first = encoding == DISC_TEXT_PLAIN &&
                             ((kept_length >= DISC_UTF16LE_MARK_LENGTH &&
                               memcmp(kept, DISC_UTF16LE_MARK, DISC_UTF16LE_MARK_LENGTH) == 0) ||
                              (kept_length >= DISC_UTF8_MARK_LENGTH &&
                               memcmp(kept, DISC_UTF8_MARK, DISC_UTF8_MARK_LENGTH) == 0));

    FILE* f = platform_file_open(temp, "wb");
    if (!f) return;
    bool ok = fwrite(mark, 1, mark_length, f) == mark_length;
    if (entry_first) ok = ok && fwrite(entry, 1, entry_length, f) == entry_length;
    if (kept_length) ok = ok && fwrite(kept, 1, kept_length, f) == kept_length;
    else ok = ok && fwrite(header, 1, header_length, f) == header_length;
    if (!entry_first) ok = ok && fwrite(entry, 1, entry_length, f) == entry_length;
    ok = fclose(f) == 0 && ok;
    // The old file is replaced only by a new one written whole.
    if (!ok || platform_replace_file(temp, path) != 0) platform_remove_file(temp);
}
