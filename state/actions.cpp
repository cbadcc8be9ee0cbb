// The player's hotkey actions, carried out at the end of a field in a fixed
// order whatever the order of the requests: slot, save, load,
// invincibility, run-ahead, sprite interpolation. Each answers with an
// on-screen message.
#include "state/actions.h"

#include "smooth/smooth.h"
#include "state/end_field.h"
#include "state/osd.h"
#include "state/quick_save.h"
#include "state/title_hook.h"

namespace {

void switch_invincibility() {
    invincible = !invincible;
    osd_message("INVINCIBILITY %s", invincible ? "ON" : "OFF");
}

// 0, 1, 2, 0: a count of 3 (settings file or option) steps to 1.
void step_run_ahead() {
    set_run_ahead((run_ahead_frames + 1) % 3);
    settings_changed();
    if (run_ahead_frames == 0)
        osd_message("RUN-AHEAD: OFF");
    else
        osd_message("RUN-AHEAD: %d FRAME%s", run_ahead_frames, run_ahead_frames > 1 ? "S" : "");
}

void switch_smooth() {
    // The standard build has no sprite interpolation: nothing changes and
    // the settings file is left alone.
    if (!smooth_available()) {
        osd_message("SPRITE INTERPOLATION IS IN THE HD VERSION");
        return;
    }
    smooth_toggle();
    settings_changed();
    osd_message("SPRITE INTERPOLATION: %s", smooth_state_name());
}

}  // namespace

void do_actions() {
    const i32 bits = action_bits;
    action_bits = 0;
    if (bits & ACTION_SLOT) quick_save_next_slot();
    if (bits & ACTION_SAVE) quick_save_save();
    if (bits & ACTION_LOAD) quick_save_load();
    if (bits & ACTION_INVINCIBLE) switch_invincibility();
    if (bits & ACTION_RUN_AHEAD) step_run_ahead();
    if (bits & ACTION_SMOOTH) switch_smooth();
}
