// What the window does apart from the platform: the key table of its
// procedure (hotkeys, auto-repeat, Alt+Enter, focus loss), its title in
// each build and its starting size.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/core.h"
#include "host/host.h"
#include "host/window.h"
#include "render/render.h"
#include "state/end_field.h"
#include "tests/core/param_name.h"
#include "tests/host/saves_folder.h"
#include "tests/host_files.h"

// The actions the keys request, in order; stands in for the real ones.
static std::vector<int> requested_actions;
// The key table's requests end up here, and the key cases compare the collected codes against
// their expected lists.
void request_action(int code) { requested_actions.push_back(code); }

namespace {

// This is the expected settings text when a key must leave the settings file unwritten.
const char* const SETTINGS_ABSENT = "";

// SetUp puts the globals at their defaults and calls window_focus_lost so that every key_down
// entry starts at 0. Each test gets its own saves folder, which TearDown removes.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        host_test_saves_folder("window");
        headless = 0;
        aspect_mode = 0;
        filter_mode = host_build.default_filter;
        is_fullscreen = 0;
        gpu_active = 0;
        quit_requested = 0;
        set_run_ahead(1);
        smooth_set(1);
        window_focus_lost();
        requested_actions.clear();
    }
    void TearDown() override { std::filesystem::remove_all(saves_dir); }
    std::string settings() { return host_file_text(std::string(saves_dir) + "/" + host_build.settings_file); }
    // This builds the five lines a save writes. Run-ahead is 1 as SetUp set it, and smooth is
    // written as 1 only in the HD build.
    std::string expected_settings(int aspect, int filter, int fullscreen) {
        char text[128];
        snprintf(text, sizeof text, "aspect=%d\nfilter=%d\nfullscreen=%d\nrunahead=1\nsmooth=%d\n", aspect, filter,
                 fullscreen, host_build.hd ? 1 : 0);
        return text;
    }
};

// One key press on a fresh window state.
struct key_case {
    const char* what;
    // A code above 255 is meant to act as its low byte (see the last key case).
    u32 code;
    bool repeat, alt;
    std::vector<int> actions;
    // filter_step counts steps from the build's default filter. Quit is the expected value of
    // quit_requested.
    i32 aspect, filter_step, fullscreen, quit;
    bool enter_held;  // key_down of Enter afterwards
    // When false, the file must not exist after the press.
    bool rewrites;    // the settings file is written
};
void PrintTo(const key_case& c, std::ostream* os) { *os << c.what; }

const key_case key_cases[] = {
    {"Esc asks to quit", VK_CODE_ESC, false, false, {}, 0, 0, 0, 1, false, false},
    {"F2 saves", VK_CODE_F2, false, false, {2}, 0, 0, 0, 0, false, false},
    {"F3 next slot", 0x72, false, false, {3}, 0, 0, 0, 0, false, false},
    {"F4 loads", 0x73, false, false, {4}, 0, 0, 0, 0, false, false},
    {"F5 invincibility", 0x74, false, false, {5}, 0, 0, 0, 0, false, false},
    {"F6 sprite interpolation", 0x75, false, false, {6}, 0, 0, 0, 0, false, false},
    {"F7 run-ahead", VK_CODE_F7, false, false, {7}, 0, 0, 0, 0, false, false},
    {"Alt F4 loads and does not close", 0x73, false, true, {4}, 0, 0, 0, 0, false, false},
    {"F2 on auto-repeat requests nothing", VK_CODE_F2, true, false, {}, 0, 0, 0, 0, false, false},
    {"F8 is only a key", 0x77, false, false, {}, 0, 0, 0, 0, false, false},
    {"F9 steps the aspect mode", VK_CODE_F9, false, false, {}, 1, 0, 0, 0, false, true},
    {"F9 on auto-repeat steps as well", VK_CODE_F9, true, false, {}, 1, 0, 0, 0, false, true},
    {"F10 steps the filter", VK_CODE_F10, false, false, {}, 0, 1, 0, 0, false, true},
    {"F10 on auto-repeat steps as well", VK_CODE_F10, true, false, {}, 0, 1, 0, 0, false, true},
    {"F11 toggles full screen", VK_CODE_F11, false, false, {}, 0, 0, 1, 0, false, true},
    {"Alt Enter toggles full screen and releases Enter", VK_CODE_ENTER, false, true, {}, 0, 0, 1, 0, false, true},
    {"plain Enter is held", VK_CODE_ENTER, false, false, {}, 0, 0, 0, 0, true, false},
    {"a code above 255 uses its low byte", 0x100 | VK_CODE_F9, false, false, {}, 1, 0, 0, 0, false, true},
};

class WindowKeyTest : public WindowTest, public ::testing::WithParamInterface<key_case> {};

TEST_P(WindowKeyTest, ActsAsTheKeyTableSays) {
    const key_case& c = GetParam();
    // A single press on the state SetUp prepared; each case checks every effect at once.
    window_key_pressed(c.code, c.repeat, c.alt);
    EXPECT_EQ(requested_actions, c.actions);
    EXPECT_EQ(aspect_mode, c.aspect);
    // The expected filter is the default plus the step, wrapped by the build's filter count, so
    // the check holds in both builds.
    EXPECT_EQ(filter_mode, wrap_mode(host_build.default_filter + c.filter_step, host_build.filter_count));
    EXPECT_EQ(is_fullscreen, c.fullscreen);
    EXPECT_EQ(quit_requested, c.quit);
    // Plain Enter is held down, while Alt+Enter toggles full screen and leaves Enter released.
    EXPECT_EQ(key_down[VK_CODE_ENTER], c.enter_held ? 1 : 0);
    if (c.code != VK_CODE_ENTER) {
        // Every other key, hotkeys and auto-repeats included, is marked down under its low byte.
        EXPECT_EQ(key_down[c.code & 0xFF], 1);
    }
    // Only F9, F10, F11 and Alt+Enter write the file, and it then holds the values the press
    // produced.
    EXPECT_EQ(settings(), c.rewrites ? expected_settings(aspect_mode, filter_mode, is_fullscreen) : SETTINGS_ABSENT);
}
INSTANTIATE_TEST_SUITE_P(Keys, WindowKeyTest, ::testing::ValuesIn(key_cases),
                         [](const auto& info) { return param_name(info.param.what); });

// Every press after the first is an auto-repeat, and each one still steps and rewrites. The file
// reads aspect 1, 2, 3, then 0, so the fourth step is back at the start.
TEST_F(WindowTest, F9FourTimesReturnsToTheStartAndRewritesEachTime) {
    for (int i = 1; i <= 4; i++) {
        window_key_pressed(VK_CODE_F9, i > 1, false);
        EXPECT_EQ(settings(), expected_settings(i % 4, filter_mode, 0)) << "press " << i;
    }
    EXPECT_EQ(aspect_mode, 0);
}

// From the last filter, one step wraps to 0.
TEST_F(WindowTest, F10WrapsAtTheBuildsFilterCount) {
    filter_mode = host_build.filter_count - 1;
    window_key_pressed(VK_CODE_F10, false, false);
    EXPECT_EQ(filter_mode, 0);
}

// Ten auto-repeats after the first press add no requests, so only one code 2 is collected.
TEST_F(WindowTest, HoldingF2RequestsOneSave) {
    window_key_pressed(VK_CODE_F2, false, false);
    for (int i = 0; i < 10; i++) window_key_pressed(VK_CODE_F2, true, false);
    EXPECT_EQ(requested_actions, std::vector<int>{2});
}

TEST_F(WindowTest, F11TwiceLeavesFullScreen) {
    window_key_pressed(VK_CODE_F11, false, false);
    // Even as an auto-repeat the second press toggles back, and the rewrite records fullscreen=0.
    window_key_pressed(VK_CODE_F11, true, false);
    EXPECT_EQ(is_fullscreen, 0);
    EXPECT_EQ(settings(), expected_settings(0, filter_mode, 0));
}

TEST_F(WindowTest, ReleaseAndFocusLossLetKeysGo) {
    window_key_pressed('Z', false, false);
    window_key_pressed(VK_CODE_LEFT, false, false);
    window_key_released('Z');
    EXPECT_EQ(key_down[unsigned('Z')], 0);
    EXPECT_EQ(key_down[VK_CODE_LEFT], 1);
    // A release is also reduced to its low byte, so 0x100 | LEFT lets go of LEFT.
    window_key_released(0x100 | VK_CODE_LEFT);
    EXPECT_EQ(key_down[VK_CODE_LEFT], 0);
    // Esc is pressed as 0 instead so that the loop does not ask to quit. The focus loss must then
    // release all 256 keys.
    for (u32 code = 0; code < 256; code++) window_key_pressed(code == VK_CODE_ESC ? 0 : code, true, false);
    window_focus_lost();
    for (i32 k : key_down) EXPECT_EQ(k, 0);
}

// ---- the title ----

struct title_case {
    const char* what;
    // gpu is copied to gpu_active; the renderer's titles name the aspect and the filter.
    i32 gpu, aspect, filter;
    const char* hd;
    const char* standard;
};
void PrintTo(const title_case& c, std::ostream* os) { *os << c.what; }

// Without the renderer, the title is the same in both builds and ignores the aspect and filter.
// Only the HD build lists F6.
const title_case title_cases[] = {
    {"without the renderer", 0, 2, 1, "Grundholt  (GDI)", "Grundholt  (GDI)"},
    {"with the renderer at the start values", 1, 0, 5,
     "Grundholt  [4:3 + blurred sides, Cartoon HD+]  F2 save  F3 slot  F4 load  F5 invincible  F6 smooth  F7 "
     "run-ahead  F9 aspect  F10 filter  F11 fullscreen",
     "Grundholt  [4:3 + blurred sides, smooth]  F2 save  F3 slot  F4 load  F5 invincible  F7 run-ahead  F9 aspect  "
     "F10 filter  F11 fullscreen"},
    {"every other name", 1, 3, 2,
     "Grundholt  [zoom to fill width, CRT]  F2 save  F3 slot  F4 load  F5 invincible  F6 smooth  F7 run-ahead  F9 "
     "aspect  F10 filter  F11 fullscreen",
     "Grundholt  [zoom to fill width, CRT]  F2 save  F3 slot  F4 load  F5 invincible  F7 run-ahead  F9 aspect  F10 "
     "filter  F11 fullscreen"},
};

class WindowTitleTest : public WindowTest, public ::testing::WithParamInterface<title_case> {};

TEST_P(WindowTitleTest, ShowsTheBuildsText) {
    const title_case& c = GetParam();
    gpu_active = c.gpu;
    aspect_mode = c.aspect;
    filter_mode = c.filter;
    char title[256];
    // 256 characters hold the longest expected title.
    window_title_text(title, sizeof title);
    EXPECT_STREQ(title, host_build.hd ? c.hd : c.standard);
}
INSTANTIATE_TEST_SUITE_P(Titles, WindowTitleTest, ::testing::ValuesIn(title_cases),
                         [](const auto& info) { return param_name(info.param.what); });

TEST(DisplayNames, TakeTheBuildsRemainder) {
    EXPECT_STREQ(aspect_mode_name(1), "4:3");
    EXPECT_STREQ(aspect_mode_name(6), "stretch to fill");
    // Names wrap by the count of modes. 6 names the same mode as 2, and -1 names the same mode as
    // 3, the "zoom to fill width" of the title cases.
    EXPECT_STREQ(aspect_mode_name(-1), "zoom to fill width");
    EXPECT_STREQ(filter_name(3), "nearest");
    EXPECT_STREQ(filter_name(4), host_build.hd ? "Cartoon HD" : "sharp");
    // 7 gives "smooth" in the HD build and "nearest" in the standard one, the same names that
    // filters 1 and 3 have in the title cases.
    EXPECT_STREQ(filter_name(7), host_build.hd ? "smooth" : "nearest");
}

// ---- the starting size ----

struct size_case {
    const char* what;
    // size_w and size_h are copied into window_size_w and window_size_h before the call.
    i32 size_w, size_h;
    int screen_height;
    int width, height;
};
void PrintTo(const size_case& c, std::ostream* os) { *os << c.what; }

// With no size, the height is three quarters of the screen and the width is that height times
// 16/9, truncated. For example, 1080 gives 810 and 1440, and 1024 gives 768 and 1365.
const size_case size_cases[] = {
    {"size with both numbers", 1000, 600, 1080, 1000, 600},
    {"size with no height is 720 high", 1024, 0, 1080, 1024, 720},
    {"size with a negative height is 720 high", 640, -5, 1080, 640, 720},
    {"no size on a 1080 screen", 0, 0, 1080, 1440, 810},
    {"no size on a 1024 screen", 0, 0, 1024, 1365, 768},
    {"a negative width is no size", -4, 300, 768, 1024, 576},
};

// It needs no saves folder, so it stands apart from WindowTest.
class WindowSizeTest : public ::testing::TestWithParam<size_case> {};

TEST_P(WindowSizeTest, FollowsTheSizeRule) {
    const size_case& c = GetParam();
    window_size_w = c.size_w;
    window_size_h = c.size_h;
    const window_size s = window_client_size(c.screen_height);
    // The globals are cleared before the checks so that later tests see no size.
    window_size_w = window_size_h = 0;
    EXPECT_EQ(s.width, c.width);
    EXPECT_EQ(s.height, c.height);
}
INSTANTIATE_TEST_SUITE_P(Sizes, WindowSizeTest, ::testing::ValuesIn(size_cases),
                         [](const auto& info) { return param_name(info.param.what); });

}  // namespace
