// The graphics cursor, drawn over the finished frame once per field: its
// blink phase, colour, position and resolution, clipped to the frame. The
// cursor's colour is full range and goes into the frame as it is.
#include "video/video.h"

namespace {

constexpr u32 BLINK_FIELDS = 12;  // fields per unit of the blink word's on and off counts

bool in_dark_phase(u32 blink) {
    const u32 off = blink & 0x7F, on = (blink >> 8) & 0x7F;
    if (blink == 0 || off == 0) return false;  // no blinking
    const u32 period = (on + off) * BLINK_FIELDS;
    return field_counter % period >= on * BLINK_FIELDS && !(blink & 0x8000);
}

u32 cursor_colour(u32 c) {
    const u32 level = (c & 0x80000000u) ? 0xFF : 0x7F;
    return ((c & 0x800000) ? level << 16 : 0) | ((c & 0x8000) ? level << 8 : 0) | ((c & 0x80) ? level : 0);
}

}  // namespace

void video_draw_cursor() {
    if (!cursor.shown || in_dark_phase(cursor.blink)) return;
    const u32 colour = cursor_colour(cursor.colour);
    // 32-bit sums as the registers give them; y counts half display lines.
    const i64 x0 = (i32)((u32)cursor.x - (u32)cursor.hotspot_x + (u32)cursor.origin_x);
    const i64 y0 = (i32)((u32)cursor.y - (u32)cursor.hotspot_y + (u32)cursor.origin_y);
    const i64 pixel_width = cursor.resolution == 0 ? 2 : 1;
    const i64 row_step = cursor.resolution == 2 ? 1 : 2;
    const i32 rows = cursor.rows < CURSOR_MAX_ROWS ? cursor.rows : CURSOR_MAX_ROWS;
    for (i32 i = 0; i < rows; i++) {
        const i64 line = (y0 + row_step * i) / 2;  // truncates toward zero: y0 = -1 is line 0
        if (line < 0 || line >= VIDEO_HEIGHT) continue;
        u32* out = frame_buffer + line * VIDEO_WIDTH;
        const u32 bits = cursor.pattern[i];
        for (i32 j = 0; j < 16; j++) {
            if (!(bits & (0x8000u >> j))) continue;
            for (i64 k = 0; k < pixel_width; k++) {
                const i64 x = x0 + j * pixel_width + k;
                if (x >= 0 && x < VIDEO_WIDTH) out[x] = colour;
            }
        }
    }
}
