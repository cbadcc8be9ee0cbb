// Scripted and random input: how --script texts read into events, what the
// events do to a field's pointer input and actions, and the first choices
// of the --fuzz generator.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/host.h"
#include "host/scripted_input.h"
#include "state/actions.h"
#include "tests/core/param_name.h"

// The actions the events request, in order; stands in for the real ones.
static std::vector<int> requested_actions;
// Defined in this test, so every action the script code requests is recorded here in call order,
// to be compared with the expected codes.
void request_action(int code) { requested_actions.push_back(code); }

namespace {

// The expected form of one parsed event: the field it starts on, its key character and its
// duration in fields.
struct event {
    i32 start;
    char key;
    i32 duration;
};

struct parse_case {
    const char* what;
    const char* text;
    std::vector<event> expected;
};
void PrintTo(const parse_case& c, std::ostream* os) { *os << c.what; }

// The grammar these cases pin down starts with a start number: optional blanks and sign, then
// digits. With no digits the start is 0 and no character is consumed. After it comes an optional
// ':', then exactly one key character, whatever it is. Then comes an optional ':' and a duration,
// 6 when absent. A ',' continues the list, and anything else ends it. For example, "4:::9" skips
// one colon, takes the second as the key and reads 9 after the third.
const parse_case parse_cases[] = {
    {"empty text adds nothing", "", {}},
    {"save then button then move", "100Q,200:1:30,300R", {{100, 'Q', 6}, {200, '1', 30}, {300, 'R', 6}}},
    {"number alone is button 1 for 6", "50", {{50, '1', 6}}},
    {"number and colon alone is button 1", "50:", {{50, '1', 6}}},
    {"colon before key", "5:2", {{5, '2', 6}}},
    {"load at 12", "12:W", {{12, 'W', 6}}},
    {"no digits gives start 0 and takes no character", "Q", {{0, 'Q', 6}}},
    {"leading blanks and plus sign", "  +7L", {{7, 'L', 6}}},
    {"negative start", "-3D", {{-3, 'D', 6}}},
    {"sign without digits is the key", "-Q", {{0, '-', 6}}},
    {"blank without digits is the key", " Q", {{0, ' ', 6}}},
    {"key is taken whatever it is", "4,", {{4, ',', 6}}},
    {"second colon is the key", "4::9", {{4, ':', 6}}},
    {"third colon starts the duration", "4:::9", {{4, ':', 9}}},
    {"duration without digits is 0", "4U:x", {{4, 'U', 0}}},
    {"duration with blanks and sign", "4U: -2", {{4, 'U', -2}}},
    {"duration 0", "9A:0", {{9, 'A', 0}}},
    {"trailing comma ends the list", "1L,", {{1, 'L', 6}}},
    {"no comma stops after the first event", "1L:3R", {{1, 'L', 3}}},
    {"empty event between commas reads the comma as key", "1L,,2R", {{1, 'L', 6}, {0, ',', 6}}},
    {"start above i32 clamps", "99999999999U", {{INT32_MAX, 'U', 6}}},
    {"start below i32 clamps", "-99999999999U", {{INT32_MIN, 'U', 6}}},
    {"duration above i32 clamps", "1R:4294967296", {{1, 'R', INT32_MAX}}},
};

class ScriptParseTest : public ::testing::TestWithParam<parse_case> {
protected:
    // script_parse appends to the existing list, so each case must start from an empty one.
    void SetUp() override { script_reset(); }
};

TEST_P(ScriptParseTest, ReadsEvents) {
    const parse_case& c = GetParam();
    script_parse(c.text);
    // ASSERT stops the test on a count mismatch, so the loop never reads events that were not
    // parsed.
    ASSERT_EQ(script_count, (i32)c.expected.size());
    for (size_t i = 0; i < c.expected.size(); i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(script_events[i].start, c.expected[i].start);
        EXPECT_EQ(script_events[i].key, c.expected[i].key);
        EXPECT_EQ(script_events[i].duration, c.expected[i].duration);
    }
}
INSTANTIATE_TEST_SUITE_P(Script, ScriptParseTest, ::testing::ValuesIn(parse_cases),
                         [](const auto& info) { return param_name(info.param.what); });

TEST(ScriptParse, AppendsAcrossTexts) {
    script_reset();
    script_parse("1L");
    script_parse("2R");
    ASSERT_EQ(script_count, 2);
    EXPECT_EQ(script_events[0].key, 'L');
    EXPECT_EQ(script_events[1].key, 'R');
}

TEST(ScriptParse, NullTextAddsNothing) {
    script_reset();
    script_parse(nullptr);
    EXPECT_EQ(script_count, 0);
}

// The events have starts 1, 2, 3 and so on. The last one kept starting at SCRIPT_MAX_EVENTS shows
// that the earliest events are kept and the extra ones dropped.
TEST(ScriptParse, DropsEventsBeyondTheCap) {
    script_reset();
    std::string text;
    for (int i = 0; i < SCRIPT_MAX_EVENTS + 4; i++) text += std::to_string(i + 1) + "R,";
    script_parse(text.c_str());
    ASSERT_EQ(script_count, SCRIPT_MAX_EVENTS);
    EXPECT_EQ(script_events[SCRIPT_MAX_EVENTS - 1].start, SCRIPT_MAX_EVENTS);
    script_parse("9L");  // a full list takes no more from a later text either
    EXPECT_EQ(script_count, SCRIPT_MAX_EVENTS);
    // The last slot still holds the earlier R, so the later "9L" overwrote nothing.
    EXPECT_EQ(script_events[SCRIPT_MAX_EVENTS - 1].key, 'R');
}

// The pointer input before the events: a keyboard or random value that the
// events replace or add to.
constexpr host_input_state BEFORE = {3, -3, 0, 0, 0};

// The field passed to script_input_apply, the pointer input expected afterwards and the action
// codes expected to be requested, in order.
struct apply_case {
    const char* what;
    const char* text;
    u64 field;
    host_input_state expected;
    std::vector<int> actions;
};
void PrintTo(const apply_case& c, std::ostream* os) { *os << c.what; }

// An event covers fields start through start + duration - 1, so "200:1:30" holds from 200 to 229
// and is over at 230. L, R, U and D replace dx or dy with -6 or +6, while 1 and 2 set their
// button. Q, N, W, I, M and A request codes 2 to 7, only on the start field and only with a
// positive duration. The end 2147483000 + 2147483647 = 4294966647 is past i32 and must still cover
// the field before it, and -10 + 12 = 2 covers field 1.
const apply_case apply_cases[] = {
    {"button 1 at its start", "200:1:30", 200, {3, -3, 1, 0, 0}, {}},
    {"button 1 on its last field", "200:1:30", 229, {3, -3, 1, 0, 0}, {}},
    {"button 1 over after its duration", "200:1:30", 230, BEFORE, {}},
    {"nothing before the start", "200:1:30", 199, BEFORE, {}},
    {"button 2", "5:2", 10, {3, -3, 0, 1, 0}, {}},
    {"left replaces dx", "1L", 1, {-6, -3, 0, 0, 0}, {}},
    {"right replaces dx", "1R", 6, {6, -3, 0, 0, 0}, {}},
    {"up replaces dy", "1U", 1, {3, -6, 0, 0, 0}, {}},
    {"down replaces dy", "1D", 1, {3, 6, 0, 0, 0}, {}},
    {"later movement wins", "1L,1R", 1, {6, -3, 0, 0, 0}, {}},
    {"movement on both axes", "1L,1D", 1, {-6, 6, 0, 0, 0}, {}},
    {"keys are case sensitive", "1l,1r,1u,1d,1q", 1, BEFORE, {}},
    {"unknown key does nothing", "1X,1 ", 1, BEFORE, {}},
    {"save at its start", "100Q", 100, BEFORE, {2}},
    {"save not again inside its duration", "100Q", 101, BEFORE, {}},
    {"every action key in list order", "7Q,7N,7W,7I,7M,7A", 7, BEFORE, {2, 3, 4, 5, 6, 7}},
    {"action with duration 1 acts", "7I:1", 7, BEFORE, {5}},
    {"action with duration 0 never acts", "7I:0", 7, BEFORE, {}},
    {"action with negative duration never acts", "7I:-1", 7, BEFORE, {}},
    {"action at field 0 is before the first poll", "0Q", 1, BEFORE, {}},
    {"actions do not stop later events", "3Q,3R,3:2", 3, {6, -3, 0, 1, 0}, {2}},
    {"end beyond i32 still covers large fields", "2147483000R:2147483647", 2147483647 + (u64)2147483000 - 1,
     {6, -3, 0, 0, 0}, {}},
    {"end beyond i32 still ends", "2147483000R:2147483647", 2147483647 + (u64)2147483000, BEFORE, {}},
    {"negative start covers the first field", "-10U:12", 1, {3, -6, 0, 0, 0}, {}},
    {"field above i64 lies in no event", "2147483647R:2147483647", UINT64_MAX, BEFORE, {}},
};

class ScriptApplyTest : public ::testing::TestWithParam<apply_case> {
protected:
    void SetUp() override {
        script_reset();
        requested_actions.clear();
    }
};

TEST_P(ScriptApplyTest, SetsInputAndActions) {
    const apply_case& c = GetParam();
    script_parse(c.text);
    host_input_state input = BEFORE;
    script_input_apply(c.field, &input);
    EXPECT_EQ(input.dx, c.expected.dx);
    EXPECT_EQ(input.dy, c.expected.dy);
    EXPECT_EQ(input.button1, c.expected.button1);
    EXPECT_EQ(input.button2, c.expected.button2);
    // button_both is expected to stay 0 in every case, so no event key sets it.
    EXPECT_EQ(input.button_both, 0);
    EXPECT_EQ(requested_actions, c.actions);
}
INSTANTIATE_TEST_SUITE_P(Script, ScriptApplyTest, ::testing::ValuesIn(apply_cases),
                         [](const auto& info) { return param_name(info.param.what); });

// A script only ever sets buttons. An event that has not started yet leaves buttons already at 1
// as they were.
TEST(ScriptApply, ButtonsAreNeverCleared) {
    script_reset();
    script_parse("50:1:1");
    host_input_state input = {0, 0, 1, 1, 0};
    script_input_apply(10, &input);
    EXPECT_EQ(input.button1, 1);
    EXPECT_EQ(input.button2, 1);
}

// One choice of the generator: computed by hand from the seeding
// 1 + seed x 0x9E3779B1, the step x 1103515245 + 12345 and r = state >> 8.
struct fuzz_choice {
    // The generator state after the draw, the number of polls the draw holds for, and the input it
    // produces.
    u32 state;
    i32 countdown;
    host_input_state input;
};

struct fuzz_case {
    const char* what;
    i32 seed;
    fuzz_choice first, second;
};
void PrintTo(const fuzz_case& c, std::ostream* os) { *os << c.what; }

// In all three cases the countdown is r mod 40 plus 2; for seed 1 that is 21 + 2 = 23.
const fuzz_case fuzz_cases[] = {
    // 0x9E3779B2 -> 0x965F3D03, r = 0x965F3D: 9854781 mod 40 = 21, (r >> 6) mod 9 = 8.
    {"seed 1", 1, {0x965F3D03u, 23, {6, 6, 0, 0, 0}}, {0xFE761480u, 14, {-6, -6, 0, 0, 0}}},
    // 0x61C88650 -> 0xED2DC049; the second draw holds button 2.
    {"seed -1", -1, {0xED2DC049u, 26, {-6, 6, 0, 0, 0}}, {0x2E874D4Eu, 15, {6, 6, 0, 1, 0}}},
    // 0x538453D8 -> 0x91F3B331; both draws hold button 1, the second button 2 too.
    {"seed 7", 7, {0x91F3B331u, 29, {-6, -6, 1, 0, 0}}, {0x6E426A16u, 4, {-6, -6, 1, 1, 0}}},
};

class FuzzTest : public ::testing::TestWithParam<fuzz_case> {
protected:
    void SetUp() override { fuzz_reset(); }
    // fuzz_seed is a global that other tests read, so it is put back to 0 to keep random input out
    // of them.
    void TearDown() override { fuzz_seed = 0; }
};

// Checks the four fields the generator writes. button_both must keep the caller's 7.
void expect_input(const host_input_state& input, const host_input_state& expected) {
    EXPECT_EQ(input.dx, expected.dx);
    EXPECT_EQ(input.dy, expected.dy);
    EXPECT_EQ(input.button1, expected.button1);
    EXPECT_EQ(input.button2, expected.button2);
    EXPECT_EQ(input.button_both, 7);  // not the generator's to touch
}

TEST_P(FuzzTest, DrawsOnTheFirstPollAndHoldsUntilTheCountdownEnds) {
    const fuzz_case& c = GetParam();
    fuzz_seed = c.seed;
    // The 99s and 5s differ from every expected value, so a field the generator failed to write
    // would fail the check.
    host_input_state input = {99, 99, 5, 5, 7};
    fuzz_input_apply(&input);
    EXPECT_EQ(fuzz_state, c.first.state);
    EXPECT_EQ(fuzz_countdown, c.first.countdown);
    expect_input(input, c.first.input);
    // Polls 2 through countdown repeat the first input without changing the state. The next poll
    // after them draws the second choice.
    for (i32 poll = 2; poll <= c.first.countdown; poll++) {
        SCOPED_TRACE(poll);
        input = {99, 99, 5, 5, 7};
        fuzz_input_apply(&input);
        EXPECT_EQ(fuzz_state, c.first.state);
        expect_input(input, c.first.input);
    }
    input = {99, 99, 5, 5, 7};
    fuzz_input_apply(&input);
    EXPECT_EQ(fuzz_state, c.second.state);
    EXPECT_EQ(fuzz_countdown, c.second.countdown);
    expect_input(input, c.second.input);
}
INSTANTIATE_TEST_SUITE_P(Fuzz, FuzzTest, ::testing::ValuesIn(fuzz_cases),
                         [](const auto& info) { return param_name(info.param.what); });

// A seed of 0 turns the generator off: the input keeps its values, and the state and countdown
// stay at their reset zeros.
TEST(Fuzz, SeedZeroLeavesInputAndGeneratorAlone) {
    fuzz_reset();
    fuzz_seed = 0;
    host_input_state input = {1, 2, 1, 0, 0};
    fuzz_input_apply(&input);
    EXPECT_EQ(input.dx, 1);
    EXPECT_EQ(input.dy, 2);
    EXPECT_EQ(input.button1, 1);
    EXPECT_EQ(input.button2, 0);
    EXPECT_EQ(fuzz_state, 0u);
    EXPECT_EQ(fuzz_countdown, 0);
}

TEST(Fuzz, ScriptedMovementReplacesAndButtonsAddToRandomInput) {
    fuzz_reset();
    script_reset();
    fuzz_seed = 1;  // first choice: dx 6, dy 6, no buttons
    script_parse("1L,1:2");
    host_input_state input = {};
    // The order matters: random input comes first, and the script then replaces dx with -6 for L.
    // It keeps the random dy of 6 and adds button 2, while button 1 stays 0.
    fuzz_input_apply(&input);
    script_input_apply(1, &input);
    EXPECT_EQ(input.dx, -6);
    EXPECT_EQ(input.dy, 6);
    EXPECT_EQ(input.button1, 0);
    EXPECT_EQ(input.button2, 1);
    // Resets the global seed so that later tests do not get random input.
    fuzz_seed = 0;
}

}  // namespace
