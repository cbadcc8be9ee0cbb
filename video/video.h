// The video display: the 768 x 240 frame, the display registers, the field
// and line control tables the game builds through the video driver, the
// pointer and the graphics cursor, and the hooks that sprite interpolation
// plugs in. One field run (video_field, os9/os9_drivers.h) decodes both
// planes line by line, composes every row and draws the cursor.
#pragma once

#include "core/m68k.h"

constexpr i32 VIDEO_WIDTH = 768;
constexpr i32 VIDEO_HEIGHT = 240;
constexpr i32 VIDEO_PIXELS = VIDEO_WIDTH * VIDEO_HEIGHT;
constexpr i32 VIDEO_SOURCE_PIXELS = VIDEO_WIDTH / 2;  // each source pixel fills two

// The frame: 0x00RRGGBB pixels, rows of 768, top row first. Allocated
// zero-filled by video_init and kept until exit.
extern u32* frame_buffer;

// ---- display registers (their order and widths are the save-state layout) ----
struct plane_state {
    u32 address;        // 68000 address of the plane's next bytes
    u32 reloaded;       // an address load ran in this field (plane B's is consulted)
    u32 ddr;            // bits 0-1 == 2: run-length; bits 8-9 == 1: double-resolution CLUT4
    u32 icf;            // weight 0..63
    u32 mosaic_factor;  // 0..255
    u32 mosaic_on;      // 0 or 1
    u32 key;            // transparent colour 0x00RRGGBB
    u32 mask;           // bits ignored by the key test
    u32 dyuv_start;     // Y bits 16-23, U bits 8-15, V bits 0-7
    u32 clut_bank;      // 0..3, the bank CLUT loads of this plane write
};
static_assert(sizeof(plane_state) == 40, "plane state is saved raw");

struct video_chip_regs {
    u32 clut[256];  // four banks of 64
    u32 icm;        // codings (A bits 0-3, B bits 8-11); bit 18 FMV backdrop; bit 19 two region sets; bit 22 upper CLUT half
    u32 tcr;        // transparency codes (A bits 0-3, B bits 8-11); bit 23 set: no mixing
    u32 por;        // bits 0-2 == 1: plane B in front
    u32 backdrop;   // 4 bits: intensity, red, green, blue
    u32 region[8];
    plane_state plane[2];  // A, then B
    u32 line_signals;      // line-signal instructions run in this field
};
static_assert(sizeof(video_chip_regs) == 1156, "register block is saved raw");
extern video_chip_regs video_chip;

// Display-control instruction words: opcode in bits 24-31, operand 0-23.
constexpr u32 DC_FILLER = 0x10000000;  // what new tables hold

// ---- field and line control tables ----
constexpr i32 FCT_SLOTS = 32;  // ids 1..31
constexpr i32 LCT_SLOTS = 64;  // ids 1..63
constexpr i32 LCT_COLUMNS = 8;
// The largest tables a create call makes: its count is a signed 16-bit
// argument (a negative one makes an empty table), and line mode 0 keeps
// (n + 1) / 2 rows.
constexpr i32 FCT_MAX_LENGTH = 32767;
constexpr i32 LCT_MAX_LINES = 32767;
constexpr i32 LCT_MAX_LINES_HALVED = 16384;
struct fct_entry {
    u32 in_use;
    u32 plane;   // recorded only
    i32 length;  // instructions
    u32 d5;      // recorded only
    u32* instr;  // length + 1 words (the last 0), owned by the entry
    i32 lct;     // linked LCT id, 0 = none
    i32 line;    // the LCT row the plane's line instructions start at
};
struct lct_entry {
    u32 in_use;
    u32 plane;      // recorded only
    i32 lines;      // rows
    u32 line_mode;  // 0: one row for every two line numbers
    u32* instr;     // lines x 8 words, row-major, owned by the entry
};
extern fct_entry fct_table[FCT_SLOTS];
extern lct_entry lct_table[LCT_SLOTS];
extern i32 exec_fct[2];  // FCT ids run for plane A and B; 0 = none

// ---- line signal ----
extern u32 line_signal_number;
extern i32 line_signal_countdown;  // -1: disarmed
extern i32 line_signal_pid;

// ---- pointer ----
constexpr i32 POINTER_MAX_X = 767;
constexpr i32 POINTER_MAX_Y = 479;
extern i32 pointer_x, pointer_y;
extern u32 pointer_signal;  // 0: none
extern i32 pointer_signal_pid;
extern i32 pointer_last_button1, pointer_last_button2;

extern u32 field_counter;  // completed fields

// ---- graphics cursor (saved raw) ----
constexpr i32 CURSOR_MAX_ROWS = 32;
struct gc_cursor {
    i32 shown;
    u32 resolution;
    i32 x, y;
    i32 hotspot_x, hotspot_y;
    i32 width;
    i32 rows;  // at most 32
    i32 origin_x, origin_y;
    u32 colour;
    u32 blink;
    u16 pattern[CURSOR_MAX_ROWS];  // bit 15 leftmost
};
static_assert(sizeof(gc_cursor) == 112, "cursor is saved raw");
extern gc_cursor cursor;

// ---- hooks of sprite interpolation (empty in the standard build) ----
using video_field_callback = void (*)();
using video_line_callback = i32 (*)(i32 line, u32 plane_b_address);  // added to plane B's address
extern video_field_callback video_field_hook;
extern video_line_callback video_line_hook;
// While plane_window_data is set, plane A's CLUT and run-length decoding take
// the bytes of [plane_window_start, plane_window_end) from it.
extern const u8* plane_window_data;
extern u32 plane_window_start, plane_window_end;

// ---- decoded plane lines, rewritten for every line ----
struct plane_line {
    u32 coding;  // icm coding of the plane for this line; 0 = off (all transparent)
    u32 pixels[VIDEO_WIDTH];
    u8 tbits[VIDEO_WIDTH];  // transparency bits, set only by RGB555
};
extern plane_line plane_lines[2];
extern const u8 dyuv_deltas[16];

// ---- the display's operations ----
// Allocates the frame (once) and zeroes the registers, weights 63.
void video_init();
// Every table released and every value of the display back at its start
// (the frame, when allocated, black); for tests and a fresh boot.
void video_reset();
u32 video_field_count();
// One display-control instruction for plane 0 (A) or 1 (B).
void dc_execute_instruction(i32 plane, u32 word);
// Decodes the plane's next line into plane_lines[plane] and advances its address.
void video_decode_plane_line(i32 plane);
u32 yuv_to_rgb(i32 y, i32 u, i32 v);
// Composes row line (0..239) of the frame from both decoded lines; answers the row.
u32* video_compose_line(i32 line);
// Draws the cursor over the frame, when shown and not in its dark blink phase.
void video_draw_cursor();
// Stores word at (row, column) of LCT id when all lie inside; else nothing.
void dc_write_lct_instruction(i32 id, i32 row, i32 column, u32 word);

// ---- the "VID " save-state chunk ----
struct state_stream;
// A word of the chunk that nothing uses: 0 from the start, loaded and saved
// as it stands.
extern u32 video_state_reserved;
// Writes the display into the stream, or reads it back when the stream is
// loading: the tables with their words, exec ids, line signal, registers,
// cursor, field counter and pointer, and the frame when the stream is full
// (frame_buffer must be allocated). A load releases every table it replaces;
// a value outside what the driver and the field run can make, or a table
// the stream does not hold whole, sets the stream's error with one level-1
// line, and such a table and every slot after it are left not in use.
void video_sync_state(state_stream* stream);
