// The per-build settings file in the saves folder: five lines of
// "key=number", read at start-up under the options and rewritten whenever a
// remembered setting changes.
#include <cstdio>
#include <cstring>

#include "base/log_once.h"
#include "base/platform.h"
#include "core/core.h"
#include "disc/disc_text.h"
#include "host/host.h"
#include "host/window.h"
#include "smooth/smooth.h"
#include "state/end_field.h"

i32 is_fullscreen;

namespace {

constexpr size_t SETTINGS_PATH_SIZE = PLATFORM_PATH_BYTES;
constexpr size_t SETTINGS_LINE_SIZE = 128;  // a longer line is read on as further lines

int settings_path(char* out, size_t size, const char* suffix) {
    char name[64];
    snprintf(name, sizeof name, "%s%s", host_build.settings_file, suffix);
    return saves_path(out, size, name);
}

// The number of a line "key=value": the key and '=' begin the line, blanks
// may follow '=', then a decimal number (clamped to the 32-bit range).
bool read_setting(const char* line, const char* key, i32* value) {
    size_t n = strlen(key);
    if (strncmp(line, key, n) != 0 || line[n] != '=') return false;
    const char* p = line + n + 1;
    return read_option_number(&p, value);
}

// Skips the UTF-8 byte order mark at the file's start, which Notepad before
// Windows 10 1903 wrote into every file it saved in UTF-8: it belongs to no
// line, so the first line's key begins after it. A file without it is read
// from its start.
void skip_mark(FILE* f) {
    char start[DISC_UTF8_MARK_LENGTH];
    if (fread(start, 1, sizeof start, f) != sizeof start || memcmp(start, DISC_UTF8_MARK, sizeof start) != 0) rewind(f);
}

}  // namespace

void settings_read() {
    const i32 kept_aspect = aspect_mode, kept_filter = filter_mode, kept_fullscreen = fullscreen_setting;
    char path[SETTINGS_PATH_SIZE];
    FILE* f = settings_path(path, sizeof path, "") == 0 ? platform_file_open(path, "r") : nullptr;
    if (f) {
        skip_mark(f);
        char line[SETTINGS_LINE_SIZE];
        while (fgets(line, sizeof line, f)) {
            i32 v;
            if (read_setting(line, "aspect", &v)) aspect_mode = wrap_mode(v, 4);
            if (read_setting(line, "filter", &v)) filter_mode = wrap_mode(v, host_build.filter_count);
            if (read_setting(line, "fullscreen", &v)) fullscreen_setting = v;
            if (read_setting(line, "runahead", &v) && !runahead_from_cmdline) set_run_ahead(v);
            // The standard build's smooth_set does nothing.
            if (read_setting(line, "smooth", &v) && !smooth_from_cmdline) smooth_set(v);
        }
        fclose(f);
    }
    // The options win over the file; --windowed only set the starting value.
    if (aspect_from_cmdline) aspect_mode = kept_aspect;
    if (filter_from_cmdline) filter_mode = kept_filter;
    if (kept_fullscreen) fullscreen_setting = 1;
}

void settings_save() {
    // Written beside the old file and renamed over it, so that a failed
    // write never loses the settings that were there.
    char path[SETTINGS_PATH_SIZE], temp[SETTINGS_PATH_SIZE];
    FILE* f = nullptr;
    if (settings_path(path, sizeof path, "") == 0 && settings_path(temp, sizeof temp, ".new") == 0)
        f = platform_file_open(temp, "w");
    bool saved = false;
    if (f) {
        int written = fprintf(f, "aspect=%d\nfilter=%d\nfullscreen=%d\nrunahead=%d\nsmooth=%d\n", aspect_mode,
                              filter_mode, is_fullscreen, run_ahead_frames, smooth_enabled());
        saved = fclose(f) == 0 && written >= 0 && platform_replace_file(temp, path) == 0;
        if (!saved) platform_remove_file(temp);
    }
    // Said once: every later change fails the same way.
    static log_once reported;
    if (!saved && log_once_first(&reported, 0))
        log_msg(1, "settings: %s cannot be written in %s; the changes are kept until the program ends",
                host_build.settings_file, saves_dir);
}

void settings_changed() {
    if (headless) return;
    update_window_title();
    settings_save();
}
