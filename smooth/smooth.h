// Sprite interpolation as the rest of the system sees it: its save-state
// chunk in each build.
#pragma once

struct state_stream;

// The "MOTN" chunk of the HD build.
void smooth_sync_state(state_stream* stream);
// The "MOTN" chunk of the standard build: one u32 0, read and dropped on load.
void smooth_sync_state_stub(state_stream* stream);
