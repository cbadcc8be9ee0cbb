// The end of every field: the state test or hash, run-ahead, the on-screen
// message, presentation, input and the player's actions.
#pragma once

#include "core/m68k.h"
#include "state/state.h"

// Fields run ahead, 0..3 (0: off); starts at 1.
extern i32 run_ahead_frames;
// Clamps to 0..3.
void set_run_ahead(int fields);

// The not-full snapshot of the state test, the hash and run-ahead; its
// buffer is kept for the whole run.
extern state_stream snapshot_stream;
// The frame of the field before running ahead, shown when a run-ahead is
// aborted.
extern u32 run_ahead_saved_frame[];

// end_field_main () and end_field_nested (), declared in core/core.h, are
// called by the run loops at run depth 1 and nested.
