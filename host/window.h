// The main window and the per-build settings file: the window's creation,
// its title, full screen, the display hotkeys and the keys the input poll
// reads.
#pragma once

#include <cstddef>

#include "core/m68k.h"
#include "state/end_field.h"

extern void* main_window;  // the one window; null under --headless or when creation failed
extern i32 gpu_active;     // the Direct3D renderer draws the window
extern i32 key_down[256];  // 1 while the key of that virtual-key code is down
extern i32 quit_requested; // Esc or the close box; the next input poll ends the program
extern i32 is_fullscreen;  // the window covers its monitor; written as fullscreen

// Records the time base, reads the settings, creates the window and starts
// the renderer; 0, or -1 when there is no window.
int host_init();
// Sets the window's title (window_title_text).
void update_window_title();
// Enters or leaves full screen, then rewrites the settings file.
void toggle_fullscreen();
// Runs the window's pending messages (the window procedure runs inside).
void window_pump_messages();
// Draws the frame into the window through GDI, the largest 4:3 rectangle
// that fits, with black bars.
void gdi_present_frame(const u32* pixels, int width, int height);

// ---- the settings file (settings_hd.ini or settings.ini in the saves folder) ----
// Reads the file over the defaults; the options given on the command line win.
void settings_read();
// Rewrites the file (a new file renamed over the old); nothing when it cannot be written.
void settings_save();
// settings_changed, which the actions call: state/end_field.h.

// ---- what the window does, apart from the platform's calls ----
// Virtual-key codes the window and the input poll look at.
enum : u32 {
    VK_CODE_TAB = 0x09,
    VK_CODE_ENTER = 0x0D,
    VK_CODE_SHIFT = 0x10,
    VK_CODE_CTRL = 0x11,
    VK_CODE_ESC = 0x1B,
    VK_CODE_SPACE = 0x20,
    VK_CODE_LEFT = 0x25,
    VK_CODE_UP = 0x26,
    VK_CODE_RIGHT = 0x27,
    VK_CODE_DOWN = 0x28,
    VK_CODE_F2 = 0x71,
    VK_CODE_F7 = 0x76,
    VK_CODE_F9 = 0x78,
    VK_CODE_F10 = 0x79,
    VK_CODE_F11 = 0x7A,
};
// A key went down (also on auto-repeat): marks it held and runs the hotkeys.
// Esc asks to quit; F2..F7 request actions 2..7 unless repeated; F9 and F10
// step the aspect mode and filter; F11, and Enter with Alt held, toggle
// full screen and leave Enter released.
void window_key_pressed(u32 code, bool auto_repeat, bool alt_down);
void window_key_released(u32 code);
// The window went to the background: every key counts as released.
void window_focus_lost();
// The title for the present state: the display names and the hotkeys while
// the renderer draws, else "Grundholt  (GDI)".
void window_title_text(char* out, size_t size);

struct window_size {
    int width, height;
};
constexpr int WINDOW_SCALE = 3;  // the client is 240 x this high when --size gives no height
// The client size at start: --size when it gives a width (720 high without a
// height), else a 16:9 client three quarters of the screen's height high.
window_size window_client_size(int screen_height);
