// The kernel and end-of-field entry points that the core calls out to, so
// that the vector test checks the interpreter alone. The vectors that would
// reach them (TRAP) are not run, so reaching one is a fault of the harness
// or the interpreter.
#include <gtest/gtest.h>

#include "core/core.h"

u32 os9_syscall(u32 code, u32 next_address) {
    ADD_FAILURE() << "system call " << code << " reached";
    return next_address;
}
void os9_idle_step() { ADD_FAILURE() << "idle step reached"; }
void on_event_pending() { ADD_FAILURE() << "timed event reached"; }
void end_field_main() {}
void end_field_nested() {}
void title_hook(u32 address) { ADD_FAILURE() << "title hook reached at " << address; }
