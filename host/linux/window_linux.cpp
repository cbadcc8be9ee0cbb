// The window of the Linux build, which has none: the settings are read as
// the window's start-up reads them, and then its creation fails, so nothing
// is shown and no key is ever down.
#include "base/platform.h"
#include "core/core.h"
#include "host/host.h"
#include "host/input.h"
#include "host/window.h"

int host_init() {
    platform_clock_init();
    if (headless) return 0;
    settings_read();
    return -1;
}

void update_window_title() {}

// Without a window there is nothing to cover the screen; the setting still
// follows, as it does when the monitor cannot be found.
void toggle_fullscreen() {
    is_fullscreen = !is_fullscreen;
    settings_save();
}

void window_pump_messages() {}
void gdi_present_frame(const u32*, int, int) {}

int platform_pad_read(pad_reading*) { return -1; }
