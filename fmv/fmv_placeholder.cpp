// Stand-in for the MPEG drivers until they are built: every status code is
// unknown (E$UnkSvc), no picture is ever due and no FMV plane exists.
#include "core/core.h"
#include "fmv/fmv.h"
#include "os9/os9_drivers.h"

namespace {

constexpr int E_UNKSVC = 208;
u8 reported[2][2][256];

int unknown(int is_ma, int kind, const char* what, u16 code) {
    u8& seen = reported[is_ma != 0][kind][code & 0xFF];
    if (!seen) {
        seen = 1;
        log_msg(1, "%s %s %x not available yet", is_ma ? "MA" : "MV", what, code);
    }
    return E_UNKSVC;
}

}  // namespace

void fmv_note_open_path(int, int) {}
int fmv_getstat(int is_ma, u16 code) { return unknown(is_ma, 0, "getstat", code); }
int fmv_setstat(int is_ma, u16 code) { return unknown(is_ma, 1, "setstat", code); }
void fmv_tick() {}
const u32* fmv_plane_row(i32) { return nullptr; }

// No MPEG path is ever open, so there is nothing to save.
void fmv_sync_state(state_stream*) {}

// No MPEG path takes real-time data yet, and there is no MPEG sound.
void fmv_take_pcl(u32) {}
void fmv_cd_play_stopped() {}
void fmv_audio_next_sample(int* left, int* right) { *left = *right = 0; }
