// Test doubles for what the run loops call outside the core: the kernel's
// system calls, idle step and timed events, the end-of-field work and the
// title hook. Each records its calls and hands the work to a handler that a
// test installs; without one it does the least a kernel would.
#pragma once

#include "core/core.h"

struct kernel_double {
    // os9_syscall: without a handler the call succeeds in line.
    u32 (*syscall)(u32 code, u32 next_address);
    int syscall_calls;
    u32 last_code;
    u32 last_next;
    // os9_idle_step: without a handler it ends the program (a test that
    // sleeps must say how the process wakes).
    void (*idle)();
    int idle_calls;
    // on_event_pending: without a handler it only records.
    void (*event)();
    int event_calls;
    i64 last_event_clock;
    // end_field_main / end_field_nested
    int end_field_main_calls;
    int end_field_nested_calls;
    i32 last_end_field_depth;
    int title_hook_calls;
};
extern kernel_double kd;

// A fresh machine for each test: the fixture's code in zeroed memory, the
// dispatch table, a zero register block with A7 at TEST_STACK_TOP and no
// deadline, every flag of the core cleared, the doubles without handlers,
// headless, the log on standard error only and no saves folder.
constexpr u32 TEST_STACK_TOP = 0x8000;
void test_machine_reset();

// Writes a JMP abs.L jump stub at address.
void put_jump_stub(u32 address, u32 target);
// Pushes a return address as a caller's JSR would.
void push_return_address(u32 address);

// Sets up a call of the fixture's main_routine as its caller would: D0 the
// loop count, A5 = expected_a5 = TEST_A5 with the jump table's stub at
// 16(A5) leading to table_leaf, A0 the computed call's target, and
// TEST_RETURN pushed as the return address; m68k.pc at main_routine.
constexpr u32 TEST_A5 = 0x30000;
constexpr u32 TEST_RETURN = 0x0ABCDE;
void prepare_main_routine(u32 count, u32 computed_target);
// Runs dispatch steps until m68k.pc equals pc; returns the number of steps,
// or -1 when max_steps pass first.
int run_until_pc(u32 pc, int max_steps);
