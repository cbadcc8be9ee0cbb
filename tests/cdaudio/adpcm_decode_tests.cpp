// The sound-group decoder on hand-built groups: the coding byte, where each
// unit's samples land, the prediction with its rounding and clamp, the
// ranges that shift sample bits away, and the history from group to group.
// These also cover the rules in which the decoder parts from ffmpeg's
// adpcm_xa (8-bit samples, ranges 13-15, parameter bits 6-7, coding fields
// of value 2 or 3), which the ffmpeg comparison therefore leaves out.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>

#include "tests/cdaudio/adpcm_test_support.h"
#include "tests/core/param_name.h"

namespace {

struct coding_case {
    const char* description;
    u8 coding;
    int samples;  // per channel and group
    bool stereo;
};
void PrintTo(const coding_case& c, std::ostream* os) { *os << c.description; }

// Each two-bit field counts only at value 1, and bits 6-7 not at all. (ffmpeg's
// CD-XA reader takes stereo from bit 0 alone and 18.9 kHz from bit 2
// alone, and its decoder reads every group as 4-bit.)
const coding_case CODINGS[] = {
    {"4-bit mono", 0x00, 224, false},
    {"4-bit stereo", 0x01, 112, true},
    {"channels field 2 is mono", 0x02, 224, false},
    {"channels field 3 is mono", 0x03, 224, false},
    {"4-bit stereo at 18.9 kHz", 0x05, 112, true},
    {"8-bit mono", 0x10, 112, false},
    {"8-bit stereo", 0x11, 56, true},
    {"8-bit stereo at 18.9 kHz", 0x15, 56, true},
    {"sample field 2 is 4-bit", 0x20, 224, false},
    {"sample field 3 is 4-bit", 0x31, 112, true},
    {"bits 6 and 7 unused", 0xC1, 112, true},
};

class AdpcmCoding : public testing::TestWithParam<coding_case> {};

INSTANTIATE_TEST_SUITE_P(Codings, AdpcmCoding, testing::ValuesIn(CODINGS),
                         [](const auto& info) { return param_name(info.param.description); });

bool eight_bit(u8 coding) { return ((coding >> 4) & 3) == 1; }

// Filter 0 and range 0 give nibble x 4,096 or byte x 256 whatever the
// history; every unit's samples are distinct, so the layout shows: stereo
// units 0, 2, 4, 6 on the left and 1, 3, 5, 7 on the right, 28 samples
// each in unit order; mono units in order on both sides.
TEST_P(AdpcmCoding, Filter0Range0LaysEveryUnitOutInOrder) {
    const coding_case& c = GetParam();
    bool eight = eight_bit(c.coding);
    int units = eight ? 4 : 8;
    test_group g;
    // A signed sample code per unit and row, different for every unit.
    auto code = [&](int u, int t) {
        return eight ? (int)(i8)(u * 37 + t * 11 - 128) : (((u * 3 + t) & 15) ^ 8) - 8;
    };
    for (int u = 0; u < units; u++)
        for (int t = 0; t < 28; t++) {
            if (eight) g.byte(u, t, code(u, t));
            else g.nibble(u, t, code(u, t));
        }
    i32 history[4] = {12345, -23456, 3000, -4000};
    i16 left[224], right[224];
    memset(left, 0x55, sizeof left);
    memset(right, 0x55, sizeof right);
    ASSERT_EQ(adpcm_decode_group(g.bytes, c.coding, history, left, right), c.samples);
    for (int u = 0; u < units; u++)
        for (int t = 0; t < 28; t++) {
            i32 want = code(u, t) * (eight ? 256 : 4096);
            if (c.stereo) {
                i16* side = (u & 1) ? right : left;
                EXPECT_EQ(side[28 * (u / 2) + t], want) << "unit " << u << " sample " << t;
            } else {
                EXPECT_EQ(left[28 * u + t], want) << "unit " << u << " sample " << t;
                EXPECT_EQ(right[28 * u + t], want) << "unit " << u << " sample " << t;
            }
        }
    // Nothing beyond the samples answered.
    if (c.samples < 224) {
        EXPECT_EQ((u16)left[c.samples], 0x5555);
        EXPECT_EQ((u16)right[c.samples], 0x5555);
    }
}

// The history after a group: its last two samples per channel, [0]/[2] on
// the left, [1]/[3] on the right; mono leaves [1] and [3] alone. A second
// group of filter 1 starts from it.
TEST_P(AdpcmCoding, HistoryRunsOnIntoTheNextGroup) {
    const coding_case& c = GetParam();
    bool eight = eight_bit(c.coding);
    int units = eight ? 4 : 8;
    test_group first, second;
    for (int u = 0; u < units; u++) {
        for (int t = 0; t < 28; t++) {
            if (eight) first.byte(u, t, (u * 5 + t * 7) - 100);
            else first.nibble(u, t, (u + t) % 16 - 8);
        }
        second.param(u, 1, 0);  // filter 1, all samples 0: x = (60 s1 + 32) >> 6
    }
    i32 history[4] = {0, 777, 0, 888};
    i16 left[224], right[224];
    int n = adpcm_decode_group(first.bytes, c.coding, history, left, right);
    if (c.stereo) {
        EXPECT_EQ(history[0], left[n - 1]);
        EXPECT_EQ(history[1], right[n - 1]);
        EXPECT_EQ(history[2], left[n - 2]);
        EXPECT_EQ(history[3], right[n - 2]);
    } else {
        EXPECT_EQ(history[0], left[n - 1]);
        EXPECT_EQ(history[2], left[n - 2]);
        EXPECT_EQ(history[1], 777);
        EXPECT_EQ(history[3], 888);
    }
    i32 l = history[0], r = history[1];
    adpcm_decode_group(second.bytes, c.coding, history, left, right);
    EXPECT_EQ(left[0], (60 * l + 32) >> 6);
    if (c.stereo) {
        EXPECT_EQ(right[0], (60 * r + 32) >> 6);
    }
}

// The first two samples of one unit from a preset history.
struct step_case {
    const char* description;
    u8 coding;
    int unit;  // 0, or 1 for the right channel in stereo
    u8 parameter;
    i32 s1, s2;    // the unit's channel history: last, before it
    int code0, code1;  // the unit's samples 0 and 1 (nibble or byte)
    i32 x0, x1;    // decoded, worked out by hand
};
void PrintTo(const step_case& c, std::ostream* os) { *os << c.description; }

const step_case STEPS[] = {
    // (60 x 1,000 + 32) >> 6 = 938; (60 x 938 + 32) >> 6 = 879
    {"filter 1 from a positive history", 0x00, 0, 0x10, 1000, 0, 0, 0, 938, 879},
    // (-60 + 32) >> 6 = -1: the shift rounds down, not toward zero
    {"filter 1 rounds down below zero", 0x00, 0, 0x10, -1, 0, 0, 0, -1, -1},
    // (98 x 1,000 - 55 x 2,000 + 32) >> 6 = -187; (98 x -187 - 55,000 + 32) >> 6 = -1,146
    {"filter 3 weighs both history samples", 0x00, 0, 0x30, 1000, 2000, 0, 0, -187, -1146},
    // 58,878 + 28,672 clamps; then (63 x 32,767 + 32) >> 6 = 32,255 + 28,672 clamps again
    {"filter 2 clamps at the top without wrapping", 0x00, 0, 0x20, 32767, 0, 7, 7, 32767, 32767},
    // -58,880 - 32,768 clamps; then (63 x -32,768 + 32) >> 6 = -32,256 - 32,768
    {"filter 2 clamps at the bottom without wrapping", 0x00, 0, 0x20, -32768, 0, -8, -8, -32768,
     -32768},
    // 25,600 >> 4 = 1,600 + (11,500 - 2,600 + 32) >> 6 = 139; then -1,600 + 3,044
    {"8-bit filter 2 range 4", 0x10, 0, 0x24, 100, 50, 100, -100, 1739, 1444},
    {"stereo right unit takes the right history", 0x01, 1, 0x10, 1000, 0, 0, 0, 938, 879},
    {"8-bit stereo right unit takes the right history", 0x11, 1, 0x10, 1000, 0, 0, 0, 938, 879},
    // Ranges 13-15 shift sample bits away: (7 << 12) >> 13 = 3, (-8 << 12) >> 13 = -4.
    // (ffmpeg takes every range above 12 as 12 and would give 7 and -8.)
    {"4-bit range 13", 0x00, 0, 0x0D, 0, 0, 7, -8, 3, -4},
    {"4-bit range 14", 0x00, 0, 0x0E, 0, 0, 7, -8, 1, -2},
    {"4-bit range 15", 0x00, 0, 0x0F, 0, 0, 7, -8, 0, -1},
    {"4-bit range 15 keeps the sign of -1", 0x00, 0, 0x0F, 0, 0, -1, 1, -1, 0},
    // (127 << 8) >> 13 = 3, (-128 << 8) >> 15 = -1
    {"8-bit range 13", 0x10, 0, 0x0D, 0, 0, 127, -128, 3, -4},
    {"8-bit range 15", 0x10, 0, 0x0F, 0, 0, 127, -128, 0, -1},
    {"8-bit range 8", 0x10, 0, 0x08, 0, 0, 127, -128, 127, -128},
    // The filter is bits 4-5; bits 6-7 do not count. (ffmpeg reads bits 4-7,
    // where 4 is a fifth filter, 122 and -60, and above 4 filter 0.)
    {"parameter bits 6 and 7 unused with filter 1", 0x00, 0, 0xD0, 1000, 0, 0, 0, 938, 879},
    {"parameter bit 6 alone is filter 0", 0x00, 0, 0x40, 1000, 2000, 0, 0, 0, 0},
    // A history beyond 16 bits (only a damaged saved state has one) counts
    // as its clamped value: (60 x 32,767 + 32) >> 6 = 30,719, then 28,799.
    {"history beyond 16 bits counts clamped", 0x00, 0, 0x10, 2147483647, -2147483647 - 1, 0, 0,
     30719, 28799},
    {"8-bit stereo history beyond 16 bits counts clamped", 0x11, 1, 0x10, 100000, 0, 0, 0, 30719,
     28799},
};

class AdpcmStep : public testing::TestWithParam<step_case> {};

INSTANTIATE_TEST_SUITE_P(Steps, AdpcmStep, testing::ValuesIn(STEPS),
                         [](const auto& info) { return param_name(info.param.description); });

TEST_P(AdpcmStep, DecodesTheWorkedValues) {
    const step_case& c = GetParam();
    bool stereo = (c.coding & 3) == 1;
    test_group g;
    g.bytes[4 + c.unit] = c.parameter;
    if (eight_bit(c.coding)) {
        g.byte(c.unit, 0, c.code0);
        g.byte(c.unit, 1, c.code1);
    } else {
        g.nibble(c.unit, 0, c.code0);
        g.nibble(c.unit, 1, c.code1);
    }
    int ch = stereo ? (c.unit & 1) : 0;
    i32 history[4] = {};
    history[ch] = c.s1;
    history[ch + 2] = c.s2;
    i16 left[224], right[224];
    adpcm_decode_group(g.bytes, c.coding, history, left, right);
    const i16* side = ch ? right : left;
    EXPECT_EQ(side[0], c.x0);
    EXPECT_EQ(side[1], c.x1);
}

}  // namespace
