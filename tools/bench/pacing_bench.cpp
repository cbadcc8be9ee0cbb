// The pacing bench of the Windows build: opens the program's window as a
// windowed run does (host_init with the HD build's settings), then ends N
// fields the way the program ends a field, presenting a frame through the
// window's GDI drawing and the 60 Hz pacing and polling the input, and
// reads the clock after each. It prints the field rate held over the run,
// the longest interval between two fields, and how many intervals came
// later than a field's time plus 2 ms, with the parts of the late ones.
//
//   pacing_bench [--fields N] [--warmup N] [OPTION]...
// N fields are measured (default 600, ten seconds) after the warm-up
// fields (default 30): the first input poll loads XInput, and the first
// fields draw into a window just mapped. The other options are the
// program's (--size WxH, --fullscreen, ...). The saves folder is the one beside the
// bench, as for the program. Status 0 when the run held the target (60
// fields per second within 0.5%, no interval later than 1/60 s + 2 ms), 1
// when it missed it, 2 when no window could be opened.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/platform.h"
#include "core/core.h"
#include "host/host.h"
#include "host/input.h"
#include "host/present.h"
#include "host/window.h"

namespace {

constexpr int WIDTH = 768, HEIGHT = 240;
constexpr double TARGET_RATE = 60.0;
constexpr double RATE_TOLERANCE = 0.005;
constexpr double LATE_MARGIN = 0.002;  // seconds past a field's time
constexpr int LATE_LISTED = 20;        // late fields listed with their parts

u32 frame[WIDTH * HEIGHT];

// Vertical bars that move a pixel per field, so that every field draws a
// new picture.
void paint(int field) {
    for (int y = 0; y < HEIGHT; y++)
        for (int x = 0; x < WIDTH; x++) {
            const int bar = ((x + field) / 32) % 8;
            frame[y * WIDTH + x] = (bar & 1 ? 0xFF0000u : 0) | (bar & 2 ? 0x00FF00u : 0) | (bar & 4 ? 0x0000FFu : 0);
        }
}

}  // namespace

int main(int argc, char** argv) {
    int fields = 600, warmup = 30;
    // --fields and --warmup are the bench's; the rest go to the program's
    // option reader.
    std::vector<char*> program_args = {argv[0]};
    for (int i = 1; i < argc; i++) {
        if (!strcmp(argv[i], "--fields") && i + 1 < argc) fields = atoi(argv[++i]);
        else if (!strcmp(argv[i], "--warmup") && i + 1 < argc) warmup = atoi(argv[++i]);
        else program_args.push_back(argv[i]);
    }
    if (fields < 2) fields = 2;
    if (warmup < 0) warmup = 0;
    parse_options((int)program_args.size(), program_args.data());
    headless = 0;
    setup_program_folders();
    if (host_init() != 0 || !main_window) {
        fprintf(stderr, "pacing_bench: no window\n");
        return 2;
    }

    // Per field: when it began, when presentation (drawing and pacing)
    // returned, the time the pacing waited for, and when the poll was done.
    std::vector<double> begun((size_t)fields), presented((size_t)fields), due((size_t)fields), done((size_t)fields);
    for (int i = 0; i < warmup; i++) {
        paint(i);
        present_field(frame, WIDTH, HEIGHT);
        input_poll();
    }
    for (int i = 0; i < fields; i++) {
        paint(warmup + i);
        begun[(size_t)i] = platform_seconds();
        present_field(frame, WIDTH, HEIGHT);
        presented[(size_t)i] = platform_seconds();
        due[(size_t)i] = next_field_time;
        input_poll();
        done[(size_t)i] = platform_seconds();
    }

    const double field_seconds = 1.0 / TARGET_RATE;
    double longest = 0, shortest = 1e9;
    int late = 0;
    for (int i = 1; i < fields; i++) {
        const double d = done[(size_t)i] - done[(size_t)i - 1];
        if (d > longest) longest = d;
        if (d < shortest) shortest = d;
        if (d > field_seconds + LATE_MARGIN) late++;
    }
    const double rate = (fields - 1) / (done[(size_t)fields - 1] - done[0]);
    const double off = (rate - TARGET_RATE) / TARGET_RATE;
    const bool held = std::fabs(off) <= RATE_TOLERANCE && late == 0;
    printf("fields: %d (after %d not measured)\n", fields, warmup);
    printf("field rate: %.3f fields/s (%+.3f%% from %.0f)\n", rate, off * 100, TARGET_RATE);
    printf("longest interval: %.3f ms (shortest %.3f ms)\n", longest * 1000, shortest * 1000);
    printf("intervals later than %.2f ms: %d of %d\n", (field_seconds + LATE_MARGIN) * 1000, late, fields - 1);
    if (late > 0) {
        printf("late fields (ms: interval; drawing to the pacing's due time; past it when the pacing returned; "
               "the poll):\n");
        int shown = 0;
        for (int i = 1; i < fields && shown < LATE_LISTED; i++) {
            const size_t k = (size_t)i;
            const double d = done[k] - done[k - 1];
            if (d <= field_seconds + LATE_MARGIN) continue;
            shown++;
            printf("  field %d: %.3f; %.3f; %+.3f; %.3f\n", i + 1, d * 1000, (due[k] - begun[k]) * 1000,
                   (presented[k] - due[k]) * 1000, (done[k] - presented[k]) * 1000);
        }
    }
    printf("target (%.0f fields/s within %.1f%%, none late): %s\n", TARGET_RATE, RATE_TOLERANCE * 100,
           held ? "held" : "missed");
    return held ? 0 : 1;
}
