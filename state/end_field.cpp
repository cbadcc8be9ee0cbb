// The end of a field, outside all emulated code: the state test or hash,
// run-ahead with its muted extra fields, the on-screen message drawn into a
// copy of the shown frame, presentation, the input poll and the player's
// actions.
#include "state/end_field.h"

#include <cstring>

#include "core/core.h"
#include "os9/os9.h"
#include "state/actions.h"
#include "state/osd.h"
#include "video/video.h"

state_stream snapshot_stream;
u32 run_ahead_saved_frame[VIDEO_PIXELS];

namespace {

constexpr size_t STATE_HASH_LINE_SIZE = 512;

void state_test_step() {
    state_capture(&snapshot_stream, 0);
    if (state_test_mode == 2) {
        char line[STATE_HASH_LINE_SIZE];
        state_hash_line(&snapshot_stream, video_field_count(), line, sizeof line);
        log_msg(1, "%s", line);
    } else if (state_restore(&snapshot_stream) != 0) {
        fatal_error("state test: restore failed");
    }
}

void show(const u32* frame) { present_field(osd_frame_to_show(frame), VIDEO_WIDTH, VIDEO_HEIGHT); }

// Shows the frame the game makes run_ahead_frames fields later with the
// input so far, then puts the machine back where the real field ended.
void run_ahead_step() {
    memcpy(run_ahead_saved_frame, frame_buffer, sizeof run_ahead_saved_frame);
    state_capture(&snapshot_stream, 0);
    running_ahead = 1;
    run_ahead_abort = 0;
    for (i32 i = 0; i < run_ahead_frames && !run_ahead_abort; i++) run_until_frame();
    const u32* frame = run_ahead_abort ? run_ahead_saved_frame : frame_buffer;
    running_ahead = 0;
    show(frame);
    if (state_restore(&snapshot_stream) != 0) fatal_error("run-ahead: restoring the machine state failed");
}

}  // namespace

void end_field_main() {
    const bool main_process = os9_is_main_process() != 0;
    if (state_test_mode != 0 && main_process) state_test_step();
    if (run_ahead_frames > 0 && main_process)
        run_ahead_step();
    else
        show(frame_buffer);
    input_poll();
    if (action_bits != 0) do_actions();
}

void end_field_nested() {
    if (running_ahead) return;
    show(frame_buffer);
    input_poll();
    if (action_bits & (ACTION_SAVE | ACTION_LOAD)) {
        action_bits &= ~(ACTION_SAVE | ACTION_LOAD);
        osd_message("SAVE STATES ARE AVAILABLE AFTER THE LOGO");
    }
    if (action_bits != 0) do_actions();
}
