// The pointer input of the coming field, as the input poll builds it once
// per presented field and the video field and pointer driver read it.
#pragma once

#include "core/m68k.h"

struct host_input_state {
    i32 dx, dy;       // pointer movement in pixels (right, down)
    i32 button1;      // 1 while the first button is held
    i32 button2;      // 1 while the second button is held
    i32 button_both;  // not 0: report both buttons held
};
extern host_input_state host_input;
// 1 when the next field is not paced (Tab held or --turbo).
extern i32 turbo;

// Once per presented field, after presentation: runs the window's messages,
// then builds host_input from the keyboard, the game pad, --fuzz and
// --script in that order, sets turbo, and ends the program (exit code 0)
// on a quit request.
void input_poll();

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
