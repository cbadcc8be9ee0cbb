// Random input (--fuzz): a linear congruential generator seeded from
// fuzz_seed picks a movement and buttons and holds them for 2 to 41 polls.
#include "host/host.h"
#include "host/scripted_input.h"

u32 fuzz_state = 0;
i32 fuzz_countdown = 0;
i32 fuzz_dx = 0, fuzz_dy = 0, fuzz_button1 = 0, fuzz_button2 = 0;

namespace {

constexpr u32 FUZZ_SEED_SPREAD = 0x9E3779B1u;  // so neighbouring seeds start far apart
constexpr u32 FUZZ_LCG_MUL = 1103515245u;
constexpr u32 FUZZ_LCG_ADD = 12345u;
constexpr i32 FUZZ_STEP = 6;  // pixels per poll, as an arrow key without Shift

void fuzz_draw() {
    fuzz_state = fuzz_state * FUZZ_LCG_MUL + FUZZ_LCG_ADD;
    u32 r = fuzz_state >> 8;  // the low bits of the generator repeat too soon
    fuzz_countdown = (i32)(r % 40) + 2;
    i32 k = (i32)((r >> 6) % 9);
    fuzz_dx = (k % 3) * FUZZ_STEP - FUZZ_STEP;
    fuzz_dy = (k / 3) * FUZZ_STEP - FUZZ_STEP;
    fuzz_button1 = (r & 0xC00) == 0;
    fuzz_button2 = (r >> 13) % 6 == 0;
}

}  // namespace

void fuzz_input_apply(host_input_state* input) {
    if (fuzz_seed == 0) return;
    if (fuzz_state == 0) fuzz_state = 1u + (u32)fuzz_seed * FUZZ_SEED_SPREAD;
    fuzz_countdown -= 1;
    if (fuzz_countdown <= 0) fuzz_draw();
    input->dx = fuzz_dx;
    input->dy = fuzz_dy;
    input->button1 = fuzz_button1;
    input->button2 = fuzz_button2;
}

void fuzz_reset() {
    fuzz_state = 0;
    fuzz_countdown = 0;
    fuzz_dx = fuzz_dy = fuzz_button1 = fuzz_button2 = 0;
}
