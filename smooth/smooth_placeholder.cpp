// Sprite interpolation until it is built: the switch is kept, nothing is
// recorded, and both builds write what the standard build always writes.
#include "host/host.h"
#include "smooth/smooth.h"
#include "state/state.h"

void smooth_sync_state_stub(state_stream* stream) {
    u32 records = 0;
    state_stream_bytes(stream, &records, sizeof records);
}

void smooth_sync_state(state_stream* stream) { smooth_sync_state_stub(stream); }

void smooth_hook(u32) {}
int smooth_available() { return 1; }
void smooth_toggle() { smooth_on = !smooth_on; }
const char* smooth_state_name() { return smooth_on ? "ON" : "OFF"; }
i32 smooth_on = 1;
void smooth_set(int on) { smooth_on = on != 0; }
