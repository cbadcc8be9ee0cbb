// The test whether a file is the game's disc: "CD-I " in the label of
// logical sector 16 and the application identifier cdi_loader.
#include <cstring>

#include "base/platform.h"
#include "disc/disc.h"
#include "disc/disc_text.h"

int disc_image_is_game(const char* path) {
    if (!path || !*path) return 0;
    FILE* f = platform_file_open(path, "rb");
    if (!f) return 0;
    u8 label[DISC_USER_SIZE];
    bool whole = fseek(f, (long)(DISC_LABEL_LSN * DISC_SECTOR_SIZE + DISC_USER_OFFSET), SEEK_SET) == 0 &&
                 fread(label, 1, sizeof label, f) == sizeof label;
    fclose(f);
    if (!whole || memcmp(label + 1, "CD-I ", 5) != 0) return 0;
    // The identifier ends at its first NUL or after 128 bytes; leading
    // blanks and slashes and trailing blanks are not part of it.
    char id[129];
    memcpy(id, label + 574, 128);
    id[128] = 0;
    const char* start = id;
    while (*start == ' ' || *start == '/') start++;
    size_t n = strlen(start);
    while (n && start[n - 1] == ' ') n--;
    return n == 10 && disc_prefix_ci(start, "cdi_loader", 10);
}
