// The rate steering's resampler: linear interpolation at a step of 32
// fractional bits, whose position runs on from one call to the next.
#include "cdaudio/sound_resample.h"

#include <cmath>

// A rate of exactly 1 gives exactly one frame. Any other rate rounds 2^32 / rate to the nearest
// integer, so 1.005 gives about 4,273,599,300, a little under one input frame per output frame.
i64 sound_resample_step(double rate) {
    return rate == 1.0 ? SOUND_RESAMPLE_STEP_ONE : llround((double)SOUND_RESAMPLE_STEP_ONE / rate);
}

void sound_resample_start(sound_resampler* r, i64 step) {
    const i64 one = SOUND_RESAMPLE_STEP_ONE;
    // Adding half a frame and clearing the 32 fractional bits rounds to the nearest whole frame,
    // for negative positions as well. For example, -0.3 frame becomes 0 and 0.7 becomes 1.
    if (step == one) r->position = (r->position + one / 2) & ~(one - 1);
}

i64 sound_resample_count(const sound_resampler* r, i64 count, i64 step) {
    const i64 last = (count - 1) << 32;
    // The frames sit at position, position + step and so on, up to the last input frame. None are
    // counted when the position is already past it.
    return last < r->position ? 0 : (last - r->position) / step + 1;
}

int sound_resample(sound_resampler* r, const i16* in, int count, i64 step, i16* out) {
    int made = 0;
    const i64 last = (i64)(count - 1) << 32;
    i64 at = r->position;
    for (; at <= last; at += step, made++) {
        const i64 i = at >> 32;
        const i64 fraction = at & (SOUND_RESAMPLE_STEP_ONE - 1);
        // Index -1 interpolates from the previous call's last frame, which is kept in r->last.
        const i16* a = i < 0 ? r->last : in + 2 * i;
        if (fraction == 0) {
            out[2 * made] = a[0];
            out[2 * made + 1] = a[1];
            continue;
        }
        const i16* b = in + 2 * (i + 1);
        const i64 half = SOUND_RESAMPLE_STEP_ONE / 2;
        // The rounding adds half before the shift, so a value halfway between two outputs goes to
        // the larger.
        out[2 * made] = (i16)(a[0] + (((i64)(b[0] - a[0]) * fraction + half) >> 32));
        out[2 * made + 1] = (i16)(a[1] + (((i64)(b[1] - a[1]) * fraction + half) >> 32));
    }
    // The position is rebased onto the next call's first input frame. This call's last frame
    // becomes that call's frame -1.
    r->position = at - ((i64)count << 32);
    r->last[0] = in[2 * (count - 1)];
    r->last[1] = in[2 * (count - 1) + 1];
    return made;
}
