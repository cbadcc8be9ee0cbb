// The decoder's tables and arithmetic against ISO/IEC 11172-3: the choice
// of the allocation table, the levels that each allocation code selects
// (with code 15 of Tables 3-B.2c/d meaning 32,767 levels), the classes of
// quantisation, requantised values against Table 3-B.4's C and D, scale
// factors, and the matrixing against its definition. Frames made by hand
// show grouped code words split into samples and joint stereo scaled by
// each channel's own scale factors.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <ostream>
#include <random>

#include "fmv/bitbuf.h"
#include "tests/core/param_name.h"
#include "tests/fmv/mpa_test_support.h"

namespace {

// ---- the choice of table ----

struct table_case {
    const char* description;
    // Header codes: bit-rate code 1 is 32 kbit/s, and sampling-rate codes 0, 1 and 2 are 44.1, 48
    // and 32 kHz.
    int bitrate_code, samplerate_code, mode;
    int sblimit;
    int sb0_code15_levels;  // levels of allocation code 15 in subband 0
};

// The table depends on the bit rate per channel and the sampling rate. For example, 192 kbit/s
// stereo is 96 per channel, which gives Table a (27 subbands) at 48 kHz but Table b (30 subbands)
// at 44.1 or 32 kHz.
const table_case TABLE_CASES[] = {
    {"stereo 192 kbit/s at 48 kHz: 3-B.2a", 10, 1, 0, 27, 65535},
    {"stereo 192 kbit/s at 44.1 kHz: 3-B.2b", 10, 0, 0, 30, 65535},
    {"stereo 192 kbit/s at 32 kHz: 3-B.2b", 10, 2, 0, 30, 65535},
    {"stereo 112 kbit/s at 44.1 kHz (56 per channel): 3-B.2a", 7, 0, 0, 27, 65535},
    {"joint stereo 160 kbit/s at 32 kHz (80 per channel): 3-B.2a", 9, 2, 1, 27, 65535},
    {"dual channel 96 kbit/s at 44.1 kHz (48 per channel): 3-B.2c", 6, 0, 2, 8, 32767},
    {"stereo 96 kbit/s at 48 kHz: 3-B.2c", 6, 1, 0, 8, 32767},
    {"stereo 64 kbit/s at 32 kHz: 3-B.2d", 4, 2, 0, 12, 32767},
    {"single channel 48 kbit/s at 32 kHz: 3-B.2d", 2, 2, 3, 12, 32767},
    {"single channel 32 kbit/s at 48 kHz: 3-B.2c", 1, 1, 3, 8, 32767},
    {"single channel 56 kbit/s at 44.1 kHz: 3-B.2a", 3, 0, 3, 27, 65535},
    {"single channel 96 kbit/s at 48 kHz: 3-B.2a", 6, 1, 3, 27, 65535},
    {"single channel 96 kbit/s at 44.1 kHz: 3-B.2b", 6, 0, 3, 30, 65535},
};

class MpaTableChoice : public testing::TestWithParam<table_case> {};

TEST_P(MpaTableChoice, SelectsTheTableByBitRatePerChannelAndRate) {
    const table_case& c = GetParam();
    // The selector takes a zero-based bit-rate index, so header code 10 (192 kbit/s) is passed as
    // 9.
    const mpa_allocation_table* t = mpa_select_table(c.bitrate_code - 1, c.samplerate_code, c.mode);
    EXPECT_EQ(t->sblimit, c.sblimit);
    // The entry is an index into mpa_quant_classes; a negative value means the code allocates
    // nothing.
    int cls = t->class_of_code[0][15];
    ASSERT_GE(cls, 0);
    EXPECT_EQ(mpa_quant_classes[cls].levels, c.sb0_code15_levels);
    // Subbands from sblimit on carry no allocation code.
    for (int sb = t->sblimit; sb < 32; sb++) EXPECT_EQ(t->code_bits[sb], 0) << "subband " << sb;
}

INSTANTIATE_TEST_SUITE_P(Tables, MpaTableChoice, testing::ValuesIn(TABLE_CASES),
                         [](const testing::TestParamInfo<table_case>& info) {
                             return param_name(info.param.description);
                         });

// ---- the levels of each code ----

struct levels_case {
    const char* description;
    int bitrate_code, samplerate_code;  // stereo
    int subband;
    int code_bits;
    // Code 0 has no entry, so a field of b bits lists 2^b - 1 levels: 15 for 4 bits, 7 for 3 bits,
    // 3 for 2 bits.
    std::vector<int> levels;  // codes 1 upwards
};

const levels_case LEVEL_CASES[] = {
    {"3-B.2a subband 0", 10, 1, 0, 4, {3, 7, 15, 31, 63, 127, 255, 511, 1023, 2047, 4095, 8191, 16383, 32767, 65535}},
    {"3-B.2a subband 2", 10, 1, 2, 4, {3, 7, 15, 31, 63, 127, 255, 511, 1023, 2047, 4095, 8191, 16383, 32767, 65535}},
    {"3-B.2a subband 3", 10, 1, 3, 4, {3, 5, 7, 9, 15, 31, 63, 127, 255, 511, 1023, 2047, 4095, 8191, 65535}},
    {"3-B.2a subband 10", 10, 1, 10, 4, {3, 5, 7, 9, 15, 31, 63, 127, 255, 511, 1023, 2047, 4095, 8191, 65535}},
    {"3-B.2a subband 11", 10, 1, 11, 3, {3, 5, 7, 9, 15, 31, 65535}},
    {"3-B.2a subband 22", 10, 1, 22, 3, {3, 5, 7, 9, 15, 31, 65535}},
    {"3-B.2a subband 23", 10, 1, 23, 2, {3, 5, 65535}},
    {"3-B.2a subband 26", 10, 1, 26, 2, {3, 5, 65535}},
    {"3-B.2b subband 29", 10, 0, 29, 2, {3, 5, 65535}},
    {"3-B.2c subband 0: code 15 is 32767 levels",
     6,
     1,
     0,
     4,
     {3, 5, 9, 15, 31, 63, 127, 255, 511, 1023, 2047, 4095, 8191, 16383, 32767}},
    {"3-B.2c subband 1: code 15 is 32767 levels",
     6,
     1,
     1,
     4,
     {3, 5, 9, 15, 31, 63, 127, 255, 511, 1023, 2047, 4095, 8191, 16383, 32767}},
    {"3-B.2c subband 7", 6, 1, 7, 3, {3, 5, 9, 15, 31, 63, 127}},
    {"3-B.2d subband 0: code 15 is 32767 levels",
     4,
     2,
     0,
     4,
     {3, 5, 9, 15, 31, 63, 127, 255, 511, 1023, 2047, 4095, 8191, 16383, 32767}},
    {"3-B.2d subband 11", 4, 2, 11, 3, {3, 5, 9, 15, 31, 63, 127}},
};

class MpaCodeLevels : public testing::TestWithParam<levels_case> {};

TEST_P(MpaCodeLevels, EachCodeSelectsTheListedLevels) {
    const levels_case& c = GetParam();
    const mpa_allocation_table* t = mpa_select_table(c.bitrate_code - 1, c.samplerate_code, 0);
    ASSERT_LT(c.subband, t->sblimit);
    EXPECT_EQ(t->code_bits[c.subband], c.code_bits);
    EXPECT_EQ(t->class_of_code[c.subband][0], -1) << "code 0 allocates nothing";
    ASSERT_EQ(c.levels.size(), (size_t)(1 << c.code_bits) - 1);
    for (size_t code = 1; code <= c.levels.size(); code++) {
        int cls = t->class_of_code[c.subband][code];
        ASSERT_GE(cls, 0) << "code " << code;
        EXPECT_EQ(mpa_quant_classes[cls].levels, c.levels[code - 1]) << "code " << code;
    }
}

INSTANTIATE_TEST_SUITE_P(Tables, MpaCodeLevels, testing::ValuesIn(LEVEL_CASES),
                         [](const testing::TestParamInfo<levels_case>& info) {
                             return param_name(info.param.description);
                         });

TEST(MpaQuantClasses, CodeWordsHoldTheirLevels) {
    for (const mpa_quant_class& c : mpa_quant_classes) {
        // Grouped classes pack three samples in one word, while the others code each sample alone
        // in the fewest bits that hold its levels.
        if (c.grouping) {
            // Three samples in one code word: L^3 codes fit, and no fewer bits would do.
            u32 cube = (u32)c.levels * c.levels * c.levels;
            EXPECT_LE(cube, 1u << c.bits) << c.levels;
            EXPECT_GT(cube, 1u << (c.bits - 1)) << c.levels;
        } else {
            EXPECT_LE(c.levels, (1u << c.bits) - 1) << c.levels;
            EXPECT_GT(c.levels, (1u << (c.bits - 1)) - 1) << c.levels;
        }
    }
    EXPECT_EQ(mpa_quant_classes[0].levels, 3);
    EXPECT_EQ(mpa_quant_classes[1].levels, 5);
    EXPECT_EQ(mpa_quant_classes[3].levels, 9);
    // Class 2 is 7 levels, which is coded ungrouped even though it lies between two grouped
    // classes.
    EXPECT_EQ(mpa_quant_classes[2].grouping, 0);
    EXPECT_EQ(mpa_quant_classes[16].levels, 65535);
}

// ---- requantisation against Table 3-B.4 ----

struct requant_case {
    const char* description;
    int cls;  // class number
    // The raw code read from the stream, before requantisation.
    u32 s;    // sample code
    int sf_index;
    double c, d;  // Table 3-B.4
    int nb;       // bits of the sample's fraction
};

const requant_case REQUANT_CASES[] = {
    {"3 levels, code 0", 0, 0, 0, 1.33333333333, 0.5, 2},
    {"3 levels, code 1 is zero", 0, 1, 0, 1.33333333333, 0.5, 2},
    {"3 levels, code 2 is two thirds, not one half", 0, 2, 0, 1.33333333333, 0.5, 2},
    {"5 levels, code 0", 1, 0, 3, 1.6, 0.5, 3},
    {"5 levels, code 4", 1, 4, 3, 1.6, 0.5, 3},
    {"7 levels, code 6", 2, 6, 1, 1.14285714286, 0.25, 3},
    {"7 levels, code 3 is zero", 2, 3, 1, 1.14285714286, 0.25, 3},
    {"9 levels, code 8", 3, 8, 2, 1.77777777777, 0.5, 4},
    {"9 levels, code 1", 3, 1, 2, 1.77777777777, 0.5, 4},
    {"15 levels, code 14", 4, 14, 0, 1.06666666666, 0.125, 4},
    {"31 levels, code 0", 5, 0, 5, 1.03225806452, 0.0625, 5},
    {"127 levels, code 100", 7, 100, 9, 1.00787401575, 0.015625, 7},
    {"32767 levels, code 32766", 15, 32766, 0, 1.00003051851, 0.00006103516, 15},
    {"32767 levels, code 1", 15, 1, 4, 1.00003051851, 0.00006103516, 15},
    {"65535 levels, code 0", 16, 0, 0, 1.00001525902, 0.00003051758, 16},
    {"65535 levels, code 65534 at scale factor 40", 16, 65534, 40, 1.00001525902, 0.00003051758, 16},
    {"65535 levels, code 40000 at scale factor 62", 16, 40000, 62, 1.00001525902, 0.00003051758, 16},
    {"scale factor 63 gives 0", 16, 65534, 63, 1.00001525902, 0.00003051758, 16},
};

class MpaRequantisation : public testing::TestWithParam<requant_case> {};

TEST_P(MpaRequantisation, MatchesCTimesTheFractionPlusD) {
    const requant_case& c = GetParam();
    // The code with its most significant bit inverted, as a two's complement
    // fraction of nb bits.
    i32 inverted = (i32)(c.s ^ (1u << (c.nb - 1)));
    // Sign extension of the nb-bit result. For 3 levels (nb 2): code 0 becomes 2 then -2, so the
    // fraction is -1 and C × (-1 + 0.5) = -2/3; code 2 becomes 0, so the value is C × 0.5 = 2/3.
    if (inverted & (1 << (c.nb - 1))) inverted -= 1 << c.nb;
    double fraction = (double)inverted / (1 << (c.nb - 1));
    // Index i scales by 2 × 2^(-i/3), so index 3 is 1.0 and index 9 is 0.25. Index 63 is taken as
    // silence.
    double scale = c.sf_index == 63 ? 0.0 : 2.0 * std::pow(2.0, -c.sf_index / 3.0);
    // The decoder's values are fixed point with 2^23 for 1.0, as the 15-bit hand frame below also
    // checks.
    double expected = c.c * (fraction + c.d) * scale * (1 << 23);
    i32 got = mpa_requantise(&mpa_quant_classes[c.cls], c.s, mpa_scale_factors[c.sf_index]);
    // Allows one unit of rounding plus a relative 2e-5 for the precision of the table's C and D.
    EXPECT_NEAR(got, expected, 1.0 + std::fabs(expected) * 2e-5);
}

INSTANTIATE_TEST_SUITE_P(Values, MpaRequantisation, testing::ValuesIn(REQUANT_CASES),
                         [](const testing::TestParamInfo<requant_case>& info) {
                             return param_name(info.param.description);
                         });

TEST(MpaScaleFactors, AreTwoToThe25TimesTwoToMinusAThirdPerIndex) {
    // 2^25 is index 0's 2.0 in units where 2^24 is 1.0, so index 3 comes to 2^24 exactly.
    EXPECT_EQ(mpa_scale_factors[0], 33554432);
    EXPECT_EQ(mpa_scale_factors[1], 26632170);
    EXPECT_EQ(mpa_scale_factors[2], 21137968);
    EXPECT_EQ(mpa_scale_factors[3], 16777216);
    EXPECT_EQ(mpa_scale_factors[63], 0);
    for (int i = 0; i < 63; i++) EXPECT_NEAR(mpa_scale_factors[i], std::ldexp(std::pow(2.0, -i / 3.0), 25), 1.0) << i;
}

TEST(MpaFrameBytes, FollowBitRateSamplingRatePaddingAndCrc) {
    // At 144 × 224,000 / 44,100 = 731.4 the frame is 731 bytes; the 4-byte header leaves 727.
    // Padding adds a byte and a CRC takes two.
    EXPECT_EQ(mpa_frame_data_bytes(10, 0, 0, 0), 727);  // 224 kbit/s, 44.1 kHz: 731 bytes
    EXPECT_EQ(mpa_frame_data_bytes(10, 0, 1, 0), 728);
    EXPECT_EQ(mpa_frame_data_bytes(10, 0, 0, 1), 725);
    // 144 × 32,000 / 48,000 = 96 bytes, minus the 4-byte header.
    EXPECT_EQ(mpa_frame_data_bytes(0, 1, 0, 0), 92);     // 32 kbit/s, 48 kHz
    // 144 × 384,000 / 32,000 = 1,728 bytes, plus 1 for padding, minus 4 for the header.
    EXPECT_EQ(mpa_frame_data_bytes(13, 2, 1, 0), 1725);  // 384 kbit/s, 32 kHz
}

// ---- the synthesis ----

TEST(MpaSynthesis, MatrixingMatchesItsDefinition) {
    // A fixed seed keeps the inputs the same on every run. Round 0 is all zeros, and the others
    // reach ±2^23.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    for (int round = 0; round < 20; round++) {
        float s[32], v[64];
        for (float& x : s) x = value(random) * (round == 0 ? 0.0f : 8388608.0f);
        mpa_synthesis_dct32(s, v);
        for (int i = 0; i < 64; i++) {
            double expected = 0;
            // V[i] is the sum over k of cos((16 + i)(2k + 1)π/64) × S[k], worked out in doubles.
            for (int k = 0; k < 32; k++) expected += std::cos((16 + i) * (2 * k + 1) * std::numbers::pi / 64) * s[k];
            // 2^23 × 8 × 2e-6, about 134, leaves room for float rounding over 32 terms of up to
            // 2^23.
            EXPECT_NEAR(v[i], expected, 2e-6 * 8388608.0 * 8) << "round " << round << " value " << i;
        }
    }
}

TEST(MpaSynthesis, WindowIsTheStandardsDTimes32768) {
    EXPECT_EQ(mpa_window[0], 0.0f);
    EXPECT_EQ(mpa_window[1], -0.5f);
    EXPECT_EQ(mpa_window[256], 37519.0f);
    // Every other value is checked by the reference streams.
}

// ---- frames made by hand ----

// A decoder over one frame of data after a header, decoded.
struct hand_frame {
    bit_buffer* bits = bitbuf_create(4096);
    mpa_decoder* d = nullptr;
    const mpa_frame* frame = nullptr;
    hand_frame(const mpa_test_header& h, const mpa_test_bits& data) {
        std::vector<u8> bytes = mpa_test_frame(h, data.bytes);
        bitbuf_write(bits, bytes.data(), bytes.size());
        // Created as owning its buffer, as the decoders in the state tests made with a 1 are.
        d = mpa_create(bits, 1);
        frame = mpa_decode(d);
    }
    ~hand_frame() { mpa_destroy(d); }
};

// Single channel, 32 kbit/s at 48 kHz (Table 3-B.2c, 8 subbands): subband 0
// with allocation code `code`, one scale factor of index 3 (1.0), every
// granule the same code word(s).
mpa_test_bits mono_subband0(u32 code, const std::vector<std::pair<u32, int>>& granule) {
    mpa_test_bits b;
    b.put(code, 4);
    b.put(0, 4);  // subband 1
    // In Table c, subbands 0 and 1 have 4-bit allocation fields and subbands 2 to 7 have 3-bit
    // ones.
    for (int sb = 2; sb < 8; sb++) b.put(0, 3);
    b.put(2, 2);  // scfsi 2: one scale factor for the three parts
    b.put(3, 6);
    // Twelve granules of three samples give 36 samples per subband, and with 32 subbands that is
    // 1,152 per frame.
    for (int g = 0; g < 12; g++)
        for (auto [value, count] : granule) b.put(value, count);
    return b;
}

TEST(MpaHandFrames, AGroupedCodeWordSplitsIntoThreeSamplesLowDigitFirst) {
    mpa_test_header h;
    h.bitrate_code = 1;
    h.samplerate_code = 1;
    h.mode = 3;
    // Code 3 of subband 0 is 9 levels: 4 + 9 x 7 + 81 x 2 = 229.
    hand_frame f(h, mono_subband0(3, {{229, 10}}));
    ASSERT_NE(f.frame, nullptr);
    ASSERT_EQ(f.d->allocation[0][0], &mpa_quant_classes[3]);
    const i32 sf = mpa_scale_factors[3];
    EXPECT_EQ(f.d->sample[0][0][0], mpa_requantise(&mpa_quant_classes[3], 4, sf));
    EXPECT_EQ(f.d->sample[0][0][1], mpa_requantise(&mpa_quant_classes[3], 7, sf));
    EXPECT_EQ(f.d->sample[0][0][2], mpa_requantise(&mpa_quant_classes[3], 2, sf));
    // Single channel: both sides equal in every pair.
    for (int i = 0; i < MPA_FRAME_PAIRS; i++) ASSERT_EQ(f.frame->samples[2 * i], f.frame->samples[2 * i + 1]) << i;
}

TEST(MpaHandFrames, Code15OfSubband0InTableCReads15BitSamples) {
    mpa_test_header h;
    h.bitrate_code = 1;
    h.samplerate_code = 1;
    h.mode = 3;
    // Three 15-bit samples per granule; with 16-bit reads the granules
    // would run out of step.
    hand_frame f(h, mono_subband0(15, {{32766, 15}, {0, 15}, {16383, 15}}));
    ASSERT_NE(f.frame, nullptr);
    ASSERT_EQ(f.d->allocation[0][0], &mpa_quant_classes[15]);
    const i32 sf = mpa_scale_factors[3];
    EXPECT_EQ(f.d->sample[0][0][0], mpa_requantise(&mpa_quant_classes[15], 32766, sf));
    EXPECT_EQ(f.d->sample[0][0][1], mpa_requantise(&mpa_quant_classes[15], 0, sf));
    // 16383 is the middle code: inverted it gives -1/16384, and D (2^-14) brings that to exactly
    // 0.
    EXPECT_EQ(f.d->sample[0][0][2], 0);
    EXPECT_NEAR(f.d->sample[0][0][0], 32766.0 / 32767 * (1 << 23), 2);
}

TEST(MpaHandFrames, JointStereoScalesSharedSamplesByEachChannelsScaleFactors) {
    mpa_test_header h;
    h.bitrate_code = 6;  // 96 kbit/s at 48 kHz: Table 3-B.2c
    h.samplerate_code = 1;
    h.mode = 1;
    h.mode_extension = 0;  // subbands 4 and up coded once
    mpa_test_bits b;
    // Below bound 4, each subband carries one allocation per channel: 4-bit fields for subbands 0
    // and 1, 3-bit fields for 2 and 3.
    for (int sb = 0; sb < 2; sb++) b.put(0, 4), b.put(0, 4);
    for (int sb = 2; sb < 4; sb++) b.put(0, 3), b.put(0, 3);
    // From the bound on, each subband has a single allocation field for both channels.
    b.put(6, 3);  // subband 4, both channels: 63 levels
    for (int sb = 5; sb < 8; sb++) b.put(0, 3);
    b.put(2, 2);  // channel 0 scfsi
    b.put(2, 2);  // channel 1 scfsi
    b.put(3, 6);  // channel 0: 1.0
    b.put(9, 6);  // channel 1: 0.25
    // Three 6-bit samples of the 63-level class per granule. 31 is the middle code, so every third
    // sample is 0.
    for (int g = 0; g < 12; g++) b.put(50, 6), b.put(10, 6), b.put(31, 6);
    hand_frame f(h, b);
    ASSERT_NE(f.frame, nullptr);
    EXPECT_EQ(f.d->bound, 4);
    const mpa_quant_class* c63 = &mpa_quant_classes[6];
    EXPECT_EQ(f.d->sample[0][4][0], mpa_requantise(c63, 50, mpa_scale_factors[3]));
    EXPECT_EQ(f.d->sample[1][4][0], mpa_requantise(c63, 50, mpa_scale_factors[9]));
    EXPECT_EQ(f.d->sample[1][4][1], mpa_requantise(c63, 10, mpa_scale_factors[9]));
    // Scale factor 9 is a quarter of scale factor 3, so channel 1 times 4 matches channel 0 to
    // within rounding.
    EXPECT_NEAR(f.d->sample[1][4][0] * 4.0, f.d->sample[0][4][0], 4);
    // The right side is a quarter of the left throughout.
    double left = 0, right = 0;
    for (int i = 0; i < MPA_FRAME_PAIRS; i++) {
        left += std::fabs(f.frame->samples[2 * i]);
        right += std::fabs(f.frame->samples[2 * i + 1]);
    }
    EXPECT_GT(left, 0);
    EXPECT_NEAR(right / left, 0.25, 0.001);
}

TEST(MpaHandFrames, AScaleFactorIndexOf63SilencesItsPart) {
    mpa_test_header h;
    h.bitrate_code = 1;
    h.samplerate_code = 1;
    h.mode = 3;
    mpa_test_bits b;
    b.put(15, 4);
    b.put(0, 4);
    for (int sb = 2; sb < 8; sb++) b.put(0, 3);
    // With scfsi 0 each part has its own factor: parts 0, 1 and 2 cover granules 0 to 3, 4 to 7
    // and 8 to 11.
    b.put(0, 2);  // three scale factors
    b.put(3, 6), b.put(3, 6), b.put(63, 6);
    // Code 30000 is not the middle code, so a zero sample can only come from the scale factor.
    for (int g = 0; g < 12; g++) b.put(30000, 15), b.put(30000, 15), b.put(30000, 15);
    hand_frame f(h, b);
    ASSERT_NE(f.frame, nullptr);
    EXPECT_EQ(f.d->sample[0][0][0], 0) << "the last granule lies in part 2";
    EXPECT_EQ(f.d->scale_factor[0][0][2], 63);
}

}  // namespace
