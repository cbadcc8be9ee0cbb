/*
 * Builds the fresh machine every video test starts from: zeroed 68000 registers, booted kernel
 * records, display reset, input cleared.
 */
#include "tests/video/video_test_support.h"

#include <cstdlib>
#include <cstring>

#include "core/core.h"
#include "host/input.h"
#include "os9/os9.h"
#include "tests/machine_memory.h"
#include "video/video.h"

void video_test_machine() {
    test_machine_memory();
    memset(&m68k, 0, sizeof m68k);
    os9_reset();
    video_reset();
    host_input = {};
    log_level = 1;
}
