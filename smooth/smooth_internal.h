// Sprite interpolation's own records (HD build): the motion records that
// the capture fills at the title hook's sprite addresses, the interpolated
// plane that the field callback lends to the display, and the routines the
// sources of smooth/ share with each other and with the tests.
#pragma once

#include "core/m68k.h"

// The bytes of the game's sprite plane that a frame copies and the display
// is lent, from the plane's address.
constexpr u32 SMOOTH_PLANE_BYTES = 144768;
constexpr i32 MOTION_MAX_SPRITES = 128;
constexpr i32 MOTION_LINES = 240;
constexpr i32 MOTION_RECORDS = 3;
// The highest plane address whose 144,768 bytes end inside 68000 memory.
constexpr u32 SMOOTH_PLANE_LIMIT = (u32)M68K_MEMORY_SIZE - SMOOTH_PLANE_BYTES;

// The scratch area of the capture, above the OS-9 heap (never the game's):
// 4,096 bytes in front of the scratch plane for pixels drawn above or left
// of it, the plane itself with 4,096 bytes beyond its 144,768, and the
// stack of the re-run draw call.
constexpr u32 SMOOTH_SCRATCH_START = 0xF3F000;
constexpr u32 SMOOTH_SCRATCH_PLANE = 0xF40000;
constexpr u32 SMOOTH_SCRATCH_BYTES = 0x25580;  // 152,960
constexpr u32 SMOOTH_SCRATCH_STACK = 0xFEFFFC;
constexpr i32 SMOOTH_SCRATCH_LEAD = (i32)(SMOOTH_SCRATCH_PLANE - SMOOTH_SCRATCH_START);
// The address after the first sprite draw call (its title hook's address,
// core/calls_out.h): the re-run returns there.
constexpr u32 SMOOTH_RETURN_ADDRESS = TITLE_HOOK_SPRITE_DRAW_1 + 2;

// Largest step (pixels, and plane B address bytes per line) that is
// interpolated; a longer one is a jump and is shown as the game drew it.
constexpr i64 SMOOTH_MAX_STEP = 64;
// Frame intervals (fields between two game frames) that are interpolated.
constexpr i64 SMOOTH_MIN_INTERVAL = 2, SMOOTH_MAX_INTERVAL = 8;

// One recorded sprite draw; saved raw (24 bytes) in the "MOTN" chunk.
struct motion_sprite {
    i32 kind;  // 0 display_sprites, 1 display_shadow
    i32 key;   // kind 0: (D0 >> 2) & 0x3FFF; kind 1: D7
    i32 x, y;  // the first two arguments of the draw call
    u32 first_pixel;  // index into the record's pixel arrays
    u32 pixel_count;
};
static_assert(sizeof(motion_sprite) == 24, "a sprite is saved raw as six words");

// One game frame's sprites.
struct motion_record {
    i32 valid;   // holds a finished game frame
    i32 field;   // video_field_count when the frame was finished
    u32 plane;   // the plane the frame's sprites were drawn into; 0 while none
    i32 stride;  // bytes from one plane line to the next (the last draw's)
    i32 sprite_count;  // at most MOTION_MAX_SPRITES
    motion_sprite sprites[MOTION_MAX_SPRITES];
    // Parallel pixel arrays: byte offset from the plane's start (-4,096 to
    // 148,863) and value (never 0). They grow and are never freed.
    u32 pixels_used, pixels_allocated;
    i32* pixel_offsets;
    u8* pixel_values;
    u8* background;  // SMOOTH_PLANE_BYTES: the plane without the sprites; kept once allocated
    u64 background_generation;  // of background's bytes (buffer_generation_next)
    i32 line_value[MOTION_LINES];  // plane B address of each line of the frame's first field
    u8 line_set[MOTION_LINES];
};

extern motion_record motion_records[MOTION_RECORDS];
extern i32 motion_rec;     // the record being filled (starts at 2)
extern i32 motion_latest;  // the newest finished frame (starts at 0)
extern i32 motion_prev;    // the finished frame before it (starts at 1)
extern i32 motion_capturing;

// The interpolated plane lent to the display, and the values of the
// current field; none of them is part of a save state.
extern u8 smooth_plane[SMOOTH_PLANE_BYTES];
extern i32 smooth_output_active;
extern i32 smooth_first_field;
extern double smooth_lag;

// ---- capture (capture.cpp) ----
// Records the draw the game is about to make at a sprite address: the four
// arguments on the 68000 stack, the drawing routine in A1.
void smooth_record_sprite(int kind);
// Re-runs the drawing routine on the zeroed scratch plane (registers,
// flags, clock, deadline and event flag put back afterwards) and appends
// the non-zero bytes it drew to the record; answers the pixels appended.
u32 smooth_capture_sprite(u32 routine, i32 x, i32 y, u32 sprite, motion_record* record, motion_sprite* entry);
// Every record invalid and recording stopped (switching off, a state of
// another version).
void motion_records_invalidate();
// The records as at start: indices 2, 0, 1, every record empty and invalid
// (their arrays kept). For a damaged state and the tests.
void motion_records_reset();

// ---- interpolation (interpolate.cpp) ----
void smooth_field_callback();
i32 smooth_line_callback(i32 line, u32 plane_b_address);
// video_field_hook and video_line_hook = the two callbacks.
void smooth_install_callbacks();
