#include "core/core.h"
u32 interp_pc; i32 interp_leave; i32 interp_branch_taken; i32 interp_note_logged;
u32 interp_run(u32 address) { fatal_error("interpreter missing at %06x", address); }
void interp_step() {}
void interp_call(u32) {}
void interp_jump(u32) {}
