// Sprite interpolation as the rest of the system sees it: the title hook's
// entry, the switches, and its save-state chunk. The HD build links
// gh_smooth (capture, interpolation, switches, "MOTN"); the standard build
// links gh_smooth_stubs, which defines every name below with the same
// signature and does nothing, so that both builds share all other sources.
#pragma once

#include "core/m68k.h"

struct state_stream;

// Sprite interpolation is switched on: 1 at start in the HD build, changed
// by the settings file, --smooth and F6. Not part of a save state. In the
// standard build nothing changes or reads it.
extern i32 smooth_on;

// The title hook's entry for the five sprite addresses. Its first call
// installs the video callbacks (HD build); the standard build ignores it.
void smooth_hook(u32 address);
// Installs the callbacks and answers 1 in the HD build; 0 in the standard
// build, which has no sprite interpolation.
int smooth_available();
// smooth_on, for the settings file (0 in the standard build).
int smooth_enabled();
// Installs the callbacks and switches interpolation on (non-zero) or off;
// switching off drops the recorded frames and closes the plane window at
// once. Nothing in the standard build.
void smooth_set(int on);
// Installs the callbacks and switches interpolation over (nothing in the
// standard build).
void smooth_toggle();
// "ON" or "OFF" ("OFF" always in the standard build).
const char* smooth_state_name();

// The "MOTN" chunk. HD build: the three motion records; a damaged chunk
// sets the stream's error (when it claims bytes the stream does not hold)
// or drops the records. Standard build: one u32 0, read and dropped on
// load, so that either build loads the other's states.
void smooth_sync_state(state_stream* stream);
