// The video decoder's code trees: the standard's codes read through the
// bit buffer's tree walk, codes it does not list reading as 0, and the
// picture loop's one-look reader answering exactly as the tree walk and
// the bit reads do, also where the data runs out at the end mark.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <random>
#include <string>

#include "fmv/mpv_internal.h"
#include "tests/core/param_name.h"

namespace {

// A bit buffer holding the pattern ('0'/'1'), zero bits up to a byte.
bit_buffer* buffer_of(const std::string& pattern) {
    bit_buffer* b = bitbuf_create(16);
    // The zeroed array supplies the zero padding bits; patterns must fit in its 512 bits. A 10-bit
    // pattern writes 2 bytes.
    u8 bytes[64] = {};
    for (size_t i = 0; i < pattern.size(); i++)
        if (pattern[i] == '1') bytes[i / 8] |= (u8)(0x80 >> (i % 8));
    bitbuf_write(b, bytes, (pattern.size() + 7) / 8);
    return b;
}

struct code_case {
    const char* description;
    mpv_table_id table;
    const char* bits;
    i32 value;
    // This can be shorter than `bits`: an unlisted code reads as 0 after fewer bits, e.g. 8 of the
    // 12 zeros for the address increment.
    u32 length;  // bits consumed
};
void PrintTo(const code_case& c, std::ostream* os) { *os << c.description; }

// Coefficient values hold the run in the high byte and the level in the low one, e.g. 0x0D01 is
// run 13 level 1, and -1 is the escape. Address increment values 34 and 35 stand for stuffing and
// escape.
const code_case CODE_CASES[] = {
    {"increment 1", MPV_TABLE_ADDRESS_INCREMENT, "1", 1, 1},
    {"increment 7", MPV_TABLE_ADDRESS_INCREMENT, "00010", 7, 5},
    {"increment 21", MPV_TABLE_ADDRESS_INCREMENT, "0000010010", 21, 10},
    {"increment 33", MPV_TABLE_ADDRESS_INCREMENT, "00000011000", 33, 11},
    {"increment stuffing", MPV_TABLE_ADDRESS_INCREMENT, "00000001111", 34, 11},
    {"increment escape", MPV_TABLE_ADDRESS_INCREMENT, "00000001000", 35, 11},
    {"increment unlisted 00000000", MPV_TABLE_ADDRESS_INCREMENT, "000000000000", 0, 8},
    {"I type intra", MPV_TABLE_TYPE_I, "1", 1, 1},
    {"I type intra quant", MPV_TABLE_TYPE_I, "01", 17, 2},
    {"I type unlisted 00", MPV_TABLE_TYPE_I, "00", 0, 2},
    {"P type forward coded", MPV_TABLE_TYPE_P, "1", 10, 1},
    {"P type coded", MPV_TABLE_TYPE_P, "01", 2, 2},
    {"P type forward not coded", MPV_TABLE_TYPE_P, "001", 8, 3},
    {"P type intra", MPV_TABLE_TYPE_P, "00011", 1, 5},
    {"P type forward coded quant", MPV_TABLE_TYPE_P, "00010", 26, 5},
    {"P type coded quant", MPV_TABLE_TYPE_P, "00001", 18, 5},
    {"P type intra quant", MPV_TABLE_TYPE_P, "000001", 17, 6},
    {"B type interpolated", MPV_TABLE_TYPE_B, "10", 12, 2},
    {"B type interpolated coded", MPV_TABLE_TYPE_B, "11", 14, 2},
    {"B type backward", MPV_TABLE_TYPE_B, "010", 4, 3},
    {"B type forward coded", MPV_TABLE_TYPE_B, "0011", 10, 4},
    {"B type interpolated coded quant", MPV_TABLE_TYPE_B, "00010", 30, 5},
    {"B type backward coded quant", MPV_TABLE_TYPE_B, "000010", 22, 6},
    {"pattern 60", MPV_TABLE_BLOCK_PATTERN, "111", 60, 3},
    {"pattern 1", MPV_TABLE_BLOCK_PATTERN, "01011", 1, 5},
    {"pattern 63", MPV_TABLE_BLOCK_PATTERN, "001100", 63, 6},
    {"pattern 39", MPV_TABLE_BLOCK_PATTERN, "000000010", 39, 9},
    {"pattern unlisted 00000000", MPV_TABLE_BLOCK_PATTERN, "000000001", 0, 8},
    {"motion 0", MPV_TABLE_MOTION, "1", 0, 1},
    {"motion 1", MPV_TABLE_MOTION, "010", 1, 3},
    {"motion -1", MPV_TABLE_MOTION, "011", -1, 3},
    {"motion 4", MPV_TABLE_MOTION, "0000110", 4, 7},
    {"motion -9", MPV_TABLE_MOTION, "0000010101", -9, 10},
    {"motion 16", MPV_TABLE_MOTION, "00000011000", 16, 11},
    {"motion -16", MPV_TABLE_MOTION, "00000011001", -16, 11},
    {"luma DC size 0", MPV_TABLE_DC_LUMA, "100", 0, 3},
    {"luma DC size 1", MPV_TABLE_DC_LUMA, "00", 1, 2},
    {"luma DC size 8", MPV_TABLE_DC_LUMA, "1111110", 8, 7},
    {"luma DC unlisted 1111111", MPV_TABLE_DC_LUMA, "1111111", 0, 7},
    {"chroma DC size 0", MPV_TABLE_DC_CHROMA, "00", 0, 2},
    {"chroma DC size 3", MPV_TABLE_DC_CHROMA, "110", 3, 3},
    {"chroma DC size 8", MPV_TABLE_DC_CHROMA, "11111110", 8, 8},
    {"coefficient one-bit 1", MPV_TABLE_COEFF, "1", 0x0001, 1},
    {"coefficient run 1 level 1", MPV_TABLE_COEFF, "011", 0x0101, 3},
    {"coefficient run 0 level 2", MPV_TABLE_COEFF, "0100", 0x0002, 4},
    {"coefficient run 2 level 1", MPV_TABLE_COEFF, "0101", 0x0201, 4},
    {"coefficient escape", MPV_TABLE_COEFF, "000001", -1, 6},
    {"coefficient run 13 level 1", MPV_TABLE_COEFF, "00100000", 0x0D01, 8},
    {"coefficient run 16 level 1", MPV_TABLE_COEFF, "0000001000", 0x1001, 10},
    {"coefficient run 0 level 11", MPV_TABLE_COEFF, "000000010000", 0x000B, 12},
    {"coefficient run 26 level 1", MPV_TABLE_COEFF, "0000000011011", 0x1A01, 13},
    {"coefficient run 0 level 40", MPV_TABLE_COEFF, "000000000010000", 0x0028, 15},
    {"coefficient run 1 level 18", MPV_TABLE_COEFF, "0000000000010000", 0x0112, 16},
    {"coefficient run 31 level 1", MPV_TABLE_COEFF, "0000000000011011", 0x1F01, 16},
    {"coefficient unlisted 12 zeros", MPV_TABLE_COEFF, "00000000000000000", 0, 12},
};

// Both tests below run on every case, named after its description through param_name.
class MpvCode : public testing::TestWithParam<code_case> {};
INSTANTIATE_TEST_SUITE_P(Codes, MpvCode, testing::ValuesIn(CODE_CASES),
                         [](const auto& info) { return param_name(info.param.description); });

TEST_P(MpvCode, TreeWalkReadsTheStandardCode) {
    const code_case& c = GetParam();
    const mpv_code_table& table = mpv_tables()[c.table];
    // Thirty-four 1 bits after the code keep data present past any code, so the test also checks
    // that nothing beyond the code is consumed.
    bit_buffer* b = buffer_of(std::string(c.bits) + "1111111111111111111111111111111111");
    EXPECT_EQ(bitbuf_read_vlc(b, table.tree), c.value);
    EXPECT_EQ(b->read_pos, c.length);
    bitbuf_destroy(b);
}

TEST_P(MpvCode, OneLookReaderReadsTheSame) {
    const code_case& c = GetParam();
    const mpv_code_table& table = mpv_tables()[c.table];
    bit_buffer* b = buffer_of(std::string(c.bits) + "1111111111111111111111111111111111");
    mpv_reader r;
    mpv_reader_open(&r, b);
    EXPECT_EQ(mpv_reader_vlc(&r, &table), c.value);
    // The position comes from the reader itself because it is never closed here; the random test
    // compares the buffer's read_pos only after mpv_reader_close.
    EXPECT_EQ(r.pos, c.length);
    bitbuf_destroy(b);
}

// Every table, on random bits and on every cut of them at the end mark:
// the same value, the same position and the same end flag as the walk.
TEST(MpvReader, AnswersAsTheTreeWalkAlsoWhereTheDataEnds) {
    // A fixed seed makes every failure repeatable.
    std::mt19937 random(1234);
    for (int t = 0; t < MPV_TABLE_COUNT; t++) {
        const mpv_code_table& table = mpv_tables()[t];
        for (int trial = 0; trial < 400; trial++) {
            u8 bytes[6];
            // ANDing two random bytes leaves each bit 1 with chance 1/4. The long zero runs reach
            // the longest codes and the unlisted ones.
            for (u8& x : bytes) x = (u8)(random() & random());  // zero-heavy: long codes
            // One to six bytes are held, and the start lies anywhere in them, so many codes run
            // into the end mark.
            u32 held = 1 + random() % 6;
            u32 start = random() % (8 * held);
            bit_buffer* walked = bitbuf_create(8);
            bit_buffer* looked = bitbuf_create(8);
            bitbuf_write(walked, bytes, held);
            bitbuf_write(looked, bytes, held);
            // With end_length equal to the bytes held, no more data is expected, and a read past
            // them fails instead of waiting.
            walked->end_length = looked->end_length = held;
            walked->read_pos = looked->read_pos = start;
            i32 expected = bitbuf_read_vlc(walked, table.tree);
            mpv_reader r;
            mpv_reader_open(&r, looked);
            i32 value = mpv_reader_vlc(&r, &table);
            mpv_reader_close(&r);
            ASSERT_EQ(value, expected) << "table " << t << " trial " << trial;
            ASSERT_EQ(looked->read_pos, walked->read_pos) << "table " << t << " trial " << trial;
            // The walk tests for bits only while it reads; at the end mark a
            // failed read sets `ended` in both.
            ASSERT_EQ(looked->ended, walked->ended) << "table " << t << " trial " << trial;
            bitbuf_destroy(walked);
            bitbuf_destroy(looked);
        }
    }
}

// The coefficient table read at one look (code and sign) against the code
// walk and the bit reads of the coefficient loop.
TEST(MpvCoefficients, OneLookEntriesMatchTheCodeWalkAndSignBit) {
    const mpv_code_table& table = mpv_tables()[MPV_TABLE_COEFF];
    int run_levels = 0, ends = 0;
    // Every pattern of MPV_COEFF_BITS bits is tried, except LONG entries, which the one-look table
    // leaves to the longer read.
    for (u32 pattern = 0; pattern < (1u << MPV_COEFF_BITS); pattern++) {
        const mpv_coeff_lookup& e = mpv_coeff_next[pattern];
        if (e.kind == MPV_COEFF_LONG) continue;
        // The pattern's bits lead the buffer, and the fixed 0xAA 0x55 bytes after it give the sign
        // and check reads real data.
        u8 bytes[4] = {(u8)(pattern >> 4), (u8)(pattern << 4), 0xAA, 0x55};
        bit_buffer* b = bitbuf_create(8);
        bitbuf_write(b, bytes, 4);
        i32 c = bitbuf_read_vlc(b, table.tree);
        // After the one-bit code, a 0 makes "10", the end of block. A 1 makes run 0 level 1, whose
        // sign is the next bit.
        if (c == MPV_COEFF_ONE) {
            u32 second = bitbuf_read(b, 1);
            ASSERT_EQ(e.kind == MPV_COEFF_END, second == 0) << pattern;
            if (second) {
                ASSERT_EQ(e.run, 0);
                ASSERT_EQ(e.level, bitbuf_read(b, 1) ? -1 : 1);
            }
        } else {
            // Escapes need more bits than one look holds, so their patterns must be LONG entries
            // and never reach this branch.
            ASSERT_NE(c, MPV_COEFF_ESCAPE) << pattern;
            ASSERT_EQ(e.kind, MPV_COEFF_RUN_LEVEL);
            ASSERT_EQ(e.run, c >> 8) << pattern;
            // A sign bit of 1 negates the level taken from the low byte.
            ASSERT_EQ(e.level, bitbuf_read(b, 1) ? -(c & 0xFF) : (c & 0xFF)) << pattern;
        }
        // The entry's length has to cover the code and the sign bit together.
        ASSERT_EQ(e.length, b->read_pos) << pattern;
        (e.kind == MPV_COEFF_END ? ends : run_levels)++;
        bitbuf_destroy(b);
    }
    // End entries are exactly the patterns that begin with "10", a quarter of them:
    // 2^(MPV_COEFF_BITS - 2).
    EXPECT_EQ(ends, 1 << (MPV_COEFF_BITS - 2));
    EXPECT_GT(run_levels, 2900);
}

TEST(MpvTables, PremultipliersAndScanOrder) {
    EXPECT_EQ(mpv_premultiplier[0], 32);
    EXPECT_EQ(mpv_premultiplier[1], 44);
    EXPECT_EQ(mpv_premultiplier[9], 62);
    EXPECT_EQ(mpv_premultiplier[63], 2);
    bool seen[64] = {};
    // Sixty-four entries that hit all 64 positions make the scan order a permutation. Entry 2
    // being 8 means the third coefficient scanned is row 1, column 0.
    for (int n = 0; n < 64; n++) seen[mpv_zigzag[n]] = true;
    for (bool s : seen) EXPECT_TRUE(s);
    EXPECT_EQ(mpv_zigzag[2], 8);
    EXPECT_EQ(mpv_zigzag[63], 63);
}

}  // namespace
