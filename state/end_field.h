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

// end_field_main () and end_field_nested (), declared in core/core.h, are
// called by the run loops at run depth 1 and nested.
