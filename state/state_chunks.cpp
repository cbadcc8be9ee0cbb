// The chunks of a save state, in the order they are written and loaded.
#include "cdaudio/cdaudio.h"
#include "core/core.h"
#include "fmv/fmv.h"
#include "host/host.h"
#include "os9/os9.h"
#include "smooth/smooth.h"
#include "state/state.h"
#include "video/video.h"

namespace {

// The standard build has no sprite interpolation: its chunk is the stub.
void motion_sync_state(state_stream* stream) {
    if (host_build.hd)
        smooth_sync_state(stream);
    else
        smooth_sync_state_stub(stream);
}

}  // namespace

const state_chunk state_chunk_table[STATE_CHUNK_COUNT] = {
    {"CPU ", cpu_sync_state, 0},  {"OS9 ", os9_sync_state, 0}, {"CDFM", cdfm_sync_state, 0},
    {"AUD ", audio_sync_state, 0}, {"VID ", video_sync_state, 0}, {"FMV ", fmv_sync_state, 0},
    {"MOTN", motion_sync_state, 1},
};
