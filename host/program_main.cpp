// The program entry: options, folders, log, disc, and every subsystem in
// its order, then process 1 and the main loop.
#include <cstdlib>

#include "base/platform.h"
#include "cdaudio/cdaudio.h"
#include "core/core.h"
#include "disc/disc.h"
#include "host/host.h"
#include "host/window.h"
#include "os9/os9.h"
#include "video/video.h"

namespace {

// The log goes to recomp.log in the saves folder; when that path does not fit, no log file is
// opened here.
void open_log() {
    char path[PLATFORM_PATH_BYTES];
    if (saves_path(path, sizeof path, "recomp.log") == 0) log_file = platform_file_open(path, "w");
}

}  // namespace

int program_main(int argc, char** argv) {
    const char* disc_argument = parse_options(argc, argv);
    // This comes before open_log, which builds its path with saves_path.
    setup_program_folders();
    open_log();

    char disc_path[PLATFORM_PATH_BYTES];
    if (disc_search(disc_argument, disc_path, sizeof disc_path) != 0) disc_not_found_report();
    log_msg(1, "disc image: %s", disc_path);
    if (disc_open_image(disc_path) != 0) fatal_error("failed to open disc image %s", disc_path);

    // calloc gives the 68000 memory zeroed.
    m68k_memory = static_cast<u8*>(calloc(M68K_MEMORY_ALLOC, 1));
    if (!m68k_memory) fatal_error("out of memory for the 68000 memory (%zu bytes)", M68K_MEMORY_ALLOC);
    build_dispatch_table();
    os9_init();
    host_init();
    video_init();
    audio_init();
    cdfm_init();
    init_timed_events();

    const char* boot = "cdi_loader";
    // The boot module must be the file cdi_loader on the disc; if it is missing or cannot be read,
    // fatal_error is called.
    const disc_file* entry = disc_find_file(boot);
    if (!entry) fatal_error("program module '%s' not found on the disc (is this the right game?)", boot);
    u8* data = nullptr;
    u32 size = 0;
    if (disc_load_file(entry, &data, &size) != 0 || !data)
        fatal_error("program module '%s' could not be read from the disc", boot);
    os9_start_main_module(data, size);
    free(data);
    init_timed_events();
    // This never comes back here, so no return statement follows.
    run_main_loop();
}
