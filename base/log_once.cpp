// The once-per-code reporter.
#include "base/log_once.h"

#include <cstring>

bool log_once_first(log_once* reporter, u32 code) {
    u8& seen = reporter->seen[code & 0xFF];
    if (seen) return false;
    seen = 1;
    return true;
}

void log_once_reset(log_once* reporter) { memset(reporter->seen, 0, sizeof reporter->seen); }
