// The graphics cursor: the blink phases by field count, the colour bits,
// where the pattern lands for each resolution (y counts half lines and the
// halving truncates toward zero), and the clipping at the frame's edges.
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "tests/core/param_name.h"
#include "tests/video/video_test_support.h"
#include "video/video.h"

namespace {

// drawn() and expect_exactly treat any pixel other than this value as written by the cursor, so it
// must differ from every colour the tests expect to see.
constexpr u32 MARK = 0x00123456;  // what the frame holds before the cursor
// Only bit 7 of each byte counts: 0x80808080 sets all four, and the colour table expects it to
// give 0xFFFFFF.
constexpr u32 WHITE = 0x80808080;  // colour word: intense, red, green, blue

using pixel_set = std::set<std::pair<i32, i32>>;  // (line, x)

// Each test starts from a frame full of MARK and a shown one-row white cursor whose pattern has
// only bit 15 set, so a single column is drawn unless a test changes the pattern, rows or
// resolution.
class CursorTest : public ::testing::Test {
protected:
    void SetUp() override {
        video_test_machine();
        for (i32 i = 0; i < VIDEO_PIXELS; i++) frame_buffer[i] = MARK;
        cursor.shown = 1;
        cursor.colour = WHITE;
        cursor.rows = 1;
        cursor.pattern[0] = 0x8000;
        cursor.x = 100;
        cursor.y = 100;
    }
    static u32 at(i32 line, i32 x) { return frame_buffer[line * VIDEO_WIDTH + x]; }
    // True as soon as any pixel differs from MARK; the blink cases only need to know whether
    // anything was drawn.
    static bool drawn() {
        for (i32 i = 0; i < VIDEO_PIXELS; i++)
            if (frame_buffer[i] != MARK) return true;
        return false;
    }
    // Every pixel of the frame: the colour where expected, the mark elsewhere.
    static void expect_exactly(const pixel_set& expected, u32 colour = 0xFFFFFF) {
        // Only the first five mismatches are reported, so a misplaced cursor gives five messages
        // rather than thousands, while the count still covers all of them.
        i32 wrong = 0;
        for (i32 line = 0; line < VIDEO_HEIGHT; line++)
            for (i32 x = 0; x < VIDEO_WIDTH; x++) {
                const u32 want = expected.count({line, x}) ? colour : MARK;
                if (at(line, x) != want && ++wrong <= 5)
                    ADD_FAILURE() << "line " << line << " x " << x << ": " << std::hex << at(line, x);
            }
        EXPECT_EQ(wrong, 0);
    }
};

// ---- blink ----

struct blink_case {
    const char* what;
    // The cases fit the high byte as the shown phase and bits 0-6 as the hidden phase, 12 fields
    // per unit, with bit 15 keeping the cursor shown; 0x0203 shows for 24 fields, hides for 36,
    // and so repeats every 60.
    u32 blink;
    u32 field;
    bool drawn;
};
void PrintTo(const blink_case& c, std::ostream* os) { *os << c.what; }

// A zero low byte shows the cursor in every field, even when the high byte is also zero; a zero
// high byte with a nonzero low byte hides it in every field.
const blink_case blink_cases[] = {
    {"no blink word", 0x0000, 1000, true},
    {"0101 shows in field 0", 0x0101, 0, true},
    {"0101 shows in field 11", 0x0101, 11, true},
    {"0101 hides in field 12", 0x0101, 12, false},
    {"0101 hides in field 23", 0x0101, 23, false},
    {"0101 shows again in field 24", 0x0101, 24, true},
    {"8101 keeps it through the dark phase", 0x8101, 12, true},
    {"off 0 never blinks", 0x0100, 12, true},
    {"on 0 always hides", 0x0001, 0, false},
    {"0203 shows in field 23", 0x0203, 23, true},
    {"0203 hides in field 24", 0x0203, 24, false},
    {"0203 hides in field 59", 0x0203, 59, false},
    {"0203 shows in field 60", 0x0203, 60, true},
    {"bit 7 is not part of off", 0x0181, 12, false},
    {"the count is unsigned: 2^32 - 1 mod 24 is 15", 0x0101, 0xFFFFFFFF, false},
};

class CursorBlink : public CursorTest, public ::testing::WithParamInterface<blink_case> {};

TEST_P(CursorBlink, Phase) {
    cursor.blink = GetParam().blink;
    field_counter = GetParam().field;
    video_draw_cursor();
    EXPECT_EQ(drawn(), GetParam().drawn);
}

INSTANTIATE_TEST_SUITE_P(Table, CursorBlink, ::testing::ValuesIn(blink_cases),
                         [](const ::testing::TestParamInfo<blink_case>& info) { return param_name(info.param.what); });

// With shown at 0 nothing is drawn, even though the blink, colour and pattern that SetUp leaves
// would draw a pixel.
TEST_F(CursorTest, NothingWhenNotShown) {
    cursor.shown = 0;
    video_draw_cursor();
    EXPECT_FALSE(drawn());
}

// ---- colour ----

struct colour_case {
    const char* what;
    u32 colour;
    u32 pixel;
};
void PrintTo(const colour_case& c, std::ostream* os) { *os << c.what; }

// Each of red, green and blue gives 0x7F when its bit 7 is set, the intensity byte's bit 7 adds
// 0x80 to each set channel, and no other bit counts, as 0x7F7F7F7F gives black.
const colour_case colour_cases[] = {
    {"intense white", 0x80808080, 0xFFFFFF},
    {"white at half intensity", 0x00808080, 0x7F7F7F},
    {"intense red", 0x80800000, 0xFF0000},
    {"intense green", 0x80008000, 0x00FF00},
    {"blue at half intensity", 0x00000080, 0x00007F},
    {"no colour bits: black", 0x7F7F7F7F, 0x000000},
};

class CursorColour : public CursorTest, public ::testing::WithParamInterface<colour_case> {};

TEST_P(CursorColour, Pixel) {
    cursor.colour = GetParam().colour;
    video_draw_cursor();
    EXPECT_EQ(at(50, 100), GetParam().pixel);
}

INSTANTIATE_TEST_SUITE_P(Table, CursorColour, ::testing::ValuesIn(colour_cases),
                         [](const ::testing::TestParamInfo<colour_case>& info) { return param_name(info.param.what); });

// ---- where the pattern lands ----

struct shape_case {
    const char* what;
    u32 resolution;
    // The half line of row 0 after hotspot and origin; the Pixels test sets cursor.y so that y0
    // comes out as this value.
    i32 y0;
    std::vector<u16> rows;
    pixel_set pixels;  // for x0 = 106
};
void PrintTo(const shape_case& c, std::ostream* os) { *os << c.what; }

const shape_case shape_cases[] = {
    {"resolution 0: pixels two wide, rows on every line", 0, 46, {0x8001, 0x4000},
     {{23, 106}, {23, 107}, {23, 136}, {23, 137}, {24, 108}, {24, 109}}},
    {"resolution 1: pixels one wide, rows on every line", 1, 46, {0x8001, 0x4000}, {{23, 106}, {23, 121}, {24, 107}}},
    {"resolution 2: two rows to a line", 2, 46, {0x8001, 0x4000, 0x2000},
     {{23, 106}, {23, 121}, {23, 107}, {24, 108}}},
    {"resolution 3 as resolution 1", 3, 46, {0x8001, 0x4000}, {{23, 106}, {23, 121}, {24, 107}}},
    {"y0 -1: the first two rows on line 0", 0, -1, {0x8000, 0x4000, 0x2000},
     {{0, 106}, {0, 107}, {0, 108}, {0, 109}, {1, 110}, {1, 111}}},
    {"y0 -3: the first row above the frame", 1, -3, {0x8000, 0x4000}, {{0, 107}}},
    {"resolution 2, y0 -1: rows 0 to 2 on line 0", 2, -1, {0x8000, 0x4000, 0x2000, 0x1000},
     {{0, 106}, {0, 107}, {0, 108}, {1, 109}}},
    {"no rows", 0, 46, {}, {}},
};

class CursorShape : public CursorTest, public ::testing::WithParamInterface<shape_case> {};

TEST_P(CursorShape, Pixels) {
    const shape_case& c = GetParam();
    // x0 = x - hotspot x + origin x, y0 likewise.
    cursor.x = 100;
    // 100 - 4 + 10 gives x0 106, and (y0 + 5) - 7 + 2 gives y0 back.
    cursor.hotspot_x = 4;
    cursor.origin_x = 10;
    cursor.y = c.y0 + 5;
    cursor.hotspot_y = 7;
    cursor.origin_y = 2;
    cursor.resolution = c.resolution;
    cursor.rows = (i32)c.rows.size();
    for (size_t i = 0; i < c.rows.size(); i++) cursor.pattern[i] = c.rows[i];
    video_draw_cursor();
    expect_exactly(c.pixels);
}

INSTANTIATE_TEST_SUITE_P(Table, CursorShape, ::testing::ValuesIn(shape_cases),
                         [](const ::testing::TestParamInfo<shape_case>& info) { return param_name(info.param.what); });

// ---- clipping ----

TEST_F(CursorTest, RowsBelowLine239AreCut) {
    cursor.resolution = 1;
    cursor.x = 0;
    cursor.y = 476;  // lines 238, 239, then 240 and 241
    cursor.rows = 4;
    for (i32 i = 0; i < 4; i++) cursor.pattern[i] = 0x8000;
    video_draw_cursor();
    expect_exactly({{238, 0}, {239, 0}});
}

TEST_F(CursorTest, ColumnsBeyond767AreCut) {
    // Resolution 0 makes the 16 set bits 32 pixels wide, 760 to 791, and only the eight up to 767
    // are drawn.
    cursor.resolution = 0;
    cursor.x = 760;
    cursor.y = 20;
    cursor.pattern[0] = 0xFFFF;
    video_draw_cursor();
    pixel_set expected;
    for (i32 x = 760; x < 768; x++) expected.insert({10, x});
    expect_exactly(expected);
}

TEST_F(CursorTest, ColumnsLeftOf0AreCut) {
    cursor.resolution = 1;
    cursor.x = 0;
    // x0 is 0 - 3 = -3, so the 16 one-wide pixels span -3 to 12; the three left of 0 are dropped,
    // leaving 13.
    cursor.hotspot_x = 3;
    cursor.y = 20;
    cursor.pattern[0] = 0xFFFF;
    video_draw_cursor();
    pixel_set expected;
    for (i32 x = 0; x < 13; x++) expected.insert({10, x});
    expect_exactly(expected);
}

TEST_F(CursorTest, AtMost32Rows) {
    cursor.resolution = 1;
    cursor.x = 0;
    cursor.y = 0;
    cursor.rows = 40;
    for (auto& p : cursor.pattern) p = 0x8000;
    video_draw_cursor();
    pixel_set expected;
    for (i32 line = 0; line < 32; line++) expected.insert({line, 0});
    expect_exactly(expected);
}

// Clear bits leave the frame alone; the cursor goes over the frame as it is.
TEST_F(CursorTest, ClearBitsLeaveTheFrame) {
    cursor.resolution = 1;
    cursor.x = 10;
    cursor.y = 10;
    // 0xA000 sets bits 15 and 13, which land at x 10 and x 12, while x 11 keeps MARK.
    cursor.pattern[0] = 0xA000;
    video_draw_cursor();
    expect_exactly({{5, 10}, {5, 12}});
}

}  // namespace
