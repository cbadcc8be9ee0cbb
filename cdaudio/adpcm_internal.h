// The ADPCM decoder's second form, for the audio-sector player alone.
#pragma once

#include "cdaudio/cdaudio.h"

// A group decoder like adpcm_group_decoder's, writing sample i as the pair
// pairs[2i] (left), pairs[2i + 1] (right) of doubles (mono: the sample
// twice); room for 224 pairs. Answers the samples per channel.
using adpcm_pair_fn = int (*)(const u8* group, i32* history, double* pairs);
adpcm_pair_fn adpcm_pair_decoder(u8 coding);
