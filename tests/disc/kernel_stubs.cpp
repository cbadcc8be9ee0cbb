// The run loops' calls into the kernel, for the tests that build a room
// without the kernel: the disc tests, and the CD file manager and FMV tests,
// whose recording stand-ins answer the kernel's services (the kernel's own
// would clash with them). They run no 68000 code that reaches the kernel,
// so the calls are never made, but the core's objects name them.
#include "core/core.h"

u32 os9_syscall(u32, u32) { fatal_error("the disc tests run no 68000 code"); }
void os9_idle_step() { fatal_error("the disc tests run no 68000 code"); }
void on_event_pending() {}
