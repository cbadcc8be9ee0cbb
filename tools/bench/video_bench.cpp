// The display bench: boots a disc whose program shows both planes on every
// line (video_scene.s), runs a number of fields headless and prints the
// fields per second and the process's peak resident memory. Nothing is
// dumped or shown; each field is the display's field run (plane decoding,
// composition, cursor) plus the kernel's idle steps of the sleeping program.
// With --smooth 1 every field also interpolates two synthetic game frames
// of 128 moving sprites of 256 pixels each over plane A (the HD build's
// field and line callbacks, the plane lent through the window).
//
//   video_bench [--fields N] [--reps N] [--disc FILE] [--smooth 1]
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstring>

#include "core/core.h"
#include "tools/bench/peak_memory.h"
#include "disc/disc.h"
#include "os9/os9.h"
#include "smooth/smooth.h"
#include "smooth/smooth_internal.h"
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

// Plane A's address as its field table loads it.
u32 plane_a_address() {
    const fct_entry& f = fct_table[exec_fct[0]];
    for (i32 i = 0; i < f.length; i++)
        if ((f.instr[i] >> 28) == 4) return f.instr[i] & 0xFFFFFF;
    return 0;
}

// Two frames two fields apart, every sprite moved by (3, 2), and every
// line's plane B address moved by 6 bytes.
void smooth_frames(u32 plane) {
    constexpr u32 PIXELS = 256;
    for (i32 index : {motion_prev, motion_latest}) {
        motion_record& r = motion_records[index];
        r.valid = 1;
        r.plane = plane;
        r.stride = 384;
        r.sprite_count = MOTION_MAX_SPRITES;
        r.pixels_used = MOTION_MAX_SPRITES * PIXELS;
        r.pixels_allocated = r.pixels_used;
        r.pixel_offsets = static_cast<i32*>(malloc(r.pixels_used * sizeof(i32)));
        r.pixel_values = static_cast<u8*>(malloc(r.pixels_used));
        r.background = static_cast<u8*>(calloc(SMOOTH_PLANE_BYTES, 1));
        if (!r.pixel_offsets || !r.pixel_values || !r.background) exit(2);
        const i32 moved = index == motion_latest ? 1 : 0;
        for (i32 s = 0; s < MOTION_MAX_SPRITES; s++) {
            r.sprites[s] = {0, s, (s % 16) * 24 + 3 * moved, (s / 16) * 30 + 2 * moved, (u32)s * PIXELS, PIXELS};
            for (u32 p = 0; p < PIXELS; p++) {
                r.pixel_offsets[s * PIXELS + p] = (r.sprites[s].y + (i32)p / 16) * 384 + r.sprites[s].x + (i32)p % 16;
                r.pixel_values[s * PIXELS + p] = (u8)(1 + p % 200);
            }
        }
        for (i32 line = 0; line < MOTION_LINES; line++) {
            r.line_value[line] = line * 384 + 6 * moved;
            r.line_set[line] = 1;
        }
    }
}

// The field callback on frames that stay one field old.
long smooth_fields_lent = 0;
void smooth_bench_field() {
    const i32 f = (i32)video_field_count();
    motion_records[motion_latest].field = f;
    motion_records[motion_prev].field = f - 2;
    smooth_field_callback();
    smooth_fields_lent += smooth_output_active;
}

}  // namespace

int main(int argc, char** argv) {
    long fields = 20000, reps = 3, smooth = 0;
    const char* disc = BENCH_VIDEO_DISC;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!strcmp(argv[i], "--fields")) fields = strtol(argv[i + 1], nullptr, 10);
        else if (!strcmp(argv[i], "--reps")) reps = strtol(argv[i + 1], nullptr, 10);
        else if (!strcmp(argv[i], "--disc")) disc = argv[i + 1];
        else if (!strcmp(argv[i], "--smooth")) smooth = strtol(argv[i + 1], nullptr, 10);
    }
    if (fields < 1) fields = 1;
    boot(disc);
    // The program fills its planes and sets the display up first.
    for (int i = 0; i < 1000 && (exec_fct[0] < 1 || exec_fct[1] < 1); i++) run_until_frame();
    if (exec_fct[0] < 1 || exec_fct[1] < 1) {
        fprintf(stderr, "video_bench: the scene did not start its field tables\n");
        return 1;
    }
    if (smooth) {
        smooth_frames(plane_a_address());
        smooth_set(1);
        video_field_hook = smooth_bench_field;
    }
    printf("video bench: %ld fields a run, both planes on every line%s\n", fields,
           smooth ? ", sprite interpolation on every field" : "");
    for (long r = 0; r < reps; r++) {
        auto start = std::chrono::steady_clock::now();
        for (long f = 0; f < fields; f++) run_until_frame();
        std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        printf("run %ld: %.0f fields per second (%.1f times real time)\n", r + 1, fields / took.count(),
               fields / took.count() / 60.0);
    }
    if (smooth) printf("fields with the interpolated plane lent: %ld\n", smooth_fields_lent);
    printf("peak resident memory: %.1f MiB\n", peak_resident_kib() / 1024.0);
    return 0;
}
