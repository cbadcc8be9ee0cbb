// The chunks of a save state, in the order they are written and loaded.
#include "cdaudio/cdaudio.h"
#include "core/core.h"
#include "fmv/fmv.h"
#include "os9/os9.h"
#include "smooth/smooth.h"
#include "state/state.h"
#include "video/video.h"

const state_chunk state_chunk_table[STATE_CHUNK_COUNT] = {
    {"CPU ", cpu_sync_state, 0},  {"OS9 ", os9_sync_state, 0}, {"CDFM", cdfm_sync_state, 0},
    {"AUD ", audio_sync_state, 0}, {"VID ", video_sync_state, 0}, {"FMV ", fmv_sync_state, 0},
    // Sprite interpolation's records; the standard build links the stub of
    // the same name, which writes one u32 0.
    {"MOTN", smooth_sync_state, 1},
};
