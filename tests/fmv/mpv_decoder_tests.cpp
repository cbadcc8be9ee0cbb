// The video decoder's sequence header, display order and failure cases on
// small streams written by the test: the sizes derived from the header,
// picture rates and times, the pictures handed out in display order up to
// the end of the input (the last reference also after final B-pictures),
// pictures waiting for their data, refused headers and picture types.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "fmv/mpv_internal.h"
#include "tests/core/param_name.h"
#include "tests/fmv/mpv_test_stream.h"

namespace {

struct decoding {
    bit_buffer* bits = bitbuf_create(64);
    mpv_decoder* d = nullptr;
    decoding() {}
    ~decoding() {
        mpv_destroy(d);
        bitbuf_destroy(bits);
    }
    void append(const std::vector<u8>& bytes, size_t from = 0, size_t to = SIZE_MAX) {
        if (to > bytes.size()) to = bytes.size();
        ASSERT_LE(from, to);
        bitbuf_write(bits, bytes.data() + from, to - from);
        if (!d) d = mpv_create(bits, 0);
    }
    void end() { bits->end_length = bits->length; }
    // The luma values of the pictures handed out until none comes.
    std::vector<int> pictures(std::vector<double>* times = nullptr) {
        std::vector<int> out;
        while (const mpv_picture* p = mpv_decode(d)) {
            out.push_back(p->y.data[0]);
            if (times) times->push_back(p->time);
        }
        return out;
    }
};

TEST(MpvSequenceHeader, SizesPlanesAndStoresOf352x240) {
    mpv_test_stream s;
    s.sequence_header(352, 240, 3);
    s.user_data(140);
    s.intra_picture(0, 1, 22, 15, 50);
    decoding t;
    t.append(s.bytes);
    ASSERT_EQ(mpv_has_header(t.d), 1);
    EXPECT_EQ(t.d->mb_columns, 22);
    EXPECT_EQ(t.d->mb_rows, 15);
    EXPECT_EQ(t.d->mb_count, 330);
    EXPECT_EQ(t.d->current.y.width, 352);
    EXPECT_EQ(t.d->current.y.height, 240);
    EXPECT_EQ(t.d->current.cr.width, 176);
    EXPECT_EQ(t.d->current.cb.height, 120);
    EXPECT_EQ(3 * mpv_store_size(t.d), 380160u);
    EXPECT_EQ(mpv_get_width(t.d), 352);
    EXPECT_EQ(mpv_get_height(t.d), 240);
    EXPECT_DOUBLE_EQ(mpv_get_framerate(t.d), 25.0);
    // The three pictures start in stores 0, 1 and 2, zero-filled.
    EXPECT_EQ(t.d->current.y.data, t.d->stores);
    EXPECT_EQ(t.d->forward_ref.y.data, t.d->stores + 126720);
    EXPECT_EQ(t.d->backward_ref.cb.data, t.d->stores + 2 * 126720 + 84480 + 21120);
    for (u64 i = 0; i < 380160; i += 997) ASSERT_EQ(t.d->stores[i], 0);
}

TEST(MpvSequenceHeader, Width100RoundsTheLumaPlaneUpTo112) {
    mpv_test_stream s;
    s.sequence_header(100, 20, 5);
    s.align();
    s.bytes.resize(s.bytes.size() + 140);  // the 1,088 bits a header may need
    decoding t;
    t.append(s.bytes);
    ASSERT_EQ(mpv_has_header(t.d), 1);
    EXPECT_EQ(mpv_get_width(t.d), 100);
    EXPECT_EQ(t.d->current.width, 100);
    EXPECT_EQ(t.d->current.y.width, 112);
    EXPECT_EQ(t.d->current.y.height, 32);
    EXPECT_EQ(t.d->current.cr.width, 56);
}

struct rate_case {
    int code;
    double rate;
};
class MpvPictureRate : public testing::TestWithParam<rate_case> {};
const rate_case RATE_CASES[] = {{0, 0},       {1, 24000.0 / 1001}, {2, 24}, {3, 25}, {4, 30000.0 / 1001}, {5, 30},
                                {6, 50},      {7, 60000.0 / 1001}, {8, 60}, {9, 0},  {15, 0}};
INSTANTIATE_TEST_SUITE_P(Codes, MpvPictureRate, testing::ValuesIn(RATE_CASES),
                         [](const auto& info) { return "code_" + std::to_string(info.param.code); });

TEST_P(MpvPictureRate, ComesFromTheCodeOfTheHeader) {
    mpv_test_stream s;
    s.sequence_header(16, 16, GetParam().code);
    s.align();
    s.bytes.resize(s.bytes.size() + 140);  // the 1,088 bits a header may need
    decoding t;
    t.append(s.bytes);
    EXPECT_DOUBLE_EQ(mpv_get_framerate(t.d), GetParam().rate);
}

TEST(MpvSequenceHeader, LoadedMatricesGoFromZigzagToRasterOrder) {
    u8 intra[64], non_intra[64];
    for (int i = 0; i < 64; i++) intra[i] = (u8)(i + 1), non_intra[i] = (u8)(200 - i);
    mpv_test_stream s;
    s.sequence_header(16, 16, 3, intra, non_intra);
    s.align();
    s.bytes.resize(s.bytes.size() + 140);  // the 1,088 bits a header may need
    decoding t;
    t.append(s.bytes);
    ASSERT_EQ(mpv_has_header(t.d), 1);
    for (int i = 0; i < 64; i++) {
        EXPECT_EQ(t.d->intra_matrix[mpv_zigzag[i]], i + 1);
        EXPECT_EQ(t.d->non_intra_matrix[mpv_zigzag[i]], 200 - i);
    }
}

TEST(MpvSequenceHeader, DefaultsWithoutLoadedMatricesAndLaterHeadersChangeNothing) {
    u8 flat[64];
    for (u8& x : flat) x = 3;
    mpv_test_stream s;
    s.sequence_header(16, 16, 3);
    s.user_data(140);
    s.intra_picture(0, 1, 1, 1, 60);
    s.sequence_header(32, 32, 8, flat, flat);
    s.intra_picture(1, 2, 1, 1, 70);
    s.sequence_end();
    decoding t;
    t.append(s.bytes);
    t.end();
    EXPECT_EQ(t.pictures(), (std::vector<int>{60, 70}));
    EXPECT_EQ(t.d->intra_matrix[0], 8);
    EXPECT_EQ(t.d->intra_matrix[63], 83);
    EXPECT_EQ(t.d->non_intra_matrix[17], 16);
    EXPECT_EQ(mpv_get_width(t.d), 16);
    EXPECT_DOUBLE_EQ(mpv_get_framerate(t.d), 25.0);
}

TEST(MpvSequenceHeader, WaitsFor1088BitsAfterItsStartCode) {
    u8 matrix[64];
    for (u8& x : matrix) x = 16;
    mpv_test_stream s;
    s.sequence_header(16, 16, 3, matrix, matrix);  // the longest header: 1,088 bits
    s.intra_picture(0, 1, 1, 1, 60);
    s.sequence_end();
    size_t header_start = 4;  // just after 00 00 01 B3
    decoding t;
    t.append(s.bytes, 0, header_start + 135);
    EXPECT_EQ(mpv_has_header(t.d), 0);
    EXPECT_EQ(mpv_get_width(t.d), 0);
    EXPECT_EQ(t.bits->read_pos, 8 * header_start);
    t.append(s.bytes, header_start + 135, header_start + 136);
    EXPECT_EQ(mpv_has_header(t.d), 1);
}

// A header with a zero size is refused, and the search goes on to the
// next sequence header instead of reading the refused one's bits as one.
TEST(MpvSequenceHeader, ZeroSizeIsRefusedAndTheNextHeaderIsTaken) {
    mpv_test_stream s;
    s.sequence_header(0, 16, 3);
    s.user_data(140);
    s.sequence_header(48, 16, 5);
    s.user_data(140);
    s.intra_picture(0, 1, 3, 1, 90);
    s.sequence_end();
    decoding t;
    t.append(s.bytes);
    EXPECT_EQ(mpv_has_header(t.d), 1);
    EXPECT_EQ(mpv_get_width(t.d), 48);
    EXPECT_DOUBLE_EQ(mpv_get_framerate(t.d), 30.0);
    t.end();
    EXPECT_EQ(t.pictures(), (std::vector<int>{90}));
}

// ---- display order ----

struct order_case {
    const char* description;
    const char* coded;  // picture types in coded order, e.g. "IPBB"
    std::vector<int> shown;  // luma values (10 x coded index) in display order
};
void PrintTo(const order_case& c, std::ostream* os) { *os << c.description; }

const order_case ORDER_CASES[] = {
    {"I P B B P B B ends on B pictures", "IPBBPBB", {0, 20, 30, 10, 50, 60, 40}},
    {"I P P", "IPP", {0, 10, 20}},
    {"I only", "III", {0, 10, 20}},
    {"I B B P B pictures after the first I come before it", "IBBP", {10, 20, 0, 30}},
    {"I P B", "IPB", {0, 20, 10}},
    {"single I", "I", {0}},
};

class MpvDisplayOrder : public testing::TestWithParam<order_case> {};
INSTANTIATE_TEST_SUITE_P(Streams, MpvDisplayOrder, testing::ValuesIn(ORDER_CASES),
                         [](const auto& info) { return param_name(info.param.description); });

std::vector<u8> stream_of(const char* coded, int rate_code = 3) {
    mpv_test_stream s;
    s.sequence_header(32, 16, rate_code);
    s.user_data(140);  // the header's 1,088 bits are held before the input ends
    s.group_of_pictures();
    for (int i = 0; coded[i]; i++) {
        int type = coded[i] == 'I' ? 1 : coded[i] == 'P' ? 2 : 3;
        s.intra_picture(i, type, 2, 1, 10 * i);
    }
    s.sequence_end();
    return s.bytes;
}

TEST_P(MpvDisplayOrder, HandsOutEveryPictureOnceWithItsTime) {
    const order_case& c = GetParam();
    std::vector<u8> bytes = stream_of(c.coded);
    decoding t;
    t.append(bytes);
    std::vector<double> times;
    std::vector<int> shown = t.pictures(&times);
    t.end();
    std::vector<int> rest = t.pictures(&times);
    shown.insert(shown.end(), rest.begin(), rest.end());
    EXPECT_EQ(shown, c.shown);
    for (size_t i = 0; i < times.size(); i++) EXPECT_DOUBLE_EQ(times[i], (double)i / 25.0);
    // Nothing more, also when asked again.
    EXPECT_EQ(mpv_decode(t.d), nullptr);
    EXPECT_EQ(mpv_decode(t.d), nullptr);
}

TEST_P(MpvDisplayOrder, IsTheSameFedByteByByte) {
    const order_case& c = GetParam();
    std::vector<u8> bytes = stream_of(c.coded);
    decoding t;
    std::vector<int> shown;
    for (size_t i = 0; i < bytes.size(); i++) {
        t.append(bytes, i, i + 1);
        std::vector<int> more = t.pictures();
        shown.insert(shown.end(), more.begin(), more.end());
    }
    t.end();
    std::vector<int> rest = t.pictures();
    shown.insert(shown.end(), rest.begin(), rest.end());
    EXPECT_EQ(shown, c.shown);
}

TEST(MpvDisplayOrder, ASinglePictureWaitsForTheEndOfTheInput) {
    std::vector<u8> bytes = stream_of("I");
    bytes.resize(bytes.size() - 4);  // no sequence end code
    decoding t;
    t.append(bytes);
    EXPECT_EQ(mpv_decode(t.d), nullptr);
    t.end();
    const mpv_picture* p = mpv_decode(t.d);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->y.data[0], 0);
    EXPECT_EQ(p->time, 0.0);
    EXPECT_EQ(mpv_decode(t.d), nullptr);
}

TEST(MpvDisplayOrder, ThirdPictureAt25PerSecondIsAt008) {
    decoding t;
    t.append(stream_of("IPPP"));
    t.end();
    std::vector<double> times;
    t.pictures(&times);
    ASSERT_EQ(times.size(), 4u);
    EXPECT_DOUBLE_EQ(times[2], 0.08);
}

TEST(MpvDisplayOrder, RateCode0GivesTime0ThenInfinite) {
    decoding t;
    t.append(stream_of("IPP", 0));
    t.end();
    std::vector<double> times;
    t.pictures(&times);
    ASSERT_EQ(times.size(), 3u);
    EXPECT_EQ(mpv_get_framerate(t.d), 0.0);
    EXPECT_EQ(times[0], 0.0);
    EXPECT_TRUE(std::isinf(times[1]));
    EXPECT_TRUE(std::isinf(times[2]));
}

TEST(MpvDisplayOrder, PictureWaitsUntilTheNextPictureStartCodeIsHeld) {
    std::vector<u8> bytes = stream_of("IPP");
    decoding t;
    // Up to the middle of the third picture: the second picture is whole,
    // so the first is handed out; the second follows the third, which is
    // whole only when the input ends (no picture start code comes after it).
    size_t third = 0;
    int found = 0;
    for (size_t i = 0; i + 4 <= bytes.size(); i++)
        if (bytes[i] == 0 && bytes[i + 1] == 0 && bytes[i + 2] == 1 && bytes[i + 3] == 0 && ++found == 3) third = i;
    ASSERT_GT(third, 0u);
    t.append(bytes, 0, third + 8);
    EXPECT_EQ(t.pictures(), (std::vector<int>{0}));
    t.append(bytes, third + 8);
    EXPECT_EQ(t.pictures(), (std::vector<int>{}));
    t.end();
    EXPECT_EQ(t.pictures(), (std::vector<int>{10, 20}));
}

TEST(MpvSkippedMacroblocks, CopyTheReferenceInPPictures) {
    mpv_test_stream s;
    s.sequence_header(48, 16, 3);
    s.user_data(140);
    s.intra_picture(0, 1, 3, 1, 40);
    s.picture_header(1, 2);
    s.intra_slice(0, 3, 2, 200, {1});  // the middle macroblock is skipped
    s.sequence_end();
    decoding t;
    t.append(s.bytes);
    t.end();
    ASSERT_NE(mpv_decode(t.d), nullptr);
    const mpv_picture* p = mpv_decode(t.d);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->y.data[0], 200);
    EXPECT_EQ(p->y.data[16], 40);  // copied from the I-picture
    EXPECT_EQ(p->y.data[15 * 48 + 31], 40);
    EXPECT_EQ(p->y.data[32], 200);
    EXPECT_EQ(p->cb.data[8], 128);
}

// ---- pictures that are not decoded ----

struct refused_case {
    const char* description;
    int type;
    int forward_f_code, backward_f_code;
};
void PrintTo(const refused_case& c, std::ostream* os) { *os << c.description; }
const refused_case REFUSED_CASES[] = {
    {"D picture", 4, 1, 1},      {"type 0", 0, 1, 1},         {"type 7", 7, 1, 1},
    {"P with f_code 0", 2, 0, 1}, {"B with forward f_code 0", 3, 0, 1}, {"B with backward f_code 0", 3, 1, 0},
};
class MpvRefusedPicture : public testing::TestWithParam<refused_case> {};
INSTANTIATE_TEST_SUITE_P(Types, MpvRefusedPicture, testing::ValuesIn(REFUSED_CASES),
                         [](const auto& info) { return param_name(info.param.description); });

// The picture is passed over: decoding resumes at the next picture start
// code, and the references are as they were.
TEST_P(MpvRefusedPicture, IsPassedOverToTheNextPicture) {
    const refused_case& c = GetParam();
    mpv_test_stream s;
    s.sequence_header(32, 16, 3);
    s.user_data(140);
    s.intra_picture(0, 1, 2, 1, 30);
    s.picture_header(1, c.type, c.forward_f_code, c.backward_f_code);
    // Slices that would paint the picture if they were read.
    s.intra_slice(0, 2, c.type >= 1 && c.type <= 3 ? c.type : 1, 99);
    s.intra_picture(2, 2, 2, 1, 50);
    s.picture_header(3, 3);
    s.intra_slice(0, 2, 3, 70);
    s.sequence_end();
    decoding t;
    t.append(s.bytes);
    t.end();
    EXPECT_EQ(t.pictures(), (std::vector<int>{30, 70, 50}));
}

// A stream of nothing but refused pictures and garbage ends without a
// picture and without a hang.
TEST(MpvRefusedPicture, GarbageBetweenStartCodesHandsOutNothing) {
    mpv_test_stream s;
    s.sequence_header(32, 16, 3);
    for (int i = 0; i < 20; i++) {
        s.picture_header(i, 4 + i % 4);
        s.bits(0xDEADBEEF, 32);
    }
    decoding t;
    t.append(s.bytes);
    t.end();
    EXPECT_TRUE(t.pictures().empty());
}

}  // namespace

namespace {

// A whole stream shorter than the longest header is still decoded once its
// input has ended.
TEST(MpvSequenceHeader, ShortStreamIsDecodedAtTheEndOfItsInput) {
    mpv_test_stream s;
    s.sequence_header(16, 16, 3);
    s.intra_picture(0, 1, 1, 1, 60);
    s.sequence_end();
    decoding t;
    t.append(s.bytes);
    EXPECT_EQ(mpv_has_header(t.d), 0);
    t.end();
    EXPECT_EQ(mpv_has_header(t.d), 1);
    EXPECT_EQ(t.pictures(), (std::vector<int>{60}));
}

}  // namespace
