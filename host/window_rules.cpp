// The window's behaviour apart from the platform: the key table of the
// window procedure, the title and the starting size.
#include <cstdio>

#include "host/host.h"
#include "host/window.h"
#include "render/render.h"
#include "state/actions.h"

void* main_window;
i32 gpu_active;
i32 key_down[256];
i32 quit_requested;

void window_key_pressed(u32 code, bool auto_repeat, bool alt_down) {
    // Only the low byte indexes key_down, so any code stays inside its 256 entries.
    code &= 0xFF;
    key_down[code] = 1;
    if (code == VK_CODE_ESC) {
        quit_requested = 1;
    } else if (code >= VK_CODE_F2 && code <= VK_CODE_F7) {
        // One action per press: holding F2 saves once.
        if (!auto_repeat) request_action((int)(code - VK_CODE_F2) + 2);
    } else if (code == VK_CODE_F9) {
        // Each press steps the aspect mode through wrap_mode over RENDER_ASPECT_MODES, then shows
        // the new mode in the title and writes it to the settings file; F10 does the same for the
        // filter over the build's filter count.
        aspect_mode = wrap_mode(aspect_mode + 1, RENDER_ASPECT_MODES);
        update_window_title();
        settings_save();
    } else if (code == VK_CODE_F10) {
        filter_mode = wrap_mode(filter_mode + 1, host_build.filter_count);
        update_window_title();
        settings_save();
    } else if (code == VK_CODE_F11 || (code == VK_CODE_ENTER && alt_down)) {
        // Nothing checks auto_repeat here, so a held F11 or Alt+Enter toggles again on each
        // repeat.
        toggle_fullscreen();
        // Alt+Enter must not hold the game's buttons.
        key_down[VK_CODE_ENTER] = 0;
    }
}

void window_key_released(u32 code) { key_down[code & 0xFF] = 0; }

void window_focus_lost() {
    // A key released while another window has the focus sends its key-up elsewhere, so without
    // this it would stay held.
    for (i32& k : key_down) k = 0;
}

void window_title_text(char* out, size_t size) {
    if (!gpu_active) {
        snprintf(out, size, "Grundholt  (GDI)");
        return;
    }
    // Only the hd build lists F6 smooth; the other title leaves F6 out.
    snprintf(out, size,
             host_build.hd ? "Grundholt  [%s, %s]  F2 save  F3 slot  F4 load  F5 invincible  F6 smooth  F7 run-ahead  "
                             "F9 aspect  F10 filter  F11 fullscreen"
                           : "Grundholt  [%s, %s]  F2 save  F3 slot  F4 load  F5 invincible  F7 run-ahead  F9 aspect  "
                             "F10 filter  F11 fullscreen",
             aspect_mode_name(aspect_mode), filter_name(filter_mode));
}

window_size window_client_size(int screen_height) {
    // For example, a width of 1280 with no height gives 1280 x 720; with no width, a screen 1080
    // high gives a height of 810 and a width of 810 * 16 / 9 = 1440.
    if (window_size_w > 0) return {window_size_w, window_size_h > 0 ? window_size_h : 240 * WINDOW_SCALE};
    const int height = screen_height * 3 / 4;
    return {height * 16 / 9, height};
}
