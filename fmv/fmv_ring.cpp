// The FMV sound ring: decoded frames resampled to 44,100 Hz and pushed as
// 16-bit pairs, and the mixer's read of one pair per output frame through
// the MA attenuations.
#include <cmath>

#include "core/core.h"
#include "fmv/fmv_internal.h"

namespace {

constexpr double OUTPUT_RATE = 44100.0;
constexpr float SAMPLE_SCALE = 32767.0f;

// The gain of every attenuation byte, computed once: the mixer reads four
// per output frame.
struct gain_table {
    double gain[256];
    gain_table() {
        for (int v = 0; v < 256; v++) gain[v] = (v & 0x80) ? 0.0 : std::pow(10.0, -v / 20.0);
    }
};
const gain_table gains;

inline i16 to_sample(float side) {
    const float scaled = side * SAMPLE_SCALE;
    if (!(scaled > -32768.0f)) return scaled != scaled ? 0 : -32768;  // NaN reads as silence
    if (scaled >= 32767.0f) return 32767;
    return (i16)(i32)scaled;
}

}  // namespace

double fmv_atten_gain(i32 value) { return value >= 0 && value < 256 ? gains.gain[value] : 0.0; }

i32 fmv_ring_fill() { return (fmv_audio.ring_write - fmv_audio.ring_read + FMV_RING_FRAMES) % FMV_RING_FRAMES; }

void fmv_audio_push(float left, float right) {
    fmv_audio_channel& a = fmv_audio;
    const i32 next = (a.ring_write + 1) % FMV_RING_FRAMES;
    if (next == a.ring_read) return;
    a.ring_written[a.ring_write / FMV_RING_CHUNK_FRAMES] = 1;
    a.ring[a.ring_write] = {to_sample(left), to_sample(right)};
    a.ring_write = next;
}

// Linear interpolation between each input pair and the one before it, the
// previous frame's last pair standing before the first.
void fmv_audio_push_frame(const float* s, u32 n, i32 rate) {
    fmv_audio_channel& a = fmv_audio;
    if (n == 0) return;
    if (rate == 44100 || rate <= 0) {
        for (u32 i = 0; i < n; i++) fmv_audio_push(s[2 * i], s[2 * i + 1]);
    } else {
        const double step = rate / OUTPUT_RATE;
        double p = a.resample_phase;
        // A phase from a loaded state is checked there; this keeps a bad
        // one from indexing outside the frame.
        if (!(p >= 0.0)) p = 0.0;
        while (p < n) {
            const u32 i = (u32)p;
            const double f = p - i;
            const float pl = i > 0 ? s[2 * (i - 1)] : a.last_left;
            const float pr = i > 0 ? s[2 * (i - 1) + 1] : a.last_right;
            const float cl = s[2 * i], cr = s[2 * i + 1];
            const float dl = cl - pl, dr = cr - pr;
            fmv_audio_push((float)(pl + dl * f), (float)(pr + dr * f));
            p += step;
            a.resample_phase = p;
        }
        a.resample_phase = p - n;
        a.last_left = s[2 * (n - 1)];
        a.last_right = s[2 * (n - 1) + 1];
    }
}

void fmv_audio_next_sample(int* left, int* right) {
    *left = *right = 0;
    fmv_audio_channel& a = fmv_audio;
    if (!a.ch.started || a.ring_read == a.ring_write) return;
    const fmv_stereo f = a.ring[a.ring_read];
    a.ring_read = (a.ring_read + 1) % FMV_RING_FRAMES;
    *left = (int)(f.right * fmv_atten_gain(a.atten_rl) + f.left * fmv_atten_gain(a.atten_ll));
    *right = (int)(f.left * fmv_atten_gain(a.atten_lr) + f.right * fmv_atten_gain(a.atten_rr));
}
