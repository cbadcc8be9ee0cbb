// The input poll: the keyboard rules over the window's key table, the game
// pad's arithmetic, turbo, the order of random and scripted input, and the
// quit.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "core/core.h"
#include "host/host.h"
#include "host/input.h"
#include "host/present.h"
#include "host/scripted_input.h"
#include "host/window.h"
#include "tests/core/param_name.h"

static std::vector<int> requested_actions;
void request_action(int code) { requested_actions.push_back(code); }

namespace {

class InputPollTest : public ::testing::Test {
protected:
    void SetUp() override {
        headless = 0;  // the Linux window has no messages and no pad
        turbo_option = 0;
        fuzz_seed = 0;
        fuzz_reset();
        script_reset();
        presented_fields = 0;
        quit_requested = 0;
        window_focus_lost();
        requested_actions.clear();
    }
    void TearDown() override {
        window_focus_lost();
        fuzz_seed = 0;
        script_reset();
    }
    void hold(std::initializer_list<u32> codes) {
        for (u32 c : codes) window_key_pressed(c, false, false);
    }
};

struct keyboard_case {
    const char* what;
    std::vector<u32> keys;
    i32 dx, dy, button1, button2;
};
void PrintTo(const keyboard_case& c, std::ostream* os) { *os << c.what; }

const keyboard_case keyboard_cases[] = {
    {"nothing held", {}, 0, 0, 0, 0},
    {"right", {VK_CODE_RIGHT}, 6, 0, 0, 0},
    {"up", {VK_CODE_UP}, 0, -6, 0, 0},
    {"shift doubles the step", {VK_CODE_SHIFT, VK_CODE_RIGHT, VK_CODE_DOWN}, 12, 12, 0, 0},
    {"left and right cancel", {VK_CODE_LEFT, VK_CODE_RIGHT}, 0, 0, 0, 0},
    {"Z is button 1", {'Z'}, 0, 0, 1, 0},
    {"space is button 1", {VK_CODE_SPACE}, 0, 0, 1, 0},
    {"A is button 1", {'A'}, 0, 0, 1, 0},
    {"X is button 2", {'X'}, 0, 0, 0, 1},
    {"Ctrl is button 2", {VK_CODE_CTRL}, 0, 0, 0, 1},
    {"S is button 2", {'S'}, 0, 0, 0, 1},
    {"C holds both", {'C'}, 0, 0, 1, 1},
    {"Enter holds both", {VK_CODE_ENTER}, 0, 0, 1, 1},
    {"other letters do nothing", {'Q', 'B', VK_CODE_F7}, 0, 0, 0, 0},
};

class KeyboardTest : public InputPollTest, public ::testing::WithParamInterface<keyboard_case> {};

TEST_P(KeyboardTest, BuildsTheFieldsInput) {
    const keyboard_case& c = GetParam();
    for (u32 k : c.keys) hold({k});
    host_input.button_both = 7;
    input_poll();
    EXPECT_EQ(host_input.dx, c.dx);
    EXPECT_EQ(host_input.dy, c.dy);
    EXPECT_EQ(host_input.button1, c.button1);
    EXPECT_EQ(host_input.button2, c.button2);
    EXPECT_EQ(host_input.button_both, 0);
}
INSTANTIATE_TEST_SUITE_P(Keys, KeyboardTest, ::testing::ValuesIn(keyboard_cases),
                         [](const auto& info) { return param_name(info.param.what); });

TEST_F(InputPollTest, AltEnterPressesNoButton) {
    window_key_pressed(VK_CODE_ENTER, false, true);
    input_poll();
    EXPECT_EQ(host_input.button1, 0);
    EXPECT_EQ(host_input.button2, 0);
    window_key_pressed(VK_CODE_ENTER, false, true);  // back out of full screen
}

TEST_F(InputPollTest, TabOrTheOptionTurnsPacingOff) {
    input_poll();
    EXPECT_EQ(turbo, 0);
    hold({VK_CODE_TAB});
    input_poll();
    EXPECT_EQ(turbo, 1);
    window_key_released(VK_CODE_TAB);
    turbo_option = 1;
    input_poll();
    EXPECT_EQ(turbo, 1);
}

TEST_F(InputPollTest, ScriptedMovementReplacesRandomAndButtonsAdd) {
    fuzz_seed = 1;
    script_parse("1R:1,1:2:1");
    presented_fields = 1;
    input_poll();
    // The first draw of seed 1: state 0x9E3779B2 stepped once.
    const u32 state = 0x9E3779B2u * 1103515245u + 12345u;
    const u32 r = state >> 8;
    EXPECT_EQ(host_input.dx, 6);
    EXPECT_EQ(host_input.dy, (i32)((r >> 6) % 9 / 3) * 6 - 6);
    EXPECT_EQ(host_input.button1, (r & 0xC00) == 0 ? 1 : 0);
    EXPECT_EQ(host_input.button2, 1);
    presented_fields = 2;  // the events are over; the random choice is held
    input_poll();
    EXPECT_EQ(host_input.dx, (i32)((r >> 6) % 9 % 3) * 6 - 6);
    EXPECT_EQ(host_input.button2, (r >> 13) % 6 == 0 ? 1 : 0);
}

TEST_F(InputPollTest, RandomInputReplacesTheKeyboard) {
    fuzz_seed = 3;
    hold({VK_CODE_LEFT, 'Z', 'X'});
    input_poll();
    EXPECT_EQ(host_input.dx, fuzz_dx);
    EXPECT_EQ(host_input.button1, fuzz_button1);
    EXPECT_EQ(host_input.button2, fuzz_button2);
}

TEST_F(InputPollTest, AQuitEndsTheProgramWithCodeZero) {
    window_key_pressed(VK_CODE_ESC, false, false);
    EXPECT_EXIT(input_poll(), ::testing::ExitedWithCode(0), "quit requested");
}

// Only Esc (or the close box) asks to quit: with every other key down, the
// hotkeys among them, the polls return and the program goes on. The polls
// run in a child that ends with a code of its own once they are over, so a
// poll that ended the program shows as code 0.
TEST_F(InputPollTest, EveryKeyButEscLeavesTheProgramRunning) {
    EXPECT_EXIT(
        {
            // F9, F10 and F11 rewrite the settings file: into a folder that
            // does not exist, so that nothing is written.
            snprintf(saves_dir, sizeof saves_dir, "%s", (testing::TempDir() + "input_poll_no_folder").c_str());
            for (u32 code = 0; code < 256; code++)
                if (code != VK_CODE_ESC) window_key_pressed(code, false, false);
            for (int i = 0; i < 3; i++) input_poll();
            fprintf(stderr, "still running after 3 polls, quit_requested %d\n", quit_requested);
            exit(3);
        },
        ::testing::ExitedWithCode(3), "still running after 3 polls, quit_requested 0");
}

// ---- the game pad ----

struct pad_case {
    const char* what;
    pad_reading pad;
    host_input_state before;
    i32 dx, dy, button1, button2;
};
void PrintTo(const pad_case& c, std::ostream* os) { *os << c.what; }

const pad_case pad_cases[] = {
    {"centred stick adds nothing", {0, 0, 0}, {}, 0, 0, 0, 0},
    {"the dead zone's edge adds nothing", {0, 8000, -8000}, {}, 0, 0, 0, 0},
    {"just outside the dead zone adds nothing", {0, 8001, -8001}, {}, 0, 0, 0, 0},
    {"full right is 10", {0, 32767, 0}, {}, 10, 0, 0, 0},
    {"half right is 3", {0, 16000, 0}, {}, 3, 0, 0, 0},
    {"full left is minus 10", {0, -32768, 0}, {}, -10, 0, 0, 0},
    {"stick up moves up", {0, 0, 32767}, {}, 0, -10, 0, 0},
    {"stick down moves down", {0, 0, -32768}, {}, 0, 10, 0, 0},
    {"full right with the right arrow is 16", {0, 32767, 0}, {6, 0, 0, 0, 0}, 16, 0, 0, 0},
    {"D-pad moves 6 and adds to the keyboard", {PAD_DPAD_UP | PAD_DPAD_RIGHT, 0, 0}, {12, 0, 0, 0, 0}, 18, -6, 0, 0},
    {"D-pad down and left", {PAD_DPAD_DOWN | PAD_DPAD_LEFT, 0, 0}, {}, -6, 6, 0, 0},
    {"A is button 1", {PAD_A, 0, 0}, {}, 0, 0, 1, 0},
    {"B is button 2", {PAD_B, 0, 0}, {}, 0, 0, 0, 1},
    {"Y is button 2", {PAD_Y, 0, 0}, {}, 0, 0, 0, 1},
    {"X is both", {PAD_X, 0, 0}, {}, 0, 0, 1, 1},
    {"Start is both", {PAD_START, 0, 0}, {}, 0, 0, 1, 1},
    {"released buttons clear nothing", {0, 0, 0}, {0, 0, 1, 1, 0}, 0, 0, 1, 1},
};

class PadTest : public ::testing::TestWithParam<pad_case> {};

TEST_P(PadTest, AddsToTheKeyboard) {
    const pad_case& c = GetParam();
    host_input_state in = c.before;
    pad_add(c.pad, &in);
    EXPECT_EQ(in.dx, c.dx);
    EXPECT_EQ(in.dy, c.dy);
    EXPECT_EQ(in.button1, c.button1);
    EXPECT_EQ(in.button2, c.button2);
}
INSTANTIATE_TEST_SUITE_P(Pad, PadTest, ::testing::ValuesIn(pad_cases),
                         [](const auto& info) { return param_name(info.param.what); });

// ---- which pad slots a poll asks ----

// A slot's pad: connected for the polls from <= poll < until.
struct slot_pad {
    u32 from, until;
};
constexpr slot_pad NO_PAD = {0, 0};
constexpr u32 ALWAYS = 1u << 30;

struct pad_slots_case {
    const char* what;
    slot_pad pads[PAD_SLOTS];
    u32 calls[PAD_SLOTS];  // over POLLS polls
    u32 plugged_at;        // the poll a pad is plugged in (0: none)
    u32 seen_at;           // the first poll after it that reads a pad
};
void PrintTo(const pad_slots_case& c, std::ostream* os) { *os << c.what; }

constexpr u32 POLLS = 600;  // ten seconds of fields

// The stand-in for XInputGetState: counts the calls per slot and answers
// from the case's pads at the current poll.
const pad_slots_case* slots_case;
u32 slot_calls[PAD_SLOTS];
u32 current_poll;
int read_slot_stand_in(int slot, pad_reading* pad) {
    slot_calls[slot]++;
    const slot_pad& p = slots_case->pads[slot];
    if (current_poll < p.from || current_poll >= p.until) return -1;
    *pad = {PAD_A, (i16)(slot + 1), 0};  // lx names the slot
    return 0;
}

const pad_slots_case pad_slots_cases[] = {
    // An empty slot is asked at polls 0, 60, ..., 540.
    {"no pad", {NO_PAD, NO_PAD, NO_PAD, NO_PAD}, {10, 10, 10, 10}, 0, 0},
    // The first slot with a pad ends the poll: the slots after it are not asked.
    {"one pad in the first slot", {{0, ALWAYS}, NO_PAD, NO_PAD, NO_PAD}, {600, 0, 0, 0}, 0, 0},
    {"one pad in the third slot", {NO_PAD, NO_PAD, {0, ALWAYS}, NO_PAD}, {10, 10, 600, 0}, 0, 0},
    {"four pads", {{0, ALWAYS}, {0, ALWAYS}, {0, ALWAYS}, {0, ALWAYS}}, {600, 0, 0, 0}, 0, 0},
    // Plugged in at 330: asked next at 360, then on every poll.
    {"a pad plugged in mid-run", {NO_PAD, {330, ALWAYS}, NO_PAD, NO_PAD}, {10, 6 + 240, 6, 6}, 330, 360},
    // Plugged in just after its slot was asked: seen within a second.
    {"a pad plugged in just after its slot was asked", {{61, ALWAYS}, NO_PAD, NO_PAD, NO_PAD},
     {2 + 480, 2, 2, 2}, 61, 120},
    // Unplugged at 300: its slot fails there and waits; the others, never
    // asked while it had a pad, are asked from then on once a second.
    {"a pad unplugged", {{0, 300}, NO_PAD, NO_PAD, NO_PAD}, {301 + 4, 5, 5, 5}, 0, 0},
};

class PadSlotsTest : public ::testing::TestWithParam<pad_slots_case> {};

TEST_P(PadSlotsTest, AsksEmptySlotsOnceASecond) {
    const pad_slots_case& c = GetParam();
    slots_case = &c;
    memset(slot_calls, 0, sizeof slot_calls);
    pad_slots slots = {};
    u32 seen_at = 0;
    for (current_poll = 0; current_poll < POLLS; current_poll++) {
        pad_reading pad = {};
        const int read = pad_slots_read(&slots, read_slot_stand_in, &pad);
        // The reading is that of the first slot that has a pad now and was asked.
        int expected_slot = -1;
        for (int slot = 0; slot < PAD_SLOTS && expected_slot < 0 && read == 0; slot++)
            if (pad.lx == slot + 1) expected_slot = slot;
        if (read == 0) {
            ASSERT_GE(expected_slot, 0) << "poll " << current_poll;
            const slot_pad& p = c.pads[expected_slot];
            EXPECT_TRUE(current_poll >= p.from && current_poll < p.until) << "poll " << current_poll;
            EXPECT_EQ(pad.buttons, PAD_A);
            if (c.plugged_at && !seen_at && current_poll >= c.plugged_at) seen_at = current_poll;
        }
    }
    for (int slot = 0; slot < PAD_SLOTS; slot++) EXPECT_EQ(slot_calls[slot], c.calls[slot]) << "slot " << slot;
    EXPECT_EQ(seen_at, c.seen_at);
    if (c.plugged_at) {
        EXPECT_LE(seen_at - c.plugged_at, PAD_RETRY_FIELDS);
    }
}
INSTANTIATE_TEST_SUITE_P(Slots, PadSlotsTest, ::testing::ValuesIn(pad_slots_cases),
                         [](const auto& info) { return param_name(info.param.what); });

// In a long run the poll count wraps; the empty slots are still asked once
// a second across it.
TEST(PadSlots, EmptySlotsAreStillAskedWhenThePollCountWraps) {
    static const pad_slots_case none = {"none", {NO_PAD, NO_PAD, NO_PAD, NO_PAD}, {}, 0, 0};
    slots_case = &none;
    memset(slot_calls, 0, sizeof slot_calls);
    pad_slots slots = {};
    slots.polls = 0xFFFFFFFFu - 100;
    for (u32& next : slots.next_ask) next = slots.polls;
    current_poll = 0;
    pad_reading pad;
    for (int i = 0; i < 600; i++) EXPECT_EQ(pad_slots_read(&slots, read_slot_stand_in, &pad), -1);
    for (int slot = 0; slot < PAD_SLOTS; slot++) EXPECT_EQ(slot_calls[slot], 10u) << "slot " << slot;
}

}  // namespace
