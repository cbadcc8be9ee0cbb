// The Direct3D presenter as the window and the field presentation see it,
// and the names of its aspect modes and picture filters.
#pragma once

#include "core/m68k.h"

// Starts the renderer on the window: 0 when it runs, else the window is
// drawn with GDI.
int render_init(void* window);
// Draws and presents one frame of 0x00RRGGBB pixels: 0 when presented (also
// while the window is minimised), non-zero on a failure.
int render_present_frame(const u32* pixels, int width, int height);
// The next render_present_frame writes the window's picture to path.
void render_request_screenshot(const char* path);

constexpr int RENDER_ASPECT_MODES = 4;
// The display names of an aspect mode (mode % 4) and of a picture filter
// (filter % 6, the standard build filter % 4), as the window title shows them.
const char* aspect_mode_name(int mode);
const char* filter_name(int filter);
