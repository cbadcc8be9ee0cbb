// A fresh machine for the video tests: 68000 memory, the kernel booted
// without a disc, and the display at its start values.
#pragma once

#include "core/m68k.h"

// Allocates the 68000 memory once, zeroes it, boots the kernel's records and
// resets the display (tables released, registers at their start values).
void video_test_machine();
