// The display bench: boots a disc whose program shows both planes on every
// line (video_scene.s), runs a number of fields headless and prints the
// fields per second and the process's peak resident memory. Nothing is
// dumped or shown; each field is the display's field run (plane decoding,
// composition, cursor) plus the kernel's idle steps of the sleeping program.
//
//   video_bench [--fields N] [--reps N] [--disc FILE]
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>

#include "core/core.h"
#include "tools/bench/peak_memory.h"
#include "disc/disc.h"
#include "os9/os9.h"
#include "video/video.h"

namespace {

void boot(const char* disc) {
    char folder[] = "/tmp/video_bench_XXXXXX";
    if (!mkdtemp(folder) || snprintf(saves_dir, sizeof saves_dir, "%s", folder) >= (int)sizeof saves_dir) {
        fprintf(stderr, "video_bench: no folder for the saves\n");
        exit(2);
    }
    headless = 1;
    if (disc_open_image(disc) != 0) {
        fprintf(stderr, "video_bench: cannot open %s\n", disc);
        exit(2);
    }
    m68k_memory = static_cast<u8*>(calloc(M68K_MEMORY_ALLOC, 1));
    build_dispatch_table();
    os9_init();
    video_init();
    init_timed_events();
    const disc_file* entry = disc_find_file("cdi_loader");
    u8* data = nullptr;
    u32 size = 0;
    if (!entry || disc_load_file(entry, &data, &size) != 0 || !data) {
        fprintf(stderr, "video_bench: no cdi_loader on %s\n", disc);
        exit(2);
    }
    os9_start_main_module(data, size);
    free(data);
    init_timed_events();
}

}  // namespace

int main(int argc, char** argv) {
    long fields = 20000, reps = 3;
    const char* disc = BENCH_VIDEO_DISC;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!strcmp(argv[i], "--fields")) fields = strtol(argv[i + 1], nullptr, 10);
        else if (!strcmp(argv[i], "--reps")) reps = strtol(argv[i + 1], nullptr, 10);
        else if (!strcmp(argv[i], "--disc")) disc = argv[i + 1];
    }
    if (fields < 1) fields = 1;
    boot(disc);
    // The program fills its planes and sets the display up first.
    for (int i = 0; i < 1000 && (exec_fct[0] < 1 || exec_fct[1] < 1); i++) run_until_frame();
    if (exec_fct[0] < 1 || exec_fct[1] < 1) {
        fprintf(stderr, "video_bench: the scene did not start its field tables\n");
        return 1;
    }
    printf("video bench: %ld fields a run, both planes on every line\n", fields);
    for (long r = 0; r < reps; r++) {
        auto start = std::chrono::steady_clock::now();
        for (long f = 0; f < fields; f++) run_until_frame();
        std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        printf("run %ld: %.0f fields per second (%.1f times real time)\n", r + 1, fields / took.count(),
               fields / took.count() / 60.0);
    }
    printf("peak resident memory: %.1f MiB\n", peak_resident_kib() / 1024.0);
    return 0;
}
