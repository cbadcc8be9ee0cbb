// The status calls of the video and pointer devices: the routing of their
// codes (0x56 display control, handed to dc_services.cpp; 0x52 graphics
// cursor; 0x59 pointer), the graphics-cursor functions and the pointer
// functions. Every code or function that is not served answers E_UNKSVC
// with its level-1 line.
#include <algorithm>

#include "base/input.h"
#include "base/log_once.h"
#include "core/core.h"
#include "os9/os9.h"
#include "os9/os9_drivers.h"
#include "video/video.h"
#include "video/video_services.h"

namespace {

// A game that polls an unknown code or function would fill the log: each
// of the four lines is written once per code and function that it names,
// whichever path the call came on.
log_once unknown_ucm_setstat, unknown_ucm_getstat, unknown_ptr_setstat, unknown_ptr_getstat;

bool first_unknown(log_once* reporter, u16 code, u16 fn) { return log_once_first(reporter, log_once_pair(code, fn)); }

constexpr u16 SS_DC = 0x56;   // display control
constexpr u16 SS_GC = 0x52;   // graphics cursor
constexpr u16 SS_PTR = 0x59;  // pointer

constexpr u16 PT_STATUS = 0;
constexpr u16 PT_SIGNAL = 1;
constexpr u16 PT_RELEASE = 2;
constexpr u16 PT_POSITION = 3;
constexpr u16 PT_NOTHING = 4;

constexpr u32 PT_VALID = 0x8000;  // always set in the pointer status

u16 function() { return (u16)m68k.d[2]; }
i32 low(int n) { return (i16)m68k.d[n]; }
i32 high(int n) { return (i16)(m68k.d[n] >> 16); }

// Function 3: D3 hot spot (x high, y low), D4 width (high) and rows (low),
// D5 resolution, A0 the rows, each (width + 15) / 16 words long of which
// the first is taken.
void set_cursor_pattern() {
    cursor.hotspot_x = high(3);
    cursor.hotspot_y = low(3);
    cursor.resolution = (u16)m68k.d[5];
    cursor.width = high(4);
    cursor.rows = std::min(low(4), CURSOR_MAX_ROWS);
    const i32 words_per_row = (cursor.width + 15) / 16;
    for (i32 i = 0; i < cursor.rows; i++) {
        const u32 at = m68k.a[0] + 2u * (u32)i * (u32)words_per_row;
        cursor.pattern[i] = words_per_row == 0 ? 0 : m68k_read16(at);
    }
}

int gc_setstat(u16 fn) {
    if (log_level >= 2) log_msg(2, "GC fn %x d3=%08x", (unsigned)fn, m68k.d[3]);
    switch (fn) {
    case 0:
        cursor.x = high(3);
        cursor.y = low(3);
        break;
    case 1: cursor.shown = 1; break;
    case 2: cursor.shown = 0; break;
    case 3: set_cursor_pattern(); break;
    case 4: cursor.colour = m68k.d[3]; break;
    case 5:
        cursor.origin_x = high(3);
        cursor.origin_y = low(3);
        break;
    case 6: cursor.blink = (u16)m68k.d[3]; break;
    default: break;  // accepted without an effect
    }
    return 0;
}

// The buttons of the current field in D0 (bit 15 always), the position in
// D1 (x high word, y low word).
int pointer_status() {
    const host_input_state& in = host_input;
    u32 buttons = in.button_both ? 3u : (in.button2 ? 2u : 0u) | (in.button1 ? 1u : 0u);
    m68k.d[0] = PT_VALID | buttons;
    m68k.d[1] = ((u32)pointer_x & 0xFFFF) << 16 | ((u32)pointer_y & 0xFFFF);
    return 0;
}

int ptr_set_function(u16 fn) {
    switch (fn) {
    case PT_SIGNAL:
        pointer_signal = (u16)m68k.d[3];
        pointer_signal_pid = (i32)os9_current_pid();
        return 0;
    case PT_RELEASE: pointer_signal = 0; return 0;
    case PT_POSITION:  // the next field clamps them
        pointer_x = high(3);
        pointer_y = low(3);
        return 0;
    case PT_NOTHING: return 0;
    default:
        if (first_unknown(&unknown_ptr_setstat, SS_PTR, fn))
            log_msg(1, "PTR setstat %x fn %x", (unsigned)SS_PTR, (unsigned)fn);
        return (int)E_UNKSVC;
    }
}

}  // namespace

void ucm_services_reset() {
    for (log_once* r : {&unknown_ucm_setstat, &unknown_ucm_getstat, &unknown_ptr_setstat, &unknown_ptr_getstat})
        log_once_reset(r);
}

int ucm_setstat(u16 code) {
    const u16 fn = function();
    switch (code) {
    case SS_DC: return dc_setstat(fn);
    case SS_GC: return gc_setstat(fn);
    case SS_PTR: return ptr_set_function(fn);
    default:
        if (first_unknown(&unknown_ucm_setstat, code, fn))
            log_msg(1, "UCM setstat %x fn %x not implemented", (unsigned)code, (unsigned)fn);
        return (int)E_UNKSVC;
    }
}

int ucm_getstat(u16 code) {
    const u16 fn = function();
    if (code == SS_PTR) {
        if (fn == PT_STATUS) return pointer_status();
        if (first_unknown(&unknown_ptr_getstat, SS_PTR, fn))
            log_msg(1, "PTR getstat %x fn %x", (unsigned)SS_PTR, (unsigned)fn);
        return (int)E_UNKSVC;
    }
    if (code == SS_DC && fn == DC_FN_READ_FCT_WORD) return dc_setstat(fn);
    if (first_unknown(&unknown_ucm_getstat, code, fn))
        log_msg(1, "UCM getstat %x fn %x not implemented", (unsigned)code, (unsigned)fn);
    return (int)E_UNKSVC;
}

int ptr_setstat(u16 code) {
    if (code == SS_PTR) return ptr_set_function(function());
    if (first_unknown(&unknown_ptr_setstat, code, function()))
        log_msg(1, "PTR setstat %x fn %x", (unsigned)code, (unsigned)function());
    return (int)E_UNKSVC;
}

int ptr_getstat(u16 code) {
    const u16 fn = function();
    if (code == SS_PTR && fn == PT_STATUS) return pointer_status();
    if (first_unknown(&unknown_ptr_getstat, code, fn))
        log_msg(1, "PTR getstat %x fn %x", (unsigned)code, (unsigned)fn);
    return (int)E_UNKSVC;
}
