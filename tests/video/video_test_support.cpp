#include "tests/video/video_test_support.h"

#include <cstdlib>
#include <cstring>

#include "core/core.h"
#include "host/input.h"
#include "os9/os9.h"
#include "video/video.h"

void video_test_machine() {
    if (!m68k_memory) m68k_memory = static_cast<u8*>(calloc(M68K_MEMORY_ALLOC, 1));
    memset(m68k_memory, 0, M68K_MEMORY_ALLOC);
    memset(&m68k, 0, sizeof m68k);
    os9_reset();
    video_reset();
    host_input = {};
    log_level = 1;
}
