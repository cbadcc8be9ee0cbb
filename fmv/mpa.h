// The MPEG-1 Layer II audio decoder: the audio elementary stream of one MA
// play, read from its bit buffer, decoded into frames of 1,152 stereo pairs.
// The records are laid out as the "FMV " chunk saves them.
#pragma once

#include <array>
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
    double time;                         // seconds
    u32 count;                           // always 1,152
    float samples[2 * MPA_FRAME_PAIRS];  // pairs in time order, left then right
};

struct mpa_decoder {
    double time;  // time of the next frame handed out
    u32 samples_decoded;
    i32 samplerate_index;  // 3 until the first header, then 0..2
    i32 bitrate_index;     // bitrate_index - 1
    i32 version;
    i32 layer;
    i32 mode;  // 0 stereo, 1 joint stereo, 2 dual channel, 3 single
    i32 bound;
    i32 v_pos;        // 0..960 in steps of 64
    i32 frame_bytes;  // bytes after the current header; 0 = none read
    i32 has_header;
    bit_buffer* bits;
    i32 owns_bits;
    i32 reserved0;
    const mpa_quant_class* allocation[2][32];
    u8 scale_factor_info[2][32];
    i32 scale_factor[2][32][3];
    i32 sample[2][32][3];  // the current granule's samples, 2^23 at full scale
    mpa_frame frame;  // 9,228 bytes and 4 of padding
    float window[1024];  // D x 32,768 twice in a row
    float v[2][1024];    // each channel's ring of V values
    float u[32];         // the windowed sums of the last output step
};

static_assert(offsetof(mpa_decoder, bits) == 48 && offsetof(mpa_decoder, allocation) == 64);
static_assert(offsetof(mpa_decoder, scale_factor_info) == 576 && offsetof(mpa_decoder, scale_factor) == 640);
static_assert(offsetof(mpa_decoder, sample) == 1408 && offsetof(mpa_decoder, frame) == 2176);
static_assert(offsetof(mpa_frame, samples) == 12 && sizeof(mpa_frame) == 9232);
static_assert(offsetof(mpa_decoder, window) == 11408 && offsetof(mpa_decoder, v) == 15504);
static_assert(offsetof(mpa_decoder, u) == 23696 && sizeof(mpa_decoder) == 23824);

// Sampling rate of each sampling_frequency code; index 3 reads as 0.
extern const i32 mpa_sample_rates[4];
// Layer II bit rates in kbit/s by bitrate_index - 1 (codes 1 to 14).
extern const i32 mpa_bit_rates[14];

// The classes of quantisation of ISO/IEC 11172-3 Table 3-B.4: 3, 5, 7 and 9
// levels, then 2^b - 1 levels in b = 4 to 16 bits. Class numbers index this
// table (0 for 3 levels up to 16 for 65,535 levels).
constexpr int MPA_QUANT_CLASS_COUNT = 17;
extern const mpa_quant_class mpa_quant_classes[MPA_QUANT_CLASS_COUNT];

// A table of possible quantisations (Tables 3-B.2a to 3-B.2d): the subbands
// coded, and per subband the width of the allocation code and the class
// that each code selects (code 0 selects none, -1).
struct mpa_allocation_table {
    i32 sblimit;
    u8 code_bits[32];
    i8 class_of_code[32][16];
};
// The table a frame of this bit rate, sampling rate and mode uses (indices
// as the decoder stores them; any out-of-range index is taken as the first).
const mpa_allocation_table* mpa_select_table(int bitrate_index, int samplerate_index, int mode);

// Scale factor integers by index: 2^25 x 2^(-index/3) rounded; index 63 is 0.
extern const std::array<i32, 64> mpa_scale_factors;
// The requantised sample of code s (0..levels-1; a grouped code word holds
// three) of a class with the scale factor integer sf: the fraction
// (2s - (levels - 1)) / levels times sf / 2, rounded, so that with the scale
// factor 1.0 (sf 2^24) a fraction of 1 gives 2^23, the full scale that the
// synthesis turns into 1.0.
i32 mpa_requantise(const mpa_quant_class* cls, u32 s, i32 sf);
// The synthesis window of Table 3-B.3, D[i] x 32,768 for i = 0..511.
extern const std::array<float, 512> mpa_window;
// The matrixing of 32 subband samples into the 64 values of the standard's
// vector V: V[i] = sum over k of cos((16 + i)(2k + 1)pi / 64) x s[k].
void mpa_synthesis_dct32(const float* s, float* v);
// The windowing of one channel's ring (V[j] at ring[(v_pos + j) & 1,023])
// into its 32 output sums, in the scale of mpa_window.
void mpa_synthesis_window(const float* ring, int v_pos, float* sums);
// Bytes of a frame after its 32-bit header: 144,000 x bit rate / sampling
// rate + padding - 4, or - 6 with a CRC. Indices as the decoder stores them.
int mpa_frame_data_bytes(int bitrate_index, int samplerate_index, int padding, int crc);

// A decoder reading `bits`; with owns_bits set, mpa_destroy destroys the
// buffer too. Reads the first frame header it can.
mpa_decoder* mpa_create(bit_buffer* bits, int owns_bits);
void mpa_destroy(mpa_decoder* d);
// Finds and reads the next frame header: answers the bytes of frame data
// that follow it, or 0 when none can be accepted yet, and keeps the answer
// in frame_bytes. While a header read before waits for its frame's data,
// it reads nothing and answers that header's bytes again.
int mpa_decode_header(mpa_decoder* d);
// The next frame, or null when the buffered data holds no whole frame yet.
// Refused headers and garbage are passed over in the same call; a frame
// ends where its header says, whatever its ancillary bytes hold. The record
// belongs to the decoder until the next call.
const mpa_frame* mpa_decode(mpa_decoder* d);
// Saves or loads the decoder in *slot (null when none) for the "FMV "
// chunk: a present word, the record with its host pointers and padding
// written as zeros, and the class number of each allocation (-1 none). A
// loaded decoder reads from `bits` and owns nothing; a record whose fields
// the decoder could not hold (indices, v_pos, derived values, ring values),
// a missing or unreadable `bits` or a short stream leave the slot empty,
// set the stream's error and log one line.
void fmv_sync_audio_decoder(state_stream* stream, mpa_decoder** slot, bit_buffer* bits);
