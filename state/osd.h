// The on-screen message: one line of text that answers a player action,
// drawn over the top of the shown picture for 150 presented fields with a
// built-in 5 x 7 font. It is drawn into a copy of the frame, never into
// frame_buffer, so the emulated display, save states and run-ahead never
// see it.
#pragma once

#include <cstddef>

#include "core/core.h"
#include "core/m68k.h"

constexpr size_t OSD_TEXT_SIZE = 96;  // 95 characters and the terminator
constexpr i32 OSD_FIELDS = 150;       // 2.5 seconds at 60 fields per second
constexpr u32 OSD_TEXT_COLOUR = 0xFFF0C0;

// The message showing, zero-terminated.
extern char osd_text[OSD_TEXT_SIZE];
// Presented fields for which the message still shows; 0: none.
extern i32 osd_timer;
// The copy of the shown frame with the message on it (768 x 240).
extern u32 osd_frame[];

// One character of the font: seven rows, top first; bit 4 of a row is the
// leftmost of its five columns.
struct osd_glyph {
    char character;
    u8 rows[7];
};
constexpr i32 OSD_FONT_SIZE = 46;
// Blank, 0-9, A-Z, then : . - ( ) / + ! and the comma.
extern const osd_glyph osd_font[OSD_FONT_SIZE];

// Formats the message (cut to 95 characters), shows it for the next 150
// presented fields, replacing any message showing, and logs it at level 1.
void osd_message(const char* format, ...) GH_PRINTF(1, 2);
// Draws the box and the text of osd_text into a 768 x 240 frame, in place;
// the top row is 12, or 44 in aspect mode 3 (modulo 4), where the picture
// fills the window's width. Lower case draws as upper case; a character the
// font lacks leaves its cell blank. Whatever lies outside the frame is cut.
void osd_draw(u32* frame);
// The countdown step of a presented field: while a message shows, counts
// the field, copies frame into osd_frame, draws there and answers
// osd_frame; otherwise answers frame. frame itself is never written.
const u32* osd_frame_to_show(const u32* frame);
// No message, for a fresh start and for tests.
void osd_reset();
