// Stand-ins for the window and the Direct3D renderer until they are built:
// there is no window and no GPU, so nothing is shown and no screenshot is
// taken.
#include "host/window.h"
#include "render/render.h"

i32 gpu_active;
void* main_window;
void update_window_title() {}
void gdi_present_frame(const u32*, int, int) {}
i32 key_down[256];
i32 quit_requested;
void window_pump_messages() {}
int render_present_frame(const u32*, int, int) { return 1; }
void render_request_screenshot(const char*) {}
