// The interpreter's run loop: the clock, deadline exits at backward
// branches and at the end of memory, leaving towards the translated window,
// calls into translated code, system calls and the note line.
#include <string>

#include "tests/core/interp_test_support.h"
#include "tests/log_capture.h"

namespace {

// ---- the clock ----

class InterpClock : public InterpTest {};

TEST_F(InterpClock, EveryInstructionCountsOne) {
    for (i32 forced : {0, 1}) {
        reset_machine();
        use_interpreter = forced;
        m68k.insn_count = 1000;
        EXPECT_EQ(interp_run(program("straight_line")), PROGRAM_EXITED);
        EXPECT_EQ(m68k.insn_count, 1006) << "use_interpreter " << forced;
        EXPECT_EQ(m68k.d[0], 6u);
    }
}

TEST_F(InterpClock, InterpretedCallCountsEveryInstruction) {
    EXPECT_EQ(interp_run(program("bsr_interpreted")), PROGRAM_EXITED);
    EXPECT_EQ(m68k.insn_count, 4);
    EXPECT_EQ(m68k.d[4], 3u);
    EXPECT_EQ(m68k.a[7], TEST_STACK_TOP);
}

// JSR and table_leaf's two instructions, which the translated function
// counts itself, then MOVEQ and F$Exit.
TEST_F(InterpClock, TranslatedCalleeCountsItsOwn) {
    EXPECT_EQ(interp_run(program("jsr_translated")), PROGRAM_EXITED);
    EXPECT_EQ(m68k.insn_count, 1 + 2 + 1 + 1);
    EXPECT_EQ(m68k.d[4], 1u);
    EXPECT_EQ(m68k.d[2], 7u) << "interpretation goes on after the JSR";
    EXPECT_EQ(m68k.a[7], TEST_STACK_TOP);
    EXPECT_EQ(m68k_read32(TEST_STACK_TOP - 4), program("jsr_translated") + 6) << "the pushed return address";
}

// The kernel sees the clock with its TRAP counted, and the time it spends
// (100 a call here) stays on the clock: calls at 1002 and 1105, F$Exit at
// 1208, and 1308 at the end.
TEST_F(InterpClock, SystemCallsSeeTheClockAndMayMoveIt) {
    m68k.insn_count = 1000;
    ik.clock_per_call = 100;
    EXPECT_EQ(interp_run(program("syscall_loop")), PROGRAM_EXITED);
    ASSERT_EQ(ik.calls.size(), 3u);
    EXPECT_EQ(ik.calls[0].clock, 1002);
    EXPECT_EQ(ik.calls[1].clock, 1105);
    EXPECT_EQ(ik.calls[2].clock, 1208);
    EXPECT_EQ(m68k.insn_count, 1308);
}

// ---- deadline exits ----

class InterpDeadline : public InterpTest {};

TEST_F(InterpDeadline, LoopWithoutDeadlineRunsToTheEnd) {
    EXPECT_EQ(interp_run(program("countdown")), PROGRAM_EXITED);
    EXPECT_EQ(m68k.insn_count, 20);
    EXPECT_EQ(m68k.event_pending, 0);
}

// The clock starts at 100: MOVEQ is 101, the first taken BNE 103, the
// second 105. The exit returns the loop head without running any of it.
TEST_F(InterpDeadline, BackwardBranchExitsOnceTheDeadlineIsReached) {
    struct {
        i64 deadline;
        i64 exit_clock;
        u32 d0;
    } cases[] = {
        {103, 103, 8},  // a deadline equal to the clock exits
        {104, 105, 7},
        {105, 105, 7},
        {0, 103, 8},  // long past: the first backward branch exits
    };
    for (const auto& t : cases) {
        reset_machine();
        m68k.insn_count = 100;
        m68k.insn_deadline = t.deadline;
        EXPECT_EQ(interp_run(program("countdown")), program("countdown_loop")) << "deadline " << t.deadline;
        EXPECT_EQ(m68k.event_pending, 1);
        EXPECT_EQ(m68k.insn_count, t.exit_clock) << "deadline " << t.deadline;
        EXPECT_EQ(m68k.d[0], t.d0) << "deadline " << t.deadline;

        // Resumed at the loop head, the loop finishes with the same total.
        m68k.event_pending = 0;
        m68k.insn_deadline = INT64_MAX;
        EXPECT_EQ(interp_run(program("countdown_loop")), PROGRAM_EXITED);
        EXPECT_EQ(m68k.insn_count, 120);
        EXPECT_EQ(m68k.event_pending, 0);
    }
}

TEST_F(InterpDeadline, BranchToItselfReturnsItsOwnAddress) {
    m68k.insn_count = 50;
    m68k.insn_deadline = 51;
    EXPECT_EQ(interp_run(program("self_branch")), program("self_branch"));
    EXPECT_EQ(m68k.insn_count, 51);
    EXPECT_EQ(m68k.event_pending, 1);
}

// The deadline is read again after the instruction, which may have called
// out: here the system call in the loop moves it.
TEST_F(InterpDeadline, DeadlineMovedByACallIsSeen) {
    ik.deadline_from_call = 1;
    EXPECT_EQ(interp_run(program("syscall_loop")), program("syscall_loop_head"));
    EXPECT_EQ(m68k.insn_count, 4);
    EXPECT_EQ(m68k.event_pending, 1);
    EXPECT_EQ(m68k.d[0], 1u);
}

TEST_F(InterpDeadline, TakenDbraBackwardExits) {
    m68k.insn_deadline = 0;
    EXPECT_EQ(interp_run(program("dbra_taken")), program("dbra_taken_loop"));
    EXPECT_EQ(m68k.event_pending, 1);
    EXPECT_EQ(m68k.insn_count, 2);
    EXPECT_EQ(m68k.d[1], 2u);

    // Resumed without a deadline, the last DBRA falls through.
    m68k.event_pending = 0;
    m68k.insn_deadline = INT64_MAX;
    EXPECT_EQ(interp_run(program("dbra_taken_loop")), PROGRAM_EXITED);
    EXPECT_EQ(m68k.insn_count, 6);
    EXPECT_EQ(m68k.d[1], 0xFFFFu);
    EXPECT_EQ(m68k.event_pending, 0);
}

TEST_F(InterpDeadline, JmpPcRelativeBackwardExits) {
    m68k.insn_deadline = 0;
    EXPECT_EQ(interp_run(program("jmp_pc_to_itself")), program("jmp_pc_to_itself"));
    EXPECT_EQ(m68k.event_pending, 1);
    EXPECT_EQ(m68k.insn_count, 1);
}

// With the deadline long past, none of these reaches a deadline exit.
TEST_F(InterpDeadline, NoExitWithoutATakenBackwardBranch) {
    struct {
        const char* label;
        i64 clock;
        u32 d1;
    } cases[] = {
        {"forward_branches", 6, 0},       // BRA, Bcc and DBcc taken forward
        {"dbra_runs_out", 3, 0xFFFF},     // the counter reaches FFFF
        {"dbeq_condition_true", 3, 0},    // the condition holds
        {"jmp_an_backward", 3, 0},        // JMP (An) is not a branch
    };
    for (const auto& t : cases) {
        reset_machine();
        m68k.insn_deadline = 0;
        EXPECT_EQ(interp_run(program(t.label)), PROGRAM_EXITED) << t.label;
        EXPECT_EQ(m68k.event_pending, 0) << t.label;
        EXPECT_EQ(m68k.insn_count, t.clock) << t.label;
        EXPECT_EQ(m68k.d[1], t.d1) << t.label;
    }
}

// Loops that no branch closes: once the clock has passed the deadline by a
// field's length (66,666) without a deadline exit, the next jump, call or
// return leaves as a backward branch does, and not one instruction earlier.
// The clock starts at 100,000 with the deadline at 33,339: the rule holds
// from 100,005 on.
TEST_F(InterpDeadline, JumpsCallsAndReturnsLeaveAFieldPastTheDeadline) {
    struct {
        const char* label;
        const char* leaves_at;
        i64 clock;
        u32 stack_used;
    } cases[] = {
        {"jmp_an_loop", "jmp_an_loop_head", 100005, 0},  // LEA, then JMP (A0) from 100,002 on
        {"jmp_abs_loop", "jmp_abs_loop", 100005, 0},
        // PEA, JSR, ADDQ, RTS from 100,001; the second round's JSR at 100,006
        // leaves with its return address pushed on the loop head.
        {"jsr_rts_loop", "jsr_rts_callee", 100006, 8},
    };
    for (const auto& t : cases) {
        reset_machine();
        m68k.insn_count = 100000;
        m68k.insn_deadline = 100005 - 66666;
        EXPECT_EQ(interp_run(program(t.label)), program(t.leaves_at)) << t.label;
        EXPECT_EQ(m68k.event_pending, 1) << t.label;
        EXPECT_EQ(m68k.insn_count, t.clock) << t.label;
        EXPECT_EQ(m68k.a[7], TEST_STACK_TOP - t.stack_used) << t.label;
    }
}

// Straight-line code that runs past the end of memory goes on at its start,
// and that step counts as a jump back: zeroed memory (ORI.B #0,D0 over and
// over) still reaches the deadline instead of running round for ever.
TEST_F(InterpDeadline, StraightLineCodePastTheEndOfMemoryWrapsAsAJumpBack) {
    const u32 at = 0xFFFFF8;  // two ORI.B #0,D0 of zero words up to the end
    for (i64 deadline : {(i64)0, INT64_MAX}) {
        reset_machine();
        poke_words(0, {0x4E40, OS9_F_EXIT});
        m68k.insn_deadline = deadline;
        if (deadline == 0) {
            EXPECT_EQ(interp_run(at), 0u) << "the wrapped address, not one past the end";
            EXPECT_EQ(m68k.event_pending, 1);
            EXPECT_EQ(m68k.insn_count, 2);
        } else {
            EXPECT_EQ(interp_run(at), PROGRAM_EXITED) << "the code at 0 after the end";
            EXPECT_EQ(m68k.event_pending, 0);
            EXPECT_EQ(m68k.insn_count, 3);
        }
    }
}

// ---- leaving towards the translated window ----

class InterpWindow : public InterpTest {};

TEST_F(InterpWindow, EntryInsideTheWindowReturnsAtOnce) {
    for (u32 address : {FX_WINDOW_START, FX_TABLE_LEAF, FX_TABLE_LEAF + 1, FX_WINDOW_END - 1}) {
        reset_machine();
        m68k.insn_count = 77;
        EXPECT_EQ(interp_run(address), address);
        EXPECT_EQ(m68k.insn_count, 77) << std::hex << address;
        EXPECT_EQ(m68k.d[4], 0u);
        EXPECT_TRUE(ik.calls.empty());
    }
}

// Just outside the window's ends the interpreter runs the code.
TEST_F(InterpWindow, WindowBounds) {
    for (u32 address : {FX_WINDOW_START - 4, FX_WINDOW_END}) {
        reset_machine();
        poke_words(address, {0x4E40, OS9_F_EXIT});
        EXPECT_EQ(interp_run(address), PROGRAM_EXITED) << std::hex << address;
        EXPECT_EQ(m68k.insn_count, 1);
    }
}

// Under --interp the window's code is interpreted: table_leaf's own
// instructions (ADDQ.L #1,D4; RTS) run and return to the pushed address.
TEST_F(InterpWindow, ForcedInterpreterRunsTheWindow) {
    use_interpreter = 1;
    push_return_address(program("jmp_an_target"));
    EXPECT_EQ(interp_run(FX_TABLE_LEAF), PROGRAM_EXITED);
    EXPECT_EQ(m68k.d[4], 1u);
    EXPECT_EQ(m68k.insn_count, 3);
}

// Code on either side of the window reaches it by running on, by a return,
// a jump, a branch or a call; each leaves the interpreter at the window (a
// call through call_68k, which runs table_leaf and comes back) without
// running the window's code itself.
TEST_F(InterpWindow, CodeOnEitherSideReachesTheWindow) {
    constexpr u32 ABOVE = FX_WINDOW_END + 0x100;
    const u32 below = FX_WINDOW_START - 4;
    auto word_to = [](u32 from, u32 target) { return (u16)(target - from); };
    struct {
        const char* label;
        u32 at;
        std::initializer_list<u16> words;
        u32 result;
        i64 clock;
        u32 d4;  // table_leaf's count of its runs
    } cases[] = {
        {"running on from below", below, {0x4E71, 0x4E71}, FX_WINDOW_START, 2, 0},
        {"RTS from above", ABOVE, {0x4E75}, FX_TABLE_LEAF, 1, 0},
        {"JMP (A0) from above", ABOVE, {0x4ED0}, FX_TABLE_LEAF, 1, 0},
        {"BRA.W back from above", ABOVE, {0x6000, word_to(ABOVE + 2, FX_TABLE_LEAF)}, FX_TABLE_LEAF, 1, 0},
        {"BSR.W from above", ABOVE, {0x6100, word_to(ABOVE + 2, FX_TABLE_LEAF), 0x4E40, OS9_F_EXIT},
         PROGRAM_EXITED, 1 + 2 + 1, 1},
    };
    for (const auto& t : cases) {
        reset_machine();
        poke_words(t.at, t.words);
        m68k.a[0] = FX_TABLE_LEAF;
        push_return_address(FX_TABLE_LEAF);
        EXPECT_EQ(interp_run(t.at), t.result) << t.label;
        EXPECT_EQ(m68k.insn_count, t.clock) << t.label;
        EXPECT_EQ(m68k.d[4], t.d4) << t.label;
    }
}

TEST_F(InterpWindow, RtsIntoTheWindowLeaves) {
    push_return_address(FX_TABLE_LEAF);
    EXPECT_EQ(interp_run(program("rts_from_stack")), FX_TABLE_LEAF);
    EXPECT_EQ(m68k.insn_count, 1);
    EXPECT_EQ(m68k.a[7], TEST_STACK_TOP);
    EXPECT_EQ(m68k.d[4], 0u) << "the translated routine is left to the run loop";
}

TEST_F(InterpWindow, JmpIntoTheWindowLeaves) {
    EXPECT_EQ(interp_run(program("jmp_translated")), FX_TABLE_LEAF);
    EXPECT_EQ(m68k.insn_count, 1);
    EXPECT_EQ(m68k.d[4], 0u);
}

// BSR.W from just below the window to table_leaf goes through call_68k too.
TEST_F(InterpWindow, BsrIntoTheWindowCallsTheTranslation) {
    const u32 at = FX_WINDOW_START - 0x10;
    poke_words(at, {0x6100, (u16)(FX_TABLE_LEAF - (at + 2)), 0x4E40, OS9_F_EXIT});
    EXPECT_EQ(interp_run(at), PROGRAM_EXITED);
    EXPECT_EQ(m68k.d[4], 1u);
    EXPECT_EQ(m68k.insn_count, 4);
    EXPECT_EQ(m68k.a[7], TEST_STACK_TOP);
}

// syscall_leaf's F$Sleep answers: in line, the routine returns and the
// interpreter goes on; otherwise the result leaves the interpreter at once,
// with syscall_leaf's return address still pushed.
TEST_F(InterpWindow, JsrIntoTheWindowLeavesUnlessTheCalleeReturns) {
    struct {
        u32 answer;  // 0: in line
        u32 result;
        i64 clock;
        u32 d2;
    } cases[] = {
        {0, PROGRAM_EXITED, 5, 7},
        {PC_SLEEPING, PC_SLEEPING, 2, 0},
        {PC_CHILD_EXITED, PC_CHILD_EXITED, 2, 0},
        {0x2468AC, 0x2468AC, 2, 0},  // a signal handler's entry
    };
    for (const auto& t : cases) {
        reset_machine();
        if (t.answer) ik.answers[FX_TRAP_CODE] = t.answer;
        EXPECT_EQ(interp_run(program("jsr_translated_syscall")), t.result) << std::hex << t.answer;
        EXPECT_EQ(m68k.insn_count, t.clock) << std::hex << t.answer;
        EXPECT_EQ(m68k.d[2], t.d2) << std::hex << t.answer;
        ASSERT_GE(ik.calls.size(), 1u);
        EXPECT_EQ(ik.calls[0].code, FX_TRAP_CODE);
        EXPECT_EQ(ik.calls[0].next, FX_SYSCALL_AFTER);
        EXPECT_EQ(ik.calls[0].call_depth, 1) << "the call goes through call_68k";
        EXPECT_EQ(m68k.a[7], t.answer ? TEST_STACK_TOP - 4 : TEST_STACK_TOP);
    }
}

// Under --interp a JSR into the window is interpreted in the same loop, not
// handed to call_68k.
TEST_F(InterpWindow, ForcedInterpreterInterpretsTheCallee) {
    use_interpreter = 1;
    EXPECT_EQ(interp_run(program("jsr_translated_syscall")), PROGRAM_EXITED);
    EXPECT_EQ(m68k.insn_count, 5);
    EXPECT_EQ(m68k.d[2], 7u);
    ASSERT_EQ(ik.calls.size(), 2u);
    EXPECT_EQ(ik.calls[0].next, FX_SYSCALL_AFTER);
    EXPECT_EQ(ik.calls[0].call_depth, 0);
}

// self_call calls back into interpreted code through call_68k; that code's
// RTS into the window ends the inner run, and the outer run goes on after
// its JSR undisturbed.
TEST_F(InterpWindow, NestedRunLeavesTheOuterOneIntact) {
    EXPECT_EQ(interp_run(program("jsr_nested")), PROGRAM_EXITED);
    EXPECT_EQ(m68k.d[3], 42u);
    EXPECT_EQ(m68k.d[2], 7u);
    EXPECT_EQ(m68k.insn_count, 8);
    EXPECT_EQ(m68k.a[7], TEST_STACK_TOP);
    ASSERT_EQ(ik.calls.size(), 1u);
    EXPECT_EQ(ik.calls[0].code, OS9_F_EXIT);
}

// ---- TRAP #0 ----

class InterpTrap : public InterpTest {};

TEST_F(InterpTrap, ResultEqualToTheNextAddressGoesOn) {
    const u32 at = program("trap_in_line");
    EXPECT_EQ(interp_run(at), PROGRAM_EXITED);
    ASSERT_EQ(ik.calls.size(), 2u);
    EXPECT_EQ(ik.calls[0].code, 0x8Au);
    EXPECT_EQ(ik.calls[0].next, at + 4) << "the address after the call code";
    EXPECT_EQ(ik.calls[1].code, OS9_F_EXIT);
    EXPECT_EQ(ik.calls[1].next, at + 10);
    EXPECT_EQ(m68k.d[2], 5u);
    EXPECT_EQ(m68k.insn_count, 3);
}

TEST_F(InterpTrap, OtherResultLeaves) {
    for (u32 answer : {0x345678u, PC_SLEEPING, PC_CHILD_EXITED}) {
        reset_machine();
        ik.answers[0x8A] = answer;
        EXPECT_EQ(interp_run(program("trap_in_line")), answer);
        EXPECT_EQ(ik.calls.size(), 1u);
        EXPECT_EQ(m68k.d[2], 0u);
        EXPECT_EQ(m68k.insn_count, 1);
    }
}

// ---- the note line ----

class InterpNote : public InterpTest {};

int count_of(const std::string& text, const std::string& part) {
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) n++;
    return n;
}

TEST_F(InterpNote, LoggedOncePerRunOfTheProgram) {
    interp_note_logged = 0;
    push_return_address(FX_MAIN_AFTER_JSR_A0);
    char expected[160];
    snprintf(expected, sizeof expected,
             "note: code at %06x runs in the interpreter (return address %06x, main_routine)\n",
             program("straight_line"), FX_MAIN_AFTER_JSR_A0);
    log_capture capture;
    interp_run(program("straight_line"));
    interp_run(program("bsr_interpreted"));
    std::string log = capture.text();
    EXPECT_EQ(count_of(log, expected), 1) << log;
    EXPECT_EQ(count_of(log, "note:"), 1) << log;
}

TEST_F(InterpNote, NotUnderTheForcedInterpreter) {
    interp_note_logged = 0;
    use_interpreter = 1;
    log_capture capture;
    interp_run(program("straight_line"));
    std::string log = capture.text();
    EXPECT_EQ(count_of(log, "note:"), 0) << log;
}

}  // namespace
