// The disc= entry of grundholt.ini in the program's folder, which both
// builds read and write. The file may begin with a UTF-8 byte order mark,
// and its lines may be in the system's ANSI code page, in which earlier
// builds wrote the entry; the entry written is in the narrow paths' code
// page (UTF-8 under the Windows programs' manifest).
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

}  // namespace

int shared_ini_read_disc(char* out, size_t out_size) {
    if (!out || !out_size) return -1;
    out[0] = 0;
    char path[PLATFORM_PATH_BYTES];
    if (ini_path(path, sizeof path) != 0) return -1;
    FILE* f = platform_file_open(path, "rb");
    if (!f) return -1;
    static disc_line line;
    // The last entry wins, so every entry replaces the one before, also one
    // that is too long to use: an earlier entry is never taken in its place.
    int found = 0;
    bool usable = false;
    for (bool first = true; disc_read_text_line(f, line, first); first = false) {
        const char* value;
        size_t length;
        if (!entry_value(line, &value, &length)) continue;
        found = 1;
        usable = false;
        if (line.overlong || memchr(value, 0, length)) continue;
        bool absolute = (length > 1 && value[1] == ':') || value[0] == '\\' || value[0] == '/';
        int fits = absolute ? disc_format(out, out_size, "%.*s", (int)length, value)
                            : disc_format(out, out_size, "%s%c%.*s", program_dir, PLATFORM_PATH_SEPARATOR,
                                          (int)length, value);
        usable = fits == 0;
    }
    fclose(f);
    if (found && !usable) {
        log_msg(1, "grundholt.ini: the disc entry is too long to be a path, ignored");
        out[0] = 0;
        return -1;
    }
    return found ? 0 : -1;
}

void shared_ini_write_disc(const char* disc_path) {
    if (!disc_path) return;
    char path[PLATFORM_PATH_BYTES], temp[PLATFORM_PATH_BYTES];
    if (ini_path(path, sizeof path) != 0 || disc_format(temp, sizeof temp, "%s.new", path) != 0) return;

    // The lines to keep, exactly as read; the last one gets a line break
    // when it has none, so the entry starts a line of its own.
    static char kept[KEPT_MAX];
    size_t kept_length = 0;
    // Only a missing file counts as one without lines; a file that is there
    // but cannot be read whole is left as it is rather than replaced by one
    // without its lines.
    FILE* old = platform_file_open(path, "rb");
    if (!old && errno != ENOENT) return;
    // A byte order mark belongs to the file, not to its first line, which
    // may be a disc line and go: a file that began with one begins with one
    // again, so that the editor that marked it still reads it as UTF-8,
    // the new entry among it.
    bool marked = false;
    if (old) {
        static disc_line line;
        for (bool first = true; disc_read_line(old, line); first = false) {
            if (first) marked = disc_line_drop_mark(line);
            if (line.length == 0) continue;  // the mark was the whole file
            if (begins_with_disc(line) || line.overlong) continue;
            size_t need = line.length + (line.has_break ? 0 : 1);
            if (kept_length + need >= KEPT_MAX) continue;
            memcpy(kept + kept_length, line.text, line.length);
            kept_length += line.length;
            if (!line.has_break) kept[kept_length++] = '\n';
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

    FILE* f = platform_file_open(temp, "wb");
    if (!f) return;
    bool ok = !marked || fwrite(DISC_UTF8_MARK, 1, DISC_UTF8_MARK_LENGTH, f) == DISC_UTF8_MARK_LENGTH;
    if (kept_length) ok = ok && fwrite(kept, 1, kept_length, f) == kept_length;
    else ok = ok && fputs("; Grundholt settings shared by the original and HD programs\n[paths]\n", f) >= 0;
    ok = ok && fprintf(f, "disc=%s\n", stored) >= 0;
    ok = fclose(f) == 0 && ok;
    // The old file is replaced only by a new one written whole.
    if (!ok || platform_replace_file(temp, path) != 0) platform_remove_file(temp);
}
