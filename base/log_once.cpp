// The once-per-key reporter.
#include "base/log_once.h"

#include "base/log.h"

bool log_once_first(log_once* reporter, u32 key) {
    if (log_muted()) return false;
    // A linear search over at most 256 keys; a full reporter refuses any new key without marking
    // it.
    for (u32 i = 0; i < reporter->count; i++)
        if (reporter->keys[i] == key) return false;
    if (reporter->count >= LOG_ONCE_KEYS) return false;
    reporter->keys[reporter->count++] = key;
    return true;
}

void log_once_reset(log_once* reporter) { reporter->count = 0; }
