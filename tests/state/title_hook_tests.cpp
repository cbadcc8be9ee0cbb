// The title hook: one table of direct calls at the strength address (the
// registers it leaves, the trace line) and at the five sprite addresses
// (passed on to sprite interpolation, registers untouched), then the
// fixture translation's strength routine, which calls the hook before its
// SUB.L D6,(A0,D0.w): damage to the player is dropped only with
// invincibility on, the hook switch on and the routine running translated.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "core/core.h"
#include "state/title_hook.h"
#include "tests/core/param_name.h"
#include "tests/log_capture.h"
#include "tests/machine_memory.h"
#include "translated/fixture/fixture_translation.h"

namespace {
std::vector<u32> smooth_calls;
}  // namespace

// Sprite interpolation's entry, recording what reaches it.
void smooth_hook(u32 address) { smooth_calls.push_back(address); }

namespace {

constexpr const char* BLOCKED = "invincibility: blocked";

class TitleHookTest : public ::testing::Test {
protected:
    void SetUp() override {
        test_machine_memory();
        if (!dispatch_slots) build_dispatch_table();
        ASSERT_EQ(fixture_load_code(), 0);
        memset(&m68k, 0, sizeof m68k);
        m68k.insn_deadline = INT64_MAX;
        log.emplace();
        log_level = 1;
        running_ahead = 0;
        use_interpreter = 0;
        hooks_enabled = 1;
        invincible = 0;
        smooth_calls.clear();
    }
    // Calls the strength routine as a caller's JSR would, translated or in
    // the interpreter, one instruction at a time until it returns.
    void run_strength_step() {
        m68k.a[7] = STACK - 4;
        m68k_write32(STACK - 4, RETURN);
        if (!use_interpreter) {
            m68k.pc = FX_STRENGTH_STEP;
            dispatch_step();
            return;
        }
        interp_pc = FX_STRENGTH_STEP;
        for (int steps = 0; interp_pc != RETURN && steps < 10; steps++) {
            m68k.insn_count++;
            interp_step();
        }
        m68k.pc = interp_pc;
    }
    static constexpr u32 TABLE = 0x20000, RETURN = 0x30000, STACK = 0x8000;
    std::string logged() { return log->text(); }
    std::optional<log_capture> log;  // from the end of the set-up
};

struct hook_case {
    const char* name;
    u32 address;
    i32 invincible;
    i32 log_level;
    u32 d7;
    u32 d6;
    u32 d6_after;
    const char* line;  // the trace line, or null
};
void PrintTo(const hook_case& c, std::ostream* os) { *os << c.name; }
const hook_case hook_cases[] = {
    {"damage blocked", TITLE_HOOK_STRENGTH, 1, 1, 0, 5, 0, nullptr},
    {"damage blocked with trace", TITLE_HOOK_STRENGTH, 1, 2, 0, 5, 0, "invincibility: blocked 5 damage\n"},
    {"largest damage blocked", TITLE_HOOK_STRENGTH, 1, 2, 0, 0x7FFFFFFF, 0,
     "invincibility: blocked 2147483647 damage\n"},
    {"recovery passes", TITLE_HOOK_STRENGTH, 1, 2, 0, 0xFFFFFFFB, 0xFFFFFFFB, nullptr},
    {"most negative passes", TITLE_HOOK_STRENGTH, 1, 2, 0, 0x80000000, 0x80000000, nullptr},
    {"nothing passes", TITLE_HOOK_STRENGTH, 1, 2, 0, 0, 0, nullptr},
    {"other target passes", TITLE_HOOK_STRENGTH, 1, 2, 1, 5, 5, nullptr},
    {"target with high bits passes", TITLE_HOOK_STRENGTH, 1, 2, 0x10000, 5, 5, nullptr},
    {"invincibility off", TITLE_HOOK_STRENGTH, 0, 2, 0, 5, 5, nullptr},
    {"flip", TITLE_HOOK_FLIP, 1, 2, 0, 5, 5, nullptr},
    {"sprites", TITLE_HOOK_SPRITES, 1, 2, 0, 5, 5, nullptr},
    {"sprite draw 1", TITLE_HOOK_SPRITE_DRAW_1, 1, 2, 0, 5, 5, nullptr},
    {"sprite draw 2", TITLE_HOOK_SPRITE_DRAW_2, 1, 2, 0, 5, 5, nullptr},
    {"shadow draw", TITLE_HOOK_SHADOW_DRAW, 1, 2, 0, 5, 5, nullptr},
};

class TitleHookCallTest : public TitleHookTest, public ::testing::WithParamInterface<hook_case> {};

TEST_P(TitleHookCallTest, ChangesOnlyTheDamageToThePlayer) {
    const hook_case& c = GetParam();
    invincible = c.invincible;
    log_level = c.log_level;
    for (int i = 0; i < 8; i++) m68k.d[i] = m68k.a[i] = 0x1000 + i;
    m68k.d[7] = c.d7;
    m68k.d[6] = c.d6;
    m68k_state expected = m68k;
    expected.d[6] = c.d6_after;

    title_hook(c.address);
    EXPECT_EQ(memcmp(&m68k, &expected, sizeof m68k), 0) << "D6 " << std::hex << m68k.d[6];
    EXPECT_EQ(logged(), c.line ? c.line : "");
    if (c.address == TITLE_HOOK_STRENGTH)
        EXPECT_TRUE(smooth_calls.empty());
    else
        EXPECT_EQ(smooth_calls, std::vector<u32>{c.address});
}

INSTANTIATE_TEST_SUITE_P(Calls, TitleHookCallTest, ::testing::ValuesIn(hook_cases),
                         [](const auto& info) { return param_name(info.param.name); });

// ---- through the fixture translation's strength routine ----

struct routine_case {
    const char* name;
    i32 invincible;
    i32 hooks_enabled;
    i32 interpreted;
    u32 d7;
    u32 d6;
    u32 strength_after;
};
void PrintTo(const routine_case& c, std::ostream* os) { *os << c.name; }
constexpr u32 STRENGTH = 100;
const routine_case routine_cases[] = {
    {"damage blocked", 1, 1, 0, 0, 5, STRENGTH},
    {"recovery applied", 1, 1, 0, 0, 0xFFFFFFFB, STRENGTH + 5},
    {"other target damaged", 1, 1, 0, 1, 5, STRENGTH - 5},
    {"invincibility off", 0, 1, 0, 0, 5, STRENGTH - 5},
    // Sprite capture clears the switch while it re-runs game code.
    {"hooks off", 1, 0, 0, 0, 5, STRENGTH - 5},
    // The interpreter never calls the hook.
    {"interpreted", 1, 1, 1, 0, 5, STRENGTH - 5},
};

class StrengthRoutineTest : public TitleHookTest, public ::testing::WithParamInterface<routine_case> {};

TEST_P(StrengthRoutineTest, SubtractsWhatTheHookLeavesInD6) {
    const routine_case& c = GetParam();
    invincible = c.invincible;
    hooks_enabled = c.hooks_enabled;
    use_interpreter = c.interpreted;
    log_level = 2;
    m68k.a[0] = TABLE;
    m68k.d[0] = 0xFFFF0008;  // the index is D0's low word
    m68k.d[6] = c.d6;
    m68k.d[7] = c.d7;
    m68k_write32(TABLE + 8, STRENGTH);
    run_strength_step();

    ASSERT_EQ(m68k.pc, RETURN);
    EXPECT_EQ(m68k_read32(TABLE + 8), c.strength_after);
    EXPECT_EQ(m68k.d[1], c.strength_after);
    EXPECT_EQ(m68k.a[7], STACK);
    EXPECT_EQ(logged().find(BLOCKED) != std::string::npos, c.strength_after == STRENGTH);
    EXPECT_TRUE(smooth_calls.empty());
}

INSTANTIATE_TEST_SUITE_P(Runs, StrengthRoutineTest, ::testing::ValuesIn(routine_cases),
                         [](const auto& info) { return param_name(info.param.name); });

// The translated routine and the interpreter leave the same flags.
TEST_F(TitleHookTest, TheTranslatedRoutineSetsTheFlagsTheInterpreterSets) {
    const u32 values[][2] = {{5, 3}, {3, 5}, {0x80000000, 1}, {0x7FFFFFFF, 0xFFFFFFFF}, {7, 7}};
    hooks_enabled = 0;
    for (const auto& v : values) {
        m68k_state results[2];
        for (int interpreted = 0; interpreted < 2; interpreted++) {
            memset(&m68k, 0, sizeof m68k);
            m68k.insn_deadline = INT64_MAX;
            use_interpreter = interpreted;
            m68k.a[0] = TABLE;
            m68k.d[6] = v[1];
            m68k_write32(TABLE, v[0]);
            run_strength_step();
            results[interpreted] = m68k;
        }
        EXPECT_EQ(memcmp(&results[0], &results[1], sizeof results[0]), 0) << std::hex << v[0] << " - " << v[1];
    }
}

}  // namespace
