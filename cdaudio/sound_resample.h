// The resampler of the sound output's rate steering (cdaudio/sound_out.h),
// apart so that a check of what a device played can replay it: output
// frames are made one every step input frames (32 fractional bits), each
// interpolated between the two input frames about its position and
// rounded to the nearest; at the step of one frame they are the input
// frames themselves.
#pragma once

#include "base/types.h"

constexpr i64 SOUND_RESAMPLE_STEP_ONE = (i64)1 << 32;  // the step of one input frame
struct sound_resampler {
    i64 position;  // of the next output frame, from the next call's first input frame (-1 up)
    i16 last[2];   // the input frame before that one
};
// The step for a rate of output frames per input frame.
i64 sound_resample_step(double rate);
// Starts a call's frames at step: at the step of one frame, a position
// left between two frames by other steps is rounded to the nearer (a
// shift of at most half a frame), so that the frames go out as made.
void sound_resample_start(sound_resampler* r, i64 step);
// The output frames that count input frames make: those up to the last
// input frame (one beyond it needs the next call's first frame and waits
// for it).
i64 sound_resample_count(const sound_resampler* r, i64 count, i64 step);
// Makes them into out, 2 x as many samples; answers how many. count >= 1.
int sound_resample(sound_resampler* r, const i16* in, int count, i64 step, i16* out);
