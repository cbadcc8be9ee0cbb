// Resolution of a .cue sheet to the data file its first FILE line names.
// The sheet may begin with a UTF-8 byte order mark, be UTF-16 with its mark
// (Notepad's "Unicode"), and its lines may be in the system's ANSI code
// page, as Windows tools write them.
#include <cstring>

#include "base/platform.h"
#include "disc/disc.h"
#include "disc/disc_text.h"

namespace {

bool is_cue(const char* path) {
    size_t n = strlen(path);
    return n > 4 && disc_prefix_ci(path + n - 4, ".cue", 4);
}

// The path of the data file that a FILE line names, in the sheet's folder:
// 0, -1 when the line has no name in quotes, -2 when its name cannot be
// read whole or does not fit.
int named_path(const disc_line& line, const char* cue, char* out, size_t out_size) {
    const char* open = (const char*)memchr(line.text, '"', line.length);
    const char* close =
        open ? (const char*)memchr(open + 1, '"', line.length - (size_t)(open + 1 - line.text)) : nullptr;
    // A line too long to hold may have its quotes in the part not kept: its
    // name cannot be read whole, and a later FILE line is not taken in its
    // place.
    if (!close) return line.overlong ? -2 : -1;
    const int length = (int)(close - open - 1);
    if (memchr(open + 1, 0, (size_t)length)) return -2;  // a name with a NUL in it names no host file
    const char* slash = strrchr(cue, '/');
    const char* backslash = strrchr(cue, '\\');
    const char* cut = slash > backslash ? slash : backslash;
    int folder = cut ? (int)(cut + 1 - cue) : 0;
    return disc_format(out, out_size, "%.*s%.*s", folder, cue, length, open + 1) == 0 ? 0 : -2;
}

bool is_file_line(const disc_line& line) { return strncmp(line.text, "FILE", 4) == 0; }

// The data file of the sheet, in the sheet's folder: 0, -1 when the sheet
// cannot be read or names no file, -2 when the path does not fit. Where
// the name as first read names nothing there, the other reading of its
// bytes is tried (disc_line_readings) before the first one is given.
int data_file_of(const char* cue, char* out, size_t out_size) {
    FILE* f = platform_file_open(cue, "rb");
    if (!f) return -1;
    disc_text_file t;
    disc_text_begin(t, f);
    static disc_text_line line;
    int result = -1;
    while (disc_text_read_line(t, line)) {
        if (!is_file_line(line.text)) continue;
        result = named_path(line.text, cue, out, out_size);
        if (result == -1) continue;
        if (line.has_other && (result != 0 || !disc_path_names_file(out)) && is_file_line(line.other)) {
            static char other[PLATFORM_PATH_BYTES];
            if (named_path(line.other, cue, other, out_size < sizeof other ? out_size : sizeof other) == 0 &&
                disc_path_names_file(other)) {
                memcpy(out, other, strlen(other) + 1);
                result = 0;
            }
        }
        break;
    }
    fclose(f);
    return result;
}

}  // namespace

int resolve_disc_path(const char* path, char* out, size_t out_size) {
    if (!out || !out_size) return -1;
    out[0] = 0;
    if (!path) return -1;
    int found = is_cue(path) ? data_file_of(path, out, out_size) : -1;
    if (found == -2) return -1;  // the named file's path does not fit: not found
    if (found != 0 && disc_format(out, out_size, "%s", path) != 0) return -1;
    return disc_image_is_game(out) ? 0 : -1;
}
