// The switches of sprite interpolation (HD build): on and off from the
// settings file, --smooth and F6. Every switch installs the video callbacks
// first; switching off drops the recorded frames and closes the plane window
// at once, so the next field shows the game's own plane and recording starts
// afresh when interpolation comes back on.
#include "smooth/smooth.h"
#include "smooth/smooth_internal.h"
#include "video/video.h"

i32 smooth_on = 1;

namespace {

void switch_off() {
    motion_records_invalidate();
    plane_window_data = nullptr;
    smooth_output_active = 0;
}

}  // namespace

int smooth_available() {
    smooth_install_callbacks();
    return 1;
}

int smooth_enabled() { return smooth_on; }

void smooth_set(int on) {
    smooth_install_callbacks();
    smooth_on = on != 0;
    if (!smooth_on) switch_off();
}

void smooth_toggle() {
    smooth_install_callbacks();
    smooth_on = !smooth_on;
    if (!smooth_on) switch_off();
}

const char* smooth_state_name() { return smooth_on ? "ON" : "OFF"; }
