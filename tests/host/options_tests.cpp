// The command-line options, built once with each program's build settings
// (HD and standard): numbers and their clamping, display modes brought into
// range, --size and --gpushot, options that need a value but stand last,
// and the disc argument.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/core.h"
#include "disc/disc.h"
#include "host/host.h"
#include "state/end_field.h"

namespace {

// parse_options writes program-wide globals, so every test, and every case inside a looping test,
// must start from these reset values or earlier parses would leak into it.
class OptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dump_every = frames_limit = 0;
        aspect_mode = aspect_from_cmdline = 0;
        // The default filter differs between the HD and standard builds, so the reset takes it
        // from host_build; BuildsDifferInFilterDefaultAndSmooth checks this value.
        filter_mode = host_build.default_filter;
        filter_from_cmdline = 0;
        window_size_w = window_size_h = 0;
        gpushot_field = 0;
        gpushot_path[0] = 0;
        fullscreen_setting = 0;
        use_gpu = 1;
        turbo_option = state_test_mode = 0;
        runahead_from_cmdline = smooth_from_cmdline = 0;
        fuzz_seed = 0;
        headless = 0;
        log_level = 1;
        choose_disc = 0;
        use_interpreter = 0;
        run_ahead_frames = 1;
        smooth_on = 1;
    }

    // Parses the program name and the given arguments; answers the disc
    // argument ("" when there is none).
    std::string parse(std::vector<std::string> args) {
        // parse_options expects argv[0] to be the program name, so one is put first. The strings
        // in args must outlive the call because argv points into their buffers.
        args.insert(args.begin(), "grundholt");
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        // The list ends with a null pointer, as a real main's argv does.
        argv.push_back(nullptr);
        const char* disc = parse_options((int)args.size(), argv.data());
        // A null result, meaning no disc argument, becomes "" so that the tests can compare plain
        // strings.
        return disc ? disc : "";
    }
};

struct number_case {
    const char* option;
    const char* value;
    // Points at the global the option is expected to write, so one table can cover several
    // options.
    i32* setting;
    i32 expected;
};

TEST_F(OptionsTest, NumbersAreReadClampedAndBroughtIntoRange) {
    // The --aspect values wrap modulo 4 into 0..3: 6 gives 2, -1 gives 3, -4 and INT32_MIN give 0,
    // and a clamped INT32_MAX (2147483647) gives 3. --runahead is clamped to 0..3 instead, so 9
    // gives 3 and -2 gives 0.
    const number_case cases[] = {
        {"--dump", "25", &dump_every, 25},
        {"--dump", "  +42x", &dump_every, 42},  // blanks, a sign, digits up to the first other byte
        {"--dump", "abc", &dump_every, 0},
        {"--dump", "-", &dump_every, 0},
        {"--dump", "99999999999", &dump_every, INT32_MAX},
        {"--dump", "-99999999999", &dump_every, INT32_MIN},
        {"--dump", "2147483648", &dump_every, INT32_MAX},
        {"--dump", "-2147483648", &dump_every, INT32_MIN},
        {"--frames", "1000", &frames_limit, 1000},
        {"--fuzz", "-7", &fuzz_seed, -7},
        {"--aspect", "6", &aspect_mode, 2},
        {"--aspect", "-1", &aspect_mode, 3},
        {"--aspect", "-4", &aspect_mode, 0},
        {"--aspect", "-2147483648", &aspect_mode, 0},
        {"--aspect", "99999999999", &aspect_mode, 3},
        {"--runahead", "9", &run_ahead_frames, 3},
        {"--runahead", "-2", &run_ahead_frames, 0},
        {"--runahead", "2", &run_ahead_frames, 2},
        {"--runahead", "99999999999", &run_ahead_frames, 3},
    };
    // The loop calls SetUp itself because gtest runs it only once per test. Expecting "" shows
    // that the value was taken as the option's own and not as the disc argument.
    for (const number_case& c : cases) {
        SetUp();
        EXPECT_EQ(parse({c.option, c.value}), "") << c.option << " " << c.value;
        EXPECT_EQ(*c.setting, c.expected) << c.option << " " << c.value;
    }
}

// --filter wraps modulo host_build.filter_count (6 in HD, 4 in standard). For example, 7 gives 1
// or 3, and -7 gives 5 or 1. The clamped 99999999999 is 2147483647, which gives 1 or 3. A value
// with no digits reads as 0.
TEST_F(OptionsTest, FilterTakesTheBuildsCountOfFilters) {
    struct filter_case {
        const char* value;
        i32 hd, standard;
    };
    const filter_case cases[] = {
        {"7", 1, 3}, {"5", 5, 1}, {"-1", 5, 3}, {"-7", 5, 1}, {"12", 0, 0}, {"99999999999", 1, 3}, {"x", 0, 0},
    };
    for (const filter_case& c : cases) {
        SetUp();
        parse({"--filter", c.value});
        EXPECT_EQ(filter_mode, host_build.hd ? c.hd : c.standard) << c.value;
        // The option counts as given even when its value does not read as a number.
        EXPECT_EQ(filter_from_cmdline, 1);
    }
}

TEST_F(OptionsTest, BuildsDifferInFilterDefaultAndSmooth) {
    EXPECT_EQ(host_build.filter_count, host_build.hd ? 6 : 4);
    EXPECT_EQ(filter_mode, host_build.hd ? 5 : 0);
    parse({"--smooth", "0"});
    EXPECT_EQ(smooth_from_cmdline, 1);
    EXPECT_EQ(smooth_on, host_build.hd ? 0 : 1);  // the standard build reads N and changes nothing
}

TEST_F(OptionsTest, SwitchesSetTheirSettings) {
    struct switch_case {
        const char* option;
        i32* setting;
        i32 expected;
    };
    const switch_case cases[] = {
        {"--headless", &headless, 1},          {"--trace", &log_level, 2},
        {"--trace3", &log_level, 3},           {"--fullscreen", &fullscreen_setting, 1},
        {"--gdi", &use_gpu, 0},                {"--choose-disc", &choose_disc, 1},
        {"--turbo", &turbo_option, 1},         {"--statetest", &state_test_mode, 1},
        {"--statehash", &state_test_mode, 2},  {"--interp", &use_interpreter, 1},
    };
    for (const switch_case& c : cases) {
        SetUp();
        EXPECT_EQ(parse({c.option}), "") << c.option;
        EXPECT_EQ(*c.setting, c.expected) << c.option;
    }
    // A later option overrides an earlier one: --windowed after --fullscreen leaves the setting at
    // 0.
    SetUp();
    parse({"--fullscreen", "--windowed"});
    EXPECT_EQ(fullscreen_setting, 0);
}

// Option names match only in full and with the same case. Uppercase, a prefix or a "=value" form
// is not an option, so it sets nothing and becomes the disc argument.
TEST_F(OptionsTest, NamesCompareWholeAndWithCase) {
    EXPECT_EQ(parse({"--HEADLESS"}), "--HEADLESS");
    EXPECT_EQ(headless, 0);
    EXPECT_EQ(parse({"--head"}), "--head");
    EXPECT_EQ(parse({"--headless=1"}), "--headless=1");
    EXPECT_EQ(headless, 0);
}

// A value option takes the next argument even when it looks like an option. Here "--headless" is
// read as --dump's number, which has no digits and so gives 0, and headless stays off. Likewise
// --aspect takes "game.cue", leaving no disc argument but marking aspect as given.
TEST_F(OptionsTest, AValueIsTheNextArgumentWhateverItLooksLike) {
    EXPECT_EQ(parse({"--dump", "--headless", "game.cue"}), "game.cue");
    EXPECT_EQ(headless, 0);
    EXPECT_EQ(dump_every, 0);
    EXPECT_EQ(parse({"--aspect", "game.cue"}), "");
    EXPECT_EQ(aspect_mode, 0);
    EXPECT_EQ(aspect_from_cmdline, 1);
}

// The last argument that is not an option or an option's value wins. The "10" after --frames is
// consumed as a value, so a.bin stays the disc argument.
TEST_F(OptionsTest, DiscArgumentIsTheLastArgumentThatIsNoOption) {
    EXPECT_EQ(parse({}), "");
    EXPECT_EQ(parse({"a.bin"}), "a.bin");
    EXPECT_EQ(parse({"a.bin", "b.cue"}), "b.cue");
    EXPECT_EQ(parse({"a.bin", "--headless", "--trace"}), "a.bin");
    EXPECT_EQ(parse({"a.bin", "--frames", "10", "--interp"}), "a.bin");
    EXPECT_EQ(frames_limit, 10);
}

TEST_F(OptionsTest, AValueOptionStandingLastIsIgnoredOrBecomesTheDiscArgument) {
    struct last_case {
        const char* option;
        bool becomes_disc;
    };
    const last_case cases[] = {
        {"--dump", true},    {"--frames", true}, {"--runahead", true}, {"--smooth", true},
        {"--fuzz", true},    {"--wav", true},    {"--script", true},   {"--aspect", false},
        {"--filter", false}, {"--size", false},  {"--gpushot", false},
    };
    for (const last_case& c : cases) {
        SetUp();
        EXPECT_EQ(parse({"game.cue", c.option}), c.becomes_disc ? c.option : "game.cue") << c.option;
        EXPECT_EQ(aspect_from_cmdline, 0) << c.option;
        EXPECT_EQ(filter_from_cmdline, 0) << c.option;
        EXPECT_EQ(runahead_from_cmdline, 0) << c.option;
        EXPECT_EQ(smooth_from_cmdline, 0) << c.option;
        EXPECT_EQ(run_ahead_frames, 1) << c.option;
    }
}

// --size reads a width, then only a lowercase 'x' directly after it, then a height. Number reading
// skips leading blanks, so " 800x 600" reads fully. A blank before the x, an uppercase X or a
// missing width stops the reading, and every part not yet read keeps its old value.
TEST_F(OptionsTest, SizeKeepsEveryPartThatDoesNotRead) {
    struct size_case {
        const char* value;
        i32 w, h;
    };
    const size_case cases[] = {
        {"640x480", 640, 480},   {"640", 640, 22},         {"640x", 640, 22},
        {"640X480", 640, 22},    {"x480", 11, 22},         {" 800x 600", 800, 600},
        {"800 x600", 800, 22},   {"99999999999x-5", INT32_MAX, -5},
    };
    for (const size_case& c : cases) {
        SetUp();
        // Non-zero starting values make a kept part distinguishable from a part that read as 0.
        window_size_w = 11;
        window_size_h = 22;
        parse({"--size", c.value});
        EXPECT_EQ(window_size_w, c.w) << c.value;
        EXPECT_EQ(window_size_h, c.h) << c.value;
    }
}

// The field must be followed directly by ':'. The path skips blanks and tabs, then runs up to the
// next blank. If the field does not read, neither part changes; if the path is empty, only the
// field changes.
TEST_F(OptionsTest, GpushotTakesAFieldAndAPathUpToTheFirstBlank) {
    struct shot_case {
        const char* value;
        i32 field;
        const char* path;
    };
    const shot_case cases[] = {
        {"600:shot.bmp", 600, "shot.bmp"},
        {"600:my shot.bmp", 600, "my"},
        {"600: \tshot.bmp", 600, "shot.bmp"},
        {"600", 600, "old"},
        {"600:", 600, "old"},
        {"600 :x", 600, "old"},
        {"abc:x", 7, "old"},
        {"99999999999:x", INT32_MAX, "x"},
        {"-3:x", -3, "x"},
    };
    for (const shot_case& c : cases) {
        SetUp();
        // These "old" values show which parts a malformed value left untouched.
        gpushot_field = 7;
        snprintf(gpushot_path, sizeof gpushot_path, "old");
        parse({"--gpushot", c.value});
        EXPECT_EQ(gpushot_field, c.field) << c.value;
        EXPECT_STREQ(gpushot_path, c.path) << c.value;
    }
    // A path longer than the setting holds is cut to its 599 characters.
    std::string long_path(700, 'p');
    parse({"--gpushot", "1:" + long_path});
    EXPECT_EQ(std::string(gpushot_path), long_path.substr(0, GPUSHOT_PATH_SIZE - 1));
}

// parse_display_option acts only on display options. --headless and --dump change nothing through
// it, even with a value, while --gdi turns the GPU off.
TEST_F(OptionsTest, DisplayOptionsIgnoreOtherTexts) {
    parse_display_option("--headless", nullptr);
    parse_display_option("--dump", "5");
    EXPECT_EQ(headless, 0);
    EXPECT_EQ(dump_every, 0);
    parse_display_option("--gdi", nullptr);
    EXPECT_EQ(use_gpu, 0);
}

// The file must exist as soon as parsing ends, before anything else runs. It is removed first so
// that a file left from an earlier run cannot make the test pass. The path is consumed as --wav's
// value, so game.cue stays the disc argument.
TEST_F(OptionsTest, WavFileIsCreatedWhileTheOptionsAreRead) {
    std::string path = ::testing::TempDir() + "options_test_capture.wav";
    remove(path.c_str());
    EXPECT_EQ(parse({"--wav", path, "game.cue"}), "game.cue");
    FILE* f = fopen(path.c_str(), "rb");
    EXPECT_NE(f, nullptr);
    if (f) fclose(f);
    remove(path.c_str());
}

}  // namespace
