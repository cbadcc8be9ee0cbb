// The dispatch table, address resolution through jump stubs, the dispatch
// step, calls from native code and routine names, on the fixture
// translation.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "core/core.h"
#include "tests/core/kernel_double.h"
#include "translated/fixture/fixture_translation.h"

namespace {

// Each test starts from test_machine_reset, so stubs, registers and kernel-double counters from
// one case do not carry into the next.
class DispatchTest : public ::testing::Test {
protected:
    void SetUp() override { test_machine_reset(); }
};

// The expected table has one slot per even address from the window start, with slot (address -
// FX_WINDOW_START) >> 1; an address 0x40 past the start lands in slot 0x20. Every slot without a
// delivered pair must be null. The last two checks show that one function can fill several slots:
// a loop head and a return address reach the functions that hold them.
TEST_F(DispatchTest, TableHoldsEveryDeliveredPairAndNothingElse) {
    ASSERT_NE(dispatch_slots, nullptr);
    std::vector<translated_fn> expected(((FX_WINDOW_END - FX_WINDOW_START) >> 1) + 1, nullptr);
    for (u32 i = 0; i < dispatch_pair_count; i++)
        expected[(dispatch_pairs[i].address - FX_WINDOW_START) >> 1] = dispatch_pairs[i].function;
    for (size_t slot = 0; slot < expected.size(); slot++)
        EXPECT_EQ(dispatch_slots[slot], expected[slot]) << "slot of " << std::hex << FX_WINDOW_START + 2 * slot;
    EXPECT_EQ(dispatch_slots[(FX_SUM_LOOP_HEAD - FX_WINDOW_START) >> 1], &fx_sum_loop);
    EXPECT_EQ(dispatch_slots[(FX_MAIN_AFTER_JSR_A0 - FX_WINDOW_START) >> 1], &fx_main);
}

// A jump stub placed at `at` by put_jump_stub; it jumps to target.
struct stub {
    u32 at;
    u32 target;
};

// address_after is what resolve_native_entry leaves in the address it was given, and clock_added
// is how far insn_count rises, one for each stub followed.
struct resolve_case {
    const char* name;
    std::vector<stub> stubs;
    u32 address;
    translated_fn function;  // null: unresolved
    u32 address_after;
    i64 clock_added;
};
void PrintTo(const resolve_case& c, std::ostream* os) { *os << c.name; }

class ResolveTest : public DispatchTest, public ::testing::WithParamInterface<resolve_case> {};

TEST_P(ResolveTest, FollowsStubsAndLooksUpTheWindow) {
    const resolve_case& c = GetParam();
    for (const stub& s : c.stubs) put_jump_stub(s.at, s.target);
    // Starting the count at 1000 shows that stubs add to insn_count rather than set it.
    m68k.insn_count = 1000;
    u32 address = c.address;
    EXPECT_EQ(resolve_native_entry(&address), c.function);
    EXPECT_EQ(address, c.address_after);
    EXPECT_EQ(m68k.insn_count, 1000 + c.clock_added);
}

// An entry is found only at an even address inside the window, and the window end itself is
// excluded. Stubs are followed before the lookup, so a stub at an odd address still reaches its
// target (last case).
const resolve_case resolve_cases[] = {
    {"routine_entry", {}, FX_MAIN, fx_main, FX_MAIN, 0},
    {"loop_head", {}, FX_SUM_LOOP_HEAD, fx_sum_loop, FX_SUM_LOOP_HEAD, 0},
    {"return_address", {}, FX_MAIN_AFTER_JSR_A0, fx_main, FX_MAIN_AFTER_JSR_A0, 0},
    {"untranslated_even_address_in_window", {}, 0x10042, nullptr, 0x10042, 0},
    {"odd_address_in_window", {}, 0x10041, nullptr, 0x10041, 0},
    {"window_end_is_outside", {}, FX_WINDOW_END, nullptr, FX_WINDOW_END, 0},
    {"plain_code_outside", {}, 0x20000, nullptr, 0x20000, 0},
    {"one_stub", {{0x20000, FX_MAIN}}, 0x20000, fx_main, FX_MAIN, 1},
    {"three_stubs",
     {{0x20000, 0x20010}, {0x20010, 0x20020}, {0x20020, FX_TABLE_LEAF}},
     0x20000, fx_table_leaf, FX_TABLE_LEAF, 3},
    // The fourth target is handed back without being looked up, even though
    // it is a translated entry.
    {"four_stubs",
     {{0x20000, 0x20010}, {0x20010, 0x20020}, {0x20020, 0x20030}, {0x20030, FX_MAIN}},
     0x20000, nullptr, FX_MAIN, 4},
    // A stub leading to untranslated window code leaves the caller's address.
    {"stub_to_untranslated_window_address", {{0x20000, 0x10042}}, 0x20000, nullptr, 0x20000, 1},
    {"stubs_to_untranslated_window_address", {{0x20000, 0x20010}, {0x20010, 0x10044}}, 0x20000, nullptr,
     0x20000, 2},
    {"stub_to_plain_code_outside", {{0x20000, 0x30000}}, 0x20000, nullptr, 0x30000, 1},
    // An odd address is never looked up, but it may hold a stub.
    {"odd_address_in_window_holding_a_stub", {{0x10075, FX_TABLE_LEAF}}, 0x10075, fx_table_leaf,
     FX_TABLE_LEAF, 1},
};

INSTANTIATE_TEST_SUITE_P(Cases, ResolveTest, ::testing::ValuesIn(resolve_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DispatchTest, StubInTheLastTwoBytesTakesItsTargetFromAddressZero) {
    // The word at 0xFFFFFE is 0x4EF9 and the target comes from 0..3, not
    // from the spare bytes after the memory's end.
    m68k_write16(0xFFFFFE, 0x4EF9);
    m68k_write32(0, FX_EXIT);
    m68k_memory[M68K_MEMORY_SIZE] = 0x00;
    m68k_memory[M68K_MEMORY_SIZE + 1] = 0x01;  // would read as 0x0001xxxx
    // 0xFFFFFFFE resolves the same as 0xFFFFFE, so only the low 24 bits of the address are used.
    for (u32 start : {0xFFFFFEu, 0xFFFFFFFEu}) {
        u32 address = start;
        EXPECT_EQ(resolve_native_entry(&address), fx_exit);
        EXPECT_EQ(address, FX_EXIT);
    }
}

// The leaf routine sets D4 to 1 and returns through the stacked address. After one step, pc holds
// that address, A7 is back at the stack top because the return address was popped, and two
// instructions are counted. No event runs.
TEST_F(DispatchTest, StepRunsTheFunctionAndStoresItsResult) {
    push_return_address(0x123456);
    m68k.pc = FX_TABLE_LEAF;
    dispatch_step();
    EXPECT_EQ(m68k.pc, 0x123456u);
    EXPECT_EQ(m68k.d[4], 1u);
    EXPECT_EQ(m68k.insn_count, 2);
    EXPECT_EQ(m68k.a[7], TEST_STACK_TOP);
    EXPECT_EQ(kd.event_calls, 0);
}

TEST_F(DispatchTest, StepThroughAStubEntersTheFunctionAtTheTarget) {
    put_jump_stub(0x20000, FX_TABLE_LEAF);
    push_return_address(0x123456);
    m68k.pc = 0x20000;
    dispatch_step();
    EXPECT_EQ(m68k.pc, 0x123456u);
    EXPECT_EQ(m68k.d[4], 1u);
    // The stub's JMP makes it one more than the two of a direct entry.
    EXPECT_EQ(m68k.insn_count, 3);  // the stub's JMP and the routine's two
}

// These are static so the capture-less lambda can record what the event hook sees. A deadline of 0
// makes the loop exit at its first check. By the time the events run, pc already holds the loop
// head and event_pending is already cleared.
TEST_F(DispatchTest, StepWithADeadlineExitStoresTheLoopHeadThenRunsTheEvents) {
    static u32 pc_at_event;
    static i32 pending_at_event;
    kd.event = [] {
        pc_at_event = m68k.pc;
        pending_at_event = m68k.event_pending;
    };
    push_return_address(0x123456);
    m68k.d[0] = 3;
    m68k.insn_deadline = 0;
    m68k.pc = FX_SUM_LOOP;
    dispatch_step();
    EXPECT_EQ(kd.event_calls, 1);
    EXPECT_EQ(pc_at_event, FX_SUM_LOOP_HEAD);
    EXPECT_EQ(pending_at_event, 0);
    EXPECT_EQ(m68k.event_pending, 0);
    EXPECT_EQ(m68k.pc, FX_SUM_LOOP_HEAD);
}

// In the sleeping state a step only calls the idle hook. event_pending, pc and the instruction
// count stay as they were.
TEST_F(DispatchTest, SleepingStepOnlyCallsTheIdleStep) {
    kd.idle = [] {};
    m68k.pc = PC_SLEEPING;
    m68k.event_pending = 1;
    dispatch_step();
    EXPECT_EQ(kd.idle_calls, 1);
    EXPECT_EQ(kd.event_calls, 0);
    EXPECT_EQ(m68k.event_pending, 1);
    EXPECT_EQ(m68k.pc, PC_SLEEPING);
    EXPECT_EQ(m68k.insn_count, 0);
}

// report is matched as a regular expression against the dying child's standard error.
struct unrecompiled_case {
    const char* name;
    std::vector<stub> stubs;
    u32 pc;
    const char* report;
};
void PrintTo(const unrecompiled_case& c, std::ostream* os) { *os << c.name; }

class UnrecompiledJumpTest : public DispatchTest, public ::testing::WithParamInterface<unrecompiled_case> {};

TEST_P(UnrecompiledJumpTest, EndsTheProgram) {
    const unrecompiled_case& c = GetParam();
    for (const stub& s : c.stubs) put_jump_stub(s.at, s.target);
    m68k.pc = c.pc;
    EXPECT_EXIT(dispatch_step(), ::testing::ExitedWithCode(1), c.report);
}

// Addresses are printed as six hex digits. After four stubs, the fourth target is reported as the
// address that was jumped to, even though it is a translated entry.
const unrecompiled_case unrecompiled_jumps[] = {
    {"even_address_without_pair", {}, 0x10042, "FATAL: jump to unrecompiled code address 010042\n"},
    {"odd_address", {}, 0x10041, "FATAL: jump to unrecompiled code address 010041\n"},
    {"spare_bytes_of_the_window", {}, 0x1007E, "FATAL: jump to unrecompiled code address 01007e\n"},
    {"fourth_stub_target",
     {{0x20000, 0x20010}, {0x20010, 0x20020}, {0x20020, 0x20030}, {0x20030, FX_MAIN}},
     0x20000, "FATAL: jump to unrecompiled code address 010040\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, UnrecompiledJumpTest, ::testing::ValuesIn(unrecompiled_jumps),
                         [](const auto& info) { return std::string(info.param.name); });

// call_68k answers the address the routine returned to. It leaves m68k.pc as it found it and ends
// with call_68k_depth back at 0.
TEST_F(DispatchTest, CallRunsTheTranslatedTargetWithoutTouchingTheRunLoopState) {
    push_return_address(0x123456);
    m68k.pc = 0x222222;
    EXPECT_EQ(call_68k(FX_TABLE_LEAF), 0x123456u);
    EXPECT_EQ(m68k.d[4], 1u);
    EXPECT_EQ(m68k.pc, 0x222222u);
    EXPECT_EQ(call_68k_depth, 0);
}

// A deadline exit inside a call hands the loop head back to the caller. event_pending is left set
// for the run loop, and no events run inside the call.
TEST_F(DispatchTest, CallLeavesADeadlineExitToItsCaller) {
    push_return_address(0x123456);
    m68k.d[0] = 3;
    m68k.insn_deadline = 0;
    m68k.pc = 0x222222;
    EXPECT_EQ(call_68k(FX_SUM_LOOP), FX_SUM_LOOP_HEAD);
    EXPECT_EQ(m68k.event_pending, 1);
    EXPECT_EQ(kd.event_calls, 0);
    EXPECT_EQ(m68k.pc, 0x222222u);
    EXPECT_EQ(run_depth, 0);
}

TEST_F(DispatchTest, CallFollowsAStub) {
    put_jump_stub(0x20000, 0x20010);
    put_jump_stub(0x20010, FX_TABLE_LEAF);
    push_return_address(0x123456);
    EXPECT_EQ(call_68k(0x20000), 0x123456u);
    // Two stubs plus the leaf routine's two instructions give 4.
    EXPECT_EQ(m68k.insn_count, 4);
}

// A call reports "call to", where a failed dispatch step reports "jump to".
TEST_F(DispatchTest, CallToUnrecompiledCodeEndsTheProgram) {
    EXPECT_EXIT(call_68k(0x10044), ::testing::ExitedWithCode(1),
                "FATAL: call to unrecompiled code address 010044\n");
    // An odd stub target in the window is handed back as it is.
    put_jump_stub(0x20000, 0x10047);
    EXPECT_EXIT(call_68k(0x20000), ::testing::ExitedWithCode(1),
                "FATAL: call to unrecompiled code address 010047\n");
}

TEST_F(DispatchTest, ComputedCallToUnrecompiledCodeEndsTheProgram) {
    // A5 is made equal to expected_a5, so the failure reported is the call through A0 and not an
    // A5 check.
    expected_a5 = m68k.a[5] = 0x30000;
    m68k.a[0] = 0x10044;
    push_return_address(0x123456);
    m68k.pc = FX_MAIN;
    EXPECT_EXIT(dispatch_step(), ::testing::ExitedWithCode(1),
                "FATAL: call to unrecompiled code address 010044\n");
}

TEST_F(DispatchTest, EndlessCallsOfItselfEndInTheFatalReport) {
    // JSR (A0) with A0 at the routine itself: each level nests call_68k and
    // the translated function on the native stack.
    m68k.a[0] = FX_SELF_CALL;
    m68k.pc = FX_SELF_CALL;
    EXPECT_EXIT(dispatch_step(), ::testing::ExitedWithCode(1),
                "FATAL: native calls into 68000 code nested too deep at 010060 \\(self_call\\)\n");
}

struct name_case {
    u32 address;
    const char* name;
};
void PrintTo(const name_case& c, std::ostream* os) { *os << std::hex << c.address; }

class RoutineNameTest : public ::testing::TestWithParam<name_case> {};

// An address below the first routine answers "?". There is no upper bound: 0xFFFFFFFF still names
// the last routine, and the printed name is not used as a format.
TEST_P(RoutineNameTest, NamesTheNearestRoutineAtOrBelow) {
    EXPECT_STREQ(routine_name_for_address(GetParam().address), GetParam().name);
}

INSTANTIATE_TEST_SUITE_P(Cases, RoutineNameTest,
                         ::testing::Values(name_case{0, "?"}, name_case{0xFFFF, "?"},
                                           name_case{0x10000, "sum_loop"}, name_case{0x1001F, "sum_loop"},
                                           name_case{0x10020, "syscall_leaf"},
                                           name_case{0x10046, "main_routine"},
                                           // two records at 010060: the later one
                                           name_case{0x10060, "self_call"}, name_case{0x10061, "self_call"},
                                           name_case{0x10078, "tail_100%_%s%n"},
                                           name_case{0xFFFFFFFF, "tail_100%_%s%n"}),
                         [](const auto& info) {
                             // Test names are built from the address in hex, such as at_10060. The
                             // longest, at_ffffffff, takes 11 characters plus the terminator and
                             // fits in the 16 bytes.
                             char name[16];
                             snprintf(name, sizeof name, "at_%x", info.param.address);
                             return std::string(name);
                         });

}  // namespace
