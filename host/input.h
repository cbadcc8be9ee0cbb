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

// ---- which pad slots are asked ----
// Asking a slot that holds no pad is slow on Windows (XInput looks for the
// device each time): a slot that answered "not connected" is asked again
// only PAD_RETRY_FIELDS polls later, about a second. Slots with a pad are
// asked on every poll, so a pad plugged in is seen within a second and one
// unplugged at the next poll.
constexpr int PAD_SLOTS = 4;
constexpr u32 PAD_RETRY_FIELDS = 60;
struct pad_slots {
    u32 polls;                 // polls so far
    u32 next_ask[PAD_SLOTS];   // the poll at which the slot is asked again
};
// Asks one slot: 0 with its state, anything else when it holds no pad.
using pad_slot_reader = int (*)(int slot, pad_reading* pad);
// One poll: asks the slots in order, each one that is due, until one has a
// pad; 0 with that pad's state, -1 when none has.
int pad_slots_read(pad_slots* slots, pad_slot_reader read, pad_reading* pad);
