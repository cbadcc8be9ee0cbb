// The search of one folder for the game's disc among its *.bin files.
#include "base/platform.h"
#include "disc/disc.h"
#include "disc/disc_text.h"

int find_disc_in_folder(const char* folder, char* out, size_t out_size) {
    if (!out || !out_size) return -1;
    out[0] = 0;
    if (!folder) return -1;
    char pattern[PLATFORM_PATH_BYTES];
    // The pattern is the folder, the separator and *.bin; a folder whose pattern does not fit is
    // not searched.
    if (disc_format(pattern, sizeof pattern, "%s%c*.bin", folder, PLATFORM_PATH_SEPARATOR) != 0) return -1;
    char name[PLATFORM_PATH_BYTES];
    platform_find* find = platform_find_first(pattern, name, sizeof name);
    if (!find) return -1;
    int result = -1;
    do {
        char candidate[PLATFORM_PATH_BYTES];
        // A name whose full path does not fit is skipped, never cut, and the listing goes on.
        if (disc_format(candidate, sizeof candidate, "%s%c%s", folder, PLATFORM_PATH_SEPARATOR, name) != 0) continue;
        if (!disc_image_is_game(candidate)) continue;
        // A game disc whose path does not fit out is passed over for a later match.
        if (disc_format(out, out_size, "%s", candidate) != 0) continue;
        result = 0;
        break;
    } while (platform_find_next(find, name, sizeof name));
    platform_find_close(find);
    return result;
}
