// The disc tests run no 68000 code: the run loops' calls into the kernel
// are never made, but the core's objects name them.
#include "core/core.h"

u32 os9_syscall(u32, u32) { fatal_error("the disc tests run no 68000 code"); }
void os9_idle_step() { fatal_error("the disc tests run no 68000 code"); }
void on_event_pending() {}
