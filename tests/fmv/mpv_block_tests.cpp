// The video decoder's blocks and prediction: dequantisation with its
// arithmetic shift and the step of even values towards zero, the inverse
// DCT against a model of its formulas in 64 bits (which also shows that
// no intermediate value leaves 32 bits for any coefficients the
// dequantisation can give), the fused store and add forms, and half-sample
// prediction at the last block position, which reads the zeroed margin
// after the stores, and beyond it, which is refused.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <ostream>
#include <random>
#include <vector>

#include "fmv/mpv_internal.h"
#include "tests/core/param_name.h"
#include "tests/fmv/mpv_test_stream.h"

namespace {

// ---- a model of the inverse DCT's formulas, in 64 bits ----
struct idct_model {
    i64 largest = 0;  // the largest magnitude of any intermediate value
    i64 track(i64 v) {
        i64 m = v < 0 ? -v : v;
        if (m > largest) largest = m;
        return v;
    }
    void line(i64* s, int step, bool round) {
        i64 s0 = s[0], s1 = s[step], s2 = s[2 * step], s3 = s[3 * step];
        i64 s4 = s[4 * step], s5 = s[5 * step], s6 = s[6 * step], s7 = s[7 * step];
        i64 b1 = s4, b3 = track(s2 + s6), b4 = track(s5 - s3), t1 = track(s1 + s7), t2 = track(s3 + s5);
        i64 b6 = track(s1 - s7), b7 = track(t1 + t2);
        i64 x4 = track(track(track(track(b6 * 473) - track(b4 * 196)) + 128) >> 8) - b7;
        track(x4);
        i64 x0 = track(x4 - (track(track(track(t1 - t2) * 362) + 128) >> 8));
        i64 x1 = track(s0 - b1);
        i64 x2 = track((track(track(track(s2 - s6) * 362) + 128) >> 8) - b3);
        i64 x3 = track(s0 + b1);
        i64 y3 = track(x1 + x2), y4 = track(x3 + b3), y5 = track(x1 - x2), y6 = track(x3 - b3);
        i64 y7 = track(-x0 - (track(track(track(b4 * 473) + track(b6 * 196)) + 128) >> 8));
        i64 o[8] = {b7 + y4, x4 + y3, y5 - x0, y6 - y7, y6 + y7, x0 + y5, y3 - x4, y4 - b7};
        for (int k = 0; k < 8; k++) s[k * step] = round ? (track(o[k] + 128) >> 8) : track(o[k]);
    }
    void transform(i64* c) {
        for (int column = 0; column < 8; column++) line(c + column, 8, false);
        for (int row = 0; row < 8; row++) line(c + 8 * row, 1, true);
    }
};

u8 clamp(i64 v) { return (u8)(v < 0 ? 0 : v > 255 ? 255 : v); }

TEST(MpvIdct, MatchesTheModelOnRandomBlocks) {
    std::mt19937 random(77);
    for (int trial = 0; trial < 2000; trial++) {
        i32 c[64] = {};
        i64 model[64] = {};
        int count = 1 + random() % (trial % 3 == 0 ? 64 : 6);
        for (int i = 0; i < count; i++) {
            int p = trial % 3 == 0 ? (int)(random() % 64) : (int)(random() % 20);
            i32 q = (i32)(random() % 4095) - 2048;
            c[p] = q * mpv_premultiplier[p];
        }
        for (int p = 0; p < 64; p++) model[p] = c[p];
        mpv_idct(c);
        idct_model m;
        m.transform(model);
        for (int p = 0; p < 64; p++) ASSERT_EQ(c[p], model[p]) << "trial " << trial << " position " << p;
    }
}

// The largest intermediate of any block the dequantisation can give: each
// coefficient at +-2048 x P (and the DC of an intra block at +-2048 x 256),
// with the signs chosen to add up at each output in turn.
TEST(MpvIdct, IntermediateValuesStayInside32Bits) {
    i64 largest = 0;
    for (int target = 0; target < 64; target++) {
        for (int pattern = 0; pattern < 4; pattern++) {
            // The signs of the basis functions at the target sample.
            i64 c[64];
            int ty = target / 8, tx = target % 8;
            for (int p = 0; p < 64; p++) {
                int u = p / 8, v = p % 8;
                double sign = cos((2 * ty + 1) * u * std::numbers::pi / 16) * cos((2 * tx + 1) * v * std::numbers::pi / 16);
                if (pattern & 1) sign = -sign;
                if (pattern & 2) sign = p % 2 ? sign : -sign;
                i64 magnitude = p == 0 ? 2048 * 256 : 2048 * mpv_premultiplier[p];
                c[p] = sign < 0 ? -magnitude : magnitude;
            }
            idct_model m;
            m.transform(c);
            if (m.largest > largest) largest = m.largest;
        }
    }
    std::mt19937 random(5);
    for (int trial = 0; trial < 20000; trial++) {
        i64 c[64];
        for (int p = 0; p < 64; p++) {
            i64 magnitude = p == 0 ? 2048 * 256 : 2048 * mpv_premultiplier[p];
            c[p] = random() & 1 ? -magnitude : magnitude;
        }
        idct_model m;
        m.transform(c);
        if (m.largest > largest) largest = m.largest;
    }
    EXPECT_LT(largest, (i64)1 << 31) << "largest intermediate " << largest;
}

TEST(MpvIdct, StoreAndAddFormsMatchTheTransformAndClearTheBlock) {
    std::mt19937 random(99);
    for (int trial = 0; trial < 3000; trial++) {
        i32 c[64] = {};
        u32 rows = 1, columns = 1;
        int count = 1 + random() % 8;
        int extent = 1 + random() % 8;  // coefficients within extent x extent
        for (int i = 0; i < count; i++) {
            int p = (int)(random() % extent) * 8 + (int)(random() % extent);
            c[p] = ((i32)(random() % 801) - 400) * mpv_premultiplier[p];
            rows |= 1u << (p / 8);
            columns |= 1u << (p % 8);
        }
        i32 expected[64];
        memcpy(expected, c, sizeof c);
        mpv_idct(expected);
        u8 put[8 * 12], add[8 * 12], base[8 * 12];
        for (int i = 0; i < 96; i++) base[i] = add[i] = (u8)(random() % 256), put[i] = base[i];
        i32 copy[64];
        memcpy(copy, c, sizeof c);
        mpv_idct_put(c, put, 12, rows, columns);
        for (int p = 0; p < 64; p++) ASSERT_EQ(c[p], 0);
        mpv_idct_add(copy, add, 12, rows, columns);
        for (int y = 0; y < 8; y++) {
            for (int x = 0; x < 8; x++) {
                ASSERT_EQ(put[12 * y + x], clamp(expected[8 * y + x])) << trial;
                ASSERT_EQ(add[12 * y + x], clamp(base[12 * y + x] + expected[8 * y + x])) << trial;
            }
            for (int x = 8; x < 12; x++) ASSERT_EQ(put[12 * y + x], base[12 * y + x]);  // outside the block
        }
    }
}

// ---- blocks through the decoder ----

// A decoder of one 16x16 macroblock whose luma is flat 128, set up for a
// block of a macroblock of the given kind.
struct block_fixture {
    bit_buffer* bits = bitbuf_create(64);
    mpv_decoder* d = nullptr;
    block_fixture(bool intra, int scale) {
        mpv_test_stream s;
        s.sequence_header(16, 16, 3);
        s.user_data(140);
        bitbuf_write(bits, s.bytes.data(), s.bytes.size());
        d = mpv_create(bits, 0);
        d->mb_intra = intra ? 1 : 0;
        d->quantizer_scale = scale;
        d->picture_type = intra ? 1 : 2;
        d->dc_predictor[0] = d->dc_predictor[1] = d->dc_predictor[2] = 128;
        memset(d->current.y.data, 128, 256);
    }
    ~block_fixture() {
        mpv_destroy(d);
        bitbuf_destroy(bits);
    }
    // Decodes block 0 from the pattern's bits.
    void decode(const char* pattern) {
        mpv_test_stream s;
        s.bits(pattern);
        s.bits(0xFFFFFFFF, 32);
        s.bits(0xFFFFFFFF, 32);
        bit_buffer* b = bitbuf_create(64);
        bitbuf_write(b, s.bytes.data(), s.bytes.size());
        mpv_reader r;
        mpv_reader_open(&r, b);
        mpv_decode_block(d, &r, 0);
        consumed = r.pos;
        bitbuf_destroy(b);
    }
    u64 consumed = 0;
};

struct dequant_case {
    const char* description;
    bool intra;
    int scale, matrix_value;
    const char* bits;  // the block's codes
    int position;      // raster position of the one coefficient
    i32 expected;      // dequantised value before the premultiplier
};
void PrintTo(const dequant_case& c, std::ostream* os) { *os << c.description; }

const dequant_case DEQUANT_CASES[] = {
    {"non-intra first coefficient level 2 scale 1 matrix 16 gives 5", false, 1, 16, "0100 0 10", 0, 5},
    {"non-intra run 1 level 1 scale 1 matrix 16 gives 3", false, 1, 16, "011 0 10", 1, 3},
    {"non-intra level -1 scale 1 matrix 16 gives -3", false, 1, 16, "011 1 10", 1, -3},
    {"non-intra run 1 level 2 scale 2 matrix 16 is 10 made odd 9", false, 2, 16, "000110 0 10", 1, 9},
    {"non-intra shift rounds down for negatives", false, 1, 5, "011 1 10", 1, -1},
    {"non-intra dequantised 0 stays 0", false, 1, 1, "011 0 10", 1, 0},
    {"intra level 1 scale 8 matrix 16 is 16 made odd 15", true, 8, 16, "100 11 0 10", 1, 15},
    {"intra level -1 scale 8 matrix 16 is -15", true, 8, 16, "100 11 1 10", 1, -15},
    {"intra dequantised 0 stays 0", true, 1, 1, "100 11 0 10", 1, 0},
    {"intra escape level 200 clamps to 2047", true, 31, 255, "100 000001 000000 00000000 11001000 10", 1, 2047},
    {"intra escape level -200 clamps to -2048", true, 31, 255, "100 000001 000000 10000000 00111000 10", 1, -2048},
    {"intra escape 8-bit level above 128 is negative", true, 1, 16, "100 000001 000000 11001000 10", 1, -111},
    {"intra escape level 0 reads the next 8 bits", true, 1, 16, "100 000001 000000 00000000 10000001 10", 1, 257},
    {"intra escape level 128 reads the next 8 bits less 256", true, 1, 16,
     "100 000001 000000 10000000 01111111 10", 1, -257},
};

class MpvDequantisation : public testing::TestWithParam<dequant_case> {};
INSTANTIATE_TEST_SUITE_P(Cases, MpvDequantisation, testing::ValuesIn(DEQUANT_CASES),
                         [](const auto& info) { return param_name(info.param.description); });

// The block's samples are what the transform makes of the one
// premultiplied coefficient (plus the DC or the prediction of 128).
TEST_P(MpvDequantisation, GivesTheSamplesOfTheExpectedCoefficient) {
    const dequant_case& c = GetParam();
    block_fixture f(c.intra, c.scale);
    memset(c.intra ? f.d->intra_matrix : f.d->non_intra_matrix, c.matrix_value, 64);
    f.decode(c.bits);
    i64 model[64] = {};
    model[c.position] = (i64)c.expected * mpv_premultiplier[c.position];
    if (c.intra) model[0] += 128 * 256;
    bool dc_only = c.position == 0;
    if (dc_only) {
        for (i64& v : model) v = 0;
        i64 value = ((i64)c.expected * mpv_premultiplier[0] + 128) >> 8;
        for (int p = 0; p < 64; p++) model[p] = value;
    } else {
        idct_model m;
        m.transform(model);
    }
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++)
            ASSERT_EQ(f.d->current.y.data[16 * y + x], clamp((c.intra ? 0 : 128) + model[8 * y + x]))
                << "sample " << y << "," << x;
    for (i32 v : f.d->coefficients) ASSERT_EQ(v, 0);
}

TEST(MpvBlock, IntraDcOnlyWithPredictor128Gives128) {
    block_fixture f(true, 8);
    memset(f.d->current.y.data, 7, 256);
    f.decode("100 10");
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++) ASSERT_EQ(f.d->current.y.data[16 * y + x], 128);
    EXPECT_EQ(f.d->current.y.data[8], 7);  // the next block is untouched
}

TEST(MpvBlock, DcDifferentialsMoveThePredictor) {
    block_fixture f(true, 8);
    f.decode("01 11 10");  // size 2, bits 11: +3
    EXPECT_EQ(f.d->dc_predictor[0], 131);
    f.decode("01 00 10");  // size 2, bits 00: -3
    EXPECT_EQ(f.d->dc_predictor[0], 128);
    f.decode("1111110 00000000 10");  // size 8, bits 0: -255
    EXPECT_EQ(f.d->dc_predictor[0], -127);
    EXPECT_EQ(f.d->current.y.data[0], 0);
}

TEST(MpvBlock, CoefficientBeyond63AbandonsTheBlock) {
    block_fixture f(false, 4);
    memset(f.d->non_intra_matrix, 16, 64);
    // run 1 level 1, then an escape of run 63: position 65.
    f.decode("011 0 000001 111111 00000001 10");
    for (int i = 0; i < 256; i++) ASSERT_EQ(f.d->current.y.data[i], 128);
    for (i32 v : f.d->coefficients) ASSERT_EQ(v, 0);
}

// ---- prediction at the edges of the stores ----

struct prediction_fixture {
    bit_buffer* bits = bitbuf_create(64);
    mpv_decoder* d = nullptr;
    prediction_fixture() {
        mpv_test_stream s;
        s.sequence_header(32, 32, 3);
        s.user_data(140);
        bitbuf_write(bits, s.bytes.data(), s.bytes.size());
        d = mpv_create(bits, 0);
        d->picture_type = 3;
        d->mb_row = d->mb_column = 1;  // the last macroblock
        d->forward.in_use = 0;
        d->backward.in_use = 1;
        // The backward reference is the last store: its Cb plane ends the
        // block, followed only by the margin.
        u8* y = d->backward_ref.y.data;
        for (int i = 0; i < 32 * 32; i++) y[i] = (u8)(i * 7);
        for (int i = 0; i < 16 * 16; i++) d->backward_ref.cb.data[i] = (u8)(100 + i % 50);
        memset(d->current.y.data, 1, 32 * 32);
        memset(d->current.cb.data, 1, 16 * 16);
    }
    ~prediction_fixture() {
        mpv_destroy(d);
        bitbuf_destroy(bits);
    }
};

TEST(MpvPrediction, HalfSamplesAtTheLastBlockReadTheZeroedMargin) {
    prediction_fixture f;
    ASSERT_EQ(f.d->backward_ref.cb.data + 256, f.d->stores + 3 * mpv_store_size(f.d));
    f.d->backward.h = 3;  // chroma 1: half a sample right and down
    f.d->backward.v = 3;
    mpv_predict_macroblock(f.d);
    const u8* src = f.d->backward_ref.cb.data;
    auto at = [&](int i) -> int { return i < 256 ? src[i] : 0; };  // the margin reads as 0
    for (int y = 0; y < 8; y++) {
        for (int x = 0; x < 8; x++) {
            int s = (8 + y) * 16 + 8 + x;
            int expected = (at(s) + at(s + 1) + at(s + 16) + at(s + 17) + 2) >> 2;
            ASSERT_EQ(f.d->current.cb.data[(8 + y) * 16 + 8 + x], expected) << y << "," << x;
        }
    }
}

TEST(MpvPrediction, SourceBeyondTheLastBlockPositionLeavesTheBlock) {
    prediction_fixture f;
    f.d->backward.h = 2;  // one sample right of the last luma block position
    f.d->backward.v = 0;
    mpv_predict_macroblock(f.d);
    for (int y = 16; y < 32; y++)
        for (int x = 16; x < 32; x++) ASSERT_EQ(f.d->current.y.data[32 * y + x], 1);
    // Chroma moves by h / 2 = 1 half sample: still inside, so predicted.
    EXPECT_NE(f.d->current.cb.data[8 * 16 + 8], 1);
}

TEST(MpvPrediction, NegativeSourceIsRefused) {
    prediction_fixture f;
    f.d->mb_row = f.d->mb_column = 0;
    f.d->backward.h = -2;
    f.d->backward.v = -2;
    mpv_predict_macroblock(f.d);
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 16; x++) ASSERT_EQ(f.d->current.y.data[32 * y + x], 1);
}

}  // namespace
