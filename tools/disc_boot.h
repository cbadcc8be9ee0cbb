// The boot of a disc for the tools that run the machine without the program
// (the save-state fuzz target with its seed writer, the state bench): the
// program's start-up (host/program_main.cpp) without options, window or
// main loop, on a disc given by its path; the saves folder and the log are
// the caller's. Header-only, as the fuzz target is built apart from the
// project's libraries.
#pragma once

#include <cstdlib>

#include "cdaudio/cdaudio.h"
#include "core/core.h"
#include "disc/disc.h"
#include "os9/os9.h"
#include "video/video.h"

// Boots the disc with process 1 at its cdi_loader, headless and in
// translated-first mode as the program runs; null, or what failed.
inline const char* disc_boot(const char* disc) {
    headless = 1;
    log_level = 1;
    if (disc_open_image(disc) != 0) return "the disc did not open";
    if (!m68k_memory) m68k_memory = static_cast<u8*>(calloc(M68K_MEMORY_ALLOC, 1));
    if (!m68k_memory) return "no memory for the 68000";
    build_dispatch_table();
    os9_init();
    video_init();
    audio_init();
    cdfm_init();
    init_timed_events();
    const disc_file* entry = disc_find_file("cdi_loader");
    u8* data = nullptr;
    u32 size = 0;
    if (!entry || disc_load_file(entry, &data, &size) != 0 || !data) return "no cdi_loader on the disc";
    os9_start_main_module(data, size);
    free(data);
    init_timed_events();
    return nullptr;
}

// One field as the program's main loop runs it (at run depth 1, so that a
// forked child's fields inside F$Wait are nested ones), without the end of
// the field.
inline void disc_run_field() {
    run_depth = 1;
    run_until_frame();
    run_depth = 0;
}
