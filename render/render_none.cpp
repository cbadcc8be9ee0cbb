// The renderer of the Linux build, which has no GPU to present with: it
// never starts, so nothing is drawn and no screenshot is taken.
#include "render/render.h"

int render_init(void*) { return -1; }
int render_present_frame(const u32*, int, int) { return -1; }
int render_request_screenshot(const char*) { return -1; }
