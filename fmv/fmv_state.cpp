// The "FMV " save-state chunk: both channel records with their bit buffers
// and decoders, the video window and the last converted picture, the
// attenuations, the resampler, the buffered sound of the ring and the MV
// path number. One routine writes and reads them in the same order; the
// plane is not saved but composed again from the picture and the window.
//
// A loaded state is outside input: every length is checked against the
// bytes the stream still holds before anything is allocated for it (a bit
// buffer's block beyond its held bytes is taken only as the host grants it),
// and every value against the records' invariants (a buffer's read position
// inside its bytes, its end mark inside its length, a picture as large as
// its size says). A refused value sets the stream's error, with one level-1
// line, and leaves both channels stopped.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/state_stream.h"
#include "core/core.h"
#include "fmv/fmv_internal.h"
#include "fmv/mpa.h"
#include "fmv/mpv.h"

namespace {

constexpr u64 LOADED_BITBUF_MIN = 4096;
// The room a run-ahead copy of a bit buffer keeps after the bytes it holds:
// the new bytes of the fields between two moves of the copy to its front.
constexpr u64 HELD_BITS_ROOM = u64{64} << 10;
// A buffer grows by doubling for as long as CD data comes in that no decoder
// takes (sound that waits for a video that never starts, a stream that
// holds more than its pictures use), and keeps its grown block when its
// bytes are read: its length is bounded by the stream that holds it, its
// capacity only by the host's memory. A capacity of a terabyte is beyond
// any host: the growth ends in its out-of-memory report first.
constexpr u64 LOADED_BITBUF_CAPACITY_MAX = 1ull << 40;
constexpr i32 PICTURE_MAX_SIDE = 4096;
constexpr u32 U24_MAX = 0xFFFFFF;
// The resampler's phase after a frame stays below one input step, which is
// at most 48,000 / 44,100.
constexpr double PHASE_MAX = 2.0;

bool loaded_in_range(state_stream* s, const char* what, i64 value, i64 lo, i64 hi) {
    return state_stream_in_range(s, "FMV", what, value, lo, hi);
}

// An unsigned count or position against its limit.
bool loaded_fits(state_stream* s, const char* what, u64 value, u64 limit) {
    if (value <= limit) return true;
    if (!s->error)
        log_msg(1, "save state: FMV %s is %llu, above %llu", what, (unsigned long long)value,
                (unsigned long long)limit);
    s->error = 1;
    return false;
}

bool flag_ok(state_stream* s, const char* what, i64 v) { return loaded_in_range(s, what, v, 0, 1); }

// The drivers set and clear the four flags and keep the low word of the
// events call; the PCL head, status word, pid and start clock are any
// value and only ever name 68000 memory through its 24-bit mask.
void channel_sane(state_stream* s, const char* kind, const fmv_channel* ch) {
    char what[48];
    const struct {
        const char* name;
        i32 value;
    } flags[] = {{"open", ch->open}, {"playing", ch->playing}, {"input ended", ch->input_ended},
                 {"started", ch->started}};
    for (const auto& f : flags) {
        snprintf(what, sizeof what, "%s %s", kind, f.name);
        if (!flag_ok(s, what, f.value)) return;
    }
    snprintf(what, sizeof what, "%s event mask", kind);
    loaded_in_range(s, what, ch->event_mask, 0, 0xFFFF);
}

// The stored buffer fields, before any byte of the buffer is read: the
// length must lie in the stream, the read position and the end mark inside
// it (reads and searches stop at the held bytes, an end mark is set to the
// length and moves down with the bytes dropped); the flags are set and
// cleared, and no running buffer leaves its appending mode.
bool bitbuf_fields_sane(state_stream* s, const bit_buffer& b, u64 room) {
    if (s->error) return false;
    return loaded_fits(s, "bit buffer length", b.length, room) &&
           loaded_fits(s, "bit buffer capacity", b.capacity, LOADED_BITBUF_CAPACITY_MAX) &&
           loaded_fits(s, "bit buffer read position", b.read_pos, 8 * b.length) &&
           loaded_fits(s, "bit buffer end mark", b.end_length, b.length) &&
           flag_ok(s, "bit buffer discard flag", b.discard_read) && flag_ok(s, "bit buffer end flag", b.ended) &&
           loaded_in_range(s, "bit buffer mode", b.mode, 1, 2);
}

// The picture as a block with its length (as state_stream_blob writes
// it); a run-ahead snapshot holds its pixels aside and keeps the picture
// the ahead fields did not replace.
void sync_picture(state_stream* s) {
    fmv_video_channel& v = fmv_video;
    u32 n = v.picture ? (u32)((u64)v.picture_width * (u64)v.picture_height * 4) : 0;
    state_stream_bytes(s, &n, sizeof n);
    if (!s->loading) {
        if (n) state_stream_large(s, STATE_HELD_FMV_PICTURE, v.picture, n, &v.picture_generation);
        return;
    }
    if (!(n && v.picture && state_stream_large_kept(s, STATE_HELD_FMV_PICTURE, v.picture_generation, n))) {
        free(v.picture);
        v.picture = nullptr;
        v.picture_generation = 0;
        if (n && !s->error && n > state_stream_large_left(s, STATE_HELD_FMV_PICTURE)) s->error = 1;
        if (s->error) n = 0;
        if (n) {
            v.picture = static_cast<u32*>(malloc(n));
            if (!v.picture) fatal_error("out of memory for a save-state block of %u bytes", (unsigned)n);
            state_stream_large(s, STATE_HELD_FMV_PICTURE, v.picture, n, &v.picture_generation);
        }
    }
    // The size words and the block must agree, and describe a picture the
    // decoder could have made.
    const bool none = n == 0 && v.picture_width == 0 && v.picture_height == 0;
    const bool sized = v.picture_width > 0 && v.picture_width <= PICTURE_MAX_SIDE && v.picture_height > 0 &&
                       v.picture_height <= PICTURE_MAX_SIDE &&
                       (u64)n == (u64)v.picture_width * (u64)v.picture_height * 4;
    if (!s->error && !none && !sized) {
        log_msg(1, "save state: FMV picture of %u bytes does not match its size %dx%d", (unsigned)n,
                v.picture_width, v.picture_height);
        s->error = 1;
    }
    if (s->error) {
        free(v.picture);
        v.picture = nullptr;
        v.picture_width = v.picture_height = 0;
    }
}

// Makes a held block hold at least `capacity` bytes, growing by half at
// least; what it held stays.
void held_room(state_held_block& copy, u64 capacity) {
    if (capacity <= copy.capacity) return;
    if (capacity < copy.capacity + copy.capacity / 2) capacity = copy.capacity + copy.capacity / 2;
    u8* bytes = static_cast<u8*>(realloc(copy.bytes, capacity));
    if (!bytes) fatal_error("out of memory for a run-ahead copy of %llu bytes", (unsigned long long)capacity);
    copy.bytes = bytes;
    copy.capacity = capacity;
}

// In a run-ahead snapshot the ring stays where it lies: the stream holds
// the fill and both positions, the held block a copy of every frame. The
// copy is brought level with the ring by the chunks written since the two
// last matched, in whichever direction the stream goes; a copy the marks do
// not refer to (another snapshot's, or none yet) is copied whole.
void sync_ring_held(state_stream* s, u32 m) {
    fmv_audio_channel& a = fmv_audio;
    constexpr u64 RING_BYTES = sizeof a.ring;
    constexpr u64 CHUNK_BYTES = (u64)FMV_RING_CHUNK_FRAMES * sizeof(fmv_stereo);
    i32 at[2] = {a.ring_read, a.ring_write};
    state_stream_bytes(s, at, sizeof at);
    state_held_block& copy = s->held[STATE_HELD_FMV_RING];
    u8* ring = reinterpret_cast<u8*>(a.ring);
    if (s->loading) {
        a.ring_read = a.ring_write = 0;
        if (s->error) return;
        const bool placed = at[0] >= 0 && at[0] < FMV_RING_FRAMES && at[1] >= 0 && at[1] < FMV_RING_FRAMES &&
                            (u32)((at[1] - at[0] + FMV_RING_FRAMES) % FMV_RING_FRAMES) == m;
        if (!placed || copy.count != RING_BYTES) {
            log_msg(1, "save state: FMV ring positions %d and %d do not hold %u frames", at[0], at[1], (unsigned)m);
            s->error = 1;
            a.ring_copy = 0;
            return;
        }
    }
    const bool level = copy.generation != 0 && copy.generation == a.ring_copy && copy.count == RING_BYTES;
    if (!level) {
        if (s->loading) {
            memcpy(ring, copy.bytes, RING_BYTES);
        } else {
            held_room(copy, RING_BYTES);
            memcpy(copy.bytes, ring, RING_BYTES);
            copy.count = RING_BYTES;
            copy.generation = buffer_generation_next();
        }
        a.ring_copy = copy.generation;
    } else {
        for (i32 c = 0; c < FMV_RING_CHUNKS; c++) {
            if (!a.ring_written[c]) continue;
            const u64 from = (u64)c * CHUNK_BYTES;
            const u64 n = RING_BYTES - from < CHUNK_BYTES ? RING_BYTES - from : CHUNK_BYTES;
            if (s->loading)
                memcpy(ring + from, copy.bytes + from, n);
            else
                memcpy(copy.bytes + from, ring + from, n);
        }
    }
    memset(a.ring_written, 0, sizeof a.ring_written);
    if (s->loading) {
        a.ring_read = at[0];
        a.ring_write = at[1];
    }
}

void sync_ring(state_stream* s) {
    fmv_audio_channel& a = fmv_audio;
    u32 m = (u32)fmv_ring_fill();
    state_stream_bytes(s, &m, sizeof m);
    if (s->held) {
        sync_ring_held(s, m);
        return;
    }
    if (!s->loading) {
        const u32 tail = FMV_RING_FRAMES - (u32)a.ring_read;
        const u32 first = m < tail ? m : tail;
        if (first) state_stream_bytes(s, &a.ring[a.ring_read], (u64)first * sizeof(fmv_stereo));
        if (m > first) state_stream_bytes(s, &a.ring[0], (u64)(m - first) * sizeof(fmv_stereo));
        return;
    }
    a.ring_read = a.ring_write = 0;
    // The frames are written here without marks: no run-ahead copy matches.
    a.ring_copy = 0;
    if (s->error) return;
    // The frames must be in the stream before any is taken; of a fill above
    // the ring's room the oldest 352,799 frames are kept, the rest passed over.
    if (!loaded_fits(s, "ring fill", m, state_stream_left(s) / sizeof(fmv_stereo))) return;
    const u32 kept = m < (u32)FMV_RING_FRAMES - 1 ? m : (u32)FMV_RING_FRAMES - 1;
    state_stream_bytes(s, a.ring, (u64)kept * sizeof(fmv_stereo));
    for (u32 left = m - kept; left > 0;) {
        fmv_stereo dropped[256];
        const u32 n = left < 256 ? left : 256;
        state_stream_bytes(s, dropped, (u64)n * sizeof(fmv_stereo));
        left -= n;
    }
    a.ring_write = (i32)kept;
}

// The rate is 0 before a play, and the header's or the fallback's from the
// play's start on; the background is masked to 24 bits, and the info block
// comes from the 68000 heap. The window's words are any signed 16 bits.
void video_fields_sane(state_stream* s) {
    const fmv_video_channel& v = fmv_video;
    if (s->error) return;
    if (!std::isfinite(v.picture_rate) || v.picture_rate < 0 || (v.ch.started && v.picture_rate <= 0)) {
        log_msg(1, "save state: FMV picture rate %g is not a rate", v.picture_rate);
        s->error = 1;
        return;
    }
    (void)(flag_ok(s, "first picture seen", v.first_picture_seen) && flag_ok(s, "window shown", v.shown) &&
           loaded_in_range(s, "background", v.background, 0, U24_MAX) &&
           loaded_in_range(s, "info block", v.info_block, 0, U24_MAX));
}

// The attenuations are the bytes of the MA call; the resampler's phase
// stays below one input step and its last pair is a decoded sample.
void audio_fields_sane(state_stream* s) {
    const fmv_audio_channel& a = fmv_audio;
    if (s->error) return;
    const i32 atten[4] = {a.atten_ll, a.atten_lr, a.atten_rr, a.atten_rl};
    for (i32 v : atten)
        if (!loaded_in_range(s, "attenuation", v, 0, 255)) return;
    if (!std::isfinite(a.resample_phase) || a.resample_phase < 0 || a.resample_phase >= PHASE_MAX ||
        !std::isfinite(a.last_left) || !std::isfinite(a.last_right)) {
        log_msg(1, "save state: FMV resampler phase %g or last pair is not a value", a.resample_phase);
        s->error = 1;
    }
}

// A bit buffer's copy in a run-ahead snapshot follows the buffer's byte
// sequence (bit_buffer lineage and origin): while the buffer has only
// dropped bytes from its front and appended at its end since the copy was
// made, a capture appends the new tail to the copy, and a load into it puts
// back the dropped front and cuts off the appended tail.
bool held_follows(const state_held_block& copy, const bit_buffer& b) {
    const u64 held_end = copy.from + copy.count;
    return copy.generation != 0 && copy.generation == b.lineage && b.origin >= copy.from &&
           b.origin <= held_end && b.origin + b.length >= held_end;
}

void hold_bits(state_held_block& copy, const bit_buffer& b) {
    const u64 end = b.origin + b.length;
    if (held_follows(copy, b)) {
        const u64 held_end = copy.from + copy.count;
        if (end - copy.base > copy.capacity || b.origin - copy.base >= HELD_BITS_ROOM) {
            // The bytes the buffer dropped go; those it still holds move to
            // the front of the copy.
            // The copy moves to its front once the buffer has dropped
            // HELD_BITS_ROOM bytes, so it reuses the same memory in short
            // turns.
            const u64 kept = held_end - b.origin;
            if (kept) memmove(copy.bytes, copy.bytes + (b.origin - copy.base), kept);
            copy.base = b.origin;
            held_room(copy, b.length + HELD_BITS_ROOM);
        }
        if (end > held_end) memcpy(copy.bytes + (held_end - copy.base), b.bytes + (held_end - b.origin), end - held_end);
    } else {
        held_room(copy, b.length + HELD_BITS_ROOM);
        if (b.length) memcpy(copy.bytes, b.bytes, b.length);
        copy.base = b.origin;
        copy.generation = b.lineage;
    }
    copy.from = b.origin;
    copy.count = b.length;
}

// b follows the copy (held_follows) and has room for all of it. The bytes
// the buffer dropped since go back in front of those it kept, into the
// room before them when there is enough (the usual case: a field drops
// about a picture's bytes), else the kept bytes move up to make it.
void restore_bits(const state_held_block& copy, bit_buffer* b) {
    const u64 dropped = b->origin - copy.from;
    const u64 kept = copy.from + copy.count - b->origin;
    if (dropped) {
        if ((u64)(b->bytes - b->block) >= dropped) {
            b->bytes -= dropped;
        } else {
            if (kept) memmove(b->block + dropped, b->bytes, kept);
            b->bytes = b->block;
        }
        memcpy(b->bytes, copy.bytes + (copy.from - copy.base), dropped);
    }
    b->origin = copy.from;
    b->length = copy.count;
    b->generation = buffer_generation_next();
}

}  // namespace

void fmv_sync_bitbuf(state_stream* s, bit_buffer** bits) {
    // The bytes are a large buffer: a run-ahead snapshot holds them aside,
    // and its load keeps the buffer the ahead fields left unchanged.
    const int slot = bits == &fmv_audio.ch.bits ? STATE_HELD_MPA_BITS : STATE_HELD_MPV_BITS;
    u32 present = *bits ? 1 : 0;
    state_stream_bytes(s, &present, sizeof present);
    bit_buffer* old = nullptr;
    if (s->loading) {
        old = *bits;
        *bits = nullptr;
        if (s->error || !flag_ok(s, "bit buffer present", present)) {
            bitbuf_destroy(old);
            return;
        }
    }
    if (!present) {
        bitbuf_destroy(old);
        return;
    }
    bit_buffer stored{};
    if (!s->loading) stored = **bits;
    state_stream_bytes(s, &stored.capacity, sizeof stored.capacity);
    state_stream_bytes(s, &stored.length, sizeof stored.length);
    state_stream_bytes(s, &stored.read_pos, sizeof stored.read_pos);
    state_stream_bytes(s, &stored.end_length, sizeof stored.end_length);
    state_stream_bytes(s, &stored.discard_read, sizeof stored.discard_read);
    state_stream_bytes(s, &stored.ended, sizeof stored.ended);
    state_stream_bytes(s, &stored.mode, sizeof stored.mode);
    if (!s->loading) {
        if (s->held)
            hold_bits(s->held[slot], stored);
        else
            state_stream_bytes(s, stored.bytes, stored.length);
        return;
    }
    const bool sane = bitbuf_fields_sane(s, stored, state_stream_large_left(s, slot));
    if (sane && s->held && old && old->capacity == stored.capacity && stored.length <= stored.capacity &&
        stored.length == s->held[slot].count && held_follows(s->held[slot], *old)) {
        restore_bits(s->held[slot], old);
        old->read_pos = stored.read_pos;
        old->end_length = stored.end_length;
        old->discard_read = stored.discard_read;
        old->ended = stored.ended;
        old->mode = stored.mode;
        *bits = old;
        return;
    }
    bitbuf_destroy(old);
    if (!sane) return;
    u64 capacity = stored.capacity > stored.length ? stored.capacity : stored.length;
    if (capacity == 0) capacity = LOADED_BITBUF_MIN;
    // The held bytes are allocated as the stream holds them; the rest of
    // the block only when the host grants it, else the load fails.
    const u64 held = stored.length > LOADED_BITBUF_MIN ? stored.length : LOADED_BITBUF_MIN;
    bit_buffer* b = bitbuf_create(capacity < held ? capacity : held);
    if (!bitbuf_reserve(b, capacity)) {
        log_msg(1, "save state: FMV bit buffer of %llu bytes cannot be allocated", (unsigned long long)capacity);
        s->error = 1;
        bitbuf_destroy(b);
        return;
    }
    b->length = stored.length;
    b->read_pos = stored.read_pos;
    b->end_length = stored.end_length;
    b->discard_read = stored.discard_read;
    b->ended = stored.ended;
    b->mode = stored.mode;
    if (s->held) {
        // The new buffer holds the copy's window of its sequence.
        const state_held_block& copy = s->held[slot];
        if (b->length) memcpy(b->bytes, copy.bytes + (copy.from - copy.base), b->length);
        b->lineage = copy.generation;
        b->origin = copy.from;
    } else {
        state_stream_bytes(s, b->bytes, b->length);
    }
    *bits = b;
}

void fmv_sync_channel(state_stream* s, fmv_channel* ch) {
    state_stream_bytes(s, &ch->open, sizeof ch->open);
    state_stream_bytes(s, &ch->playing, sizeof ch->playing);
    state_stream_bytes(s, &ch->pcl_head, sizeof ch->pcl_head);
    state_stream_bytes(s, &ch->status_addr, sizeof ch->status_addr);
    state_stream_bytes(s, &ch->pid, sizeof ch->pid);
    state_stream_bytes(s, &ch->event_mask, sizeof ch->event_mask);
    state_stream_bytes(s, &ch->input_ended, sizeof ch->input_ended);
    state_stream_bytes(s, &ch->started, sizeof ch->started);
    state_stream_bytes(s, &ch->start_clock, sizeof ch->start_clock);
    fmv_sync_bitbuf(s, &ch->bits);
}

void fmv_sync_state(state_stream* s) {
    fmv_video_channel& v = fmv_video;
    fmv_audio_channel& a = fmv_audio;
    if (s->loading) {
        // The decoders read from the buffers that the load replaces: both go
        // first, and their transfers make new ones when the state has them.
        // A run-ahead snapshot's load leaves the video decoder to its
        // transfer, which may keep its frame stores (it reads nothing of the
        // old decoder but them).
        if (!s->held) {
            mpv_destroy(v.decoder);
            v.decoder = nullptr;
        }
        mpa_destroy(a.decoder);
        a.decoder = nullptr;
    }
    fmv_sync_channel(s, &v.ch);
    if (s->loading) channel_sane(s, "video", &v.ch);
    fmv_sync_video_decoder(s, &v.decoder, v.ch.bits);
    state_stream_bytes(s, &v.picture_rate, sizeof v.picture_rate);
    state_stream_bytes(s, &v.pictures, sizeof v.pictures);
    state_stream_bytes(s, &v.first_picture_seen, sizeof v.first_picture_seen);
    state_stream_bytes(s, &v.shown, sizeof v.shown);
    state_stream_bytes(s, &v.dest_x, sizeof v.dest_x);
    state_stream_bytes(s, &v.dest_y, sizeof v.dest_y);
    state_stream_bytes(s, &v.src_x, sizeof v.src_x);
    state_stream_bytes(s, &v.src_y, sizeof v.src_y);
    state_stream_bytes(s, &v.src_width, sizeof v.src_width);
    state_stream_bytes(s, &v.src_rows, sizeof v.src_rows);
    state_stream_bytes(s, &v.background, sizeof v.background);
    state_stream_bytes(s, &v.info_block, sizeof v.info_block);
    state_stream_bytes(s, &v.picture_width, sizeof v.picture_width);
    state_stream_bytes(s, &v.picture_height, sizeof v.picture_height);
    if (s->loading) video_fields_sane(s);
    sync_picture(s);
    if (s->loading) fmv_plane_after_load();

    fmv_sync_channel(s, &a.ch);
    if (s->loading) channel_sane(s, "audio", &a.ch);
    fmv_sync_audio_decoder(s, &a.decoder, a.ch.bits);
    state_stream_bytes(s, &a.sync_path, sizeof a.sync_path);
    i32 atten[4] = {a.atten_ll, a.atten_lr, a.atten_rr, a.atten_rl};
    state_stream_bytes(s, atten, sizeof atten);
    state_stream_bytes(s, &a.resample_phase, sizeof a.resample_phase);
    float last[2] = {a.last_left, a.last_right};
    state_stream_bytes(s, last, sizeof last);
    if (s->loading) {
        a.atten_ll = atten[0];
        a.atten_lr = atten[1];
        a.atten_rr = atten[2];
        a.atten_rl = atten[3];
        a.last_left = last[0];
        a.last_right = last[1];
        audio_fields_sane(s);
    }
    sync_ring(s);
    state_stream_bytes(s, &fmv_mv_path, sizeof fmv_mv_path);
    if (!s->loading || !s->error) return;
    // A refused state leaves nothing running on half-loaded records.
    fmv_video_stop();
    fmv_audio_stop();
    a.atten_ll = a.atten_rr = 0;
    a.atten_lr = a.atten_rl = 128;
    a.resample_phase = 0;
    a.last_left = a.last_right = 0;
}
