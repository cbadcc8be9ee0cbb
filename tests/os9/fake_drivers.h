// Test doubles for the drivers the kernel routes to: each records its calls
// as short texts ("audio_setstat 3e") and answers what the test set.
#pragma once

#include <string>
#include <vector>

#include "core/m68k.h"

struct fake_driver_state {
    std::vector<std::string> calls;
    int status_result = 0;     // every getstat and setstat answers this
    int cdfm_open_result = 0;  // cdfm_open answers this (-1: not found)
    u32 cd_size = 0, cd_pos = 0;
    int cdfm_read_result = 0;
    u32 cdfm_read_done = 0;
    i64 sound_end = INT64_MAX;  // audio_next_event
};
extern fake_driver_state fake;

void fake_drivers_reset();
// How many recorded calls begin with prefix.
int fake_calls(const std::string& prefix);
