/*
 * Puts the sprite-interpolation globals back to their starting values and fills motion records by
 * hand. make_frame packs every sprite's pixels one after another into the record's offset and
 * value arrays, and gives each sprite entry its start and count in them.
 */
#include "tests/smooth/smooth_test_support.h"

#include <cstdlib>
#include <cstring>

#include "smooth/smooth.h"
#include "video/video.h"

void smooth_test_reset() {
    video_field_hook = nullptr;
    video_line_hook = nullptr;
    plane_window_data = nullptr;
    plane_window_start = plane_window_end = 0;
    field_counter = 0;
    smooth_on = 1;
    smooth_output_active = 0;
    smooth_first_field = 0;
    smooth_lag = 0;
    motion_records_reset();
}

void make_frame(i32 index, i32 field, const std::vector<test_sprite>& sprites, i32 stride, u32 plane) {
    motion_record& r = motion_records[index];
    r.valid = 1;
    r.field = field;
    r.plane = plane;
    r.stride = stride;
    r.sprite_count = (i32)sprites.size();
    r.pixels_used = 0;
    u32 total = 0;
    for (const test_sprite& s : sprites) total += (u32)s.pixels.size();
    // The pixel arrays only grow; a frame with fewer pixels reuses them, and pixels_used marks how
    // many are filled.
    if (total > r.pixels_allocated) {
        r.pixel_offsets = static_cast<i32*>(realloc(r.pixel_offsets, total * sizeof(i32)));
        r.pixel_values = static_cast<u8*>(realloc(r.pixel_values, total));
        r.pixels_allocated = total;
    }
    for (size_t i = 0; i < sprites.size(); i++) {
        const test_sprite& s = sprites[i];
        // A sprite's start is pixels_used before its pixels are copied, so sprites of 3 and 2
        // pixels start at 0 and 3.
        r.sprites[i] = {s.kind, s.key, s.x, s.y, r.pixels_used, (u32)s.pixels.size()};
        for (const test_pixel& p : s.pixels) {
            r.pixel_offsets[r.pixels_used] = p.offset;
            r.pixel_values[r.pixels_used] = p.value;
            r.pixels_used++;
        }
    }
    // The background is allocated once and kept for later frames in the same record.
    if (!r.background) r.background = static_cast<u8*>(malloc(SMOOTH_PLANE_BYTES));
    memset(r.background, 0x11, SMOOTH_PLANE_BYTES);
    memset(r.line_set, 0, sizeof r.line_set);
    memset(r.line_value, 0, sizeof r.line_value);
}
