// The Direct3D presenter as the field presentation sees it.
#pragma once

#include "core/m68k.h"

// Draws and presents one frame of 0x00RRGGBB pixels: 0 when presented (also
// while the window is minimised), non-zero on a failure.
int render_present_frame(const u32* pixels, int width, int height);
// The next render_present_frame writes the window's picture to path.
void render_request_screenshot(const char* path);
