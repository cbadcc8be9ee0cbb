// The "AUD " save-state chunk: the sound-map table, the playing and the
// queued voice with the playing one's decoded sound, the decoder
// histories, the output position, the attenuation, the mix buffer and the
// waiting frames of the CD-audio ring with the sector resampler's state.
// One routine writes and reads them in the same order.
//
// A loaded state is outside input: every count is checked against its
// limit and against the bytes the stream still holds before anything is
// allocated for it, and every value against what the driver and the mixer
// can make of it. A refused value sets the stream's error (the load fails),
// with one level-1 line, and the audio side is left silent and empty.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/state_stream.h"
#include "cdaudio/cdaudio.h"
#include "core/core.h"

namespace {

constexpr i64 I16_MIN = -32768, I16_MAX = 32767;
constexpr i64 U24_END = 0x1000000;
// The longest voice a map can decode to: 65,535 groups of 224 samples at
// 18,900 Hz, 7/3 output frames per sample.
constexpr i64 VOICE_MAX_FRAMES = 65535LL * 224 * 7 / 3;
// The loaded mixer position may lag the loaded clock by the frames of one
// field and more; a second is far beyond anything the field tick leaves.
constexpr i64 RENDERED_MAX_LAG = 44100;

bool loaded_in_range(state_stream* s, const char* what, i64 value, i64 lo, i64 hi) {
    return state_stream_in_range(s, "audio", what, value, lo, hi);
}

// The frames of 4 bytes the stream still holds.
i64 frames_left(const state_stream* s) { return (i64)(state_stream_left(s) / 4); }

bool table_sane(state_stream* s) {
    for (i32 id = 0; id < SOUND_MAP_COUNT; id++) {
        const sound_map_slot& m = sound_map_table[id];
        if (!loaded_in_range(s, "sound map in use", m.in_use, 0, id == 0 ? 0 : 1) ||
            !loaded_in_range(s, "sound map coding", m.coding, 0, 0xFF) ||
            !loaded_in_range(s, "sound map groups", m.groups, 0, 0xFFFF) ||
            !loaded_in_range(s, "sound map header", m.header, 0, U24_END - 48) ||
            !loaded_in_range(s, "sound map data", m.data, 0, U24_END - sound_map_data_size(m.groups)))
            return false;
    }
    return true;
}

// Leaves the audio side as a failed load must: nothing playing or queued,
// no map, an empty mix buffer and ring, and the mixer at the loaded clock.
void loaded_silence() {
    audio_reset();
    audio_rendered = m68k.insn_count >= 0 && m68k.insn_count <= INT64_MAX / 44100 ? audio_now() : 0;
    xa_ring_read = xa_ring_write = 0;
    xa_phase = 0;
    xa_last_left = xa_last_right = 0;
    memset(xa_history, 0, sizeof xa_history);
}

bool voice_sane(state_stream* s, const sm_voice* v) {
    return loaded_in_range(s, "voice active", v->active, 0, 1) &&
           loaded_in_range(s, "voice map id", v->id, v->active ? 1 : 0, SOUND_MAP_COUNT - 1) &&
           loaded_in_range(s, "voice's map in use", v->active ? sound_map_table[v->id].in_use : 1, 1, 1) &&
           loaded_in_range(s, "voice start", v->start, 0, audio_rendered);
}

bool history_sane(state_stream* s, const char* what, const i32* h) {
    for (int i = 0; i < 4; i++)
        if (!loaded_in_range(s, what, h[i], I16_MIN, I16_MAX)) return false;
    return true;
}

void sync_ring(state_stream* s) {
    i32 fill = audio_ring_fill();
    state_stream_bytes(s, &fill, sizeof fill);
    if (!s->loading) {
        const i32 first = fill < xa_ring_size - xa_ring_read ? fill : xa_ring_size - xa_ring_read;
        if (first > 0) state_stream_bytes(s, &xa_ring[xa_ring_read], (u64)first * 4);
        if (fill > first) state_stream_bytes(s, &xa_ring[0], (u64)(fill - first) * 4);
        return;
    }
    xa_ring_read = xa_ring_write = 0;
    if (s->error || !loaded_in_range(s, "CD-audio ring fill", fill, 0, XA_RING_FRAMES - 1) ||
        !loaded_in_range(s, "CD-audio ring fill", fill, 0, frames_left(s)))
        return;
    audio_ring_ensure();
    state_stream_bytes(s, xa_ring, (u64)fill * 4);
    xa_ring_write = fill;
}

}  // namespace

void voice_sync_state(state_stream* s, sm_voice* v) {
    state_stream_bytes(s, &v->active, sizeof v->active);
    state_stream_bytes(s, &v->id, sizeof v->id);
    state_stream_bytes(s, &v->status, sizeof v->status);
    state_stream_bytes(s, &v->start, sizeof v->start);
    state_stream_bytes(s, &v->pid, sizeof v->pid);
    i32 count = v->pcm ? v->count : 0;
    state_stream_bytes(s, &count, sizeof count);
    if (!s->loading) {
        state_stream_bytes(s, v->pcm, (u64)count * 4);
        return;
    }
    free(v->pcm);
    v->pcm = nullptr;
    v->count = 0;
    // The count is checked before anything is allocated for it; a refused
    // one leaves an empty sound.
    if (s->error || !loaded_in_range(s, "voice frames", count, 0, VOICE_MAX_FRAMES) ||
        !loaded_in_range(s, "voice frames", count, 0, frames_left(s)))
        count = 0;
    v->pcm = static_cast<stereo_frame*>(calloc((size_t)count + 1, sizeof(stereo_frame)));
    if (!v->pcm) fatal_error("out of memory for a loaded sound of %d frames", (int)count);
    v->count = count;
    state_stream_bytes(s, v->pcm, (u64)count * 4);
}

void audio_sync_state(state_stream* s) {
    state_stream_bytes(s, sound_map_table, sizeof sound_map_table);
    voice_sync_state(s, &cur_voice);
    voice_sync_state(s, &next_voice);
    state_stream_bytes(s, sm_history, sizeof sm_history);
    state_stream_bytes(s, &audio_rendered, sizeof audio_rendered);
    state_stream_bytes(s, sc_atten, sizeof sc_atten);
    state_stream_bytes(s, &mix_count, sizeof mix_count);
    if (s->loading &&
        (s->error || !loaded_in_range(s, "mix buffer frames", mix_count, 0, MIX_BUFFER_FRAMES) ||
         !loaded_in_range(s, "mix buffer frames", mix_count, 0, frames_left(s))))
        mix_count = 0;
    state_stream_bytes(s, mix_buffer, (u64)mix_count * 4);
    sync_ring(s);
    u8 reserved[4] = {};
    state_stream_bytes(s, &xa_phase, sizeof xa_phase);
    state_stream_bytes(s, &xa_last_left, sizeof xa_last_left);
    state_stream_bytes(s, &xa_last_right, sizeof xa_last_right);
    state_stream_bytes(s, reserved, sizeof reserved);
    state_stream_bytes(s, xa_history, sizeof xa_history);
    if (!s->loading) return;

    // The values, now that the clock (the "CPU " chunk, loaded before) and
    // every field are in.
    const i64 clock = m68k.insn_count;
    const bool ok =
        !s->error && table_sane(s) &&
        loaded_in_range(s, "clock", clock, 0, INT64_MAX / 44100) &&
        loaded_in_range(s, "mixer position", audio_rendered, audio_now() - RENDERED_MAX_LAG, audio_now()) &&
        voice_sane(s, &cur_voice) && voice_sane(s, &next_voice) && history_sane(s, "sound map history", sm_history) &&
        history_sane(s, "CD-audio history", xa_history) && loaded_in_range(s, "attenuation", sc_atten[0], 0, 255) &&
        loaded_in_range(s, "attenuation", sc_atten[1], 0, 255) &&
        loaded_in_range(s, "attenuation", sc_atten[2], 0, 255) &&
        loaded_in_range(s, "attenuation", sc_atten[3], 0, 255);
    // The sector resampler's position lies in 0 <= phase < 1 between
    // sectors (the last output step is below one input sample).
    const bool phase_ok = ok && std::isfinite(xa_phase) && xa_phase >= 0.0 && xa_phase < 1.0;
    if (ok && !phase_ok) {
        log_msg(1, "save state: audio CD-audio resampler phase %g is outside 0..1", xa_phase);
        s->error = 1;
    }
    if (!phase_ok) loaded_silence();
}
