// The end of a field, outside all emulated code: the state test or hash,
// run-ahead with its muted extra fields, the on-screen message drawn into a
// copy of the shown frame, presentation, the input poll and the player's
// actions.
#include "state/end_field.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "core/core.h"
#include "os9/os9.h"
#include "state/actions.h"
#include "state/osd.h"
#include "video/video.h"

state_stream snapshot_stream;
state_snapshot run_ahead_snapshot;
u32* run_ahead_saved_frame;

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
//
// The frame of the real field is kept by trading buffers instead of
// copying it: the fields run ahead draw into the other one, which is
// fine because a field writes every pixel of the frame. When the run is
// aborted before any field was drawn, the buffers trade back, so the frame
// buffer holds the real frame as it would after a copy.
void run_ahead_step() {
    if (!run_ahead_saved_frame) {
        run_ahead_saved_frame = static_cast<u32*>(calloc(VIDEO_PIXELS, sizeof(u32)));
        if (!run_ahead_saved_frame) fatal_error("out of memory for the run-ahead frame");
    }
    std::swap(frame_buffer, run_ahead_saved_frame);
    const u32 fields_before = video_field_count();
    state_snapshot_capture(&run_ahead_snapshot);
    running_ahead = 1;
    run_ahead_abort = 0;
    for (i32 i = 0; i < run_ahead_frames && !run_ahead_abort; i++) run_until_frame();
    if (video_field_count() == fields_before) std::swap(frame_buffer, run_ahead_saved_frame);
    const u32* frame = run_ahead_abort && video_field_count() != fields_before ? run_ahead_saved_frame : frame_buffer;
    running_ahead = 0;
    show(frame);
    if (state_snapshot_restore(&run_ahead_snapshot) != 0)
        fatal_error("run-ahead: restoring the machine state failed");
}

// The game's save that did not reach the disk, told to the player once for
// each name, before the player's actions, whose answers then show instead.
void tell_unwritten_nvr() {
    if (!nvr_unwritten_notice) return;
    nvr_unwritten_notice = 0;
    osd_message("GAME SAVE NOT WRITTEN TO DISK");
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
    tell_unwritten_nvr();
    if (action_bits != 0) do_actions();
}

void end_field_nested() {
    if (running_ahead) return;
    show(frame_buffer);
    input_poll();
    tell_unwritten_nvr();
    if (action_bits & (ACTION_SAVE | ACTION_LOAD)) {
        action_bits &= ~(ACTION_SAVE | ACTION_LOAD);
        osd_message("SAVE STATES ARE AVAILABLE AFTER THE LOGO");
    }
    if (action_bits != 0) do_actions();
}
