// The names of the aspect modes and filters in the build this test is
// linked with (HD: six filters, standard: four), the filter number the
// renderer takes, and the renderer of the Linux build, which has no GPU.
#include <gtest/gtest.h>

#include "host/host.h"
#include "render/render.h"
#include "render/render_layout.h"

namespace {

struct name_case {
    int number;
    const char* hd;
    const char* standard;
};

TEST(RenderNames, AspectModesModuloFour) {
    const struct {
        int mode;
        const char* name;
    } cases[] = {{0, "4:3 + blurred sides"}, {1, "4:3"},  {2, "stretch to fill"}, {3, "zoom to fill width"},
                 {4, "4:3 + blurred sides"}, {-1, "zoom to fill width"}};
    for (const auto& c : cases) EXPECT_STREQ(aspect_mode_name(c.mode), c.name) << c.mode;
}

TEST(RenderNames, FiltersOfThisBuild) {
    const name_case cases[] = {
        {0, "sharp", "sharp"},           {1, "smooth", "smooth"},           {2, "CRT", "CRT"},
        {3, "nearest", "nearest"},       {4, "Cartoon HD", "sharp"},        {5, "Cartoon HD+", "smooth"},
        {6, "sharp", "CRT"},             {7, "smooth", "nearest"},          {-1, "Cartoon HD+", "nearest"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(filter_name(c.number), host_build.hd ? c.hd : c.standard) << c.number;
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
