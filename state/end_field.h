// The end of every field: the state test or hash, run-ahead, the on-screen
// message, presentation, input and the player's actions.
#pragma once

#include "core/m68k.h"
#include "state/state.h"

// Fields run ahead, 0..3 (0: off); starts at 1.
extern i32 run_ahead_frames;
// Clamps to 0..3.
void set_run_ahead(int fields);

// The not-full snapshot of the state test and the hash; its buffer is kept
// for the whole run.
extern state_stream snapshot_stream;
// Run-ahead's own snapshot, which copies only what changed since the last
// field; kept for the whole run.
extern state_snapshot run_ahead_snapshot;
// The frame of the field before running ahead, shown when a run-ahead is
// aborted: the buffer frame_buffer traded places with (VIDEO_PIXELS, null
// until the first run-ahead).
extern u32* run_ahead_saved_frame;

// 1 --statetest: every field is captured and restored; 2 --statehash: every
// field's state hash line is logged; 0 neither. Set by the options.
extern i32 state_test_mode;

// end_field_main () and end_field_nested (), declared in core/calls_out.h,
// are called by the run loops at run depth 1 and nested.

// ---- the calls out to the program ----
// The end of a field and the actions call these; the program's host shell
// defines them (host/present.cpp, host/input_poll.cpp, host/settings.cpp),
// and a test that runs the machine without it defines its own.
//
// Counts the field, takes a screenshot or a dump when asked, ends the run at
// the field limit, shows the frame and paces. Width and height are 768, 240.
void present_field(const u32* pixels, int width, int height);
// Once per presented field, after presentation: runs the window's messages,
// then builds host_input from the keyboard, the game pad, --fuzz and
// --script in that order, sets turbo, and ends the program (exit code 0)
// on a quit request.
void input_poll();
// Unless headless: the window title and the settings file follow a changed
// setting.
void settings_changed();
