// The input poll: the keyboard held in the window's key table, the game
// pad, then the random and the scripted input laid over them.
#include <cstdlib>

#include "core/core.h"
#include "host/host.h"
#include "host/input.h"
#include "host/present.h"
#include "host/scripted_input.h"
#include "host/window.h"

namespace {

constexpr i32 KEY_STEP = 6;      // pixels per field an arrow key moves the pointer
constexpr i32 KEY_STEP_FAST = 12;  // with Shift held
constexpr i32 PAD_DEAD_ZONE = 8000;
constexpr i32 PAD_DPAD_STEP = 6;

bool held(u32 code) { return key_down[code & 0xFF] != 0; }

void keyboard_input(host_input_state* in) {
    const i32 step = held(VK_CODE_SHIFT) ? KEY_STEP_FAST : KEY_STEP;
    in->dx = (held(VK_CODE_RIGHT) ? step : 0) - (held(VK_CODE_LEFT) ? step : 0);
    in->dy = (held(VK_CODE_DOWN) ? step : 0) - (held(VK_CODE_UP) ? step : 0);
    // 'C' and Enter hold both buttons.
    in->button1 = held('Z') || held(VK_CODE_SPACE) || held('A') || held('C') || held(VK_CODE_ENTER);
    in->button2 = held('X') || held(VK_CODE_CTRL) || held('S') || held('C') || held(VK_CODE_ENTER);
    in->button_both = 0;
}

// 0 inside the dead zone; outside it 0 at its edge rising to 10 at full deflection.
i32 stick_step(i32 axis) {
    if (axis >= -PAD_DEAD_ZONE && axis <= PAD_DEAD_ZONE) return 0;
    return (10 * axis + (axis <= 0 ? 80000 : -80000)) / 24767;
}

}  // namespace

void pad_add(const pad_reading& pad, host_input_state* in) {
    in->dx += stick_step(pad.lx);
    in->dy -= stick_step(pad.ly);  // stick up moves the pointer up
    if (pad.buttons & PAD_DPAD_UP) in->dy -= PAD_DPAD_STEP;
    if (pad.buttons & PAD_DPAD_DOWN) in->dy += PAD_DPAD_STEP;
    if (pad.buttons & PAD_DPAD_LEFT) in->dx -= PAD_DPAD_STEP;
    if (pad.buttons & PAD_DPAD_RIGHT) in->dx += PAD_DPAD_STEP;
    if (pad.buttons & PAD_A) in->button1 = 1;
    if (pad.buttons & (PAD_B | PAD_Y)) in->button2 = 1;
    if (pad.buttons & (PAD_X | PAD_START)) in->button1 = in->button2 = 1;
}

void pad_poll() {
    pad_reading pad;
    if (platform_pad_read(&pad) == 0) pad_add(pad, &host_input);
}

void input_poll() {
    if (!headless) window_pump_messages();
    keyboard_input(&host_input);
    if (!headless) pad_poll();
    turbo = held(VK_CODE_TAB) || turbo_option;
    fuzz_input_apply(&host_input);
    if (script_count > 0) script_input_apply(presented_fields, &host_input);
    if (quit_requested) {
        log_msg(1, "quit requested");
        exit(0);
    }
}
