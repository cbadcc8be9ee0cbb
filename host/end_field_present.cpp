// The end of a field until run-ahead, the on-screen messages and the hotkey
// actions exist: the finished frame is shown as it stands.
#include "core/core.h"
#include "host/input.h"
#include "host/present.h"
#include "video/video.h"

namespace {

void show_field() {
    present_field(frame_buffer, VIDEO_WIDTH, VIDEO_HEIGHT);
    input_poll();
}

}  // namespace

void end_field_main() { show_field(); }
void end_field_nested() { show_field(); }
