// The start-up's search for the disc image, rule after rule until one
// yields a path.
#include <cstring>

#include "core/core.h"
#include "disc/disc.h"
#include "disc/disc_text.h"

namespace {

// The folder, then its four parents, each with its rom and data subfolders
// before the folder itself.
int search_upwards(const char* start, char* out, size_t out_size) {
    // A copy of start, so that parent steps can be appended.
    char folder[PLATFORM_PATH_BYTES];
    if (disc_format(folder, sizeof folder, "%s", start) != 0) return -1;
    for (int pass = 0; pass < 5; pass++) {
        char sub[PLATFORM_PATH_BYTES];
        if (disc_format(sub, sizeof sub, "%s%crom", folder, PLATFORM_PATH_SEPARATOR) == 0 &&
            find_disc_in_folder(sub, out, out_size) == 0)
            return 0;
        if (disc_format(sub, sizeof sub, "%s%cdata", folder, PLATFORM_PATH_SEPARATOR) == 0 &&
            find_disc_in_folder(sub, out, out_size) == 0)
            return 0;
        if (find_disc_in_folder(folder, out, out_size) == 0) return 0;
        size_t n = strlen(folder);
        // Each pass climbs one level by appending the separator and "..": with '/', "." becomes
        // "./.." and then "./../..". Once that no longer fits, the remaining passes search the
        // same folder again.
        if (n + 3 < sizeof folder) {
            folder[n] = PLATFORM_PATH_SEPARATOR;
            folder[n + 1] = '.';
            folder[n + 2] = '.';
            folder[n + 3] = 0;
        }
    }
    return -1;
}

}  // namespace

int disc_search(const char* argument, char* out, size_t out_size) {
    if (!out || !out_size) return -1;
    out[0] = 0;
    // A given argument alone decides; a bad one ends the search without trying the other steps.
    if (argument) return resolve_disc_path(argument, out, out_size);
    if (choose_disc && choose_disc_dialog(out, out_size) == 0) return 0;
    char value[PLATFORM_PATH_BYTES];
    if (shared_ini_read_disc(value, sizeof value) == 0) {
        if (resolve_disc_path(value, out, out_size) == 0) return 0;
        // A stale or wrong ini entry is only logged, and the folder search goes on.
        log_msg(1, "%s: disc image '%s' not found or not this game", "grundholt.ini", value);
    }
    if (search_upwards(program_dir, out, out_size) == 0) return 0;
    if (search_upwards(".", out, out_size) == 0) return 0;
    // When choose_disc is set and its dialog was cancelled, the dialog opens a second time here.
    if (choose_disc_dialog(out, out_size) == 0) return 0;
    // A failed candidate from resolve_disc_path can leave its path in out, so out is emptied
    // before -1.
    out[0] = 0;
    return -1;
}

void disc_not_found_report() {
    fatal_error("%s",
                "The Grundholt disc image was not found.\n\nRun the game again and choose the .cue or .bin when "
                "asked, set disc= in grundholt.ini next to the program, put the .cue/.bin in a 'data' folder next "
                "to the program, or pass the path to the .cue or .bin as an argument.");
}
