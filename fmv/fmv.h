// Full-motion video as the video display sees it: the per-field decoding of
// the pictures due and the rows of the FMV plane.
#pragma once

#include "core/m68k.h"

// Decodes the full-motion-video pictures due on the emulated clock; once per field.
void fmv_tick();
// The 768 pixels (0x00RRGGBB, studio range) of the FMV plane's row line
// (0..239), or null when no MPEG video path is open.
const u32* fmv_plane_row(i32 line);

struct state_stream;
// The "FMV " save-state chunk.
void fmv_sync_state(state_stream* stream);
