// The MPEG-1 Layer II audio decoder: the audio elementary stream of one MA
// play, read from its bit buffer, decoded into frames of 1,152 stereo pairs.
// The records are laid out as the "FMV " chunk saves them.
#pragma once

#include <cstddef>

#include "core/m68k.h"
#include "fmv/bitbuf.h"

struct state_stream;

struct mpa_quant_class {
    u16 levels;
    u8 grouping;  // 1: three samples share one code word
    u8 bits;      // bits per code word
};

constexpr int MPA_FRAME_PAIRS = 1152;

struct mpa_frame {
    double time;                        // seconds
    u32 count;                       // always 1,152
    float samples[2 * MPA_FRAME_PAIRS]; // pairs in time order, left then right
};

struct mpa_decoder {
    double time;               // time of the next frame handed out
    u32 samples_decoded;
    i32 samplerate_index;   // 3 until the first header, then 0..2
    i32 bitrate_index;      // bitrate_index - 1
    i32 version;
    i32 layer;
    i32 mode;               // 0 stereo, 1 joint stereo, 2 dual channel, 3 single
    i32 bound;
    i32 v_pos;              // 0..960 in steps of 64
    i32 frame_bytes;        // bytes after the current header; 0 = none read
    i32 has_header;
    bit_buffer* bits;
    i32 owns_bits;
    i32 reserved0;
    const mpa_quant_class* allocation[2][32];
    u8 scale_factor_info[2][32];
    i32 scale_factor[2][32][3];
    i32 sample[2][32][3];
    mpa_frame frame;        // 9,228 bytes and 4 of padding
    float window[1024];
    float v[2][1024];
    float u[32];
};

static_assert(offsetof(mpa_decoder, bits) == 48 && offsetof(mpa_decoder, allocation) == 64);
static_assert(offsetof(mpa_decoder, scale_factor_info) == 576 && offsetof(mpa_decoder, scale_factor) == 640);
static_assert(offsetof(mpa_decoder, sample) == 1408 && offsetof(mpa_decoder, frame) == 2176);
static_assert(offsetof(mpa_frame, samples) == 12 && sizeof(mpa_frame) == 9232);
static_assert(offsetof(mpa_decoder, window) == 11408 && offsetof(mpa_decoder, v) == 15504);
static_assert(offsetof(mpa_decoder, u) == 23696 && sizeof(mpa_decoder) == 23824);

// Sampling rate of each sampling_frequency code; index 3 reads as 0.
extern const i32 mpa_sample_rates[4];

// A decoder reading `bits`; with owns_bits set, mpa_destroy destroys the
// buffer too. Reads the first frame header it can.
mpa_decoder* mpa_create(bit_buffer* bits, int owns_bits);
void mpa_destroy(mpa_decoder* d);
// Finds and reads the next frame header: answers the bytes of frame data
// that follow it, or 0 when none can be accepted yet.
int mpa_decode_header(mpa_decoder* d);
// The next frame, or null when the buffered data holds no whole frame yet.
// The record belongs to the decoder until the next call.
const mpa_frame* mpa_decode(mpa_decoder* d);
// Saves or loads the decoder in *slot (null when none) for the "FMV "
// chunk; a loaded decoder reads from `bits`.
void fmv_sync_audio_decoder(state_stream* stream, mpa_decoder** slot, bit_buffer* bits);
