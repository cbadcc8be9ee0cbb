// The "AUD " save-state chunk: the sound-map table, the playing and the
// queued voice with the playing one's decoded sound, the decoder
// histories, the output position, the attenuation, the mix buffer and the
// waiting frames of the CD-audio ring with the sector resampler's state.
// One routine writes and reads them in the same order.
//
// A loaded state may be outside input (a damaged quick save), but every
// state the running machine holds must load: each count is checked against
// its limit and against the bytes the stream still holds before anything
// is allocated for it, and each other value against the rule of the
// driver or the mixer that keeps it in range, named where it is checked. A
// refused value sets the stream's error (the load fails), with one level-1
// line, and the audio side is left silent and empty.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "cdaudio/cdaudio.h"
#include "core/core.h"
#include "state/state.h"

namespace {

constexpr i64 I16_MIN = -32768, I16_MAX = 32767;
constexpr i64 U24_END = 0x1000000;
// The longest voice a map can decode to: the header's 16-bit group count,
// 65,535 groups (SM_Creat takes D4.w, the heap holds them, and the game may
// write any count into the header), of 224 samples (4-bit mono) at
// 18,900 Hz, 7/3 output frames per sample, exactly 34,252,960 frames.
constexpr i64 VOICE_MAX_FRAMES = 65535LL * 224 * 7 / 3;
// The mixer renders only up to the present (or a sound's end, which lies
// before it), and the field tick, which renders up to the present, runs
// every 66,666 instructions: the idle step jumps the clock no further than
// the next event, which is never later than the next field. So the
// position lags the clock by one field's 735 frames at most; a second is
// far beyond that.
constexpr i64 RENDERED_MAX_LAG = 44100;

bool loaded_in_range(state_stream* s, const char* what, i64 value, i64 lo, i64 hi) {
    if (value >= lo && value <= hi) return true;
    if (!s->error)
        log_msg(1, "save state: audio %s is %lld, outside %lld..%lld", what, (long long)value, (long long)lo,
                (long long)hi);
    s->error = 1;
    return false;
}

// The frames of 4 bytes the stream still holds.
i64 frames_left(const state_stream* s) { return s->error ? 0 : (i64)((s->size - s->pos) / 4); }

// SM_Creat fills an entry of ids 1-31 (in_use 1, the coding D3.b, the
// groups D4.w, two blocks of the heap, which ends below 0xF00000) and
// release clears it whole; id 0 is never given out.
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

// active is only ever 0 or 1. A voice plays or waits with the id of a map
// that exists (SM_Out checks it), and releasing a map stops the voices
// that hold it; an idle voice keeps the id it had, or 0. A voice starts at
// the present after the mixer has rendered up to it, or at the end of the
// sound before it after the mixer has rendered up to that; the queued
// voice's start is never set and stays 0.
bool voice_sane(state_stream* s, const sm_voice* v) {
    return loaded_in_range(s, "voice active", v->active, 0, 1) &&
           loaded_in_range(s, "voice map id", v->id, v->active ? 1 : 0, SOUND_MAP_COUNT - 1) &&
           loaded_in_range(s, "voice's map in use", v->active ? sound_map_table[v->id].in_use : 1, 1, 1) &&
           loaded_in_range(s, "voice start", v->start, 0, audio_rendered);
}

// The decoders store only their clamped 16-bit outputs (or the 16-bit
// values they started from) into a history, and zero it otherwise.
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
    // A ring of XA_RING_FRAMES holds one frame less (full when the write
    // index is just behind the read index), and the frames must be there.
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
    // The count is checked against the longest decode and the bytes the
    // stream holds before anything is allocated for it; a refused one
    // leaves an empty sound.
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
    // The mixer stores a frame only while mix_count is below the buffer's
    // size; the frames must be in the stream.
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
    // every field are in. The clock check keeps audio_now from overflowing;
    // a clock counting 4,000,000 a second takes over a year to reach it.
    // SC_Atten stores four bytes of D3, and the start values are 0 and 255.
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
    // sectors: it starts there, a sector moves it on by steps below one
    // sample (18,900 or 37,800 / 44,100) until it reaches the sample count
    // n, and n is then taken off exactly.
    const bool phase_ok = ok && std::isfinite(xa_phase) && xa_phase >= 0.0 && xa_phase < 1.0;
    if (ok && !phase_ok) {
        log_msg(1, "save state: audio CD-audio resampler phase %g is outside 0..1", xa_phase);
        s->error = 1;
    }
    if (!phase_ok) loaded_silence();
}
