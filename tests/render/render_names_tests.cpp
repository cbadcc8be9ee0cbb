// The names the player sees in the window title for the aspect mode and the
// picture filter, in the build this test is linked with (HD: six filters,
// standard: four), for every value of the settings and as the hotkeys step
// them; the filter number the renderer takes; and the renderer of the Linux
// build, which has no GPU.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/core.h"
#include "host/host.h"
#include "host/window.h"
#include "render/render.h"
#include "render/render_layout.h"
#include "tests/core/param_name.h"

namespace {

namespace fs = std::filesystem;

// The title's names as the player reads them, by aspect mode and by filter.
const char* const ASPECT_NAMES[] = {"4:3 + blurred sides", "4:3", "stretch to fill", "zoom to fill width"};
const char* const FILTER_NAMES[] = {"sharp", "smooth", "CRT", "nearest", "Cartoon HD", "Cartoon HD+"};

// A window drawn by the renderer, whose title names both settings, with a
// saves folder of its own for the settings file the hotkeys rewrite.
class TitleTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("render_names_" + std::string(host_build.hd ? "hd_" : "std_") +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        snprintf(saves_dir, sizeof saves_dir, "%s", folder.string().c_str());
        headless = 0;
        aspect_from_cmdline = 0;
        filter_from_cmdline = 0;
        aspect_mode = 0;
        filter_mode = 0;
        gpu_active = 1;
    }
    void TearDown() override {
        gpu_active = 0;
        fs::remove_all(folder);
    }
    std::string title() {
        char text[256];
        window_title_text(text, sizeof text);
        return text;
    }
    static std::string names(const char* aspect, const char* filter) {
        return std::string("[") + aspect + ", " + filter + "]";
    }

    fs::path folder;
};

struct aspect_case {
    const char* what;
    i32 setting;
    const char* name;
};
void PrintTo(const aspect_case& c, std::ostream* os) { *os << c.what; }

const aspect_case aspect_cases[] = {
    {"aspect 0", 0, "4:3 + blurred sides"},
    {"aspect 1", 1, "4:3"},
    {"aspect 2", 2, "stretch to fill"},
    {"aspect 3", 3, "zoom to fill width"},
    {"aspect 4 is mode 0", 4, "4:3 + blurred sides"},
    {"aspect 6 is mode 2", 6, "stretch to fill"},
    {"aspect -1 is mode 3", -1, "zoom to fill width"},
};

class AspectTitleTest : public TitleTest, public ::testing::WithParamInterface<aspect_case> {};

TEST_P(AspectTitleTest, NamesTheAspectMode) {
    aspect_mode = GetParam().setting;
    EXPECT_NE(title().find(names(GetParam().name, "sharp")), std::string::npos) << title();
}
INSTANTIATE_TEST_SUITE_P(Aspects, AspectTitleTest, ::testing::ValuesIn(aspect_cases),
                         [](const auto& info) { return param_name(info.param.what); });

struct filter_case {
    const char* what;
    i32 setting;
    const char* hd;
    const char* standard;  // the standard build takes the filter modulo 4
};
void PrintTo(const filter_case& c, std::ostream* os) { *os << c.what; }

const filter_case filter_cases[] = {
    {"filter 0", 0, "sharp", "sharp"},
    {"filter 1", 1, "smooth", "smooth"},
    {"filter 2", 2, "CRT", "CRT"},
    {"filter 3", 3, "nearest", "nearest"},
    {"filter 4", 4, "Cartoon HD", "sharp"},
    {"filter 5", 5, "Cartoon HD+", "smooth"},
    {"filter 6", 6, "sharp", "CRT"},
    {"filter 7", 7, "smooth", "nearest"},
    {"filter 9", 9, "nearest", "smooth"},
    {"filter -1 is the build's last", -1, "Cartoon HD+", "nearest"},
};

class FilterTitleTest : public TitleTest, public ::testing::WithParamInterface<filter_case> {};

TEST_P(FilterTitleTest, NamesTheFilter) {
    aspect_mode = 1;
    filter_mode = GetParam().setting;
    const char* name = host_build.hd ? GetParam().hd : GetParam().standard;
    EXPECT_NE(title().find(names("4:3", name)), std::string::npos) << title();
}
INSTANTIATE_TEST_SUITE_P(Filters, FilterTitleTest, ::testing::ValuesIn(filter_cases),
                         [](const auto& info) { return param_name(info.param.what); });

// F9 and F10 walk the title through every name of the build and back to
// the first.
TEST_F(TitleTest, TheHotkeysShowEveryNameInTurn) {
    std::vector<std::string> seen;
    for (int i = 0; i < 4; i++) {
        window_key_pressed(VK_CODE_F9, false, false);
        seen.push_back(title());
    }
    for (int i = 0; i < host_build.filter_count; i++) {
        window_key_pressed(VK_CODE_F10, false, false);
        seen.push_back(title());
    }
    std::vector<std::string> expected;
    for (int i = 1; i <= 4; i++) expected.push_back(names(ASPECT_NAMES[i % 4], "sharp"));
    for (int i = 1; i <= host_build.filter_count; i++)
        expected.push_back(names("4:3 + blurred sides", FILTER_NAMES[i % host_build.filter_count]));
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t i = 0; i < seen.size(); i++)
        EXPECT_NE(seen[i].find(expected[i]), std::string::npos) << "press " << i + 1 << ": " << seen[i];
}

TEST(RenderNames, TheFilterTheRendererDraws) {
    const struct {
        int filter, hd, standard;
    } cases[] = {{0, 0, 0}, {3, 3, 3}, {4, 4, 0}, {5, 5, 1}, {7, 1, 3}, {-1, 5, 3}, {-6, 0, 2}};
    for (const auto& c : cases) EXPECT_EQ(render_filter_of(c.filter), host_build.hd ? c.hd : c.standard) << c.filter;
}

#ifndef _WIN32
TEST(RenderNoGpu, NothingStartsOrPresents) {
    EXPECT_EQ(render_init(nullptr), -1);
    const u32 frame[4] = {};
    EXPECT_EQ(render_present_frame(frame, 2, 2), -1);
    EXPECT_EQ(render_request_screenshot("shot.bmp"), -1);
}
#endif

}  // namespace
