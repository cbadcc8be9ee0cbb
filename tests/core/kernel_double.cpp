#include "tests/core/kernel_double.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tests/machine_memory.h"
#include "translated/fixture/fixture_translation.h"

kernel_double kd;

u32 os9_syscall(u32 code, u32 next_address) {
    kd.syscall_calls++;
    kd.last_code = code;
    kd.last_next = next_address;
    if (kd.syscall) return kd.syscall(code, next_address);
    m68k.ccr_c = 0;
    return next_address;
}

void os9_idle_step() {
    kd.idle_calls++;
    if (!kd.idle) fatal_error("test double: idle step without a handler");
    kd.idle();
}

void on_event_pending() {
    kd.event_calls++;
    kd.last_event_clock = m68k.insn_count;
    if (kd.event) kd.event();
}

void end_field_main() {
    kd.end_field_main_calls++;
    kd.last_end_field_depth = run_depth;
}

void end_field_nested() {
    kd.end_field_nested_calls++;
    kd.last_end_field_depth = run_depth;
}

void title_hook(u32) { kd.title_hook_calls++; }

void test_machine_reset() {
    test_machine_memory();
    if (!dispatch_slots) build_dispatch_table();
    if (fixture_load_code() != 0) {
        fprintf(stderr, "test machine: cannot read the fixture code\n");
        abort();
    }
    memset(&m68k, 0, sizeof m68k);
    m68k.a[7] = TEST_STACK_TOP;
    m68k.insn_deadline = INT64_MAX;
    expected_a5 = 0;
    hooks_enabled = 1;
    use_interpreter = 0;
    frame_ready = 0;
    running_ahead = 0;
    headless = 1;
    log_file = nullptr;
    // A saves folder that cannot exist: fatal reports skip the memory dump
    // instead of leaving 16 MiB files behind (fatal_report_test sets its own).
    snprintf(saves_dir, sizeof saves_dir, "%s", "/dev/null/no-saves");
    run_depth = 0;
    call_68k_depth = 0;
    memset(&kd, 0, sizeof kd);
}

void put_jump_stub(u32 address, u32 target) {
    m68k_write16(address, 0x4EF9);
    m68k_write32(address + 2, target);
}

void push_return_address(u32 address) {
    m68k.a[7] -= 4;
    m68k_write32(m68k.a[7], address);
}

void prepare_main_routine(u32 count, u32 computed_target) {
    m68k.d[0] = count;
    m68k.a[0] = computed_target;
    m68k.a[5] = expected_a5 = TEST_A5;
    put_jump_stub(TEST_A5 + FX_JUMP_TABLE_OFFSET, FX_TABLE_LEAF);
    push_return_address(TEST_RETURN);
    m68k.pc = FX_MAIN;
}

int run_until_pc(u32 pc, int max_steps) {
    for (int steps = 0; steps < max_steps; steps++) {
        if (m68k.pc == pc) return steps;
        dispatch_step();
    }
    return m68k.pc == pc ? max_steps : -1;
}
