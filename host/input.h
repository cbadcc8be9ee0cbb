// The input poll and the game pad. The pointer input it builds for the
// coming field is base/input.h.
#pragma once

#include "base/input.h"
#include "core/m68k.h"
#include "state/end_field.h"

// input_poll, which the end of a field calls: state/end_field.h.

// ---- the game pad ----
// What the first connected pad reports, as XInput gives it.
struct pad_reading {
    u16 buttons;  // PAD_* bits
    i16 lx, ly;   // the left stick; ly above 0 is up
};
enum : u16 {
    PAD_DPAD_UP = 0x0001,
    PAD_DPAD_DOWN = 0x0002,
    PAD_DPAD_LEFT = 0x0004,
    PAD_DPAD_RIGHT = 0x0008,
    PAD_START = 0x0010,
    PAD_A = 0x1000,
    PAD_B = 0x2000,
    PAD_X = 0x4000,
    PAD_Y = 0x8000,
};
// Adds the pad to the keyboard's input: the stick up to 10 pixels a field
// outside its dead zone, the D-pad 6, and its buttons; released buttons
// clear nothing.
void pad_add(const pad_reading& pad, host_input_state* input);
// Reads the first connected pad and adds it to host_input; nothing without one.
void pad_poll();
// The platform's pad: 0 with the state of the first connected pad, -1 when
// there is none (the Linux build never has one).
int platform_pad_read(pad_reading* pad);
