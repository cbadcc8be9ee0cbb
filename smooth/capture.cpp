// Sprite capture: at the title hook's sprite addresses the game's frame
// begin, each sprite or shadow draw and the frame's flip are noted in the
// record being filled. Each draw is run once more on a zeroed scratch plane
// so that the sprite's pixels can be read off as the bytes it wrote; at the
// flip the frame's plane, with those pixels cut out, becomes the record's
// background and the three records rotate.
#include <cstdlib>
#include <cstring>

#include "base/log_once.h"
#include "core/core.h"
#include "smooth/smooth.h"
#include "smooth/smooth_internal.h"
#include "video/video.h"

motion_record motion_records[MOTION_RECORDS];
i32 motion_rec = 2;
i32 motion_latest = 0;
i32 motion_prev = 1;
i32 motion_capturing = 0;

namespace {

// The pixel arrays' first size; they double after that.
constexpr u32 PIXELS_FIRST_CAPACITY = 65536;

void grow_pixels(motion_record* r) {
    const u64 capacity = r->pixels_allocated ? (u64)r->pixels_allocated * 2 : PIXELS_FIRST_CAPACITY;
    if (capacity > UINT32_MAX) fatal_error("sprite capture: more than %u pixels in one game frame", UINT32_MAX);
    auto* offsets = static_cast<i32*>(realloc(r->pixel_offsets, capacity * sizeof(i32)));
    if (offsets) r->pixel_offsets = offsets;
    auto* values = static_cast<u8*>(realloc(r->pixel_values, capacity));
    if (values) r->pixel_values = values;
    if (!offsets || !values) fatal_error("out of memory for %llu sprite pixels", (unsigned long long)capacity);
    r->pixels_allocated = (u32)capacity;
}

void frame_begin() {
    motion_record& r = motion_records[motion_rec];
    r.valid = 0;
    r.sprite_count = 0;
    r.pixels_used = 0;
    r.plane = 0;
    memset(r.line_set, 0, sizeof r.line_set);
    motion_capturing = 1;
}

void frame_end() {
    motion_record& r = motion_records[motion_rec];
    const bool recorded = motion_capturing && r.plane != 0 && r.sprite_count > 0;
    motion_capturing = 0;
    if (recorded && r.plane > SMOOTH_PLANE_LIMIT) {
        // The plane's bytes would run past the end of 68000 memory: the
        // frame is not copied, and interpolation waits for good frames.
        static log_once reported;
        if (log_once_first(&reported, 0)) {
            log_msg(1, "sprite capture: plane %08x runs past the end of memory; frame skipped", r.plane);
        }
    } else if (recorded) {
        if (!r.background) {
            r.background = static_cast<u8*>(malloc(SMOOTH_PLANE_BYTES));
            if (!r.background) fatal_error("out of memory for a sprite background of %u bytes", SMOOTH_PLANE_BYTES);
        }
        memcpy(r.background, m68k_memory + r.plane, SMOOTH_PLANE_BYTES);
        for (u32 i = 0; i < r.pixels_used; i++) {
            const i32 offset = r.pixel_offsets[i];
            if (offset >= 0 && (u32)offset < SMOOTH_PLANE_BYTES) r.background[offset] = 0;
        }
        r.background_generation = buffer_generation_next();
        r.field = (i32)video_field_count();
        r.valid = 1;
        const i32 old_prev = motion_prev;
        motion_prev = motion_latest;
        motion_latest = motion_rec;
        motion_rec = old_prev;
        return;
    }
    // No frame begin since the last flip, no sprite, or a plane refused:
    // two good frames must follow each other before interpolation shows.
    motion_records[motion_prev].valid = 0;
    motion_records[motion_latest].valid = 0;
}

}  // namespace

void motion_records_invalidate() {
    for (motion_record& r : motion_records) r.valid = 0;
    motion_capturing = 0;
}

void motion_records_reset() {
    for (motion_record& r : motion_records) {
        r.valid = 0;
        r.field = 0;
        r.plane = 0;
        r.stride = 0;
        r.sprite_count = 0;
        memset(r.sprites, 0, sizeof r.sprites);
        r.pixels_used = 0;
        memset(r.line_value, 0, sizeof r.line_value);
        memset(r.line_set, 0, sizeof r.line_set);
    }
    motion_rec = 2;
    motion_latest = 0;
    motion_prev = 1;
    motion_capturing = 0;
}

void smooth_hook(u32 address) {
    if (!video_field_hook) smooth_install_callbacks();
    if (!smooth_on) return;
    switch (address) {
    case TITLE_HOOK_SPRITES: frame_begin(); break;
    case TITLE_HOOK_SPRITE_DRAW_1:
    case TITLE_HOOK_SPRITE_DRAW_2: smooth_record_sprite(0); break;
    case TITLE_HOOK_SHADOW_DRAW: smooth_record_sprite(1); break;
    case TITLE_HOOK_FLIP: frame_end(); break;
    default: break;
    }
}

void smooth_record_sprite(int kind) {
    if (!motion_capturing) return;
    motion_record& r = motion_records[motion_rec];
    if (r.sprite_count >= MOTION_MAX_SPRITES) return;
    const u32 sp = m68k.a[7];
    const i32 x = (i32)m68k_read32(sp);
    const i32 y = (i32)m68k_read32(sp + 4);
    const u32 plane = m68k_read32(sp + 8);
    const u32 sprite = m68k_read32(sp + 12);
    // A draw into another plane than the frame's first is not the frame's.
    if (r.plane != 0 && r.plane != plane) return;
    r.plane = plane;
    r.stride = (i32)(m68k_read32(sprite + 4) - m68k_read32(sprite));
    motion_sprite& s = r.sprites[r.sprite_count++];
    s.kind = kind;
    s.key = kind == 1 ? (i32)m68k.d[7] : (i32)((m68k.d[0] >> 2) & 0x3FFF);
    s.x = x;
    s.y = y;
    smooth_capture_sprite(m68k.a[1], x, y, sprite, &r, &s);
}

u32 smooth_capture_sprite(u32 routine, i32 x, i32 y, u32 sprite, motion_record* record, motion_sprite* entry) {
    u8* scratch = m68k_memory + SMOOTH_SCRATCH_START;
    memset(scratch, 0, SMOOTH_SCRATCH_BYTES);
    // Marked like every other write, so that the run-ahead snapshot gives
    // the scratch back as the real field left it.
    m68k_mark_written(SMOOTH_SCRATCH_START, SMOOTH_SCRATCH_BYTES);

    // The re-run leaves no trace in the machine: no time, no registers, no
    // flags, and no hook fires inside it.
    const m68k_state saved = m68k;
    hooks_enabled = 0;
    m68k.a[7] = SMOOTH_SCRATCH_STACK;
    m68k_write32(m68k.a[7], sprite);
    const u32 pushed[] = {SMOOTH_SCRATCH_PLANE, (u32)y, (u32)x, SMOOTH_RETURN_ADDRESS};
    for (u32 value : pushed) {
        m68k.a[7] -= 4;
        m68k_write32(m68k.a[7], value);
    }
    // No deadline: translated code runs the routine to its end in one call.
    m68k.insn_deadline = INT64_MAX;
    m68k.event_pending = 0;
    call_68k(routine);
    hooks_enabled = 1;
    m68k = saved;

    entry->first_pixel = record->pixels_used;
    for (u32 j = 0; j < SMOOTH_SCRATCH_BYTES; j += 8) {
        u64 group;
        memcpy(&group, scratch + j, sizeof group);
        if (group == 0) continue;
        for (u32 k = j; k < j + 8; k++) {
            const u8 v = scratch[k];
            if (v == 0) continue;
            if (record->pixels_used == record->pixels_allocated) grow_pixels(record);
            record->pixel_offsets[record->pixels_used] = (i32)k - SMOOTH_SCRATCH_LEAD;
            record->pixel_values[record->pixels_used] = v;
            record->pixels_used++;
        }
    }
    entry->pixel_count = record->pixels_used - entry->first_pixel;
    return entry->pixel_count;
}
