// The standard build's sprite interpolation: none. This source takes the
// place of every other source of smooth/, and each public name is defined
// here with its own signature, so that the settings file, --smooth, F6, the
// title hook and the "MOTN" row reach the same names in both builds.
// Interpolation reads as unavailable and off, nothing is recorded, the video
// callbacks stay empty, and the chunk is one u32 0 (an HD state's chunk is
// read as that one word, the container passing over the rest).
#include "base/state_stream.h"
#include "smooth/smooth.h"

// The switch keeps its start value, and nothing in this build reads or
// changes it: smooth_enabled () and smooth_state_name () answer 0 and "OFF".
i32 smooth_on = 1;

namespace {

int smooth_stub_zero() { return 0; }
void smooth_stub_noop() {}
const char* smooth_state_name_stub() { return "OFF"; }

void smooth_sync_state_stub(state_stream* stream) {
    u32 word = 0;
    state_stream_bytes(stream, &word, sizeof word);
}

}  // namespace

int smooth_available() { return smooth_stub_zero(); }
int smooth_enabled() { return smooth_stub_zero(); }
void smooth_toggle() { smooth_stub_noop(); }
void smooth_hook(u32) { smooth_stub_noop(); }
void smooth_set(int) { smooth_stub_noop(); }
const char* smooth_state_name() { return smooth_state_name_stub(); }
void smooth_sync_state(state_stream* stream) { smooth_sync_state_stub(stream); }
