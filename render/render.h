// The Direct3D presenter as the window and the field presentation see it,
// and the names of its aspect modes and picture filters. The Windows build
// presents with Direct3D 11; the Linux build has no GPU, and its renderer
// answers as one that cannot start.
#pragma once

#include "core/m68k.h"

// Starts the renderer on the window (device, swap chain, shaders): 0 when
// it runs, -1 when not (logged; the window is then drawn with GDI).
int render_init(void* window);
// Draws and presents one frame of 0x00RRGGBB pixels, top row first, with
// aspect_mode and filter_mode: 0 when presented, and also while the window
// is minimised (nothing drawn); -1 on a failure (no renderer, a resize, a
// texture or the presentation failed), after which the renderer is gone
// and the caller draws with GDI for good.
int render_present_frame(const u32* pixels, int width, int height);
// The next render_present_frame that draws writes the window's picture to
// path (at most 599 characters kept): 0 when the renderer runs, -1 when
// not (nothing is stored).
int render_request_screenshot(const char* path);

constexpr int RENDER_ASPECT_MODES = 4;
// The display names of an aspect mode (mode % 4) and of a picture filter
// (filter % 6, the standard build filter % 4), as the window title shows them.
const char* aspect_mode_name(int mode);
const char* filter_name(int filter);
