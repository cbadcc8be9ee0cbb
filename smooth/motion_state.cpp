// The "MOTN" save-state chunk (HD build): the three motion records with
// their indices, so that run-ahead, the state test and quick saves carry the
// last two game frames. One routine writes and reads the fields in the same
// order; the switch, the callbacks and the interpolated plane are not in it.
//
// A loaded chunk is outside input. Counts that claim more bytes than the
// stream holds set the stream's error before anything is allocated for
// them; values the capture never writes (indices that are not 0, 1 and 2 in
// some order, more than 128 sprites, a sprite's pixels outside its record's,
// a finished frame whose plane runs past the end of memory) drop all three
// records, so that interpolation starts afresh and nothing reads outside an
// array. A record still being filled, or one whose frame was skipped, holds
// whatever plane the game's draw call named: that is only compared with the
// next draw's, never read from, and loads as it stands.
#include <cstdlib>
#include <cstring>

#include "core/core.h"
#include "smooth/smooth.h"
#include "smooth/smooth_internal.h"
#include "state/state.h"

namespace {

constexpr u32 MOTION_STATE_VERSION = 1;

// True when the stream still holds count bytes; otherwise the chunk is cut
// short or its count is damaged, and the stream's error is set.
bool stream_holds(state_stream* s, u64 count) {
    if (!s->error && s->pos <= s->size && count <= s->size - s->pos) return true;
    s->error = 1;
    return false;
}

void sync_pixels(state_stream* s, motion_record& r) {
    u32 n = r.pixels_used;
    state_stream_bytes(s, &n, sizeof n);
    if (s->loading) {
        r.pixels_used = 0;
        if (!stream_holds(s, (u64)n * (sizeof(i32) + 1))) return;
        if (n > r.pixels_allocated) {
            auto* offsets = static_cast<i32*>(realloc(r.pixel_offsets, (size_t)n * sizeof(i32)));
            if (offsets) r.pixel_offsets = offsets;
            auto* values = static_cast<u8*>(realloc(r.pixel_values, n));
            if (values) r.pixel_values = values;
            if (!offsets || !values) fatal_error("out of memory for %u loaded sprite pixels", (unsigned)n);
            r.pixels_allocated = n;
        }
        r.pixels_used = n;
    }
    state_stream_bytes(s, r.pixel_offsets, (u64)n * sizeof(i32));
    state_stream_bytes(s, r.pixel_values, n);
}

void sync_background(state_stream* s, motion_record& r) {
    u32 has_background = r.valid && r.background ? 1 : 0;
    state_stream_bytes(s, &has_background, sizeof has_background);
    if (!has_background) {
        // A record never finished: its background is not in the chunk.
        if (s->loading) r.valid = 0;
        return;
    }
    if (s->loading) {
        if (!stream_holds(s, SMOOTH_PLANE_BYTES)) {
            r.valid = 0;
            return;
        }
        if (!r.background) {
            r.background = static_cast<u8*>(malloc(SMOOTH_PLANE_BYTES));
            if (!r.background) fatal_error("out of memory for a sprite background of %u bytes", SMOOTH_PLANE_BYTES);
        }
    }
    state_stream_bytes(s, r.background, SMOOTH_PLANE_BYTES);
}

void sync_record(state_stream* s, motion_record& r) {
    state_stream_bytes(s, &r.valid, sizeof r.valid);
    state_stream_bytes(s, &r.field, sizeof r.field);
    state_stream_bytes(s, &r.plane, sizeof r.plane);
    state_stream_bytes(s, &r.stride, sizeof r.stride);
    state_stream_bytes(s, &r.sprite_count, sizeof r.sprite_count);
    state_stream_bytes(s, r.sprites, sizeof r.sprites);
    sync_pixels(s, r);
    sync_background(s, r);
    state_stream_bytes(s, r.line_value, sizeof r.line_value);
    state_stream_bytes(s, r.line_set, sizeof r.line_set);
}

// What is wrong with the loaded records, or null when they are as the
// capture leaves them.
const char* loaded_damage() {
    // The flip rotates the three indices and a reset sets 2, 0 and 1: they
    // are always 0, 1 and 2 in some order. The capture flag is set and
    // cleared, never counted.
    const i32 indices[] = {motion_latest, motion_prev, motion_rec};
    u32 seen = 0;
    for (i32 i : indices) {
        if (i < 0 || i >= MOTION_RECORDS) return "a record index outside 0..2";
        seen |= 1u << i;
    }
    if (seen != 7) return "record indices that are not 0, 1 and 2";
    if (motion_capturing != 0 && motion_capturing != 1) return "a capture flag other than 0 and 1";
    for (const motion_record& r : motion_records) {
        // A draw beyond the 128th is not recorded.
        if (r.sprite_count < 0 || r.sprite_count > MOTION_MAX_SPRITES) return "a sprite count outside 0..128";
        // A frame is finished only when its plane is not 0 and its bytes
        // end inside memory; interpolation copies from a finished one alone.
        if (r.valid && r.plane > SMOOTH_PLANE_LIMIT) return "a finished frame whose plane runs past the end of memory";
        if (r.valid && r.plane == 0) return "a finished frame without a plane";
        // Each draw's pixels are appended after those before it, and a frame
        // begin empties the sprites and the pixels together.
        for (i32 i = 0; i < r.sprite_count; i++) {
            const motion_sprite& sp = r.sprites[i];
            if ((u64)sp.first_pixel + sp.pixel_count > r.pixels_used) return "a sprite's pixels outside its record";
        }
    }
    return nullptr;
}

}  // namespace

void smooth_sync_state(state_stream* stream) {
    u32 version = MOTION_STATE_VERSION;
    state_stream_bytes(stream, &version, sizeof version);
    if (stream->loading && version != MOTION_STATE_VERSION) {
        // Another version, or the standard build's empty chunk: the records
        // are not read, and interpolation waits for two new frames.
        motion_records_invalidate();
        return;
    }
    state_stream_bytes(stream, &motion_latest, sizeof motion_latest);
    state_stream_bytes(stream, &motion_prev, sizeof motion_prev);
    state_stream_bytes(stream, &motion_rec, sizeof motion_rec);
    state_stream_bytes(stream, &motion_capturing, sizeof motion_capturing);
    for (motion_record& r : motion_records) {
        if (stream->loading && stream->error) break;
        sync_record(stream, r);
    }
    if (!stream->loading) return;
    if (stream->error) {
        motion_records_reset();
        return;
    }
    if (const char* damage = loaded_damage()) {
        log_msg(1, "save state: sprite interpolation chunk has %s; its records are dropped", damage);
        motion_records_reset();
    }
}
