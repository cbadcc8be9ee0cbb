// Translated code meeting interpreted code: computed calls out of the window
// into the interpreter and back, a stub outside the window leading to
// untranslated window code, the native recursion bound through both, and
// the whole fixture run by the interpreter against its translation.
#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "core/core.h"
#include "tests/core/kernel_double.h"
#include "tests/core/run_outcome.h"
#include "tests/log_capture.h"
#include "translated/fixture/fixture_translation.h"

namespace {

// 68000 code outside the window, run by the interpreter.
constexpr u32 OUT_MOVEQ = 0x20000;      // MOVEQ #42,D5 / RTS
constexpr u32 OUT_STUB = 0x20010;       // JMP $010042 (untranslated window code)
constexpr u32 OUT_CALLS_LEAF = 0x20020; // JSR $010030 (table_leaf) / MOVEQ #7,D6 / RTS
constexpr u32 OUT_CALLS_SELF = 0x20040; // JSR $010060 (self_call) / RTS
constexpr u32 OUT_TRAP = 0x20060;       // TRAP #0 / DC.W $000A / RTS

void put_words(u32 address, std::initializer_list<u16> words) {
    for (u16 w : words) {
        m68k_write16(address, w);
        address += 2;
    }
}

class MixedCodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        test_machine_reset();
        put_words(OUT_MOVEQ, {0x7A2A, 0x4E75});
        put_jump_stub(OUT_STUB, 0x10042);
        put_words(OUT_CALLS_LEAF, {0x4EB9, 0x0001, 0x0030, 0x7C07, 0x4E75});
        put_words(OUT_CALLS_SELF, {0x4EB9, 0x0001, 0x0060, 0x4E75});
        put_words(OUT_TRAP, {0x4E40, 0x000A, 0x4E75});
    }
};

TEST_F(MixedCodeTest, ComputedCallRunsCodeOutsideTheWindowInTheInterpreter) {
    interp_note_logged = 0;
    prepare_main_routine(2, OUT_MOVEQ);
    log_capture capture;
    dispatch_step();
    std::string log = capture.text();
    EXPECT_EQ(m68k.pc, TEST_RETURN);
    EXPECT_EQ(m68k.d[5], 42u);
    EXPECT_EQ(m68k.d[4], 1u);
    EXPECT_EQ(m68k.insn_count, 2 * 2 + 17);  // MOVEQ and RTS in place of table_leaf's two
    EXPECT_EQ(m68k.a[7], TEST_STACK_TOP);
    EXPECT_EQ(log, "note: code at 020000 runs in the interpreter (return address 010050, main_routine)\n");
}

TEST_F(MixedCodeTest, InterpretedCodeCallsBackIntoTranslatedCode) {
    prepare_main_routine(2, OUT_CALLS_LEAF);
    dispatch_step();
    EXPECT_EQ(m68k.pc, TEST_RETURN);
    EXPECT_EQ(m68k.d[4], 2u);
    EXPECT_EQ(m68k.d[6], 7u);
    EXPECT_EQ(m68k.insn_count, 2 * 2 + 17 - 2 + 5);
    EXPECT_EQ(m68k.a[7], TEST_STACK_TOP);
}

TEST_F(MixedCodeTest, SleepInInterpretedCodeComesDownThroughTheComputedCall) {
    kd.syscall = [](u32, u32 next) { return kd.syscall_calls == 2 ? PC_SLEEPING : next; };
    prepare_main_routine(2, OUT_TRAP);
    dispatch_step();
    EXPECT_EQ(m68k.pc, PC_SLEEPING);
    EXPECT_EQ(kd.last_next, OUT_TRAP + 4);
}

TEST_F(MixedCodeTest, StubToUntranslatedWindowCodeIsReportedAtTheNextStep) {
    // The resolver counts the hop and leaves the stub's address; the
    // interpreter executes the JMP and leaves with its target.
    m68k.pc = OUT_STUB;
    dispatch_step();
    EXPECT_EQ(m68k.pc, 0x10042u);
    EXPECT_EQ(m68k.insn_count, 2);
    EXPECT_EXIT(dispatch_step(), ::testing::ExitedWithCode(1),
                "FATAL: jump to unrecompiled code address 010042\n");
}

TEST_F(MixedCodeTest, EndlessCallsThroughTheInterpreterEndInTheFatalReport) {
    m68k.a[0] = OUT_CALLS_SELF;
    m68k.pc = FX_SELF_CALL;
    EXPECT_EXIT(dispatch_step(), ::testing::ExitedWithCode(1), "FATAL: native calls into 68000 code nested too deep");
}

TEST_F(MixedCodeTest, NativeCallUnderForcedInterpretationRunsTheInterpreter) {
    // The memory at table_leaf is changed to MOVEQ #9,D7 / TRAP #0 / DC.W $000A:
    // the interpreter runs what memory holds, where the translation would
    // have added 1 to D4. Under --interp it leaves only when a system call
    // does not come back in line.
    put_words(FX_TABLE_LEAF, {0x7E09, 0x4E40, 0x000A});
    kd.syscall = [](u32, u32) { return PC_SLEEPING; };
    use_interpreter = 1;
    EXPECT_EQ(call_68k(FX_TABLE_LEAF), PC_SLEEPING);
    EXPECT_EQ(m68k.d[7], 9u);
    EXPECT_EQ(m68k.d[4], 0u);
    EXPECT_EQ(m68k.insn_count, 2);
    EXPECT_EQ(kd.last_next, FX_TABLE_LEAF + 6);
}

// ---- the interpreter against the translation ----
struct event_record {
    i64 clock;
    u32 pc;
    bool operator==(const event_record&) const = default;
};
std::vector<event_record> events;
i64 deadline_step;

void record_event() {
    events.push_back({m68k.insn_count, m68k.pc});
    m68k.insn_deadline = m68k.insn_count + deadline_step;
}

struct equivalence_case {
    const char* name;
    u32 count;
    u32 computed_target;
    i64 first_deadline;
    i64 step;
};
void PrintTo(const equivalence_case& c, std::ostream* os) { *os << c.name; }

class EquivalenceTest : public MixedCodeTest, public ::testing::WithParamInterface<equivalence_case> {
protected:
    void run(int interpret) {
        const equivalence_case& c = GetParam();
        SetUp();
        use_interpreter = interpret;
        events.clear();
        deadline_step = c.step;
        kd.event = record_event;
        // main_routine returns into exit_routine, whose F$Exit ends the run:
        // forced interpretation leaves the interpreter only there.
        kd.syscall = [](u32 code, u32 next) { return code == FX_EXIT_CODE ? PC_CHILD_EXITED : next; };
        prepare_main_routine(c.count, c.computed_target);
        m68k_write32(m68k.a[7], FX_EXIT);
        m68k.insn_deadline = c.first_deadline;
        ASSERT_GT(run_until_pc(PC_CHILD_EXITED, 100000), 0);
        outcome = take_outcome();
        recorded = events;
        stack.assign(m68k_memory + TEST_STACK_TOP - 64, m68k_memory + TEST_STACK_TOP);
    }
    run_outcome outcome;
    std::vector<event_record> recorded;
    std::vector<u8> stack;
};

TEST_P(EquivalenceTest, InterpreterRunsTheFixtureLikeItsTranslation) {
    run(0);
    run_outcome translated = outcome;
    std::vector<event_record> translated_events = recorded;
    std::vector<u8> translated_stack = stack;
    EXPECT_EQ(translated_events.empty(), GetParam().first_deadline == INT64_MAX);
    run(1);
    expect_same(outcome, translated);
    EXPECT_EQ(recorded, translated_events);
    EXPECT_EQ(stack, translated_stack);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EquivalenceTest,
    ::testing::Values(equivalence_case{"no_loop", 0, FX_TABLE_LEAF, INT64_MAX, 0},
                      equivalence_case{"loop", 7, FX_TABLE_LEAF, INT64_MAX, 0},
                      equivalence_case{"deadline_exits", 7, FX_TABLE_LEAF, 0, 3},
                      equivalence_case{"exit_at_every_pass", 40, FX_TABLE_LEAF, 0, 1},
                      equivalence_case{"computed_call_of_the_system_call", 3, FX_SYSCALL_LEAF, 6, 4},
                      equivalence_case{"computed_call_out_of_the_window", 3, OUT_MOVEQ, 0, 2},
                      equivalence_case{"computed_call_out_and_back", 3, OUT_CALLS_LEAF, 0, 2}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
