// Stand-ins for the window until it is built: the settings are read as the
// window's start-up reads them, and then its creation fails, so nothing is
// shown and no key is ever down.
#include "core/core.h"
#include "host/host.h"
#include "host/window.h"

void* main_window;
i32 gpu_active;
i32 key_down[256];
i32 quit_requested;

int host_init() {
    if (headless) return 0;
    settings_read();
    return -1;
}

void update_window_title() {}
void window_pump_messages() {}
void gdi_present_frame(const u32*, int, int) {}
