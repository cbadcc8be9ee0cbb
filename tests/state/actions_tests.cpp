// The hotkey requests and their actions, linked as the standard build is
// (its sprite-interpolation stubs), with the slot actions replaced by
// stand-ins that only answer with a message: the codes that are no action,
// the fixed order of the actions whatever the order of the requests,
// invincibility, the run-ahead steps with their settings line, and the
// standard build's answer to F6.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <ostream>
#include <string>
#include <vector>

#include "core/core.h"
#include "smooth/smooth.h"
#include "state/actions.h"
#include "state/end_field.h"
#include "state/osd.h"
#include "state/quick_save.h"
#include "state/title_hook.h"
#include "tests/core/param_name.h"

// The option the message drawing reads (the program's is in gh_host).
i32 aspect_mode = 0;

namespace {
int settings_writes = 0;
}  // namespace

// The settings file as the actions see it: the program rewrites it.
void settings_changed() { settings_writes++; }
// The slot actions (tests/state/quick_save_tests.cpp runs the real ones).
void quick_save_next_slot() { osd_message("STAND-IN SLOT"); }
void quick_save_save() { osd_message("STAND-IN SAVE"); }
void quick_save_load() { osd_message("STAND-IN LOAD"); }

namespace {

using strings = std::vector<std::string>;

class ActionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        log_file = tmpfile();
        ASSERT_NE(log_file, nullptr);
        log_level = 1;
        running_ahead = 0;
        action_bits = 0;
        invincible = 0;
        run_ahead_frames = 1;
        settings_writes = 0;
        osd_reset();
    }
    void TearDown() override {
        fclose(log_file);
        log_file = nullptr;
    }
    // The log's lines since the start of the test.
    strings logged() {
        fflush(log_file);
        rewind(log_file);
        strings lines;
        char line[256];
        while (fgets(line, sizeof line, log_file)) {
            std::string text(line);
            if (!text.empty() && text.back() == '\n') text.pop_back();
            lines.push_back(text);
        }
        fseek(log_file, 0, SEEK_END);
        return lines;
    }
    void press(std::initializer_list<int> codes) {
        for (int code : codes) request_action(code);
        do_actions();
    }
};

// The keys and the script send only the codes 2 to 7 (each key's bit:
// tests/state/hotkey_tests.cpp); any other code is no action.
TEST_F(ActionsTest, CodesOutsideTwoToSevenSetNoBit) {
    for (int code : {0, 1, 8, -1, 0x71}) {
        request_action(code);
        EXPECT_EQ(action_bits, 0) << code;
    }
}

TEST_F(ActionsTest, RunInTheirFixedOrderAndClearTheRequests) {
    press({7, 6, 5, 4, 3, 2});
    EXPECT_EQ(action_bits, 0);
    EXPECT_EQ(logged(), (strings{"STAND-IN SLOT", "STAND-IN SAVE", "STAND-IN LOAD", "INVINCIBILITY ON",
                                 "RUN-AHEAD: 2 FRAMES", "SPRITE INTERPOLATION IS IN THE HD VERSION"}));
}

TEST_F(ActionsTest, InvincibilitySwitchesOnAndOffWithoutTheSettingsFile) {
    press({5});
    EXPECT_EQ(invincible, 1);
    press({5, 5});  // twice in one field: one switch
    EXPECT_EQ(invincible, 0);
    EXPECT_EQ(logged(), (strings{"INVINCIBILITY ON", "INVINCIBILITY OFF"}));
    EXPECT_EQ(settings_writes, 0);
}

struct run_ahead_case {
    const char* name;
    i32 from;
    i32 to;
    const char* message;
};
void PrintTo(const run_ahead_case& c, std::ostream* os) { *os << c.name; }
const run_ahead_case run_ahead_cases[] = {
    {"off to 1", 0, 1, "RUN-AHEAD: 1 FRAME"},
    {"1 to 2", 1, 2, "RUN-AHEAD: 2 FRAMES"},
    {"2 to off", 2, 0, "RUN-AHEAD: OFF"},
    // 3 comes only from the settings file or the option.
    {"3 to 1", 3, 1, "RUN-AHEAD: 1 FRAME"},
};

class RunAheadStepTest : public ActionsTest, public ::testing::WithParamInterface<run_ahead_case> {};

TEST_P(RunAheadStepTest, StepsAndRewritesTheSettings) {
    run_ahead_frames = GetParam().from;
    press({7});
    EXPECT_EQ(run_ahead_frames, GetParam().to);
    EXPECT_EQ(logged(), strings{GetParam().message});
    EXPECT_EQ(settings_writes, 1);
}

INSTANTIATE_TEST_SUITE_P(Steps, RunAheadStepTest, ::testing::ValuesIn(run_ahead_cases),
                         [](const auto& info) { return param_name(info.param.name); });

TEST_F(ActionsTest, TheStandardBuildAnswersSpriteInterpolationWithTheHdVersion) {
    const i32 switch_before = smooth_on;
    press({6});
    press({6});
    EXPECT_EQ(logged(), (strings{"SPRITE INTERPOLATION IS IN THE HD VERSION",
                                 "SPRITE INTERPOLATION IS IN THE HD VERSION"}));
    EXPECT_EQ(settings_writes, 0);
    EXPECT_EQ(smooth_on, switch_before);
    EXPECT_STREQ(smooth_state_name(), "OFF");
}

}  // namespace
