// Stand-in for the video display and pointer until they are built: a field
// only ends the frame, and every status code is unknown (E$UnkSvc).
#include "core/core.h"
#include "os9/os9_drivers.h"

namespace {

constexpr int E_UNKSVC = 208;
u8 reported[4][256];

int unknown(int kind, const char* what, u16 code) {
    if (!reported[kind][code & 0xFF]) {
        reported[kind][code & 0xFF] = 1;
        log_msg(1, "%s %x not available yet", what, code);
    }
    return E_UNKSVC;
}

}  // namespace

int ucm_getstat(u16 code) { return unknown(0, "UCM getstat", code); }
int ucm_setstat(u16 code) { return unknown(1, "UCM setstat", code); }
int ptr_getstat(u16 code) { return unknown(2, "PTR getstat", code); }
int ptr_setstat(u16 code) { return unknown(3, "PTR setstat", code); }
void video_field() { frame_ready = 1; }
