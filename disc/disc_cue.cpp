// Resolution of a .cue sheet to the data file its first FILE line names.
// The sheet may begin with a UTF-8 byte order mark, and its lines may be in
// the system's ANSI code page, as Windows tools write them.
#include <cstring>

#include "base/platform.h"
#include "disc/disc.h"
#include "disc/disc_text.h"

namespace {

bool is_cue(const char* path) {
    size_t n = strlen(path);
    return n > 4 && disc_prefix_ci(path + n - 4, ".cue", 4);
}

// The data file of the sheet, in the sheet's folder: 0, -1 when the sheet
// cannot be read or names no file, -2 when the path does not fit.
int data_file_of(const char* cue, char* out, size_t out_size) {
    FILE* f = platform_file_open(cue, "rb");
    if (!f) return -1;
    static disc_line line;
    int result = -1;
    for (bool first = true; disc_read_text_line(f, line, first); first = false) {
        if (strncmp(line.text, "FILE", 4) != 0) continue;
        char* open = (char*)memchr(line.text, '"', line.length);
        char* close = open ? (char*)memchr(open + 1, '"', line.length - (size_t)(open + 1 - line.text)) : nullptr;
        if (!close) {
            // A line too long to hold may have its quotes in the part not
            // kept: its name cannot be read whole, and a later FILE line is
            // not taken in its place.
            if (line.overlong) {
                result = -2;
                break;
            }
            continue;
        }
        const char* slash = strrchr(cue, '/');
        const char* backslash = strrchr(cue, '\\');
        const char* cut = slash > backslash ? slash : backslash;
        int folder = cut ? (int)(cut + 1 - cue) : 0;
        *close = 0;
        if (memchr(open + 1, 0, (size_t)(close - open - 1))) {
            result = -2;  // a name with a NUL in it names no host file
        } else {
            result = disc_format(out, out_size, "%.*s%s", folder, cue, open + 1) == 0 ? 0 : -2;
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
