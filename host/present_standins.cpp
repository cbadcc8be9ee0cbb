// Stand-ins for the Direct3D renderer until it is built: there is no GPU,
// so no frame is presented through it and no screenshot is taken.
#include "render/render.h"

int render_present_frame(const u32*, int, int) { return 1; }
void render_request_screenshot(const char*) {}
