// The mixer: the 44,100 Hz stereo output on the emulated clock. Each
// output frame takes the playing sound map's frame, or when no map covers
// it the next frame of the CD-audio ring, weights left and right through
// the attenuation matrix, adds the MPEG sound, and waits in the mix buffer
// for the field tick, which hands the buffer to the sound output.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "cdaudio/cdaudio.h"
#include "cdaudio/sound_out.h"
#include "core/core.h"
#include "fmv/fmv.h"
#include "os9/os9_drivers.h"

i64 audio_rendered = 0;
stereo_frame mix_buffer[MIX_BUFFER_FRAMES];
i32 mix_count = 0;

namespace {

// CD audio waiting beyond half a second is dropped at the field tick, so a
// ring that the mixer could not drain (a sound map playing over it) never
// lags the picture by more.
constexpr i32 RING_BACKLOG_FRAMES = 22050;

// The gain of an attenuation in dB: 10^(-value/20) below 128, muted from
// 128 on. Computed in double from any i32, so it is finite or +inf, never
// NaN; the sum below clamps it.
double gain(i32 value) { return value < 128 ? std::pow(10.0, -(double)value / 20.0) : 0.0; }

// Truncates toward zero and clamps to 16 bits; the comparison is made in
// double, so out-of-range, infinite and NaN sums (NaN gives 0) never reach
// the conversion.
i16 clamp_sample(double x) {
    if (x >= 32767.0) return 32767;
    if (x <= -32768.0) return -32768;
    if (!(x == x)) return 0;
    return (i16)(i32)x;
}

}  // namespace

void audio_mixer_reset() {
    audio_rendered = 0;
    mix_count = 0;
    memset(mix_buffer, 0, sizeof mix_buffer);
}

void audio_ring_ensure() {
    if (xa_ring) return;
    xa_ring = static_cast<stereo_frame*>(calloc(XA_RING_FRAMES, sizeof(stereo_frame)));
    if (!xa_ring) fatal_error("out of memory for the CD-audio ring");
    xa_ring_size = XA_RING_FRAMES;
    xa_ring_read = 0;
    xa_ring_write = 0;
}

i32 audio_ring_fill() {
    if (!xa_ring || xa_ring_size <= 0) return 0;
    return (xa_ring_write + xa_ring_size - xa_ring_read) % xa_ring_size;
}

void audio_init() {
    audio_ring_ensure();
    audio_out_open(44100);
}

void audio_render(i64 target) {
    if (target <= audio_rendered) return;
    const double g0 = gain(sc_atten[0]), g1 = gain(sc_atten[1]), g2 = gain(sc_atten[2]), g3 = gain(sc_atten[3]);
    const bool ring = xa_ring && xa_ring_size > 0;
    while (audio_rendered < target) {
        int l = 0, r = 0;
        const i64 at = audio_rendered - cur_voice.start;
        if (cur_voice.active && cur_voice.pcm && at >= 0 && at < cur_voice.count) {
            l = cur_voice.pcm[at].left;
            r = cur_voice.pcm[at].right;
        } else if (ring && xa_ring_read != xa_ring_write) {
            l = xa_ring[xa_ring_read].left;
            r = xa_ring[xa_ring_read].right;
            xa_ring_read = (xa_ring_read + 1) % xa_ring_size;
        }
        int fl = 0, fr = 0;
        fmv_audio_next_sample(&fl, &fr);
        if (mix_count < MIX_BUFFER_FRAMES) {
            const double left = r * g3 + l * g0 + fl;
            const double right = r * g2 + l * g1 + fr;
            mix_buffer[mix_count++] = {clamp_sample(left), clamp_sample(right)};
        }
        audio_rendered++;
    }
}

void audio_field_tick() {
    audio_check_end();
    const i32 fill = audio_ring_fill();
    if (fill > RING_BACKLOG_FRAMES) xa_ring_read = (xa_ring_read + fill - RING_BACKLOG_FRAMES) % xa_ring_size;
    audio_render(audio_now());
    audio_out_write(&mix_buffer[0].left, mix_count);
    mix_count = 0;
}
