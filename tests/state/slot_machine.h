// The machine the quick-save slots act on in the state tests, after the
// kernel fixture's own set-up: the display, the timed events, the slots and
// the on-screen message reset, and no action pending.
#pragma once

#include "core/core.h"
#include "state/actions.h"
#include "state/osd.h"
#include "state/quick_save.h"
#include "video/video.h"

inline void reset_slot_machine() {
    video_init();
    init_timed_events();
    quick_save_reset();
    osd_reset();
    action_bits = 0;
}
