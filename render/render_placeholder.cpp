// Stand-ins for the Direct3D renderer until it is built: it never starts,
// so the window is drawn with GDI and no screenshot is taken.
#include "render/render.h"

int render_init(void*) { return -1; }
int render_present_frame(const u32*, int, int) { return 1; }
void render_request_screenshot(const char*) {}
