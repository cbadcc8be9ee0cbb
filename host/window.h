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
// Runs the window's pending messages (the window procedure runs inside).
void window_pump_messages();
// Draws the frame into the window through GDI, the largest 4:3 rectangle
// that fits, with black bars.
void gdi_present_frame(const u32* pixels, int width, int height);
