// The driver entry points the kernel reaches: the CD file manager and the
// audio driver, the video and pointer services, and the MPEG drivers. Each
// status routine reads its further arguments from the 68000 registers,
// writes its results there and answers 0 or an OS-9 error code.
#pragma once

#include "core/m68k.h"

// ---- CD file manager ----
constexpr int CDFM_PATH_COUNT = 16;  // paths 0-15
int cdfm_open(const char* name, int mode);  // path 0-15, or -1
void cdfm_close(int path);
u32 cdfm_get_pos(int path);
int cdfm_set_pos(int path, u32 position);
u32 cdfm_get_size(int path);
int cdfm_read(int path, u32 address, u32 count, u32* done);  // 0 or E$EOF
int cdfm_getstat(u16 code);
int cdfm_setstat(int path, u16 code);
void cdfm_sector_tick();  // one 75 Hz sector step

// ---- audio ----
int audio_getstat(u16 code);
int audio_setstat(u16 code);
i64 audio_next_event();  // clock at which the playing sound ends, INT64_MAX when none
void audio_check_end();
void audio_field_tick();

// ---- video and pointer ----
int ucm_getstat(u16 code);
int ucm_setstat(u16 code);
int ptr_getstat(u16 code);
int ptr_setstat(u16 code);
void video_field();  // one 60 Hz field; sets frame_ready

// ---- MPEG ----
void fmv_note_open_path(int is_ma, int path);
int fmv_getstat(int is_ma, u16 code);
int fmv_setstat(int is_ma, u16 code);
