// Plane line decoding: each coding on short lines (the bytes a line
// consumes are the advance of the plane's address), run-length codes and
// their runs, the CLUT offsets of both planes, DYUV from its start values
// on every line, RGB555 from the bytes of both planes, the plane window,
// the running address across the end of memory, and yuv_to_rgb.
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <vector>

#include "tests/core/param_name.h"
#include "tests/video/video_test_support.h"
#include "video/video.h"

namespace {

// Plane A's and plane B's line data, 0x7000 apart, so even the 1024 bytes the window tests fill do
// not overlap.
constexpr u32 LINE_A = 0x2000;
constexpr u32 LINE_B = 0x9000;

// A CLUT whose 256 entries all differ (red is the index).
u32 clut_colour(u32 i) { return i << 16 | ((i * 7) & 0xFF) << 8 | (255 - i); }

class DecodeTest : public ::testing::Test {
protected:
    // Loads that CLUT and points plane A at LINE_A and plane B at LINE_B; each test sets icm and
    // ddr itself.
    void SetUp() override {
        video_test_machine();
        for (u32 i = 0; i < 256; i++) video_chip.clut[i] = clut_colour(i);
        video_chip.plane[0].address = LINE_A;
        video_chip.plane[1].address = LINE_B;
    }
    // Bytes go in one at a time through m68k_write8, so the decoder reads them as ordinary memory.
    static void put(u32 address, std::initializer_list<u8> bytes) {
        for (u8 b : bytes) m68k_write8(address++, b);
    }
    static void fill(u32 address, u32 count, u8 value) {
        for (u32 i = 0; i < count; i++) m68k_write8(address + i, value);
    }
    // The output of the plane's last decode; each video_decode_plane_line call overwrites it.
    static const u32* pixels(i32 plane) { return plane_lines[plane].pixels; }
};

// ---- the CLUT and run-length codings, one line each ----

struct coding_case {
    const char* what;
    i32 plane;
    // Plane A's coding is bits 0-3, plane B's is bits 8-11, and the Line test expects the decoder
    // to record that nibble.
    u32 icm;
    // ddr of the decoded plane: bits 0-1 at 2 select run-length, and bits 8-9 at 1 double the
    // CLUT4 resolution.
    u32 ddr;
    u8 fill;                       // every byte of the line's memory
    std::vector<u8> lead;          // then these at its start
    u32 consumed;                  // the advance of the address
    std::vector<i32> first;        // CLUT entries of the first output pixels
    i32 last;                      // CLUT entry of output pixel 767
};
void PrintTo(const coding_case& c, std::ostream* os) { *os << c.what; }

// CLUT8 and CLUT7 read one byte per output pair; coding 3 in plane B, or coding 4 with icm bit 22,
// adds 128. CLUT4 splits a byte into its high and then its low nibble, each a pair, or a single
// pixel at double resolution. In run-length, a byte with bit 7 clear is one code, and with bit 7
// set the next byte repeats it that many times, 0 meaning to the line's end; RL7 gives the 7-bit
// entry as a pair, RL3 gives bits 4-6 then 0-2.
const coding_case coding_cases[] = {
    {"CLUT8 in plane A", 0, 0x01, 0, 9, {5, 200}, 384, {5, 5, 200, 200, 9}, 9},
    {"CLUT7 coding 3 in plane A ignores bit 7", 0, 0x03, 0, 0x89, {0x85}, 384, {5, 5, 9}, 9},
    {"CLUT7 coding 3 in plane B takes the upper half", 1, 0x0300, 0, 0x09, {0x05}, 384, {133, 133, 137}, 137},
    {"CLUT7 coding 4 in plane A, lower half", 0, 0x04, 0, 1, {0x85}, 384, {5, 5, 1}, 1},
    {"CLUT7 coding 4 in plane A with icm bit 22", 0, 0x400004, 0, 1, {0x05}, 384, {133, 133, 129}, 129},
    {"CLUT7 coding 4 in plane B, lower half", 1, 0x0400, 0, 1, {0x05}, 384, {5, 5, 1}, 1},
    {"CLUT7 coding 4 in plane B with icm bit 22", 1, 0x400400, 0, 1, {0x05}, 384, {133, 133, 129}, 129},
    {"CLUT4 takes 192 bytes, four pixels each", 0, 0x0B, 0, 0x12, {0x3A}, 192, {3, 3, 10, 10, 1, 1, 2, 2}, 2},
    {"CLUT4 in plane B from entry 128", 1, 0x0B00, 0, 0x12, {0x3A}, 192, {131, 131, 138, 138, 129}, 130},
    {"CLUT4 at double resolution takes 384 bytes", 0, 0x0B, 0x100, 0x12, {0x3A}, 384, {3, 10, 1, 2}, 2},
    {"CLUT4 with ddr bits 8-9 at 3 is normal resolution", 0, 0x0B, 0x300, 0x12, {0x3A}, 192, {3, 3, 10, 10}, 2},
    {"RL7: single codes fill one pair each", 0, 0x03, 2, 0, {0x05, 0x06, 0x87, 0x00}, 4, {5, 5, 6, 6, 7, 7}, 7},
    {"RL7: 384 single codes take 384 bytes", 0, 0x01, 2, 0x05, {}, 384, {5, 5, 5}, 5},
    {"RL7: a run of 0 fills the line from one code", 0, 0x01, 2, 0, {0x84, 0x00}, 2, {4, 4, 4}, 4},
    {"RL7: a run of n fills n pairs", 0, 0x01, 2, 0, {0x83, 0x02, 0x84, 0x00}, 4, {3, 3, 3, 3, 4, 4}, 4},
    {"RL7: a run past the end is cut there, its bytes consumed", 0, 0x01, 2, 0, {0x85, 200, 0x86, 200}, 4,
     {5, 5}, 6},
    {"RL7: a run of 255 then single codes", 0, 0x01, 2, 0x01, {0x82, 0xFF}, 2 + 129, {2, 2}, 1},
    {"RL7 in plane B coding 3 from entry 128", 1, 0x0300, 2, 0, {0x05, 0x87, 0x00}, 3, {133, 133, 135}, 135},
    {"RL7 under coding 5 decodes through the CLUT", 0, 0x05, 2, 0, {0x8A, 0x00}, 2, {10, 10}, 10},
    {"RL7 under the unsupported coding 2", 0, 0x02, 2, 0, {0x8A, 0x00}, 2, {10, 10}, 10},
    {"RL7 under coding 1 in plane B (not RGB555)", 1, 0x0100, 2, 0, {0x8A, 0x00}, 2, {10, 10}, 10},
    {"run-length needs only ddr bits 0-1 at 2", 0, 0x01, 0xFE, 0, {0x8A, 0x00}, 2, {10, 10}, 10},
    {"ddr bits 0-1 at 3 is not run-length", 0, 0x01, 3, 0x07, {0x8A, 0x00}, 384, {0x8A, 0x8A, 0, 0, 7}, 7},
    {"RL3: two pixels per code, bit 3 ignored", 0, 0x0B, 2, 0, {0x35, 0x3D, 0xC2, 0x00}, 4,
     {3, 5, 3, 5, 4, 2, 4, 2}, 2},
    {"RL3: a run repeats the pair", 0, 0x0B, 2, 0, {0xF1, 0x02, 0xA6, 0x00}, 4, {7, 1, 7, 1, 2, 6}, 6},
    {"RL3 in plane B from entry 128", 1, 0x0B00, 2, 0, {0x35, 0xC2, 0x00}, 3, {131, 133, 132, 130}, 130},
};

class DecodeCoding : public DecodeTest, public ::testing::WithParamInterface<coding_case> {};

TEST_P(DecodeCoding, Line) {
    const coding_case& c = GetParam();
    const u32 base = c.plane == 0 ? LINE_A : LINE_B;
    // 800 bytes is more than the 384 the longest case reads, so every byte the decoder reads was
    // set by the case.
    fill(base, 800, c.fill);
    for (size_t i = 0; i < c.lead.size(); i++) m68k_write8(base + (u32)i, c.lead[i]);
    video_chip.icm = c.icm;
    video_chip.plane[c.plane].ddr = c.ddr;
    // The T bits are set to 1 beforehand, so the check below proves that the decode cleared them.
    memset(plane_lines[c.plane].tbits, 1, VIDEO_WIDTH);
    video_decode_plane_line(c.plane);
    // The address advance counts the bytes read: for the run of 255, the 255 pairs fill 510 pixels
    // and the remaining 258 need 129 single codes, giving 2 + 129.
    EXPECT_EQ(video_chip.plane[c.plane].address - base, c.consumed);
    EXPECT_EQ(plane_lines[c.plane].coding, (c.plane == 0 ? c.icm : c.icm >> 8) & 0xF);
    for (size_t i = 0; i < c.first.size(); i++)
        EXPECT_EQ(pixels(c.plane)[i], clut_colour((u32)c.first[i])) << "pixel " << i;
    EXPECT_EQ(pixels(c.plane)[767], clut_colour((u32)c.last)) << "pixel 767";
    for (i32 x = 0; x < VIDEO_WIDTH; x++) ASSERT_EQ(plane_lines[c.plane].tbits[x], 0) << "T bit " << x;
    // Decoding one plane must leave the other plane's address where SetUp put it.
    EXPECT_EQ(video_chip.plane[1 - c.plane].address, c.plane == 0 ? LINE_B : LINE_A) << "the other plane";
}

INSTANTIATE_TEST_SUITE_P(Table, DecodeCoding, ::testing::ValuesIn(coding_cases),
                         [](const ::testing::TestParamInfo<coding_case>& info) { return param_name(info.param.what); });

// The run past the end of the line: which pixel the cut falls on.
TEST_F(DecodeTest, RunPastTheEndStopsAtPair383) {
    // The first run covers pixels 0-399; the second asks for 200 pairs but only 184 remain, so it
    // stops at pixel 767 and its other 16 pairs are dropped, not carried into the next line.
    put(LINE_A, {0x85, 200, 0x86, 200, 0x87, 0x00});
    video_chip.icm = 0x01;
    video_chip.plane[0].ddr = 2;
    video_decode_plane_line(0);
    EXPECT_EQ(pixels(0)[399], clut_colour(5));
    EXPECT_EQ(pixels(0)[400], clut_colour(6));
    EXPECT_EQ(pixels(0)[767], clut_colour(6));
    // The next line starts at the byte after the cut run.
    video_decode_plane_line(0);
    EXPECT_EQ(video_chip.plane[0].address, LINE_A + 6);
    EXPECT_EQ(pixels(0)[0], clut_colour(7));
    EXPECT_EQ(pixels(0)[767], clut_colour(7));
}

// A line given as codes of every kind, against a step-by-step model of
// the run-length rule.
TEST_F(DecodeTest, RunLengthLinesMatchTheCodeByCodeRule) {
    u32 seed = 99;
    // The comma operator stores the new seed, then the lambda returns its top 16 bits, so every
    // run sees the same sequence.
    auto next = [&seed]() { return seed = seed * 1664525u + 1013904223u, seed >> 16; };
    for (int round = 0; round < 200; round++) {
        // Bit 0 picks RL3 or RL7 and bit 1 picks the plane, so each of the four mixes runs 50
        // times.
        const bool rl3 = round & 1;
        const i32 plane = (round >> 1) & 1;
        std::vector<u8> bytes;
        // 900 codes always outlast a line, since each code fills at least one of the 384 pairs.
        for (int i = 0; i < 900; i++) {
            u8 c = (u8)next();
            bytes.push_back(c);
            // A run's count is 0 one time in eight, otherwise next() % 12, which can also be 0.
            if (c & 0x80) bytes.push_back((u8)(next() % 8 == 0 ? 0 : next() % 12));
        }
        const u32 base = plane == 0 ? LINE_A : LINE_B;
        for (size_t i = 0; i < bytes.size(); i++) m68k_write8(base + (u32)i, bytes[i]);
        video_chip.plane[plane].address = base;
        video_chip.plane[plane].ddr = 2;
        // Coding 11 under ddr 2 decodes as RL3 and coding 3 as RL7; the shift moves it into the
        // plane's nibble.
        video_chip.icm = (rl3 ? 11u : 3u) << (plane * 8);
        video_decode_plane_line(plane);

        const u32 offset = plane == 1 ? 128 : 0;
        std::vector<u32> expected;
        size_t at = 0;
        while (expected.size() < 768) {
            const u8 c = bytes[at++];
            u32 n = 1;
            if (c & 0x80) n = bytes[at++];
            // 1000 exceeds the 384 pairs of a line, so a zero count runs to the end.
            if (n == 0) n = 1000;
            // Stopping at 768 pixels drops the rest of a cut run, while at already counts that
            // run's two bytes, as the decoder's address must.
            for (u32 k = 0; k < n && expected.size() < 768; k++) {
                if (rl3) {
                    expected.push_back(clut_colour(((c >> 4) & 7) + offset));
                    expected.push_back(clut_colour((c & 7) + offset));
                } else {
                    expected.push_back(clut_colour((c & 0x7F) + offset));
                    expected.push_back(clut_colour((c & 0x7F) + offset));
                }
            }
        }
        ASSERT_EQ(video_chip.plane[plane].address - base, at) << "round " << round;
        for (i32 x = 0; x < VIDEO_WIDTH; x++) ASSERT_EQ(pixels(plane)[x], expected[x]) << "round " << round << " x " << x;
    }
}

// ---- codings without a decoder ----

TEST_F(DecodeTest, Coding0KeepsThePixelsAndTheAddress) {
    // The pixels and coding are preset to values a decode would change, to show what coding 0
    // touches.
    for (i32 x = 0; x < VIDEO_WIDTH; x++) plane_lines[0].pixels[x] = 0x123456;
    memset(plane_lines[0].tbits, 1, VIDEO_WIDTH);
    plane_lines[0].coding = 5;
    video_chip.icm = 0x0100;  // plane A off, whatever ddr says
    video_chip.plane[0].ddr = 2;
    video_decode_plane_line(0);
    // Coding 0 records 0 and clears the T bits but reads nothing and writes no pixels.
    EXPECT_EQ(plane_lines[0].coding, 0u);
    EXPECT_EQ(video_chip.plane[0].address, LINE_A);
    EXPECT_EQ(pixels(0)[0], 0x123456u);
    EXPECT_EQ(pixels(0)[767], 0x123456u);
    EXPECT_EQ(plane_lines[0].tbits[0], 0);
}

TEST_F(DecodeTest, UnsupportedCodingsGiveBlackAndKeepTheAddress) {
    // Every plane B nibble without a decoder; coding 2 gives black here, yet under ddr 2 the table
    // above decodes it as RL7.
    for (u32 coding : {2u, 6u, 7u, 8u, 9u, 10u, 12u, 13u, 14u, 15u}) {
        for (i32 x = 0; x < VIDEO_WIDTH; x++) plane_lines[1].pixels[x] = 0x123456;
        // The line holds nonzero bytes, so black pixels show the decoder read nothing, not that
        // memory was zero.
        fill(LINE_B, 400, 0x33);
        video_chip.icm = coding << 8;
        video_decode_plane_line(1);
        EXPECT_EQ(plane_lines[1].coding, coding);
        EXPECT_EQ(video_chip.plane[1].address, LINE_B) << "coding " << coding;
        EXPECT_EQ(pixels(1)[0], 0u) << "coding " << coding;
        EXPECT_EQ(pixels(1)[767], 0u) << "coding " << coding;
    }
}

// ---- DYUV ----

u32 model_yuv(i32 y, i32 u, i32 v) {
    // C++ division truncates toward zero, G is taken from R and B before clamping, and only the
    // three results are clamped to 0-255.
    auto clamp = [](i32 c) { return (u32)(c < 0 ? 0 : c > 255 ? 255 : c); };
    const i32 r = y + (v - 128) * 1371 / 1000;
    const i32 b = y + (u - 128) * 1733 / 1000;
    const i32 g = (1000 * y - 299 * r - 114 * b) / 587;
    return clamp(r) << 16 | clamp(g) << 8 | clamp(b);
}

TEST_F(DecodeTest, DyuvWithCodes0KeepsTheStartValues) {
    // Nothing is written at LINE_A, so this expects those bytes to be 0, step 0 in every channel;
    // DYUV reads 384 bytes, two for every four pixels.
    video_chip.icm = 0x05;
    video_chip.plane[0].dyuv_start = 0x108080;  // Y 16, U 128, V 128
    video_decode_plane_line(0);
    EXPECT_EQ(video_chip.plane[0].address, LINE_A + 384);
    // Y 16 with U and V 128 gives R = B = 16 and G = (16000 - 4784 - 1824) / 587 = 16.
    for (i32 x = 0; x < VIDEO_WIDTH; x++) ASSERT_EQ(pixels(0)[x], 0x101010u) << "x " << x;
}

TEST_F(DecodeTest, DyuvFirstPixelOfAPairTakesTheMeanChroma) {
    // Plane B decodes DYUV as well, from its own start values.
    video_chip.icm = 0x0500;
    video_chip.plane[1].dyuv_start = 0x648080;  // Y 100, U 128, V 128
    // Pair 0: U + 1, Y + 0 and + 1. Pair 1: V + 4 (code 2), Y + 0 and + 0.
    put(LINE_B, {0x10, 0x01, 0x00, 0x20});
    video_decode_plane_line(1);
    // (100, (129 + 128) >> 1 = 128, 128)
    EXPECT_EQ(pixels(1)[0], 0x646464u);
    EXPECT_EQ(pixels(1)[1], 0x646464u);
    // (101, 129, 128): R 101, B 101 + 1733 / 1000 = 102,
    // G (101000 - 299 x 101 - 114 x 102) / 587 = 59173 / 587 = 100
    EXPECT_EQ(pixels(1)[2], 0x656466u);
    // (101, 129, (132 + 128) >> 1 = 130): R 101 + 2742 / 1000 = 103, B 102,
    // G (101000 - 30797 - 11628) / 587 = 58575 / 587 = 99
    EXPECT_EQ(pixels(1)[4], 0x676366u);
    // (101, 129, 132): R 101 + 5484 / 1000 = 106, B 102,
    // G (101000 - 31694 - 11628) / 587 = 57678 / 587 = 98
    EXPECT_EQ(pixels(1)[6], 0x6A6266u);
    EXPECT_EQ(pixels(1)[7], 0x6A6266u);
}

// The steps wrap modulo 256 (the upper half of the table steps down), and
// every line starts again from the start values.
TEST_F(DecodeTest, DyuvLinesMatchTheStepRuleAndRestart) {
    u32 seed = 7;
    auto next = [&seed]() { return seed = seed * 1664525u + 1013904223u, seed >> 16; };
    for (int round = 0; round < 60; round++) {
        const u32 start = next() << 8 ^ next();
        std::vector<u8> bytes(384);
        for (auto& b : bytes) b = (u8)next();
        for (u32 i = 0; i < 384; i++) m68k_write8(LINE_A + i, bytes[i]);
        video_chip.icm = 0x05;
        // The top byte of the start word is masked off, leaving Y, U and V as bytes 2, 1 and 0.
        video_chip.plane[0].dyuv_start = start & 0xFFFFFF;
        video_chip.plane[0].address = LINE_A;
        video_decode_plane_line(0);
        ASSERT_EQ(video_chip.plane[0].address, LINE_A + 384);

        // Taken modulo 256, the upper half steps down: Y 10 with step 255 becomes 9.
        static const i32 step[16] = {0, 1, 4, 9, 16, 27, 44, 79, 128, 177, 212, 229, 240, 247, 252, 255};
        i32 y = (start >> 16) & 0xFF, u = (start >> 8) & 0xFF, v = start & 0xFF;
        i32 u_prev = u, v_prev = v;
        for (i32 k = 0; k < 192; k++) {
            const u8 b0 = bytes[2 * k], b1 = bytes[2 * k + 1];
            // U steps by b0's high nibble and V by b1's, and Y steps twice, by b0's low nibble and
            // then by b1's.
            u = (u + step[b0 >> 4]) % 256;
            v = (v + step[b1 >> 4]) % 256;
            const i32 y0 = (y + step[b0 & 15]) % 256;
            const i32 y1 = (y0 + step[b1 & 15]) % 256;
            // The first pixel of a pair takes the mean of this pair's and the previous pair's
            // chroma; for pair 0, the previous values are the start values.
            const u32 p0 = model_yuv(y0, (u + u_prev) >> 1, (v + v_prev) >> 1);
            const u32 p1 = model_yuv(y1, u, v);
            // Two bytes make four output pixels, each of the two values written twice.
            ASSERT_EQ(pixels(0)[4 * k], p0) << "round " << round << " pair " << k;
            ASSERT_EQ(pixels(0)[4 * k + 1], p0) << "round " << round << " pair " << k;
            ASSERT_EQ(pixels(0)[4 * k + 2], p1) << "round " << round << " pair " << k;
            ASSERT_EQ(pixels(0)[4 * k + 3], p1) << "round " << round << " pair " << k;
            u_prev = u;
            v_prev = v;
            y = y1;
        }
    }
}

TEST_F(DecodeTest, DyuvTable) {
    const u8 expected[16] = {0, 1, 4, 9, 16, 27, 44, 79, 128, 177, 212, 229, 240, 247, 252, 255};
    // The decoder's dyuv_deltas must hold exactly the step table that the model above uses.
    for (int i = 0; i < 16; i++) EXPECT_EQ(dyuv_deltas[i], expected[i]) << i;
}

struct yuv_case {
    const char* what;
    i32 y, u, v;
    u32 rgb;
};
void PrintTo(const yuv_case& c, std::ostream* os) { *os << c.what; }

// Worked by hand from R = Y + (V - 128) 1371 / 1000, B = Y + (U - 128)
// 1733 / 1000, G = (1000 Y - 299 R - 114 B) / 587, truncating, clamped last.
const yuv_case yuv_cases[] = {
    {"studio white", 235, 128, 128, 0x00EBEBEB},
    {"studio black", 16, 128, 128, 0x00101010},
    {"all 0: G from the unclamped R -175 and B -221", 0, 0, 0, 0x00008400},
    {"all 255: R 429 and B 475 clamp, G 123", 255, 255, 255, 0x00FF7BFF},
    {"red clamps high, G 39", 128, 128, 255, 0x00FF2780},
    {"G below 0 clamps to 0", 0, 255, 255, 0x00AE00DC},
    {"V one below 128 truncates toward zero", 100, 128, 127, 0x00636464},
    {"U one below 128 truncates toward zero", 100, 127, 128, 0x00646463},
};

class YuvTable : public ::testing::TestWithParam<yuv_case> {};

TEST_P(YuvTable, Converts) {
    const yuv_case& c = GetParam();
    // For studio white, R = B = 235 and G = (235000 - 70265 - 26790) / 587 = 137945 / 587 = 235.
    EXPECT_EQ(yuv_to_rgb(c.y, c.u, c.v), c.rgb);
}

INSTANTIATE_TEST_SUITE_P(Table, YuvTable, ::testing::ValuesIn(yuv_cases),
                         [](const ::testing::TestParamInfo<yuv_case>& info) { return param_name(info.param.what); });

// ---- RGB555 ----

TEST_F(DecodeTest, Rgb555TakesHighBytesFromPlaneAAfterItsLine) {
    video_chip.icm = 0x0101;  // plane A CLUT8, plane B RGB555
    const u32 high = LINE_A + 384;  // where plane A stands after its line
    // A word is high byte << 8 | low byte, with bit 15 the T bit and red, green and blue in bits
    // 10-14, 5-9 and 0-4; 0x7C then 0x00 is red 31, which becomes 0xF8.
    put(high, {0xFF, 0x7C, 0x03, 0x00, 0x80});
    put(LINE_B, {0xFF, 0x00, 0xE0, 0x1F, 0x01});
    // Plane A must decode first, so that its address stands at LINE_A + 384 when plane B reads its
    // high bytes there.
    video_decode_plane_line(0);
    video_decode_plane_line(1);
    // Plane B's decode reads at plane A's address without moving it.
    EXPECT_EQ(video_chip.plane[0].address, LINE_A + 384);
    EXPECT_EQ(video_chip.plane[1].address, LINE_B + 384);
    // Each 5-bit channel lands in the top of its byte: 31 gives 0xF8, and blue 1 from 0x80 then
    // 0x01 gives 0x08.
    const u32 expected[5] = {0xF8F8F8, 0xF80000, 0x00F800, 0x0000F8, 0x000008};
    const u8 t[5] = {1, 0, 0, 0, 1};
    for (int k = 0; k < 5; k++) {
        EXPECT_EQ(pixels(1)[2 * k], expected[k]) << "pixel " << k;
        EXPECT_EQ(pixels(1)[2 * k + 1], expected[k]) << "pixel " << k;
        EXPECT_EQ(plane_lines[1].tbits[2 * k], t[k]) << "T bit " << k;
        EXPECT_EQ(plane_lines[1].tbits[2 * k + 1], t[k]) << "T bit " << k;
    }
}

TEST_F(DecodeTest, Rgb555WithPlaneAOffReadsTheSameHighBytesEachLine) {
    // Plane A is off, so its address stays at LINE_A, and every plane B line takes its high bytes
    // from the same place while B advances 384.
    video_chip.icm = 0x0100;
    put(LINE_A, {0x7C});
    put(LINE_B, {0x00});
    put(LINE_B + 384, {0x1F});
    video_decode_plane_line(0);
    video_decode_plane_line(1);
    EXPECT_EQ(pixels(1)[0], 0xF80000u);
    video_decode_plane_line(0);
    video_decode_plane_line(1);
    EXPECT_EQ(video_chip.plane[0].address, LINE_A);
    EXPECT_EQ(video_chip.plane[1].address, LINE_B + 768);
    // The second line pairs 0x7C with 0x1F, which sets red and blue.
    EXPECT_EQ(pixels(1)[0], 0xF800F8u);
}

// The T bits of a line that is not RGB555 are cleared.
TEST_F(DecodeTest, TbitsAreClearedByTheNextLine) {
    video_chip.icm = 0x0100;
    // High bytes of 0x80 set bit 15, the T bit, in every word.
    fill(LINE_A, 384, 0x80);
    video_decode_plane_line(1);
    EXPECT_EQ(plane_lines[1].tbits[100], 1);
    // A CLUT7 line in the same plane must clear every T bit the RGB555 line set.
    video_chip.icm = 0x0300;
    video_decode_plane_line(1);
    for (i32 x = 0; x < VIDEO_WIDTH; x++) ASSERT_EQ(plane_lines[1].tbits[x], 0) << "x " << x;
}

// ---- the running address ----

// The line's last four bytes lie past the end, at 0 to 3.
TEST_F(DecodeTest, RunningAddressWrapsAtTheEndOfMemory) {
    video_chip.icm = 0x01;
    // 0xFFFE84 + 384 = 0x1000004; offsets 378 and 379 fall on 0xFFFFFE and 0xFFFFFF, giving pixels
    // 756 and 758.
    video_chip.plane[0].address = 0x00FFFE84;
    put(0xFFFFFE, {1, 2});
    put(0, {3, 4, 5, 6});
    video_decode_plane_line(0);
    EXPECT_EQ(video_chip.plane[0].address, 0x01000004u);  // not masked
    EXPECT_EQ(pixels(0)[756], clut_colour(1));
    EXPECT_EQ(pixels(0)[758], clut_colour(2));
    EXPECT_EQ(pixels(0)[760], clut_colour(3));
    EXPECT_EQ(pixels(0)[767], clut_colour(6));
}

TEST_F(DecodeTest, RunningAddressWrapsAt32Bits) {
    video_chip.icm = 0x0300;
    // The first byte is taken from 0xFFFFFF and the second from 0, and 0xFFFFFFFF + 384 wraps to
    // 383.
    video_chip.plane[1].address = 0xFFFFFFFF;
    put(0xFFFFFF, {0x05});
    put(0, {0x06});
    video_decode_plane_line(1);
    EXPECT_EQ(video_chip.plane[1].address, 383u);
    EXPECT_EQ(pixels(1)[0], clut_colour(133));
    EXPECT_EQ(pixels(1)[2], clut_colour(134));
}

TEST_F(DecodeTest, Rgb555HighBytesWrapAtTheEndOfMemory) {
    video_chip.icm = 0x0100;
    // Plane A is off, so its address stays at 0xFFFFFF, and plane B's high bytes come from
    // 0xFFFFFF and then 0.
    video_chip.plane[0].address = 0xFFFFFF;
    put(0xFFFFFF, {0x7C});
    put(0, {0x03});
    put(LINE_B, {0x00, 0xE0});
    video_decode_plane_line(1);
    EXPECT_EQ(pixels(1)[0], 0xF80000u);
    EXPECT_EQ(pixels(1)[2], 0x00F800u);
}

// ---- the plane window ----

class DecodeWindow : public DecodeTest {
protected:
    u8 window[1024];
    void SetUp() override {
        DecodeTest::SetUp();
        // The window repeats 0x40-0x4F over memory holding 0x11, so each pixel shows which source
        // its byte came from.
        for (int i = 0; i < 1024; i++) window[i] = (u8)(0x40 + (i & 0x0F));
        fill(LINE_A, 1024, 0x11);
        fill(LINE_B, 1024, 0x11);
        plane_window_data = window;
        plane_window_start = LINE_A;
        // The window tests show that addresses from start up to, but not including, end read
        // window[address - start].
        plane_window_end = LINE_A + 1024;
    }
};

TEST_F(DecodeWindow, ClutBytesOfPlaneAComeFromTheWindow) {
    video_chip.icm = 0x01;
    video_decode_plane_line(0);
    EXPECT_EQ(pixels(0)[0], clut_colour(0x40));
    EXPECT_EQ(pixels(0)[2], clut_colour(0x41));
    EXPECT_EQ(pixels(0)[766], clut_colour(0x4F));
}

TEST_F(DecodeWindow, ALineAcrossTheWindowStartReadsBoth) {
    video_chip.icm = 0x01;
    // Bytes at LINE_A and LINE_A + 1 come from memory, and LINE_A + 2 reads window[0], the first
    // 0x40, at pixel 4.
    plane_window_start = LINE_A + 2;
    video_decode_plane_line(0);
    EXPECT_EQ(pixels(0)[0], clut_colour(0x11));
    EXPECT_EQ(pixels(0)[2], clut_colour(0x11));
    EXPECT_EQ(pixels(0)[4], clut_colour(0x40));
}

TEST_F(DecodeWindow, ALineAcrossTheWindowEndReadsBoth) {
    video_chip.icm = 0x03;
    // Bytes 0-2 come from the window and byte 3, at the excluded end, from memory at pixel 6.
    plane_window_end = LINE_A + 3;
    video_decode_plane_line(0);
    EXPECT_EQ(pixels(0)[4], clut_colour(0x42));
    EXPECT_EQ(pixels(0)[6], clut_colour(0x11));
}

TEST_F(DecodeWindow, RunLengthBytesOfPlaneAComeFromTheWindow) {
    video_chip.icm = 0x01;
    video_chip.plane[0].ddr = 2;
    // 0x85 with count 0 fills the whole line with entry 5 from two window bytes.
    window[0] = 0x85;
    window[1] = 0x00;
    video_decode_plane_line(0);
    EXPECT_EQ(video_chip.plane[0].address, LINE_A + 2);
    EXPECT_EQ(pixels(0)[767], clut_colour(5));
}

TEST_F(DecodeWindow, PlaneBAndDyuvReadMemory) {
    // The window covers plane B's line, yet plane B decodes memory's 0x11, entry 128 + 0x11.
    plane_window_start = LINE_B;
    plane_window_end = LINE_B + 1024;
    video_chip.icm = 0x0300;
    video_decode_plane_line(1);
    EXPECT_EQ(pixels(1)[0], clut_colour(128 + 0x11));

    plane_window_start = LINE_A;
    plane_window_end = LINE_A + 1024;
    // Zero bytes in memory hold DYUV at its start values, so any other pixel would show that
    // window bytes were read.
    fill(LINE_A, 384, 0x00);
    video_chip.icm = 0x05;
    video_chip.plane[0].dyuv_start = 0x108080;
    video_decode_plane_line(0);
    EXPECT_EQ(pixels(0)[767], 0x101010u);  // the window's bytes would step Y
}

TEST_F(DecodeWindow, Rgb555HighBytesReadMemory) {
    video_chip.icm = 0x0100;
    fill(LINE_B, 384, 0x00);
    video_decode_plane_line(1);
    // 0x11 from memory (0x40 from the window would be red 16, green 0):
    // w = 0x1100, red 4, green 8
    EXPECT_EQ(pixels(1)[0], 4u << 19 | 8u << 11);
}

}  // namespace
