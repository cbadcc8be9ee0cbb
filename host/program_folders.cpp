// The program's folder, its saves folder and the write test.
#include <cstdio>
#include <cstring>

#include "base/platform.h"
#include "core/core.h"
#include "disc/disc.h"
#include "host/host.h"
#include "state/quick_save.h"

namespace {
constexpr char SEP = PLATFORM_PATH_SEPARATOR;
}

void setup_program_folders() {
    char file[PROGRAM_DIR_SIZE];
    snprintf(program_dir, sizeof program_dir, ".");
    size_t n = platform_program_file(file, sizeof file);
    if (n >= 1 && n < sizeof file) {
        char* last = strrchr(file, SEP);
        if (last) {
            *last = 0;
            snprintf(program_dir, sizeof program_dir, "%s", file);
        }
    }

    int len = snprintf(saves_dir, sizeof saves_dir, "%s%csaves", program_dir, SEP);
    if (len < 0 || (size_t)len >= sizeof saves_dir) {
        // The saves folder's path would be cut: use the current folder's, so
        // that every file still lands in a folder of the full name.
        log_msg(1, "program folder '%s' too long for its saves folder; using the current folder", program_dir);
        snprintf(program_dir, sizeof program_dir, ".");
        snprintf(saves_dir, sizeof saves_dir, ".%csaves", SEP);
    }
    platform_make_dir(saves_dir);

    // A test file whose path does not fit would be longer than any path
    // the host takes: the folder cannot be written then either. The test
    // file's name is short, so the folder must also have room for the
    // longest name the program gives a file there, or the quick saves and
    // the settings would be lost without the warning.
    char test_path[PLATFORM_PATH_BYTES], longest[PLATFORM_PATH_BYTES];
    int fits = snprintf(test_path, sizeof test_path, "%s%c.write_test", saves_dir, SEP);
    const bool room = fits > 0 && (size_t)fits < sizeof test_path &&
                      quick_save_path(QUICK_SAVE_SLOTS - 1, QUICK_SAVE_NEW_SUFFIX, longest, sizeof longest) == 0;
    FILE* f = room ? platform_file_open(test_path, "wb") : nullptr;
    if (f) {
        fclose(f);
        platform_remove_file(test_path);
        return;
    }
    if (!headless) {
        static const char format[] =
            "The game cannot write to its folder:\n\n%s\n\nSaves and settings are kept next to the program, so "
            "it needs a folder you can write to (not Program Files). The game will run, but nothing will be saved.";
        char text[sizeof format + SAVES_DIR_SIZE];
        snprintf(text, sizeof text, format, saves_dir);
        platform_message_box(text, "Grundholt", PLATFORM_ICON_WARNING);
    }
}
