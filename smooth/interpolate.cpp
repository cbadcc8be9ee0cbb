// Interpolation on every field: between two finished game frames, the field
// callback draws each sprite of the latest frame part of the way back
// towards where its partner stood in the frame before, into a copy of the
// latest background, and lends that plane to the display through the plane
// window; the line callback moves each plane B line the same part of the
// way its address moved between the two frames. The game's memory is never
// changed.
//
// Everything that varies (the lag, each sprite's shift) is decided once per
// field and per sprite; the per-pixel loop only adds and bounds-checks.
// Shifts, offsets and deltas are 64-bit: strides, positions and line
// addresses come from the game and from loaded states.
#include <cmath>
#include <cstring>

#include "smooth/smooth.h"
#include "smooth/smooth_internal.h"
#include "video/video.h"

u8 smooth_plane[SMOOTH_PLANE_BYTES];
i32 smooth_output_active = 0;
i32 smooth_first_field = 0;
double smooth_lag = 0;

namespace {

// The step of a sprite from its partner, or 0 when it has none or jumped.
struct sprite_step {
    i64 dx, dy;
};

bool step_small(i64 d) { return d >= -SMOOTH_MAX_STEP && d <= SMOOTH_MAX_STEP; }

// The partner of each sprite of the latest frame: the first sprite of the
// frame before, in drawing order, of the same kind and key not taken yet.
sprite_step partner_step(const motion_record& latest, const motion_record& prev, i32 index, bool* taken) {
    const motion_sprite& s = latest.sprites[index];
    for (i32 j = 0; j < prev.sprite_count; j++) {
        const motion_sprite& p = prev.sprites[j];
        if (taken[j] || p.kind != s.kind || p.key != s.key) continue;
        taken[j] = true;
        const i64 dx = (i64)s.x - p.x, dy = (i64)s.y - p.y;
        if (!step_small(dx) || !step_small(dy)) return {0, 0};
        return {dx, dy};
    }
    return {0, 0};
}

void draw_sprite(const motion_record& latest, const motion_sprite& s, i64 shift) {
    const i32* offsets = latest.pixel_offsets + s.first_pixel;
    const u8* values = latest.pixel_values + s.first_pixel;
    for (u32 i = 0; i < s.pixel_count; i++) {
        const i64 at = (i64)offsets[i] + shift;
        if ((u64)at < SMOOTH_PLANE_BYTES) smooth_plane[at] = values[i];
    }
}

}  // namespace

void smooth_install_callbacks() {
    video_field_hook = smooth_field_callback;
    video_line_hook = smooth_line_callback;
}

void smooth_field_callback() {
    plane_window_data = nullptr;
    smooth_output_active = 0;
    smooth_first_field = 0;
    const motion_record& latest = motion_records[motion_latest];
    const motion_record& prev = motion_records[motion_prev];
    if (!smooth_on || !latest.valid) return;

    const i64 d = (i64)video_field_count() - latest.field;  // fields since the latest frame
    if (d == 0) smooth_first_field = 1;
    if (!prev.valid || d < 0) return;
    const i64 interval = (i64)latest.field - prev.field;
    if (interval < SMOOTH_MIN_INTERVAL || interval > SMOOTH_MAX_INTERVAL) return;
    const double moved = (double)(d + 1) / (double)interval;
    if (moved >= 1.0) return;
    smooth_lag = 1.0 - moved;
    if (!latest.background) return;

    memcpy(smooth_plane, latest.background, SMOOTH_PLANE_BYTES);
    bool taken[MOTION_MAX_SPRITES] = {};
    for (i32 i = 0; i < latest.sprite_count; i++) {
        const sprite_step step = partner_step(latest, prev, i, taken);
        const i64 shift = (i64)std::lround(-smooth_lag * (double)step.dy) * latest.stride +
                          (i64)std::lround(-smooth_lag * (double)step.dx);
        draw_sprite(latest, latest.sprites[i], shift);
    }

    plane_window_start = latest.plane;
    plane_window_end = latest.plane + SMOOTH_PLANE_BYTES;
    plane_window_data = smooth_plane;
    smooth_output_active = 1;
}

i32 smooth_line_callback(i32 line, u32 plane_b_address) {
    if (line < 0 || line >= MOTION_LINES) return 0;
    motion_record& latest = motion_records[motion_latest];
    const motion_record& prev = motion_records[motion_prev];
    if (smooth_first_field) {
        latest.line_value[line] = (i32)plane_b_address;
        latest.line_set[line] = 1;
    }
    if (!smooth_output_active || !latest.line_set[line] || !prev.line_set[line]) return 0;
    const i64 d = (i64)latest.line_value[line] - prev.line_value[line];
    if (!step_small(d)) return 0;
    return (i32)std::lround(-smooth_lag * (double)d);
}
