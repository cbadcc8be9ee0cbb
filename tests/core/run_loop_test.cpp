// The run loops on the fixture translation: the main loop (ended by the
// exit call of a system-call double), the run-ahead loop that stops at the
// end of a field, and the nested loop that runs a forked child until it
// exits, with the end-of-field routine chosen by the run depth.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>

#include "core/core.h"
#include "tests/core/kernel_double.h"
#include "translated/fixture/fixture_translation.h"

namespace {

class RunLoopTest : public ::testing::Test {
protected:
    void SetUp() override { test_machine_reset(); }
};

// Every timed event ends a video field and puts the deadline two
// instructions ahead.
void field_every_event() {
    frame_ready = 1;
    m68k.insn_deadline = m68k.insn_count + 2;
}

// F$Exit ends the process with D1 as its status, after a summary of the run.
u32 exit_with_summary(u32 code, u32 next) {
    if (code != FX_EXIT_CODE) return next;
    fprintf(stderr, "exit depth=%d events=%d main_fields=%d nested_fields=%d clock=%lld\n", run_depth,
            kd.event_calls, kd.end_field_main_calls, kd.end_field_nested_calls, (long long)m68k.insn_count);
    fflush(stderr);
    std::exit((int)(m68k.d[1] & 0xFFFF));
}

TEST_F(RunLoopTest, MainLoopRunsUntilTheProcessExits) {
    // main_routine returns into exit_routine; with D0 = 3 its loop makes
    // three deadline exits (clock 5, 7, 9) and the exit comes at clock 24.
    kd.syscall = exit_with_summary;
    kd.event = field_every_event;
    prepare_main_routine(3, FX_TABLE_LEAF);
    m68k_write32(m68k.a[7], FX_EXIT);
    m68k.insn_deadline = 5;
    EXPECT_EXIT(run_main_loop(), ::testing::ExitedWithCode(6),
                "exit depth=1 events=3 main_fields=3 nested_fields=0 clock=24\n");
}

// ---- a forked child run inside its parent's system call ----
i32 child_exited;
m68k_state parent_registers;

u32 child_syscall(u32 code, u32 next) {
    if (code == FX_EXIT_CODE) {
        child_exited = 1;
        return PC_CHILD_EXITED;
    }
    return next;
}

// The parent's call of syscall_leaf waits for a child that runs
// main_routine with D0 = 2 on its own stack and then exits; the parent's
// registers come back, the clock and deadline run on from the child's.
u32 parent_syscall(u32 code, u32 next) {
    if (code == FX_EXIT_CODE) return exit_with_summary(code, next);
    parent_registers = m68k;
    m68k.d[0] = 2;
    m68k.a[7] = 0x6000;
    push_return_address(FX_EXIT);
    m68k.pc = FX_MAIN;
    child_exited = 0;
    kd.syscall = child_syscall;
    run_until_flag(&child_exited);
    kd.syscall = parent_syscall;
    i64 clock = m68k.insn_count, deadline = m68k.insn_deadline;
    m68k = parent_registers;
    m68k.insn_count = clock;
    m68k.insn_deadline = deadline;
    return next;
}

TEST_F(RunLoopTest, ChildInsideTheMainLoopEndsItsFieldsAsNested) {
    // Parent: exits at 5, 7 and 9, waits at 18. Child: exits at 23 and 25,
    // F$Exit at 40. Parent: F$Exit at 46.
    kd.syscall = parent_syscall;
    kd.event = field_every_event;
    prepare_main_routine(3, FX_TABLE_LEAF);
    m68k_write32(m68k.a[7], FX_EXIT);
    m68k.insn_deadline = 5;
    EXPECT_EXIT(run_main_loop(), ::testing::ExitedWithCode(6),
                "exit depth=1 events=5 main_fields=3 nested_fields=2 clock=46\n");
}

struct depth_case {
    i32 depth_before;
    int main_fields;
    int nested_fields;
};
void PrintTo(const depth_case& c, std::ostream* os) { *os << "depth " << c.depth_before; }

class NestedLoopTest : public RunLoopTest, public ::testing::WithParamInterface<depth_case> {};

TEST_P(NestedLoopTest, RunsUntilTheChildExits) {
    const depth_case& c = GetParam();
    child_exited = 0;
    kd.syscall = child_syscall;
    kd.event = field_every_event;
    run_depth = c.depth_before;
    prepare_main_routine(2, FX_TABLE_LEAF);
    m68k_write32(m68k.a[7], FX_EXIT);
    m68k.insn_deadline = 5;
    run_until_flag(&child_exited);
    EXPECT_EQ(m68k.pc, PC_CHILD_EXITED);
    EXPECT_EQ(run_depth, c.depth_before);
    EXPECT_EQ(kd.syscall_calls, 2);  // syscall_leaf's and the exit; nothing after it
    EXPECT_EQ(kd.end_field_main_calls, c.main_fields);
    EXPECT_EQ(kd.end_field_nested_calls, c.nested_fields);
    EXPECT_EQ(kd.last_end_field_depth, c.depth_before + 1);
    EXPECT_EQ(frame_ready, 0);
}

// Depth 0 before: the loop itself is the only one (depth 1, main fields).
INSTANTIATE_TEST_SUITE_P(Depths, NestedLoopTest,
                         ::testing::Values(depth_case{0, 2, 0}, depth_case{1, 0, 2}, depth_case{2, 0, 2}),
                         [](const auto& info) { return "depth_before_" + std::to_string(info.param.depth_before); });

TEST_F(RunLoopTest, NestedLoopWithTheFlagSetRunsNothing) {
    i32 flag = 1;
    m68k.pc = FX_MAIN;
    run_depth = 1;
    run_until_flag(&flag);
    EXPECT_EQ(m68k.pc, FX_MAIN);
    EXPECT_EQ(m68k.insn_count, 0);
    EXPECT_EQ(run_depth, 1);
}

TEST_F(RunLoopTest, NestedLoopTakesSleepingSteps) {
    static i32 flag;
    flag = 0;
    kd.idle = [] {
        if (kd.idle_calls == 3) flag = 1;
    };
    m68k.pc = PC_SLEEPING;
    run_until_flag(&flag);
    EXPECT_EQ(kd.idle_calls, 3);
    EXPECT_EQ(run_depth, 0);
}

TEST_F(RunLoopTest, RunAheadLoopStopsAtTheEndOfAField) {
    kd.event = field_every_event;
    run_depth = 1;
    prepare_main_routine(3, FX_TABLE_LEAF);
    m68k.insn_deadline = 5;
    run_until_frame();
    EXPECT_EQ(m68k.pc, FX_SUM_LOOP_HEAD);
    EXPECT_EQ(m68k.insn_count, 5);
    EXPECT_EQ(frame_ready, 0);
    run_until_frame();
    EXPECT_EQ(m68k.insn_count, 7);
    EXPECT_EQ(kd.event_calls, 2);
    EXPECT_EQ(kd.end_field_main_calls + kd.end_field_nested_calls, 0);
    EXPECT_EQ(run_depth, 1);
}

TEST_F(RunLoopTest, RunAheadLoopEnteredAtTheEndOfAFieldRunsNoCode) {
    prepare_main_routine(3, FX_TABLE_LEAF);
    frame_ready = 1;
    run_until_frame();
    EXPECT_EQ(frame_ready, 0);
    EXPECT_EQ(m68k.pc, FX_MAIN);
    EXPECT_EQ(m68k.insn_count, 0);
}

TEST_F(RunLoopTest, RunAheadLoopTakesSleepingSteps) {
    kd.idle = [] {
        if (kd.idle_calls == 2) frame_ready = 1;
    };
    m68k.pc = PC_SLEEPING;
    run_until_frame();
    EXPECT_EQ(kd.idle_calls, 2);
    EXPECT_EQ(frame_ready, 0);
    EXPECT_EQ(m68k.pc, PC_SLEEPING);
}

}  // namespace
