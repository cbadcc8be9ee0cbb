// The GDI fallback's picture: the largest 4:3 rectangle of the client area,
// centred, with the bars it leaves.
#include <gtest/gtest.h>

#include "host/present.h"
#include "tests/core/param_name.h"

namespace {

// One parametrized case: a client width and height and the rectangle letterbox_4_3 should return
// for them, as x, y, width and height.
struct letterbox_case {
    const char* what;
    int w, h;
    letterbox_rect expected;
};
// gtest prints a failing parameter through this, so a failure shows the case's description rather
// than the bytes of the struct.
void PrintTo(const letterbox_case& c, std::ostream* os) { *os << c.what; }

// Worked numbers: for 1000x600 the frame is 600 x 4/3 = 800 wide, and the 200 left over splits
// into bars of 100. For 1920x1081 the width is 1441.33, truncated to 1441, and (1920 - 1441) / 2 =
// 239.5 becomes a bar of 239. In the 801-wide case the spare column goes to the frame.
const letterbox_case letterbox_cases[] = {
    {"wide window bars left and right", 1000, 600, {100, 0, 800, 600}},
    {"tall window bars above and below", 800, 800, {0, 100, 800, 600}},
    {"801 wide fills the window", 801, 600, {0, 0, 801, 600}},
    {"802 wide leaves bars of 1", 802, 600, {1, 0, 800, 600}},
    {"exact 4 by 3", 1024, 768, {0, 0, 1024, 768}},
    {"odd height truncates", 1920, 1081, {239, 0, 1441, 1081}},
    {"empty client", 0, 0, {0, 0, 0, 0}},
};

class LetterboxTest : public ::testing::TestWithParam<letterbox_case> {};

// Each field is compared on its own, so a failure names the coordinate that differs.
TEST_P(LetterboxTest, PlacesTheFrame) {
    const letterbox_case& c = GetParam();
    letterbox_rect r = letterbox_4_3(c.w, c.h);
    EXPECT_EQ(r.x, c.expected.x);
    EXPECT_EQ(r.y, c.expected.y);
    EXPECT_EQ(r.width, c.expected.width);
    EXPECT_EQ(r.height, c.expected.height);
}
INSTANTIATE_TEST_SUITE_P(Letterbox, LetterboxTest, ::testing::ValuesIn(letterbox_cases),
                         [](const auto& info) { return param_name(info.param.what); });

}  // namespace
