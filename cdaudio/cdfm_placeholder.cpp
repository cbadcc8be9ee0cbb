// Stand-in for the CD file manager until it is built: no CD file opens,
// status codes are unknown (E$UnkSvc), and the sector step does nothing.

#include "cdaudio/cdaudio.h"
#include "core/core.h"
#include "os9/os9_drivers.h"

namespace {

constexpr int E_EOF = 211;
constexpr int E_UNKSVC = 208;

// Each status code is reported once, so a game that polls does not fill
// the log.
u8 reported[2][256];

int unknown(int kind, const char* what, u16 code) {
    if (!reported[kind][code & 0xFF]) {
        reported[kind][code & 0xFF] = 1;
        log_msg(1, "cdfm: %s %x not available yet", what, code);
    }
    return E_UNKSVC;
}

}  // namespace

int cdfm_open(const char* name, int) {
    log_msg(1, "cdfm: file '%s' not opened: no CD file manager yet", name);
    return -1;
}
void cdfm_close(int) {}
u32 cdfm_get_pos(int) { return 0; }
int cdfm_set_pos(int, u32) { return 0; }
u32 cdfm_get_size(int) { return 0; }
int cdfm_read(int, u32, u32, u32* done) {
    if (done) *done = 0;
    return E_EOF;
}
int cdfm_getstat(u16 code) { return unknown(0, "getstat", code); }
int cdfm_setstat(int, u16 code) { return unknown(1, "setstat", code); }
void cdfm_sector_tick() {}

// No CD file is ever open, so there is nothing to save.
void cdfm_sync_state(state_stream*) {}
void cdfm_init() {}
