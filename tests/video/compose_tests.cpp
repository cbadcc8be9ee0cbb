// The line compositor: backdrop colours, the sixteen transparency codes,
// the key and its mask, weights and their truncation, mixing and plane
// order, region entries in one set of eight or two sets of four, mosaic,
// the FMV plane when no video path is open, and a sweep of random lines
// against a pixel-by-pixel model of the rules.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/core/param_name.h"
#include "tests/video/video_test_support.h"
#include "video/video.h"

namespace {

// Backdrop 0xF is 235 in each channel, and (235 - 16) * 255 / 219 = 255, so a pixel showing only
// that backdrop is white.
constexpr u32 WHITE_OUT = 0xFFFFFF;
// Set in tcr, this bit turns mixing off so that plane order picks one plane per pixel. Plane A's
// code sits in tcr bits 0-3 and plane B's in bits 8-11.
constexpr u32 TCR_NO_MIX = 1u << 23;
// Splits the eight region entries into sets 0-3 and 4-7, each scanned on its own and each writing
// its own flag.
constexpr u32 ICM_TWO_SETS = 1u << 19;
constexpr u32 ICM_FMV = 1u << 18;

// Studio value to the frame's full range, channel by channel.
u32 full_range(u32 studio) {
    // Each channel is converted with truncating division and then clamped: 128 gives 112 * 255 /
    // 219 = 130, and 16 or less gives 0.
    u32 out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        i32 v = (i32)((studio >> shift) & 0xFF);
        v = (v - 16) * 255 / 219;
        out |= (u32)(v < 0 ? 0 : v > 255 ? 255 : v) << shift;
    }
    return out;
}

// A region entry: operation, weight value, x position, flag bit.
u32 entry(u32 op, u32 weight, u32 x, u32 flag = 0) { return op << 20 | flag << 16 | weight << 10 | x; }

class ComposeTest : public ::testing::Test {
protected:
    void SetUp() override { video_test_machine(); }
    // A plane shown with one colour all along the line.
    static void show(i32 p, u32 pixel) {
        // Coding 1 with every T bit clear, so only the key, the region flags or the code can make
        // the plane transparent.
        plane_lines[p].coding = 1;
        for (i32 x = 0; x < VIDEO_WIDTH; x++) plane_lines[p].pixels[x] = pixel;
        memset(plane_lines[p].tbits, 0, VIDEO_WIDTH);
    }
    static void off(i32 p) { plane_lines[p].coding = 0; }
    static void codes(u32 a, u32 b, bool mix = true) { video_chip.tcr = a | b << 8 | (mix ? 0 : TCR_NO_MIX); }
    static const u32* compose() {
        // Row 7 is first filled with 0xDEADBEEF so that any pixel the compositor leaves unwritten
        // fails the checks. The returned pointer must be that row of frame_buffer.
        u32* row = frame_buffer + 7 * VIDEO_WIDTH;
        for (i32 x = 0; x < VIDEO_WIDTH; x++) row[x] = 0xDEADBEEF;
        EXPECT_EQ(video_compose_line(7), row);
        return row;
    }
};

// ---- backdrop ----

struct backdrop_case {
    const char* what;
    u32 backdrop;
    u32 out;
};
void PrintTo(const backdrop_case& c, std::ostream* os) { *os << c.what; }

// Bit 3 of the backdrop picks level 235 or 126, and bits 2, 1 and 0 put that level in red, green
// and blue, with 16 elsewhere. 126 maps to 110 * 255 / 219 = 128.
const backdrop_case backdrop_cases[] = {
    {"0 is black", 0x0, 0x000000},
    {"F is white", 0xF, 0xFFFFFF},
    {"8 is black too", 0x8, 0x000000},
    {"C is full red", 0xC, 0xFF0000},
    {"4 is red at 126, out 128", 0x4, 0x800000},
    {"7 is grey 126 in all channels", 0x7, 0x808080},
    {"A is full green", 0xA, 0x00FF00},
    {"1 is blue at 126", 0x1, 0x000080},
};

class ComposeBackdrop : public ComposeTest, public ::testing::WithParamInterface<backdrop_case> {};

// Both planes off: coding 0 is transparent whatever the codes say.
TEST_P(ComposeBackdrop, ShowsWhereBothPlanesAreOff) {
    off(0);
    off(1);
    for (i32 x = 0; x < VIDEO_WIDTH; x++) plane_lines[0].pixels[x] = plane_lines[1].pixels[x] = 0x808080;
    // Code 7 never makes a plane transparent, yet coding 0 still does, whether mixed or not.
    for (u32 tcr : {0x0707u, 0x0707u | TCR_NO_MIX}) {
        video_chip.tcr = tcr;
        video_chip.backdrop = GetParam().backdrop;
        const u32* row = compose();
        for (i32 x = 0; x < VIDEO_WIDTH; x++) ASSERT_EQ(row[x], GetParam().out) << "x " << x;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ComposeBackdrop, ::testing::ValuesIn(backdrop_cases),
                         [](const ::testing::TestParamInfo<backdrop_case>& info) {
                             return param_name(info.param.what);
                         });

TEST_F(ComposeTest, FmvPlaneWithoutAVideoPathLeavesTheBackdrop) {
    off(0);
    // Plane A is off and plane B is keyed away, so only the backdrop can show, and the FMV bit
    // must not change that.
    show(1, 0x808080);
    codes(0, 1);
    video_chip.plane[1].key = 0x808080;  // plane B transparent everywhere
    video_chip.icm = ICM_FMV;
    video_chip.backdrop = 0xC;
    const u32* row = compose();
    EXPECT_EQ(row[0], 0xFF0000u);
    EXPECT_EQ(row[767], 0xFF0000u);
}

// ---- transparency codes ----

struct transparency_case {
    const char* what;
    u32 code;
    bool key, t, rf0, rf1;
    bool transparent;
};
void PrintTo(const transparency_case& c, std::ostream* os) { *os << c.what; }

// Inputs a code does not read are set so they would point the other way, showing they play no
// part. For example, code 1 stays opaque with T, RF0 and RF1 all set.
const transparency_case transparency_cases[] = {
    {"0 always", 0, false, false, false, false, true},
    {"1 K", 1, true, false, false, false, true},
    {"1 not K", 1, false, true, true, true, false},
    {"2 T set", 2, false, true, false, false, true},
    {"2 T clear", 2, true, false, true, true, false},
    {"3 RF0", 3, false, false, true, false, true},
    {"3 only RF1", 3, true, true, false, true, false},
    {"4 RF1", 4, false, false, false, true, true},
    {"4 only RF0", 4, true, true, true, false, false},
    {"5 RF0 without K", 5, false, false, true, false, true},
    {"5 K without RF0", 5, true, false, false, false, true},
    {"5 neither, RF1 set", 5, false, true, false, true, false},
    {"6 RF1 without K", 6, false, false, false, true, true},
    {"6 K without RF1", 6, true, false, false, false, true},
    {"6 neither, RF0 set", 6, false, true, true, false, false},
    {"7 never", 7, true, true, true, true, false},
    {"8 never", 8, true, true, true, true, false},
    {"9 not K", 9, false, false, false, false, true},
    {"9 K", 9, true, true, true, true, false},
    {"10 T clear", 10, false, false, false, false, true},
    {"10 T set", 10, false, true, false, false, false},
    {"11 RF0 clear", 11, false, false, false, true, true},
    {"11 RF0 set", 11, false, false, true, false, false},
    {"12 RF1 clear", 12, false, false, true, false, true},
    {"12 RF1 set", 12, false, false, false, true, false},
    {"13 RF0 clear, whatever the key", 13, true, false, false, true, true},
    {"13 RF0 set, key matching", 13, true, false, true, false, false},
    {"13 RF0 set, key not matching", 13, false, false, true, false, true},
    {"14 RF1 clear, whatever the key", 14, true, false, true, false, true},
    {"14 RF1 set, key matching", 14, true, false, false, true, false},
    {"14 RF1 set, key not matching", 14, false, false, false, true, true},
    {"15 never", 15, false, false, false, false, false},
};

class ComposeTransparency : public ComposeTest, public ::testing::WithParamInterface<transparency_case> {};

// Each plane in turn, alone and mixed over the white backdrop, its key,
// T bits and the region flags (set by entries at x 0) as the case says.
TEST_P(ComposeTransparency, ByCode) {
    const transparency_case& c = GetParam();
    constexpr u32 PIXEL = 0x808080;
    for (i32 p = 0; p < 2; p++) {
        SetUp();
        show(p, PIXEL);
        off(1 - p);
        // T bits are the case's 0 or 1 at every pixel. A key of 0x000000 differs from the pixel in
        // bits that count, so c.key alone decides the match.
        memset(plane_lines[p].tbits, c.t, VIDEO_WIDTH);
        video_chip.plane[p].key = c.key ? PIXEL : 0x000000;
        video_chip.plane[1 - p].key = c.key ? 0x000000 : PIXEL;  // the other plane's key plays no part
        // The other plane gets the complementary code but is off, so coding 0 hides it whatever
        // that code is.
        video_chip.tcr = c.code << (8 * p) | (15 - c.code) << (8 * (1 - p));
        // Both flag entries act at x 0. Op 8 plus the case bit writes that bit as the flag value,
        // and with one set, bit 16 picks RF0 or RF1.
        video_chip.region[0] = entry(8 | c.rf0, 0, 0, 0);
        video_chip.region[1] = entry(8 | c.rf1, 0, 0, 1);
        video_chip.backdrop = 0xF;
        const u32* row = compose();
        const u32 expected = c.transparent ? WHITE_OUT : 0x828282;  // 128 -> 130
        EXPECT_EQ(row[0], expected) << "plane " << p;
        EXPECT_EQ(row[383], expected) << "plane " << p;
        EXPECT_EQ(row[767], expected) << "plane " << p;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ComposeTransparency, ::testing::ValuesIn(transparency_cases),
                         [](const ::testing::TestParamInfo<transparency_case>& info) {
                             return param_name(info.param.what);
                         });

struct key_case {
    const char* what;
    u32 pixel, key, mask;
    bool matches;
};
void PrintTo(const key_case& c, std::ostream* os) { *os << c.what; }

// The key ignores the mask bits and the two low bits of each byte.
const key_case key_cases[] = {
    {"the same colour", 0x808080, 0x808080, 0, true},
    {"the two lowest bits of each byte never count", 0x808080, 0x838383, 0, true},
    {"bit 2 of red counts", 0x808080, 0x848080, 0, false},
    {"bit 2 of blue counts", 0x808080, 0x808084, 0, false},
    {"a bit in the mask is ignored", 0x808080, 0x848080, 0x040000, true},
    {"a whole masked channel is ignored", 0x80FF80, 0x800080, 0x00FF00, true},
    {"a mask on another bit does not help", 0x808080, 0x848080, 0x000004, false},
};

class ComposeKey : public ComposeTest, public ::testing::WithParamInterface<key_case> {};

TEST_P(ComposeKey, Test) {
    const key_case& c = GetParam();
    show(0, c.pixel);
    off(1);
    // Code 1 on plane A makes it transparent only where the key matches, leaving the white
    // backdrop.
    codes(1, 0);
    video_chip.plane[0].key = c.key;
    video_chip.plane[0].mask = c.mask;
    video_chip.backdrop = 0xF;
    const u32* row = compose();
    if (c.matches)
        EXPECT_EQ(row[100], WHITE_OUT);
    else
        EXPECT_EQ(row[100], full_range(c.pixel));
}

INSTANTIATE_TEST_SUITE_P(Table, ComposeKey, ::testing::ValuesIn(key_cases),
                         [](const ::testing::TestParamInfo<key_case>& info) { return param_name(info.param.what); });

// Unsupported codings decode to pixel 0, which is still keyed.
TEST_F(ComposeTest, ABlackLineOfAnUnsupportedCodingIsKeyed) {
    show(0, 0);
    plane_lines[0].coding = 2;
    off(1);
    // Under code 1 the black line of coding 2 is keyed away to the white backdrop, so the key it
    // meets matches pixel 0. Code 7 then shows the same line as black.
    codes(1, 0);
    video_chip.backdrop = 0xF;
    EXPECT_EQ(compose()[0], WHITE_OUT);
    codes(7, 0);
    EXPECT_EQ(compose()[0], 0u);
}

// ---- weights and mixing ----

struct mix_case {
    const char* what;
    bool mix;
    u32 por;
    bool a_transparent, b_transparent;
    u32 a, wa, b, wb;
    u32 backdrop;
    u32 out;
};
void PrintTo(const mix_case& c, std::ostream* os) { *os << c.what; }

// 100 at full weight is 84 above 16, out 84 * 255 / 219 = 97 (0x61); the 16 in the other channels
// maps to 0.
constexpr u32 RED100 = 0x641010, GREEN100 = 0x106410;  // 100 -> 97
// A weighted channel is w * (c - 16) / 63 + 16, truncating. Mixed output adds the two weighted
// values and takes away 16, with a transparent plane counting as 16. For example, 0x001010 mixed
// with RED100 gives red 0 + 100 - 16 = 84, out 79 (0x4F), and 0xC86410 at weight 63 gives 214, 97,
// 0.
const mix_case mix_cases[] = {
    {"weight 63 keeps the colour", true, 0, false, true, 0xC86410, 63, 0, 63, 0, 0xD66100},
    {"weight 0 gives 16, black", true, 0, false, true, 0xEBEBEB, 0, 0, 63, 0xF, 0x000000},
    {"weight 32 of 235 is 111 above 16, out 129", true, 0, false, true, 0xEBEBEB, 32, 0, 63, 0, 0x818181},
    {"weight 1 of 79 is 1 above 16, of 78 is 0", true, 0, false, true, 0x4F4E10, 1, 0, 63, 0, 0x010000},
    {"weight 62 of 79 is 62 above 16, out 72", true, 0, false, true, 0x4F4F4F, 62, 0, 63, 0, 0x484848},
    {"plane B weighs with its own weight", true, 0, true, false, 0, 63, 0xEBEBEB, 32, 0, 0x818181},
    {"mixed: both planes add above 16", true, 0, false, false, RED100, 63, GREEN100, 63, 0xF, 0x616100},
    {"mixed: a transparent plane counts as 16", true, 0, true, false, RED100, 63, GREEN100, 63, 0xF, 0x006100},
    {"mixed: plane B transparent", true, 0, false, true, RED100, 63, GREEN100, 63, 0xF, 0x610000},
    {"mixed: both transparent show the backdrop", true, 0, true, true, RED100, 63, GREEN100, 63, 0xC, 0xFF0000},
    {"mixed: white over white saturates", true, 0, false, false, 0xEBEBEB, 63, 0xEBEBEB, 63, 0, 0xFFFFFF},
    // 32 x -16 / 63 = -8.1 truncates to -8: 8 + 235 - 16 = 227, out 245
    // (rounding down would give 226, out 244).
    {"mixed: a weighted channel below 16 truncates toward zero", true, 0, false, false, 0x000000, 32, 0xEBEBEB, 63,
     0, 0xF5F5F5},
    {"mixed: a channel below 16 at full weight subtracts", true, 0, false, false, 0x001010, 63, RED100, 63, 0,
     0x4F0000},
    {"plane order 0: A in front", false, 0, false, false, RED100, 63, GREEN100, 63, 0xF, 0x610000},
    {"plane order 1: B in front", false, 1, false, false, RED100, 63, GREEN100, 63, 0xF, 0x006100},
    {"plane order 9: bits 0-2 at 1 put B in front", false, 9, false, false, RED100, 63, GREEN100, 63, 0xF, 0x006100},
    {"plane order 7: A in front", false, 7, false, false, RED100, 63, GREEN100, 63, 0xF, 0x610000},
    {"plane order 2: A in front", false, 2, false, false, RED100, 63, GREEN100, 63, 0xF, 0x610000},
    {"B in front but transparent shows A", false, 1, false, true, RED100, 63, GREEN100, 63, 0xF, 0x610000},
    {"A in front but transparent shows B", false, 0, true, false, RED100, 63, GREEN100, 63, 0xF, 0x006100},
    {"not mixed, both transparent show the backdrop", false, 1, true, true, RED100, 63, GREEN100, 63, 0xA,
     0x00FF00},
    {"not mixed, the front plane takes its weight", false, 1, false, false, RED100, 63, 0xEBEBEB, 32, 0xF,
     0x818181},
    {"not mixed, the plane behind takes its weight", false, 1, false, true, 0xEBEBEB, 32, GREEN100, 63, 0xF,
     0x818181},
};

class ComposeMix : public ComposeTest, public ::testing::WithParamInterface<mix_case> {};

TEST_P(ComposeMix, Pixel) {
    const mix_case& c = GetParam();
    show(0, c.a);
    show(1, c.b);
    // Codes 0 and 7 make each plane transparent or opaque outright, and icf is each plane's
    // weight.
    codes(c.a_transparent ? 0 : 7, c.b_transparent ? 0 : 7, c.mix);
    video_chip.por = c.por;
    video_chip.plane[0].icf = c.wa;
    video_chip.plane[1].icf = c.wb;
    video_chip.backdrop = c.backdrop;
    const u32* row = compose();
    for (i32 x : {0, 1, 2, 5, 383, 766, 767}) EXPECT_EQ(row[x], c.out) << "x " << x;
}

INSTANTIATE_TEST_SUITE_P(Table, ComposeMix, ::testing::ValuesIn(mix_cases),
                         [](const ::testing::TestParamInfo<mix_case>& info) { return param_name(info.param.what); });

// ---- regions ----

class ComposeRegions : public ComposeTest {
protected:
    static constexpr u32 A_FULL = 0xD6D6D6;  // 200 at weight 63
    static constexpr u32 A_HALF = 0x6C6C6C;  // 200 at weight 32: 16 + 93 = 109 -> 108
    void SetUp() override {
        ComposeTest::SetUp();
        // Plane A is grey 200 under code 7 with mixing and plane B is off. A pixel is therefore
        // 214 (A_FULL) at weight 63, 108 at weight 32 and 0 at weight 0.
        show(0, 0xC8C8C8);
        off(1);
        codes(7, 0);
    }
    // The first x from which the row holds v up to the end, or -1.
    static i32 from(const u32* row, u32 v) {
        // Walks back from the right end while pixels equal v; -1 means the last pixel is something
        // else.
        i32 x = VIDEO_WIDTH;
        while (x > 0 && row[x - 1] == v) x--;
        return x == VIDEO_WIDTH ? -1 : x;
    }
};

TEST_F(ComposeRegions, AWeightEntryActsFromItsPositionOn) {
    // Op 4 sets plane A's weight: x 100 keeps full weight and x 101 onward turns to weight 0,
    // which is black.
    video_chip.region[0] = entry(4, 0, 101);
    const u32* row = compose();
    EXPECT_EQ(row[0], A_FULL);
    EXPECT_EQ(row[100], A_FULL);
    EXPECT_EQ(from(row, 0), 101);
}

TEST_F(ComposeRegions, EntriesChangeTheWeightTwice) {
    video_chip.region[0] = entry(4, 32, 201);
    video_chip.region[1] = entry(5, 63, 402);  // operation bit 0 plays no part here
    const u32* row = compose();
    EXPECT_EQ(row[200], A_FULL);
    EXPECT_EQ(row[201], A_HALF);
    EXPECT_EQ(row[401], A_HALF);
    EXPECT_EQ(from(row, A_FULL), 402);
}

TEST_F(ComposeRegions, PlaneBWeightEntry) {
    show(1, 0xC8C8C8);
    off(0);
    codes(0, 7);
    // Ops 6 and 7 both have bits 1-2 at 3, so each sets plane B's weight.
    video_chip.region[0] = entry(6, 32, 77);
    video_chip.region[1] = entry(7, 0, 500);
    const u32* row = compose();
    EXPECT_EQ(row[76], A_FULL);
    EXPECT_EQ(row[77], A_HALF);
    EXPECT_EQ(from(row, 0), 500);
}

TEST_F(ComposeRegions, AnEntryNotYetReachedHoldsBackItsSet) {
    // At x 300 entry 0 acts and then entry 1, so weight 0 is what remains from 300 on.
    video_chip.region[0] = entry(4, 32, 300);
    video_chip.region[1] = entry(4, 0, 100);  // acts only once entry 0 has
    const u32* row = compose();
    EXPECT_EQ(row[299], A_FULL);
    EXPECT_EQ(from(row, 0), 300);
}

TEST_F(ComposeRegions, AnEntryAt1023NeverActsAndStopsItsSet) {
    // x is ten bits, so 1023 lies past the 768-pixel line and entry 0 is never reached; entry 1
    // waits behind it for good.
    video_chip.region[0] = entry(4, 0, 1023);
    video_chip.region[1] = entry(4, 0, 10);
    EXPECT_EQ(from(compose(), A_FULL), 0);
}

TEST_F(ComposeRegions, Operation0EndsTheSet) {
    // Op 0 at entry 0 stops its set at once, so the weight entry after it is never read.
    video_chip.region[0] = entry(0, 0, 0);
    video_chip.region[1] = entry(4, 0, 10);
    EXPECT_EQ(from(compose(), A_FULL), 0);
}

TEST_F(ComposeRegions, Operations1To3AreConsumedAndDoNothing) {
    // Ops 1 to 3 have bit 3 clear and bits 1-2 below 2, so they write neither flag nor weight.
    // Each is still consumed, and entry 3 acts at 20.
    video_chip.region[0] = entry(1, 0, 5);
    video_chip.region[1] = entry(2, 0, 6, 1);
    video_chip.region[2] = entry(3, 0, 7);
    video_chip.region[3] = entry(4, 0, 20);
    const u32* row = compose();
    EXPECT_EQ(row[19], A_FULL);
    EXPECT_EQ(from(row, 0), 20);
}

TEST_F(ComposeRegions, LaterEntriesAtTheSamePixelWin) {
    video_chip.region[0] = entry(4, 0, 40);
    // Both entries reach x 40 together, and the later one's weight 32 replaces weight 0.
    video_chip.region[1] = entry(4, 32, 40);
    const u32* row = compose();
    EXPECT_EQ(row[39], A_FULL);
    EXPECT_EQ(from(row, A_HALF), 40);
}

TEST_F(ComposeRegions, FlagEntriesWriteTheFlagBit16Names) {
    codes(3, 0);  // plane A transparent where RF0 is 1
    video_chip.backdrop = 0xF;
    // Op 9 writes flag value 1 and op 8 writes 0, with bit 16 picking RF0 or RF1. RF0 is 1 over x
    // 50-69, so under code 3 plane A gives way to the white backdrop there.
    video_chip.region[0] = entry(9, 0, 50, 0);
    video_chip.region[1] = entry(9, 0, 60, 1);  // RF1: no effect on code 3
    video_chip.region[2] = entry(8, 0, 70, 0);
    const u32* row = compose();
    EXPECT_EQ(row[49], A_FULL);
    EXPECT_EQ(row[50], WHITE_OUT);
    EXPECT_EQ(row[69], WHITE_OUT);
    EXPECT_EQ(from(row, A_FULL), 70);

    codes(4, 0);  // RF1
    // RF1 turns on at 60 and is never cleared, so white runs to the end.
    row = compose();
    EXPECT_EQ(row[59], A_FULL);
    EXPECT_EQ(from(row, WHITE_OUT), 60);
}

// Operation 15: bit 3 writes the flag with bit 0 (1), bits 1-2 at 3 give
// plane B the weight; one entry does both.
TEST_F(ComposeRegions, OneEntryWritesAFlagAndAWeight) {
    show(1, 0xC8C8C8);
    codes(3, 7);
    video_chip.backdrop = 0xF;
    video_chip.region[0] = entry(15, 0, 50, 0);
    const u32* row = compose();
    EXPECT_EQ(row[49], 0xFFFFFFu);  // 200 + 200 - 16 saturates
    EXPECT_EQ(from(row, 0), 50);    // A gone, B at weight 0: 16, not the backdrop
}

TEST_F(ComposeRegions, TwoSetsScanSideBySide) {
    video_chip.region[0] = entry(0, 0, 0);  // ends set 0 only
    // In one set, entry 0 ends the scan before entry 4 is read. With two sets, entry 4 is set 1's
    // first entry and acts at 30.
    video_chip.region[4] = entry(4, 0, 30);
    EXPECT_EQ(from(compose(), A_FULL), 0) << "one set: entry 0 ends it";
    video_chip.icm = ICM_TWO_SETS;
    EXPECT_EQ(from(compose(), 0), 30);
}

TEST_F(ComposeRegions, AnEntryNotReachedInSet0DoesNotHoldBackSet1) {
    video_chip.icm = ICM_TWO_SETS;
    // Set 1 does not wait for set 0's entry at 500: its weight 0 acts at 100, and set 0's weight
    // 32 takes over at 500.
    video_chip.region[0] = entry(4, 32, 500);
    video_chip.region[4] = entry(4, 0, 100);
    const u32* row = compose();
    EXPECT_EQ(row[99], A_FULL);
    EXPECT_EQ(row[100], 0u);
    EXPECT_EQ(row[499], 0u);
    EXPECT_EQ(from(row, A_HALF), 500);
}

TEST_F(ComposeRegions, TwoSetsWriteTheirOwnFlagWhateverBit16) {
    // With two sets the set number picks the flag: set 0 writes RF0 even with bit 16 at 1, and set
    // 1 writes RF1 with bit 16 at 0.
    video_chip.icm = ICM_TWO_SETS;
    video_chip.backdrop = 0xF;
    video_chip.region[0] = entry(9, 0, 20, 1);  // set 0: RF0
    video_chip.region[4] = entry(9, 0, 40, 0);  // set 1: RF1
    codes(3, 0);
    EXPECT_EQ(from(compose(), WHITE_OUT), 20);
    codes(4, 0);
    EXPECT_EQ(from(compose(), WHITE_OUT), 40);
}

// At one pixel set 0 is scanned before set 1.
TEST_F(ComposeRegions, AtTheSamePixelSet1ActsAfterSet0) {
    video_chip.icm = ICM_TWO_SETS;
    video_chip.region[0] = entry(4, 0, 50);
    video_chip.region[4] = entry(4, 32, 50);
    EXPECT_EQ(from(compose(), A_HALF), 50);
    // Swapped, set 1's weight 0 is the one left from 50 on.
    video_chip.region[0] = entry(4, 32, 50);
    video_chip.region[4] = entry(4, 0, 50);
    EXPECT_EQ(from(compose(), 0), 50);
}

// ---- mosaic ----

class ComposeMosaic : public ComposeTest {
protected:
    // Plane A's pixel x is white when x % 7 is 0, else black.
    static u32 source(i32 x) { return x % 7 == 0 ? 0xEBEBEB : 0x101010; }
    void SetUp() override {
        ComposeTest::SetUp();
        plane_lines[0].coding = 1;
        // White 235 at x 0, 7, 14 and so on shows as 255; black 16 shows as 0.
        for (i32 x = 0; x < VIDEO_WIDTH; x++) plane_lines[0].pixels[x] = source(x);
        off(1);
        codes(7, 0);
    }
};

TEST_F(ComposeMosaic, Factor3RepeatsEverySixthPixel) {
    video_chip.plane[0].mosaic_on = 1;
    video_chip.plane[0].mosaic_factor = 3;
    const u32* row = compose();
    // With factor m above 1, the pixel shown at x is source pixel 2m * (x / 2m). Factor 3 gives
    // blocks of six, so x 6 to 11 all show pixel 6.
    for (i32 x = 0; x < VIDEO_WIDTH; x++) ASSERT_EQ(row[x], source(x / 6 * 6) == 0xEBEBEB ? WHITE_OUT : 0) << x;
}

TEST_F(ComposeMosaic, Factor200Holds400Pixels) {
    video_chip.plane[0].mosaic_on = 1;
    video_chip.plane[0].mosaic_factor = 200;
    // Factor 200 makes blocks of 400. x 0-399 show pixel 0, white since 0 % 7 is 0, and x 400-767
    // show pixel 400, white here and black in the second run.
    plane_lines[0].pixels[400] = 0xEBEBEB;
    const u32* row = compose();
    EXPECT_EQ(row[399], WHITE_OUT);
    EXPECT_EQ(row[400], WHITE_OUT);
    EXPECT_EQ(row[1], WHITE_OUT);
    plane_lines[0].pixels[400] = 0x101010;
    row = compose();
    EXPECT_EQ(row[399], WHITE_OUT);
    EXPECT_EQ(row[400], 0u);
    EXPECT_EQ(row[767], 0u);
}

TEST_F(ComposeMosaic, Factors0And1AndMosaicOffShowNoMosaic) {
    // Factors 0 and 1 with mosaic on, and every factor with it off, must show the line unchanged.
    // On with factor 3 is the one real mosaic pair and is skipped.
    for (u32 on : {1u, 0u})
        for (u32 factor : {0u, 1u, 3u}) {
            if (on && factor == 3) continue;
            video_chip.plane[0].mosaic_on = on;
            video_chip.plane[0].mosaic_factor = factor;
            const u32* row = compose();
            for (i32 x = 0; x < VIDEO_WIDTH; x++)
                ASSERT_EQ(row[x], source(x) == 0xEBEBEB ? WHITE_OUT : 0) << "on " << on << " factor " << factor;
        }
}

TEST_F(ComposeMosaic, EachPlaneHasItsOwnFactor) {
    // B is an unmosaicked copy of A standing in front, unmixed, so if A's factor leaked into B the
    // row would differ from the source.
    plane_lines[1] = plane_lines[0];
    codes(7, 7, false);
    video_chip.por = 1;  // B in front
    video_chip.plane[0].mosaic_on = 1;
    video_chip.plane[0].mosaic_factor = 3;
    const u32* row = compose();
    for (i32 x = 0; x < VIDEO_WIDTH; x++) ASSERT_EQ(row[x], source(x) == 0xEBEBEB ? WHITE_OUT : 0) << x;
}

// The key compares the pixel after mosaic; T bits count at the output position.
TEST_F(ComposeMosaic, KeyAfterMosaicAndTBitsWhereShown) {
    video_chip.plane[0].mosaic_on = 1;
    video_chip.plane[0].mosaic_factor = 3;
    video_chip.backdrop = 0xC;
    codes(1, 0);
    // The key is white. x 0-5 all show pixel 0, so they are keyed to the red backdrop, while x 6
    // shows black pixel 6.
    video_chip.plane[0].key = 0xEBEBEB;
    const u32* row = compose();
    for (i32 x = 0; x < 6; x++) EXPECT_EQ(row[x], 0xFF0000u) << x;
    EXPECT_EQ(row[6], 0u);

    codes(2, 0);
    // Only tbits[3] is 1, so under code 2 x 3 alone turns transparent, although it shows pixel 0.
    // T is therefore read at the output position.
    plane_lines[0].tbits[3] = 1;
    row = compose();
    EXPECT_EQ(row[0], WHITE_OUT);
    EXPECT_EQ(row[2], WHITE_OUT);
    EXPECT_EQ(row[3], 0xFF0000u);
    EXPECT_EQ(row[4], WHITE_OUT);
}

// ---- random lines against the rules ----

u32 next_random(u32* seed) {
    *seed = *seed * 1664525u + 1013904223u;
    // A linear congruential step; the low 8 bits of the state are dropped.
    return *seed >> 8;
}

// One row, pixel by pixel, in the order the rules give.
void model_row(u32* out) {
    // Rebuilds what video_compose_line should write, from video_chip and plane_lines alone; the
    // line number plays no part.
    const video_chip_regs& v = video_chip;
    const u32 code[2] = {v.tcr & 0xF, (v.tcr >> 8) & 0xF};
    const bool mix = !((v.tcr >> 23) & 1);
    // Without mixing, only por bits 0-2 equal to 1 put B in front; the values 0 and 2 to 7 leave A
    // there.
    const bool b_front = (v.por & 7) == 1;
    const u32 level = (v.backdrop & 8) ? 235 : 126;
    const u32 backdrop = ((v.backdrop & 4) ? level : 16) << 16 | ((v.backdrop & 2) ? level : 16) << 8 |
                         ((v.backdrop & 1) ? level : 16);
    const bool two_sets = (v.icm >> 19) & 1;
    i32 w[2] = {(i32)v.plane[0].icf, (i32)v.plane[1].icf};
    bool rf[2] = {false, false};
    // Set 0 starts at entry 0 and set 1 at entry 4; with one set, set 0 runs through all eight
    // entries.
    i32 next[2] = {0, 4};
    bool ended[2] = {false, false};
    for (i32 x = 0; x < VIDEO_WIDTH; x++) {
        for (i32 s = 0; s < (two_sets ? 2 : 1); s++) {
            const i32 last = two_sets ? 4 * s + 4 : 8;
            while (!ended[s] && next[s] < last) {
                const u32 e = v.region[next[s]];
                const u32 op = (e >> 20) & 0xF;
                if (op == 0) {
                    ended[s] = true;
                    break;
                }
                // An entry whose x lies past the current pixel stops its set until the scan
                // reaches it, holding back every entry after it.
                if ((i32)(e & 0x3FF) > x) break;
                // Bit 3 writes bit 0 as the flag: to the set's own flag with two sets, or to the
                // flag bit 16 names with one set.
                if (op & 8) rf[two_sets ? s : (e >> 16) & 1] = op & 1;
                if ((op & 6) == 4) w[0] = (e >> 10) & 0x3F;
                if ((op & 6) == 6) w[1] = (e >> 10) & 0x3F;
                next[s]++;
            }
        }
        u32 px[2];
        bool transparent[2];
        for (i32 p = 0; p < 2; p++) {
            const plane_state& ps = v.plane[p];
            const i32 m = ps.mosaic_on ? (i32)ps.mosaic_factor : 1;
            // A mosaic factor m above 1 reads the first pixel of each block of 2m, while T bits
            // are still read at x.
            px[p] = plane_lines[p].pixels[m > 1 ? 2 * m * (x / (2 * m)) : x];
            // Bits in the mask and the two low bits of each byte never count toward the key.
            const bool k = ((px[p] ^ ps.key) & ~ps.mask & 0xFCFCFC) == 0;
            const u8 t = plane_lines[p].tbits[x];
            bool tr = false;
            switch (code[p]) {
            case 0: tr = true; break;
            case 1: tr = k; break;
            case 2: tr = t == 1; break;
            case 3: tr = rf[0]; break;
            case 4: tr = rf[1]; break;
            case 5: tr = rf[0] || k; break;
            case 6: tr = rf[1] || k; break;
            case 9: tr = !k; break;
            case 10: tr = t == 0; break;
            case 11: tr = !rf[0]; break;
            case 12: tr = !rf[1]; break;
            case 13: tr = !rf[0] || !k; break;
            case 14: tr = !rf[1] || !k; break;
            // Codes 7, 8 and 15 are never transparent.
            default: tr = false; break;
            }
            // Coding 0 hides a plane whatever its code.
            transparent[p] = tr || plane_lines[p].coding == 0;
        }
        i32 result[3];
        for (i32 c = 0; c < 3; c++) {
            const i32 shift = 16 - 8 * c;
            i32 weighted[2];
            // Integer division truncates toward zero, so -16 at weight 32 gives -8, not -9.
            for (i32 p = 0; p < 2; p++) weighted[p] = w[p] * ((i32)((px[p] >> shift) & 0xFF) - 16) / 63 + 16;
            const i32 bd = (i32)((backdrop >> shift) & 0xFF);
            i32 value;
            if (mix) {
                if (transparent[0] && transparent[1])
                    value = bd;
                else
                    value = (transparent[0] ? 16 : weighted[0]) + (transparent[1] ? 16 : weighted[1]) - 16;
            } else {
                const i32 front = b_front ? 1 : 0;
                value = !transparent[front] ? weighted[front] : !transparent[1 - front] ? weighted[1 - front] : bd;
            }
            // Clamped to a byte before the range conversion, and again after it, since values
            // below 16 go negative.
            value = value < 0 ? 0 : value > 255 ? 255 : value;
            value = (value - 16) * 255 / 219;
            result[c] = value < 0 ? 0 : value > 255 ? 255 : value;
        }
        out[x] = (u32)result[0] << 16 | (u32)result[1] << 8 | (u32)result[2];
    }
}

// Lines of every shape: pixels in pairs or not, runs, channels below 16,
// key matches, T bits; every code, mixing and order; regions in one or two
// sets, mosaic.
TEST(ComposeSweep, RandomLinesMatchTheRules) {
    video_test_machine();
    // A fixed seed gives the same 3000 lines on every run, so a failing round can be repeated.
    u32 seed = 2024;
    u32 expected[VIDEO_WIDTH];
    for (int round = 0; round < 3000; round++) {
        auto r = [&seed](u32 n) { return next_random(&seed) % n; };
        u32 palette[6];
        for (auto& c : palette)
            c = r(3) == 0 ? r(0x1000000) : (16 + r(220)) << 16 | (16 + r(220)) << 8 | (16 + r(220));
        palette[5] = r(2) ? 0x000000 : 0x0F0F0F;  // below 16
        for (i32 p = 0; p < 2; p++) {
            plane_line& l = plane_lines[p];
            // Coding 0 comes up one time in six, otherwise a coding from 1 to 11.
            l.coding = r(6) == 0 ? 0 : 1 + r(11);
            const u32 shape = r(4);  // 0, 1: pairs; 2: any; 3: runs
            for (i32 x = 0; x < VIDEO_WIDTH; x++) {
                // Pair shapes copy each even pixel into the odd one after it, and runs copy the
                // previous pixel eight times in nine.
                if ((shape < 2 && (x & 1)) || (shape == 3 && x > 0 && r(9) != 0)) {
                    l.pixels[x] = l.pixels[x - 1];
                    l.tbits[x] = l.tbits[x - 1];
                } else {
                    l.pixels[x] = r(4) == 0 ? r(0x1000000) : palette[r(6)];
                    // T is now and then 2; codes 2 and 10 test for exactly 1 and 0, so 2 must
                    // count as neither.
                    l.tbits[x] = (u8)(r(16) == 0 ? 2 : r(2));
                }
            }
            plane_state& ps = video_chip.plane[p];
            // Half the keys are a palette colour with only the two low bits of each byte flipped,
            // bits the key ignores, so matches come up often.
            ps.key = r(2) ? palette[r(6)] ^ r(4) * 0x010101 : r(0x1000000);
            ps.mask = r(3) == 0 ? r(0x1000000) & r(0x1000000) : 0;
            ps.icf = r(3) == 0 ? 63 : r(64);
            ps.mosaic_on = r(5) == 0;
            // Factors reach 255 one time in three, giving blocks of up to 510 pixels.
            ps.mosaic_factor = r(3) == 0 ? r(256) : r(6);
        }
        video_chip.tcr = r(16) | r(16) << 8 | (r(2) ? TCR_NO_MIX : 0);
        video_chip.por = r(16);
        video_chip.backdrop = r(16);
        // The model ignores ICM_FMV, so setting it a quarter of the time checks that it changes
        // nothing here.
        video_chip.icm = (r(2) ? ICM_TWO_SETS : 0) | (r(4) == 0 ? ICM_FMV : 0);
        // 0 to 8 live entries, with the rest op 0; one x in eight may lie past the line, up to
        // 1023.
        const u32 entries = r(9);
        for (u32 i = 0; i < 8; i++) {
            const u32 op = i < entries ? 1 + r(15) : 0;
            const u32 x = r(8) == 0 ? r(1024) : r(768);
            video_chip.region[i] = entry(op, r(64), x, r(2));
        }
        model_row(expected);
        // Any of the 240 lines must give the same row.
        const u32* row = video_compose_line((i32)r(240));
        for (i32 x = 0; x < VIDEO_WIDTH; x++) ASSERT_EQ(row[x], expected[x]) << "round " << round << " x " << x;
    }
}

}  // namespace
