// The "MOTN" chunk until sprite interpolation is built: no sprite records
// exist, so both builds write what the standard build always writes.
#include "smooth/smooth.h"
#include "state/state.h"

void smooth_sync_state_stub(state_stream* stream) {
    u32 records = 0;
    state_stream_bytes(stream, &records, sizeof records);
}

void smooth_sync_state(state_stream* stream) { smooth_sync_state_stub(stream); }
