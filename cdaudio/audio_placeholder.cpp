// Stand-in for the audio driver until it is built: nothing plays, and every
// status code is unknown (E$UnkSvc).
#include <cstdint>

#include "cdaudio/cdaudio.h"
#include "core/core.h"
#include "os9/os9_drivers.h"

namespace {

constexpr int E_UNKSVC = 208;
u8 reported[2][256];

int unknown(int kind, const char* what, u16 code) {
    if (!reported[kind][code & 0xFF]) {
        reported[kind][code & 0xFF] = 1;
        log_msg(1, "audio: %s %x not available yet", what, code);
    }
    return E_UNKSVC;
}

}  // namespace

int audio_getstat(u16 code) { return unknown(0, "getstat", code); }
int audio_setstat(u16 code) { return unknown(1, "setstat", code); }
i64 audio_next_event() { return INT64_MAX; }
void audio_check_end() {}
void audio_field_tick() {}

// Nothing plays, so there is nothing to save.
void audio_sync_state(state_stream*) {}
void audio_init() {}
