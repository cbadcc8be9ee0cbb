// The file dialog that asks the player for the disc image, with its
// information box before and its Retry box after a wrong pick.
#include "base/platform.h"
#include "core/core.h"
#include "disc/disc.h"

int choose_disc_dialog(char* out, size_t out_size) {
    if (!out || !out_size) return -1;
    out[0] = 0;
    if (headless) return -1;
    // With --choose-disc the dialog is the search's first step and opens without this box; the box
    // shows only when the dialog comes as the last resort.
    if (!choose_disc)
        platform_message_box(
            "Please select your Grundholt disc image.\n\nThe game needs the CD-i disc as a .cue/.bin pair (raw "
            "2352-byte sectors). Your choice is remembered in grundholt.ini next to the program.",
            "Grundholt", PLATFORM_ICON_INFORMATION);
    // NUL-separated pairs of label and pattern, the list ended by an empty entry.
    static const char filters[] = "CD-i disc image (*.cue;*.bin)\0*.cue;*.bin\0All files (*.*)\0*.*\0";
    for (;;) {
        char picked[PLATFORM_PATH_BYTES] = "";
        if (platform_open_file_dialog("Select the Grundholt disc image", filters, picked, sizeof picked) != 0)
            return -1;
        if (resolve_disc_path(picked, out, out_size) == 0) {
            // The picked path is stored, not the resolved .bin, so a picked .cue is resolved again
            // on the next start.
            shared_ini_write_disc(picked);
            return 0;
        }
        // Declining the Retry box, like cancelling the dialog, ends the dialog with -1.
        if (!platform_retry_box("That file is not a Grundholt CD-i disc image.\n\nChoose the .cue (or .bin) of the "
                                "game's disc, dumped with raw 2352-byte sectors.",
                                "Grundholt"))
            return -1;
    }
}
