// The main window and the per-build settings file: the window's creation,
// its title, full screen, the display hotkeys and the keys the input poll
// reads.
#pragma once

#include "core/m68k.h"

extern void* main_window;  // the one window; null under --headless or when creation failed
extern i32 gpu_active;     // the Direct3D renderer draws the window
extern i32 key_down[256];  // 1 while the key of that virtual-key code is down
extern i32 quit_requested; // Esc or the close box; the next input poll ends the program

// Records the time base, reads the settings, creates the window and starts
// the renderer; 0, or -1 when there is no window.
int host_init();
void update_window_title();

// ---- the settings file (settings_hd.ini or settings.ini in the saves folder) ----
extern i32 is_fullscreen;  // the window covers its monitor; written as fullscreen
// Reads the file over the defaults; the options given on the command line win.
void settings_read();
// Rewrites the file (a new file renamed over the old); nothing when it cannot be written.
void settings_save();
// Unless headless: the title and the file follow a changed setting.
void settings_changed();
// Runs the window's pending messages (the window procedure runs inside).
void window_pump_messages();
// Draws the frame into the window through GDI, the largest 4:3 rectangle
// that fits, with black bars.
void gdi_present_frame(const u32* pixels, int width, int height);
