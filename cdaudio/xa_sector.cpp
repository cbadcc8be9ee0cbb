// The player of real-time audio sectors: decodes a sector's 18 sound groups
// with the sectors' own decoder history and resamples them by linear
// interpolation to 44,100 Hz into the CD-audio ring, which the mixer drains.
// Also holds the ring and the resampler state.
#include "cdaudio/adpcm_internal.h"
#include "cdaudio/cdaudio.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

stereo_frame* xa_ring = nullptr;
i32 xa_ring_size = 0;
i32 xa_ring_read = 0;
i32 xa_ring_write = 0;
i32 xa_history[4] = {};
double xa_phase = 0.0;
i16 xa_last_left = 0;
i16 xa_last_right = 0;

namespace {

constexpr int SECTOR_CODING = 19;   // the subheader's coding byte
constexpr int SECTOR_GROUPS = 24;   // first sound group
constexpr int GROUP_SIZE = 128;
constexpr int GROUPS_PER_SECTOR = 18;
constexpr int MAX_GROUP_SAMPLES = 224;
constexpr int MAX_SECTOR_SAMPLES = GROUPS_PER_SECTOR * MAX_GROUP_SAMPLES;  // 4,032
constexpr double OUTPUT_RATE = 44100.0;

// The sector's samples as (left, right) pairs of doubles from pair 1 on;
// pair 0 holds the previous sector's last pair, so that the pairs
// (i - 1, i) of input sample i are always pairs i and i + 1 and the first
// frames of a sector need no test. Doubles, side by side: the resampler
// computes a frame's two channels with one multiply and add.
alignas(16) double sector_pairs[2 * (1 + MAX_SECTOR_SAMPLES)];

// Frames that fit into the ring now: it is full when the frame after the
// write position is the read position. None without a usable ring.
i32 ring_room() {
    if (!xa_ring || xa_ring_size < 2) return 0;
    if (xa_ring_read < 0 || xa_ring_read >= xa_ring_size) return 0;
    if (xa_ring_write < 0 || xa_ring_write >= xa_ring_size) return 0;
    i32 used = xa_ring_write - xa_ring_read;
    if (used < 0) used += xa_ring_size;
    return xa_ring_size - 1 - used;
}

#if defined(__SSE2__)
// One output frame: ((b - a) x frac + a) for both channels in double,
// truncated toward zero (the values lie between two 16-bit samples, so the
// saturating pack changes nothing).
inline stereo_frame frame_at(i32 i, double frac) {
    __m128d a = _mm_load_pd(sector_pairs + 2 * i);
    __m128d b = _mm_load_pd(sector_pairs + 2 * i + 2);
    __m128d v = _mm_add_pd(_mm_mul_pd(_mm_sub_pd(b, a), _mm_set1_pd(frac)), a);
    __m128i x = _mm_cvttpd_epi32(v);
    u32 packed = (u32)_mm_cvtsi128_si32(_mm_packs_epi32(x, x));
    return {(i16)(packed & 0xFFFF), (i16)(packed >> 16)};
}
#else
inline stereo_frame frame_at(i32 i, double frac) {
    const double* a = sector_pairs + 2 * i;
    return {(i16)(i32)((a[2] - a[0]) * frac + a[0]), (i16)(i32)((a[3] - a[1]) * frac + a[1])};
}
#endif

// Output frames while phase < n, each from samples i - 1 and i of the
// sector, i the phase truncated; frames beyond the ring's room are dropped
// but still advance the phase. Answers the phase reached.
double resample(int n, double phase, double step) {
    i32 room = ring_room();
    const double end = n;
    while (room > 0 && phase < end) {
        // Up to the ring's end, then on from frame 0.
        i32 span = xa_ring_size - xa_ring_write;
        if (span > room) span = room;
        stereo_frame* out = xa_ring + xa_ring_write;
        i32 k = 0;
        for (; k < span && phase < end; k++) {
            i32 i = (i32)phase;
            out[k] = frame_at(i, phase - i);
            phase += step;
        }
        room -= k;
        xa_ring_write += k;
        if (xa_ring_write == xa_ring_size) xa_ring_write = 0;
    }
    while (phase < end) phase += step;  // dropped frames
    return phase;
}

}  // namespace

void xa_play_sector(const u8* sector) {
    u8 coding = sector[SECTOR_CODING];
    adpcm_pair_fn decode = adpcm_pair_decoder(coding);
    sector_pairs[0] = xa_last_left;
    sector_pairs[1] = xa_last_right;
    int n = 0;
    for (int g = 0; g < GROUPS_PER_SECTOR; g++)
        n += decode(sector + SECTOR_GROUPS + GROUP_SIZE * g, xa_history, sector_pairs + 2 + 2 * n);
    double rate = ((coding >> 2) & 3) == 1 ? 18900.0 : 37800.0;
    double step = rate / OUTPUT_RATE;
    double phase = xa_phase;
    if (!(phase >= 0.0 && phase < 1.0)) phase = 0.0;  // also NaN
    phase = resample(n, phase, step);
    xa_phase = phase - n;
    // Every coding gives at least 1,008 samples, so there is a last pair.
    xa_last_left = (i16)sector_pairs[2 * n];
    xa_last_right = (i16)sector_pairs[2 * n + 1];
}
