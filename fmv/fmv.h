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

// ---- what CD playback and the mixer hand to the MPEG side ----
// A play control list of a real-time play at this 68000 address has just
// become full.
void fmv_take_pcl(u32 pcl);
// The real-time play of the play control block at this 68000 address has
// ended or was aborted; the block still holds its channel index lists.
void fmv_cd_play_stopped(u32 pcb);
// SS_Play has started the real-time play of the play control block at
// this 68000 address, whose channel index lists may feed a channel that an
// earlier stop ended.
void fmv_cd_play_started(u32 pcb);
// The next stereo pair of the MPEG sound, or 0 and 0 when there is none.
void fmv_audio_next_sample(int* left, int* right);
