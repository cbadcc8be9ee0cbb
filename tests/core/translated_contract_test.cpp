// The translated-code contract as the run loops see it, on the fixture
// translation: the clock per block, deadline exits at backward branches and
// their resumption, results of calls and system calls passed down through
// nested translated calls, the A5 guard and the bad-entry report.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "core/core.h"
#include "tests/core/kernel_double.h"
#include "tests/core/run_outcome.h"
#include "translated/fixture/fixture_translation.h"

namespace {

// Runs the fixture translation through dispatch_step and run_until_pc with the kernel doubles and
// checks what the run loops rely on. Each test starts from a reset machine; reference_run gives
// the outcome of one uninterrupted step, so runs broken by timed events or a sleeping system call
// can be compared with it. Parameter tables cover loop counts, deadlines, resumption steps,
// system-call results, sleeping and bad entries, while death tests check the A5 guard and
// bad-entry reports by matching standard error as a regular expression.
class ContractTest : public ::testing::Test {
protected:
    void SetUp() override { test_machine_reset(); }
};

// main_routine run in one step without timed events.
run_outcome reference_run(u32 count, u32 computed_target) {
    // The reset leaves no deadline and no event handler, so the whole of main_routine runs in one
    // dispatch_step.
    test_machine_reset();
    prepare_main_routine(count, computed_target);
    dispatch_step();
    EXPECT_EQ(m68k.pc, TEST_RETURN);
    run_outcome o = take_outcome();
    // Resetting again clears the doubles' counts; otherwise a handler keyed on kd.syscall_calls
    // would already see this run's one call and pick the wrong one.
    test_machine_reset();
    return o;
}

class BlockClockTest : public ContractTest, public ::testing::WithParamInterface<u32> {};

TEST_P(BlockClockTest, EveryBlockCountsItsInstructions) {
    u32 n = GetParam();
    prepare_main_routine(n, FX_TABLE_LEAF);
    dispatch_step();
    EXPECT_EQ(m68k.pc, TEST_RETURN);
    // main 2+2+1+1+1, the jump-table entry 1, sum_loop 1 + 2 per pass + 1,
    // table_leaf twice 2, syscall_leaf 1+1
    EXPECT_EQ(m68k.insn_count, 2 * (i64)n + 17);
    // D1 sums the passes, D2 counts them, and D0.w ends at 0xFFFF; for n = 5 the clock is 27 and
    // D1 is 15.
    EXPECT_EQ(m68k.d[1], n * (n + 1) / 2);
    EXPECT_EQ(m68k.d[2], n);
    EXPECT_EQ(m68k.d[0] & 0xFFFF, 0xFFFFu);
    EXPECT_EQ(m68k.d[4], 2u);  // the jump-table call and the computed call
    EXPECT_EQ(m68k.a[7], TEST_STACK_TOP);
    // Only syscall_leaf's call under the BSR is made, and its next address is the one after the
    // call code.
    EXPECT_EQ(kd.syscall_calls, 1);
    EXPECT_EQ(kd.last_code, FX_TRAP_CODE);
    EXPECT_EQ(kd.last_next, FX_SYSCALL_AFTER);
    EXPECT_EQ(kd.event_calls, 0);
    // The reset set no deadline, so no timed event ran and none is left pending.
    EXPECT_EQ(m68k.event_pending, 0);
}

INSTANTIATE_TEST_SUITE_P(LoopCounts, BlockClockTest, ::testing::Values(0u, 1u, 5u, 300u));

struct deadline_case {
    const char* name;
    i64 deadline;
    i64 exit_clock;  // the clock at the exit
    u32 sum;         // D1: the passes made before it
    u32 counter;     // D0.w
};
void PrintTo(const deadline_case& c, std::ostream* os) { *os << c.name; }

class DeadlineExitTest : public ContractTest, public ::testing::WithParamInterface<deadline_case> {};

TEST_P(DeadlineExitTest, TakenBackwardBranchReturnsTheLoopHead) {
    const deadline_case& c = GetParam();
    prepare_main_routine(5, FX_TABLE_LEAF);
    m68k.insn_deadline = c.deadline;
    dispatch_step();
    // The exit comes out of sum_loop and through main_routine's BSR.
    EXPECT_EQ(m68k.pc, FX_SUM_LOOP_HEAD);
    EXPECT_EQ(kd.event_calls, 1);
    // The exit comes at the first taken backward branch whose clock is at or past the deadline:
    // with 6 the branch at 5 is too early, the one at 7 exits after two passes, D1 = 5 + 4 = 9 and
    // D0.w = 3.
    EXPECT_EQ(kd.last_event_clock, c.exit_clock);
    EXPECT_EQ(m68k.d[1], c.sum);
    EXPECT_EQ(m68k.d[0] & 0xFFFF, c.counter);
    // Two return addresses stay pushed, the caller's and main_routine's BSR, so the next step
    // resumes at the loop head and returns through main_routine.
    EXPECT_EQ(m68k.a[7], TEST_STACK_TOP - 8);
    EXPECT_EQ(m68k_read32(m68k.a[7]), FX_MAIN_AFTER_BSR);
    // The loop is left before syscall_leaf is reached.
    EXPECT_EQ(kd.syscall_calls, 0);
}

// The first taken DBRA comes at clock 5 (main 2, sum_loop 1, pass 2).
INSTANTIATE_TEST_SUITE_P(Cases, DeadlineExitTest,
                         ::testing::Values(deadline_case{"deadline_equal_to_the_clock", 5, 5, 5, 4},
                                           deadline_case{"deadline_passed", 4, 5, 5, 4},
                                           deadline_case{"deadline_long_passed", INT64_MIN, 5, 5, 4},
                                           deadline_case{"deadline_one_later", 6, 7, 9, 3},
                                           deadline_case{"deadline_at_the_last_taken_branch", 13, 13, 15, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContractTest, FallingThroughTheLastBranchRunsOnPastTheDeadline) {
    // With D0.w = 0 the DBRA is never taken: no backward branch, no exit.
    prepare_main_routine(0, FX_TABLE_LEAF);
    m68k.insn_deadline = 0;
    dispatch_step();
    EXPECT_EQ(m68k.pc, TEST_RETURN);
    // 17 is the same clock as a run of zero passes without a deadline, so the passed deadline
    // changed nothing.
    EXPECT_EQ(m68k.insn_count, 17);
    EXPECT_EQ(kd.event_calls, 0);
}

struct resume_case {
    u32 count;
    i64 first_deadline;
    i64 step;  // each event puts the next deadline this far ahead
};
void PrintTo(const resume_case& c, std::ostream* os) { *os << c.count << " passes, deadline " << c.first_deadline << " + " << c.step; }

class ResumeTest : public ContractTest, public ::testing::WithParamInterface<resume_case> {};

TEST_P(ResumeTest, RunInterruptedByTimedEventsEndsLikeOneWithout) {
    const resume_case& c = GetParam();
    run_outcome want = reference_run(c.count, FX_TABLE_LEAF);

    // kd.event is a plain function pointer, so its lambda cannot capture; the step and the counter
    // live in statics instead.
    static i64 step;
    static int events_off_the_loop_head;
    step = c.step;
    events_off_the_loop_head = 0;
    kd.event = [] {
        // Every deadline exit must leave pc at the loop head; an event anywhere else is counted as
        // a failure.
        if (m68k.pc != FX_SUM_LOOP_HEAD) events_off_the_loop_head++;
        m68k.insn_deadline = m68k.insn_count + step;
    };
    prepare_main_routine(c.count, FX_TABLE_LEAF);
    // For the case 3, 5, 2 the branches at clock 5, 7 and 9 each exit, since every event puts the
    // deadline two ahead, yet the end must match the reference's clock of 2 * 3 + 17 = 23.
    m68k.insn_deadline = c.first_deadline;
    // run_until_pc gives -1 when 10000 steps pass first, so this also fails a run that never
    // reaches the return address.
    ASSERT_GT(run_until_pc(TEST_RETURN, 10000), 0);
    expect_same(take_outcome(), want);
    EXPECT_GT(kd.event_calls, 0);
    EXPECT_EQ(events_off_the_loop_head, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, ResumeTest,
                         ::testing::Values(resume_case{1, 0, 1}, resume_case{3, 5, 2}, resume_case{10, 0, 1},
                                           resume_case{10, 9, 7}, resume_case{200, 100, 33}),
                         [](const auto& info) {
                             return "count_" + std::to_string(info.param.count) + "_first_deadline_" +
                                    std::to_string(info.param.first_deadline) + "_step_" +
                                    std::to_string(info.param.step);
                         });

struct trap_case {
    const char* name;
    u32 computed_target;
    int call;  // the system call (1st or 2nd) that does not come back in line
    u32 result;
};
void PrintTo(const trap_case& c, std::ostream* os) { *os << c.name; }

class TrapResultTest : public ContractTest, public ::testing::WithParamInterface<trap_case> {};

TEST_P(TrapResultTest, ResultOtherThanTheNextAddressComesDownToTheRunLoop) {
    const trap_case& c = GetParam();
    static int call;
    static u32 result;
    call = c.call;
    result = c.result;
    // Only the chosen call returns the result; every other call returns its next address and so
    // comes back in line.
    kd.syscall = [](u32, u32 next) { return kd.syscall_calls == call ? result : next; };
    prepare_main_routine(2, c.computed_target);
    dispatch_step();
    // Whatever the call returns, a marker, a handler's address or even a translated address such
    // as FX_EXIT, becomes pc when dispatch_step returns.
    EXPECT_EQ(m68k.pc, c.result);
    EXPECT_EQ(kd.syscall_calls, c.call);
    EXPECT_EQ(m68k.d[4], 1u);  // the jump-table call ran, the computed call did not finish
}

// The first call is syscall_leaf's under BSR; the second is syscall_leaf's
// again, reached through the computed call and call_68k.
INSTANTIATE_TEST_SUITE_P(
    Cases, TrapResultTest,
    ::testing::Values(trap_case{"sleeping_under_bsr", FX_TABLE_LEAF, 1, PC_SLEEPING},
                      trap_case{"child_exited_under_bsr", FX_TABLE_LEAF, 1, PC_CHILD_EXITED},
                      trap_case{"signal_handler_under_bsr", FX_TABLE_LEAF, 1, 0x054320},
                      trap_case{"translated_address_under_bsr", FX_TABLE_LEAF, 1, FX_EXIT},
                      trap_case{"sleeping_under_call_68k", FX_SYSCALL_LEAF, 2, PC_SLEEPING},
                      trap_case{"child_exited_under_call_68k", FX_SYSCALL_LEAF, 2, PC_CHILD_EXITED},
                      trap_case{"signal_handler_under_call_68k", FX_SYSCALL_LEAF, 2, 0x054320}),
    [](const auto& info) { return std::string(info.param.name); });

struct sleep_case {
    const char* name;
    u32 computed_target;
    int call;
    u32 pcs[4];  // m68k.pc after each of four steps
};
void PrintTo(const sleep_case& c, std::ostream* os) { *os << c.name; }

class SleepTest : public ContractTest, public ::testing::WithParamInterface<sleep_case> {};

TEST_P(SleepTest, SleepingProcessResumesAfterItsSystemCall) {
    const sleep_case& c = GetParam();
    // The reference runs first because its reset would clear the handlers installed below.
    run_outcome want = reference_run(3, c.computed_target);
    static int call;
    call = c.call;
    kd.syscall = [](u32, u32 next) { return kd.syscall_calls == call ? PC_SLEEPING : next; };
    // The kernel wakes the process at its saved address, after the call code.
    kd.idle = [] { m68k.pc = FX_SYSCALL_AFTER; };
    prepare_main_routine(3, c.computed_target);
    // Step 1 ends sleeping, step 2 is the idle step that sets the wake address, step 3 resumes
    // there and returns into the caller's code, and step 4 finishes at TEST_RETURN.
    for (int i = 0; i < 4; i++) {
        dispatch_step();
        EXPECT_EQ(m68k.pc, c.pcs[i]) << "after step " << i + 1;
    }
    EXPECT_EQ(kd.idle_calls, 1);
    // Sleeping in the middle must end with the same registers, flags and clock as the run without
    // it.
    expect_same(take_outcome(), want);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SleepTest,
    ::testing::Values(
        sleep_case{"under_bsr", FX_TABLE_LEAF, 1,
                   {PC_SLEEPING, FX_SYSCALL_AFTER, FX_MAIN_AFTER_SYSCALL, TEST_RETURN}},
        sleep_case{"under_call_68k", FX_SYSCALL_LEAF, 2,
                   {PC_SLEEPING, FX_SYSCALL_AFTER, FX_MAIN_AFTER_JSR_A0, TEST_RETURN}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContractTest, ExitCallResultIsReturnedDirectly) {
    kd.syscall = [](u32, u32) { return 0x5554u; };
    m68k.pc = FX_EXIT;
    dispatch_step();
    // The exit call's result becomes pc directly, even an arbitrary value such as 0x5554, and only
    // one instruction is counted.
    EXPECT_EQ(m68k.pc, 0x5554u);
    EXPECT_EQ(kd.last_code, FX_EXIT_CODE);
    EXPECT_EQ(kd.last_next, FX_EXIT_AFTER);
    EXPECT_EQ(m68k.insn_count, 1);
}

TEST_F(ContractTest, ComputedCallFollowsAStubOutsideTheWindow) {
    put_jump_stub(0x20000, FX_TABLE_LEAF);
    prepare_main_routine(2, 0x20000);
    dispatch_step();
    EXPECT_EQ(m68k.pc, TEST_RETURN);
    EXPECT_EQ(m68k.d[4], 2u);
    // Going through the stub costs one instruction more than calling table_leaf directly: 2 * 2 +
    // 17 + 1 = 22.
    EXPECT_EQ(m68k.insn_count, 2 * 2 + 17 + 1);
}

TEST_F(ContractTest, ChangedA5EndsTheProgramBeforeThePush) {
    prepare_main_routine(2, FX_TABLE_LEAF);
    // The report names the changed and expected A5, the address 010046 of the check and pc at
    // main_routine's entry.
    m68k.a[5] = TEST_A5 + 4;
    // A7 still holds only the caller's return address: the guard comes
    // before the JSR pushes its own.
    EXPECT_EXIT(dispatch_step(), ::testing::ExitedWithCode(1),
                "FATAL: A5 changed \\(00030004, expected 00030000\\) at 010046\n"
                "  pc=010040 d=[0-9a-f ]+\n"
                "  a=([0-9a-f]{8} ){7}00007ffc\n");
}

struct bad_entry_case {
    const char* name;
    translated_fn function;
    u32 entry;
    const char* report;
};
void PrintTo(const bad_entry_case& c, std::ostream* os) { *os << c.name; }

class BadEntryTest : public ContractTest, public ::testing::WithParamInterface<bad_entry_case> {};

TEST_P(BadEntryTest, EntryOutsideTheSwitchEndsTheProgram) {
    const bad_entry_case& c = GetParam();
    // Each case calls a translated function directly with an entry its switch does not accept:
    // inside a block, a block that cannot be entered, another function's entry, the call code
    // word, an odd address or the address after the exit call.
    EXPECT_EXIT(c.function(c.entry), ::testing::ExitedWithCode(1), c.report);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadEntryTest,
    ::testing::Values(
        bad_entry_case{"inside_a_block", fx_main, 0x10042,
                       "FATAL: bad entry 010042 into function 010040 \\(main_routine\\)\n"},
        bad_entry_case{"block_that_is_not_enterable", fx_sum_loop, 0x10008,
                       "FATAL: bad entry 010008 into function 010000 \\(sum_loop\\)\n"},
        bad_entry_case{"another_functions_entry", fx_table_leaf, FX_MAIN,
                       "FATAL: bad entry 010040 into function 010030 \\(table_leaf\\)\n"},
        bad_entry_case{"the_call_code_word", fx_syscall_leaf, 0x10022,
                       "FATAL: bad entry 010022 into function 010020 \\(syscall_leaf\\)\n"},
        bad_entry_case{"odd", fx_self_call, 0x10061,
                       "FATAL: bad entry 010061 into function 010060 \\(self_call\\)\n"},
        bad_entry_case{"after_the_exit_call", fx_exit, FX_EXIT_AFTER,
                       "FATAL: bad entry 010074 into function 010070 \\(exit_routine\\)\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
