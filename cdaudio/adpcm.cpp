// CD-i ADPCM: the decoder of one 128-byte sound group (levels A, B and C;
// mono or stereo), shared by audio sectors and sound maps. Each of the four
// layouts (8-bit or 4-bit samples, mono or stereo) has its own routine,
// picked once per sector or sound map from the coding byte.
#include <algorithm>

#include "cdaudio/adpcm_internal.h"
#include "cdaudio/cdaudio.h"

namespace {

constexpr int ROWS = 28;              // samples per sound unit
constexpr int PARAMETERS_OFFSET = 4;  // parameter of unit u at byte 4 + u
constexpr int SAMPLES_OFFSET = 16;    // row t at bytes 16 + 4t .. 19 + 4t
constexpr int ROW_SIZE = 4;

// Prediction filters: K0 weighs the last sample, K1 the one before, both in
// 1/64.
constexpr i32 FILTER_K0[4] = {0, 60, 115, 98};
constexpr i32 FILTER_K1[4] = {0, 0, -52, -55};

// One unit's parameter. The sample is handed to step() in the top bits of
// a 32-bit word (a nibble in bits 28-31, a byte in bits 24-31), so one
// arithmetic shift by 16 + range gives (sample << 12) >> range for 4-bit
// samples and (sample << 8) >> range for 8-bit ones.
struct unit_filter {
    i32 k0, k1;
    int shift;
};

unit_filter filter_of(u8 parameter) {
    int f = (parameter >> 4) & 3;  // bits 6-7 are not used
    return {FILTER_K0[f], FILTER_K1[f], 16 + (parameter & 15)};
}

// x = (d >> r) + ((K0 s1 + K1 s2 + 32) >> 6), clamped to 16 bits. Adding
// (d >> r) x 64 before the shift gives the same value (a multiple of 64 does
// not change the rounding of an arithmetic shift) and keeps the chain from
// one sample to the next down to a multiply, an add and a shift, since
// K1 s2 is known a sample earlier (the clamp is a branch, below).
inline i32 step(i32 top, const unit_filter& f, i32& s1, i32& s2) {
    i32 x = (f.k0 * s1 + f.k1 * s2 + 32 + (top >> f.shift) * 64) >> 6;
    // A branch rather than a conditional move: the clamp is rare in sound
    // and a predicted branch keeps it off the chain.
    if (__builtin_expect((u32)(x + 32768) > 65535u, 0)) x = x < 0 ? -32768 : 32767;
    s2 = s1;
    s1 = x;
    return x;
}

// A history value as the decoder leaves it, 16 bits; only a damaged saved
// state holds others, and they must not overflow the products.
inline i32 sample16(i32 x) { return std::clamp(x, (i32)-32768, (i32)32767); }

// The sample of unit u in one row, in the top bits (see unit_filter).
template <bool EIGHT_BIT>
inline i32 sample_top(const u8* row, int u) {
    if constexpr (EIGHT_BIT) return (i32)((u32)row[u] << 24);
    u32 byte = row[u >> 1];
    return (i32)((u & 1) ? (byte & 0xF0) << 24 : byte << 28);
}

// Where decoded samples go: the left and right arrays of
// adpcm_decode_group, or the sector player's (left, right) pairs of
// doubles, converted while the decoder's chain leaves the cycles free.
struct split_out {
    i16* left;
    i16* right;
    void put(int at, i32 l, i32 r) const {
        left[at] = (i16)l;
        right[at] = (i16)r;
    }
};

struct pair_out {
    double* pairs;
    void put(int at, i32 l, i32 r) const {
        pairs[2 * at] = l;
        pairs[2 * at + 1] = r;
    }
};

// Stereo: units 2k (left) and 2k + 1 (right) side by side, so that the two
// channels' chains overlap.
template <bool EIGHT_BIT, typename OUT>
int decode_stereo(const u8* group, i32* history, OUT out) {
    constexpr int UNITS = EIGHT_BIT ? 4 : 8;
    i32 l1 = sample16(history[0]), r1 = sample16(history[1]);
    i32 l2 = sample16(history[2]), r2 = sample16(history[3]);
    for (int k = 0; k < UNITS / 2; k++) {
        unit_filter fl = filter_of(group[PARAMETERS_OFFSET + 2 * k]);
        unit_filter fr = filter_of(group[PARAMETERS_OFFSET + 2 * k + 1]);
        const u8* row = group + SAMPLES_OFFSET;
        for (int t = 0; t < ROWS; t++, row += ROW_SIZE) {
            i32 l = step(sample_top<EIGHT_BIT>(row, 2 * k), fl, l1, l2);
            i32 r = step(sample_top<EIGHT_BIT>(row, 2 * k + 1), fr, r1, r2);
            out.put(ROWS * k + t, l, r);
        }
    }
    history[0] = l1;
    history[1] = r1;
    history[2] = l2;
    history[3] = r2;
    return ROWS * UNITS / 2;
}

// Mono: one chain through the units in order, each sample on both sides.
template <bool EIGHT_BIT, typename OUT>
int decode_mono(const u8* group, i32* history, OUT out) {
    constexpr int UNITS = EIGHT_BIT ? 4 : 8;
    i32 s1 = sample16(history[0]), s2 = sample16(history[2]);
    for (int u = 0; u < UNITS; u++) {
        unit_filter f = filter_of(group[PARAMETERS_OFFSET + u]);
        const u8* row = group + SAMPLES_OFFSET;
        for (int t = 0; t < ROWS; t++, row += ROW_SIZE) {
            i32 x = step(sample_top<EIGHT_BIT>(row, u), f, s1, s2);
            out.put(ROWS * u + t, x, x);
        }
    }
    history[0] = s1;
    history[2] = s2;
    return ROWS * UNITS;
}

template <bool EIGHT_BIT, bool STEREO>
int decode_split(const u8* group, i32* history, i16* left, i16* right) {
    if constexpr (STEREO) return decode_stereo<EIGHT_BIT>(group, history, split_out{left, right});
    return decode_mono<EIGHT_BIT>(group, history, split_out{left, right});
}

template <bool EIGHT_BIT, bool STEREO>
int decode_pairs(const u8* group, i32* history, double* pairs) {
    if constexpr (STEREO) return decode_stereo<EIGHT_BIT>(group, history, pair_out{pairs});
    return decode_mono<EIGHT_BIT>(group, history, pair_out{pairs});
}

// Indexed by layout_of.
constexpr adpcm_group_fn SPLIT_DECODERS[4] = {decode_split<false, false>, decode_split<false, true>,
                                              decode_split<true, false>, decode_split<true, true>};
constexpr adpcm_pair_fn PAIR_DECODERS[4] = {decode_pairs<false, false>, decode_pairs<false, true>,
                                            decode_pairs<true, false>, decode_pairs<true, true>};

// (8-bit ? 2 : 0) + (stereo ? 1 : 0); each two-bit field counts at value 1.
int layout_of(u8 coding) {
    bool stereo = (coding & 3) == 1;
    bool eight_bit = ((coding >> 4) & 3) == 1;
    return (eight_bit ? 2 : 0) + (stereo ? 1 : 0);
}

}  // namespace

adpcm_group_fn adpcm_group_decoder(u8 coding) { return SPLIT_DECODERS[layout_of(coding)]; }

adpcm_pair_fn adpcm_pair_decoder(u8 coding) { return PAIR_DECODERS[layout_of(coding)]; }

int adpcm_decode_group(const u8* group, u8 coding, i32* history, i16* left, i16* right) {
    return adpcm_group_decoder(coding)(group, history, left, right);
}
