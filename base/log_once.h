// A reporter that lets a line through once per key: a game that polls an
// unknown code, or a fault that comes back every field, would otherwise
// fill the log. The key is what the line names: a code, or two 16-bit
// values packed by log_once_pair; a reporter of one line asks with key 0.
// A reporter keeps LOG_ONCE_KEYS keys, so that no poll writes more lines
// than that; further keys are not reported.
//
// While the log is muted (log_muted, base/log.h) a key neither passes nor
// is marked: the fields run ahead are run again for real, and the real one
// writes the line.
#pragma once

#include "base/types.h"

constexpr u32 LOG_ONCE_KEYS = 256;

struct log_once {
    u32 keys[LOG_ONCE_KEYS];  // the keys reported so far, in their order
    u32 count;
};

// The key of a line that names two 16-bit values, such as a status code
// and its function.
constexpr u32 log_once_pair(u32 first, u32 second) { return (first & 0xFFFF) << 16 | (second & 0xFFFF); }

// True the first time key comes while the log is not muted, which marks
// it; false after that until log_once_reset, false while the log is muted,
// and false for a new key once LOG_ONCE_KEYS are marked.
bool log_once_first(log_once* reporter, u32 key);
// Every key counts as not seen again.
void log_once_reset(log_once* reporter);
