// Interpolation on synthetic records: the lag of each field after a frame,
// rounding of the shifts (halves away from zero), the pairing of sprites by
// kind and key in drawing order, the ±64 limit, the frame interval limits,
// pixels shifted off the plane, the line offsets and the plane window.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "smooth/smooth.h"
#include "smooth/smooth_internal.h"
#include "tests/core/param_name.h"
#include "tests/smooth/smooth_test_support.h"
#include "video/video.h"

namespace {

constexpr i32 AT = 100 * TEST_STRIDE + 100;  // a pixel well inside the plane

class InterpolateTest : public ::testing::Test {
protected:
    void SetUp() override { smooth_test_reset(); }

    // Previous frame at field p, latest at field l, each with the sprites given;
    // the field callback then runs for field f.
    void frames(i32 p, const std::vector<test_sprite>& prev, i32 l, const std::vector<test_sprite>& latest) {
        make_frame(motion_prev, p, prev);
        make_frame(motion_latest, l, latest);
    }
    void field(u32 f) {
        field_counter = f;
        smooth_field_callback();
    }
    // Where the pixels of value v lie in the lent plane.
    std::vector<i32> where(u8 v) const {
        std::vector<i32> at;
        for (i32 i = 0; i < (i32)SMOOTH_PLANE_BYTES; i++)
            if (smooth_plane[i] == v) at.push_back(i);
        return at;
    }
};

test_sprite one_pixel(i32 kind, i32 key, i32 x, i32 y, u8 value, i32 offset = AT) {
    return {kind, key, x, y, {{offset, value}}};
}

struct lag_case {
    const char* name;
    i32 interval, d;
    bool lent;
    double lag;
};

class LagTest : public InterpolateTest, public ::testing::WithParamInterface<lag_case> {};

TEST_P(LagTest, EachFieldAfterAFrameLagsItsShare) {
    const lag_case& c = GetParam();
    frames(100, {one_pixel(0, 1, 0, 0, 9)}, 100 + c.interval, {one_pixel(0, 1, 0, 0, 9)});
    field((u32)(100 + c.interval + c.d));
    EXPECT_EQ(smooth_output_active, c.lent ? 1 : 0);
    EXPECT_EQ(plane_window_data, c.lent ? smooth_plane : nullptr);
    EXPECT_EQ(smooth_first_field, c.d == 0 ? 1 : 0);
    if (c.lent) {
        EXPECT_DOUBLE_EQ(smooth_lag, c.lag);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Intervals, LagTest,
    ::testing::Values(lag_case{"I 2 d 0", 2, 0, true, 0.5}, lag_case{"I 2 d 1", 2, 1, false, 0},
                      lag_case{"I 2 d 2", 2, 2, false, 0}, lag_case{"I 3 d 0", 3, 0, true, 2.0 / 3},
                      lag_case{"I 3 d 1", 3, 1, true, 1.0 / 3}, lag_case{"I 3 d 2", 3, 2, false, 0},
                      lag_case{"I 4 d 0", 4, 0, true, 0.75}, lag_case{"I 4 d 2", 4, 2, true, 0.25},
                      lag_case{"I 4 d 3", 4, 3, false, 0}, lag_case{"I 8 d 6", 8, 6, true, 0.125},
                      lag_case{"I 8 d 7", 8, 7, false, 0}, lag_case{"I 1 d 0", 1, 0, false, 0},
                      lag_case{"I 9 d 0", 9, 0, false, 0}, lag_case{"I 0 d 0", 0, 0, false, 0},
                      lag_case{"I -3 d 0", -3, 0, false, 0}, lag_case{"I 2 d -1", 2, -1, false, 0}),
    [](const auto& info) { return param_name(info.param.name); });

struct step_case {
    const char* name;
    i32 interval, d;
    i32 dx, dy;
    i64 shift;  // where the pixel lands, from its latest place
};

class StepTest : public InterpolateTest, public ::testing::WithParamInterface<step_case> {};

TEST_P(StepTest, SpritesAreDrawnBackAlongTheirStep) {
    const step_case& c = GetParam();
    frames(10, {one_pixel(0, 5, 200, 100, 9)}, 10 + c.interval, {one_pixel(0, 5, 200 + c.dx, 100 + c.dy, 9)});
    field((u32)(10 + c.interval + c.d));
    ASSERT_EQ(smooth_output_active, 1);
    EXPECT_EQ(where(9), (std::vector<i32>{(i32)(AT + c.shift)}));
}

INSTANTIATE_TEST_SUITE_P(
    Steps, StepTest,
    ::testing::Values(step_case{"still", 2, 0, 0, 0, 0},
                      // -1.5 rounds to -2, 1.5 to 2: halves away from zero
                      step_case{"3 right half way", 2, 0, 3, 0, -2}, step_case{"3 left half way", 2, 0, -3, 0, 2},
                      step_case{"3 down half way", 2, 0, 0, 3, -2 * TEST_STRIDE},
                      step_case{"3 up half way", 2, 0, 0, -3, 2 * TEST_STRIDE},
                      step_case{"1 right half way", 2, 0, 1, 0, -1}, step_case{"1 left half way", 2, 0, -1, 0, 1},
                      step_case{"6 right and down third", 3, 0, 6, 6, -4 - 4 * TEST_STRIDE},
                      step_case{"6 right two thirds", 3, 1, 6, 0, -2},
                      step_case{"64 right", 2, 0, 64, 0, -32}, step_case{"64 up", 2, 0, 0, -64, 32 * TEST_STRIDE},
                      step_case{"65 right", 2, 0, 65, 0, 0}, step_case{"65 left", 2, 0, -65, 0, 0},
                      step_case{"65 down with 10 right", 2, 0, 10, 65, 0},
                      step_case{"10 right with 65 up", 2, 0, 10, -65, 0}),
    [](const auto& info) { return param_name(info.param.name); });

// Partners: the first untaken sprite of the frame before with the same kind
// and key; a sprite without one is drawn where the latest frame has it.
TEST_F(InterpolateTest, SpritesPairByKindAndKeyInDrawingOrder) {
    frames(0,
           {one_pixel(1, 7, 0, 0, 1), one_pixel(0, 7, 10, 0, 2), one_pixel(0, 7, 20, 0, 3),
            one_pixel(0, 8, 30, 0, 4)},
           2,
           {
               one_pixel(0, 7, 14, 0, 21, AT),        // pairs with the first kind-0 key-7: step 4
               one_pixel(0, 7, 28, 0, 22, AT + 1000), // the second: step 8
               one_pixel(0, 7, 50, 0, 23, AT + 2000), // none left: not moved
               one_pixel(1, 7, 6, 0, 24, AT + 3000),  // the shadow of key 7: step 6
               one_pixel(1, 8, 40, 0, 25, AT + 4000), // no shadow of key 8: not moved
           });
    field(2);
    ASSERT_EQ(smooth_output_active, 1);
    EXPECT_EQ(where(21), (std::vector<i32>{AT - 2}));
    EXPECT_EQ(where(22), (std::vector<i32>{AT + 1000 - 4}));
    EXPECT_EQ(where(23), (std::vector<i32>{AT + 2000}));
    EXPECT_EQ(where(24), (std::vector<i32>{AT + 3000 - 3}));
    EXPECT_EQ(where(25), (std::vector<i32>{AT + 4000}));
}

// The latest background is the picture; sprites go on it in drawing order,
// later over earlier, and pixels shifted off the plane are dropped.
TEST_F(InterpolateTest, SpritesGoOverTheBackgroundAndOffThePlaneTheyDrop) {
    const i32 last = (i32)SMOOTH_PLANE_BYTES - 1;
    make_frame(motion_prev, 0, {one_pixel(0, 1, 0, 0, 1), one_pixel(0, 2, 0, 0, 2), one_pixel(0, 3, 0, 0, 3)});
    make_frame(motion_latest, 2,
               {
                   {0, 1, 4, 0, {{AT, 1}, {1, 1}}},  // 2 back: 1 - 2 lies before the plane
                   {0, 2, 0, 0, {{AT - 2, 2}}},      // not moving: over the first
                   {0, 3, 0, -8, {{3 * TEST_STRIDE, 3}, {last - 2, 3}}},  // 4 lines down: off the end
               });
    motion_records[motion_latest].background[0] = 0x77;
    field(2);
    ASSERT_EQ(smooth_output_active, 1);
    EXPECT_EQ(where(1), std::vector<i32>{});
    EXPECT_EQ(where(2), (std::vector<i32>{AT - 2}));
    EXPECT_EQ(where(3), (std::vector<i32>{7 * TEST_STRIDE}));
    EXPECT_EQ(smooth_plane[0], 0x77);
    EXPECT_EQ(smooth_plane[last], 0x11);
}

// Nothing is lent unless both frames are finished, interpolation is on, and
// the field does not lie before the latest frame (a state loaded without
// "MOTN" can leave the records ahead of the clock).
TEST_F(InterpolateTest, NothingIsLentWithoutTwoFramesBehindTheField) {
    struct gate {
        const char* name;
        bool prev_valid, latest_valid, on;
        u32 field;
        bool lent;
    };
    const gate gates[] = {
        {"both frames", true, true, true, 12, true},      {"previous invalid", false, true, true, 12, false},
        {"latest invalid", true, false, true, 12, false}, {"switched off", true, true, false, 12, false},
        {"field before latest", true, true, true, 11, false},
    };
    for (const gate& g : gates) {
        smooth_test_reset();
        frames(10, {one_pixel(0, 1, 0, 0, 9)}, 12, {one_pixel(0, 1, 2, 0, 9)});
        motion_records[motion_prev].valid = g.prev_valid;
        motion_records[motion_latest].valid = g.latest_valid;
        smooth_on = g.on;
        plane_window_data = smooth_plane;  // lent for the field before
        field(g.field);
        EXPECT_EQ(smooth_output_active, g.lent ? 1 : 0) << g.name;
        EXPECT_EQ(plane_window_data, g.lent ? smooth_plane : nullptr) << g.name;
    }
}

// Positions and strides from the game can be any 32-bit values: steps and
// shifts are taken in 64 bits, and a shift far off the plane drops the
// sprite's pixels.
TEST_F(InterpolateTest, ExtremePositionsAndStridesStayInsideThePlane) {
    make_frame(motion_prev, 0, {one_pixel(0, 1, INT32_MIN, 0, 1), one_pixel(0, 2, 0, INT32_MIN, 2),
                                one_pixel(0, 3, 0, 0, 3)});
    make_frame(motion_latest, 2,
               {one_pixel(0, 1, INT32_MAX, 0, 1, AT), one_pixel(0, 2, 0, INT32_MAX, 2, AT + 1),
                one_pixel(0, 3, 0, 2, 3, AT + 2)},
               INT32_MAX);
    field(2);
    ASSERT_EQ(smooth_output_active, 1);
    EXPECT_EQ(where(1), (std::vector<i32>{AT}));      // a jump: not moved
    EXPECT_EQ(where(2), (std::vector<i32>{AT + 1}));
    EXPECT_EQ(where(3), std::vector<i32>{});          // one line of 2^31 - 1 bytes back: off the plane
}

TEST_F(InterpolateTest, TheWindowCoversTheLatestFramesPlane) {
    make_frame(motion_prev, 0, {one_pixel(0, 1, 0, 0, 9)}, TEST_STRIDE, 0x123456);
    make_frame(motion_latest, 3, {one_pixel(0, 1, 0, 0, 9)}, TEST_STRIDE, 0x2A0000);
    field(3);
    ASSERT_EQ(smooth_output_active, 1);
    EXPECT_EQ(plane_window_data, smooth_plane);
    EXPECT_EQ(plane_window_start, 0x2A0000u);
    EXPECT_EQ(plane_window_end, 0x2A0000u + SMOOTH_PLANE_BYTES);
    field(5);  // the frame interval has passed: the game's own plane
    EXPECT_EQ(plane_window_data, nullptr);
    EXPECT_EQ(smooth_output_active, 0);
}

// Plane B's line addresses: recorded on the latest frame's first field, and
// on the interpolated fields moved back by the lag's share of their change.
TEST_F(InterpolateTest, LinesMoveBackByTheirShareOfTheChange) {
    frames(20, {one_pixel(0, 1, 0, 0, 9)}, 23, {one_pixel(0, 1, 0, 0, 9)});
    motion_record& prev = motion_records[motion_prev];
    struct line_case {
        i32 line;
        bool prev_set;
        u32 prev_address, address;
        i32 first, second;  // results on fields 23 (lag 2/3) and 24 (lag 1/3)
    };
    const line_case lines[] = {
        {0, true, 0x10000, 0x1000A, -7, -3},     // 10 bytes: -6.67 and -3.33
        {1, true, 0x10000, 0x0FFF1, 10, 5},      // -15 bytes
        {2, true, 0x10000, 0x10003, -2, -1},     // 3 bytes: -2, and -1 (-1.0)
        {3, true, 0x10000, 0x10040, -43, -21},   // 64 bytes
        {4, true, 0x10000, 0x10041, 0, 0},       // 65 bytes: a jump
        {5, false, 0x10000, 0x1000A, 0, 0},      // not reloaded in the frame before
        {239, true, 0xFFFFFFF0, 0x00000002, -12, -6},  // as i32 words, -16 to 2: 18 bytes
        {6, true, 0x80000000, 0x7FFFFFFF, 0, 0},       // the widest change there is: a jump
    };
    for (const line_case& c : lines) {
        prev.line_value[c.line] = (i32)c.prev_address;
        prev.line_set[c.line] = c.prev_set;
    }
    field(23);
    ASSERT_EQ(smooth_first_field, 1);
    for (const line_case& c : lines) EXPECT_EQ(smooth_line_callback(c.line, c.address), c.first) << c.line;
    const motion_record& latest = motion_records[motion_latest];
    EXPECT_EQ(latest.line_value[0], 0x1000A);
    EXPECT_EQ(latest.line_set[0], 1);
    EXPECT_EQ(latest.line_set[7], 0);
    field(24);
    ASSERT_EQ(smooth_first_field, 0);
    for (const line_case& c : lines) {
        // Not the first field: the address given is not recorded.
        EXPECT_EQ(smooth_line_callback(c.line, 0x900000), c.second) << c.line;
    }
    EXPECT_EQ(latest.line_value[0], 0x1000A);
    field(25);  // the game's own picture: no line moves
    for (const line_case& c : lines) EXPECT_EQ(smooth_line_callback(c.line, c.address), 0) << c.line;
    EXPECT_EQ(smooth_line_callback(-1, 0), 0);
    EXPECT_EQ(smooth_line_callback(240, 0), 0);
}

}  // namespace
