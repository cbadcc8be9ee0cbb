// Sprite interpolation as the rest of the system sees it: the title hook's
// entry, the switches, and its save-state chunk in each build.
#pragma once

#include "core/m68k.h"

struct state_stream;

// The title hook's entry for the five sprite addresses.
void smooth_hook(u32 address);
// Installs the callbacks and answers 1 in the HD build; 0 in the standard
// build, which has no sprite interpolation.
int smooth_available();
// smooth_on, for the settings file (0 in the standard build).
int smooth_enabled();
// Switches interpolation on (non-zero) or off.
void smooth_set(int on);
// Switches interpolation over.
void smooth_toggle();
// "ON" or "OFF".
const char* smooth_state_name();

// The "MOTN" chunk of the HD build.
void smooth_sync_state(state_stream* stream);
// The "MOTN" chunk of the standard build: one u32 0, read and dropped on load.
void smooth_sync_state_stub(state_stream* stream);
