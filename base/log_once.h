// A reporter that lets a line through once per code: a game that polls an
// unknown code, or a fault that comes back every field, would otherwise
// fill the log. Codes count by their low byte, as the kernel's call codes
// do; a reporter of one line asks with code 0.
#pragma once

#include "base/types.h"

struct log_once {
    u8 seen[256];
};

// True the first time the low byte of code comes, which it marks; false
// after that until log_once_reset.
bool log_once_first(log_once* reporter, u32 code);
// Every code counts as not seen again.
void log_once_reset(log_once* reporter);
