// The player's hotkey actions as the window and the scripted input request
// them; they are carried out at the end of the field.
#pragma once

#include "core/m68k.h"

// Pending actions, one bit each, until the next end of a field.
extern i32 action_bits;
enum : i32 {
    ACTION_SAVE = 0x01,
    ACTION_LOAD = 0x02,
    ACTION_SLOT = 0x04,
    ACTION_INVINCIBLE = 0x08,
    ACTION_RUN_AHEAD = 0x10,
    ACTION_SMOOTH = 0x20,
};

// Code 2 save, 3 next slot, 4 load, 5 invincibility, 6 sprite
// interpolation, 7 run-ahead; other codes are ignored.
void request_action(int code);
// Takes action_bits, clears it and carries out the actions that were set.
void do_actions();
