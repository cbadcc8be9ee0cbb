// The video decoder in the "FMV " chunk: a decoder saved between the
// pictures of a B-picture group and loaded decodes on as one that was
// never saved; the saved record holds no host pointers, so two runs write
// the same bytes; a record that breaks the decoder's invariants, or a
// stream cut short, sets the stream's error and leaves no decoder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ostream>
#include <vector>

#include "fmv/mpv_internal.h"
#include "state/state.h"
#include "tests/core/param_name.h"
#include "tests/fmv/mpv_test_stream.h"
#include "tests/state/chunk_bytes.h"

namespace {

std::vector<u8> gop_stream() {
    mpv_test_stream s;
    s.sequence_header(48, 32, 3);
    s.user_data(140);
    const char* coded = "IPBBPBBPBB";
    for (int i = 0; coded[i]; i++) s.intra_picture(i, coded[i] == 'I' ? 1 : coded[i] == 'P' ? 2 : 3, 3, 2, 10 + 20 * i);
    s.sequence_end();
    return s.bytes;
}

// The whole stream is written and its end marked at once, so the decoder treats the input as ended
// and hands out its last reference picture too.
bit_buffer* buffer_with(const std::vector<u8>& bytes) {
    bit_buffer* b = bitbuf_create(64);
    bitbuf_write(b, bytes.data(), bytes.size());
    b->end_length = b->length;
    return b;
}

// Copies the bytes, read position and end marks into a buffer of its own, so the loaded decoder
// starts reading where the saved one stood while the two are drained independently.
bit_buffer* copy_of(const bit_buffer* b) {
    bit_buffer* c = bitbuf_create(b->capacity);
    memcpy(c->bytes, b->bytes, b->length);
    c->length = b->length;
    c->read_pos = b->read_pos;
    c->end_length = b->end_length;
    c->ended = b->ended;
    return c;
}

// No bit buffer is passed when saving; the record holds no pointer to it (its field is checked to
// be zero below).
std::vector<u8> save(mpv_decoder* d) {
    return chunk_save([&](state_stream* s) { fmv_sync_video_decoder(s, &d, nullptr); });
}

// Loads into *slot; answers the stream's error.
i32 load(std::vector<u8> bytes, mpv_decoder** slot, bit_buffer* bits) {
    // The loaded decoder is attached to bits without owning it, as the first test checks.
    return chunk_load(std::move(bytes), [&](state_stream* s) { fmv_sync_video_decoder(s, slot, bits); });
}

// Each picture becomes its luma and Cb bytes followed by the eight bytes of its time, so comparing
// lists also compares times exactly; Cr is not included.
std::vector<std::vector<u8>> rest_of(mpv_decoder* d) {
    std::vector<std::vector<u8>> pictures;
    while (const mpv_picture* p = mpv_decode(d)) {
        std::vector<u8> bytes(p->y.data, p->y.data + p->y.width * p->y.height);
        bytes.insert(bytes.end(), p->cb.data, p->cb.data + p->cb.width * p->cb.height);
        bytes.insert(bytes.end(), (const u8*)&p->time, (const u8*)&p->time + 8);
        pictures.push_back(bytes);
    }
    return pictures;
}

// Saves after every count of pictures taken, 0 through all 10, so some saves fall between the
// B-pictures of a group and one after the last picture.
TEST(MpvState, DecoderSavedInsideABGroupDecodesOnTheSame) {
    for (int before = 0; before <= 10; before++) {
        bit_buffer* bits = buffer_with(gop_stream());
        mpv_decoder* d = mpv_create(bits, 0);
        for (int i = 0; i < before; i++) ASSERT_NE(mpv_decode(d), nullptr);
        std::vector<u8> saved = save(d);
        bit_buffer* loaded_bits = copy_of(bits);
        mpv_decoder* loaded = nullptr;
        ASSERT_EQ(load(saved, &loaded, loaded_bits), 0) << "after " << before;
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->bits, loaded_bits);
        EXPECT_EQ(loaded->owns_bits, 0);
        // The two sides may be drained in either order: each decoder reads its own buffer.
        EXPECT_EQ(rest_of(loaded), rest_of(d)) << "after " << before;
        // Once both are drained, their records must still match.
        EXPECT_EQ(save(loaded), save(d));
        mpv_destroy(loaded);
        mpv_destroy(d);
        bitbuf_destroy(bits);
        bitbuf_destroy(loaded_bits);
    }
}

// Two runs with separate allocations must write identical bytes, which they could not if heap
// addresses were recorded.
TEST(MpvState, RecordHoldsNoPointersAndRepeatsFromRunToRun) {
    std::vector<u8> first, second;
    for (std::vector<u8>* out : {&first, &second}) {
        bit_buffer* bits = buffer_with(gop_stream());
        mpv_decoder* d = mpv_create(bits, 0);
        for (int i = 0; i < 3; i++) mpv_decode(d);
        *out = save(d);
        mpv_destroy(d);
        bitbuf_destroy(bits);
    }
    EXPECT_EQ(first, second);
    // Four bytes of the present word, the 768-byte record, then nine 8-byte plane offsets.
    ASSERT_GE(first.size(), 4u + 768 + 72);
    const u8* record = first.data() + 4;
    auto zero_at = [&](size_t offset) {
        for (size_t i = 0; i < 8; i++)
            if (record[offset + i]) return false;
        return true;
    };
    EXPECT_TRUE(zero_at(160)) << "bits";
    EXPECT_TRUE(zero_at(368)) << "stores";
    // The three pictures sit 64 bytes apart in the record, and each plane's data pointer lies 8
    // bytes into the plane.
    for (size_t picture : {176, 240, 304})
        for (size_t plane : {16, 32, 48}) EXPECT_TRUE(zero_at(picture + plane + 8)) << picture << "+" << plane;
    // The nine offsets and the three stores of 48x32 follow.
    EXPECT_EQ(first.size(), 4u + 768 + 72 + 3 * (48 * 32 + 2 * 24 * 16));
}

// An empty slot saves only a present word of zero; a decoder without a header saves its record and
// offsets but no stores, and loads back without any.
TEST(MpvState, EmptySlotAndDecoderBeforeItsHeader) {
    mpv_decoder* none = nullptr;
    std::vector<u8> empty = save(none);
    EXPECT_EQ(empty, (std::vector<u8>{0, 0, 0, 0}));
    bit_buffer* bits = bitbuf_create(64);
    mpv_decoder* d = mpv_create(bits, 0);
    std::vector<u8> headerless = save(d);
    EXPECT_EQ(headerless.size(), 4u + 768 + 72);
    mpv_decoder* loaded = nullptr;
    ASSERT_EQ(load(headerless, &loaded, bits), 0);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->stores, nullptr);
    EXPECT_EQ(loaded->current.y.data, nullptr);
    // Loading the empty slot destroys the decoder that was there.
    ASSERT_EQ(load(empty, &loaded, bits), 0);
    EXPECT_EQ(loaded, nullptr);
    mpv_destroy(d);
    bitbuf_destroy(bits);
}

// ---- decoders that odd streams leave ----

struct odd_stream_case {
    const char* description;
    std::vector<u8> (*stream)();
    int decodes;  // pictures taken before the save
};
void PrintTo(const odd_stream_case& c, std::ostream* os) { *os << c.description; }

// Each case builds a stream that leaves the decoder in an unusual but valid state, saved after the
// given number of pictures.
const odd_stream_case ODD_STREAM_CASES[] = {
    {"the largest picture a header gives",
     [] {
         mpv_test_stream s;
         s.sequence_header(4095, 4095, 3);
         for (int i = 0; i < 2; i++) {
             s.picture_header(i, 1);
             s.intra_slice(0, 256, 1, 40 + 50 * i);
         }
         s.sequence_end();
         return s.bytes;
     },
     1},
    {"a slice whose row lies past the picture",
     [] {
         mpv_test_stream s;
         s.sequence_header(48, 32, 3);
         s.intra_picture(0, 1, 3, 2, 60);
         s.picture_header(1, 1);
         // Slice start code 0xAF names a row far below the picture's two macroblock rows.
         s.start_code(0xAF);
         s.bits(8, 5);   // quantizer scale
         s.bits("0 1");  // no extra information; address increment 1
         s.sequence_end();
         return s.bytes;
     },
     1},
    {"a header refused for its height of 0",
     [] {
         mpv_test_stream s;
         // Nothing is decoded, so the saved decoder is one whose only header was refused.
         s.sequence_header(100, 0, 3);
         s.sequence_end();
         return s.bytes;
     },
     0},
    {"picture rate codes without a rate",
     [] {
         mpv_test_stream s;
         // A code without a rate gives a rate of 0, so the second picture's time is infinite and
         // must survive the round trip.
         s.sequence_header(48, 32, 14);
         s.intra_picture(0, 1, 3, 2, 60);
         s.intra_picture(1, 2, 3, 2, 80);
         s.sequence_end();
         return s.bytes;
     },
     1},
};

class MpvStateOddStream : public testing::TestWithParam<odd_stream_case> {};
INSTANTIATE_TEST_SUITE_P(Streams, MpvStateOddStream, testing::ValuesIn(ODD_STREAM_CASES),
                         [](const auto& info) { return param_name(info.param.description); });

// Loading then saving must reproduce the saved bytes exactly, and decoding must continue
// identically.
TEST_P(MpvStateOddStream, LoadsBackAndDecodesOnTheSame) {
    const odd_stream_case& c = GetParam();
    bit_buffer* bits = buffer_with(c.stream());
    mpv_decoder* d = mpv_create(bits, 0);
    for (int i = 0; i < c.decodes; i++) ASSERT_NE(mpv_decode(d), nullptr);
    const std::vector<u8> saved = save(d);
    bit_buffer* loaded_bits = copy_of(bits);
    mpv_decoder* loaded = nullptr;
    ASSERT_EQ(load(saved, &loaded, loaded_bits), 0);
    ASSERT_NE(loaded, nullptr);
    EXPECT_TRUE(save(loaded) == saved);
    EXPECT_TRUE(rest_of(loaded) == rest_of(d));
    mpv_destroy(loaded);
    mpv_destroy(d);
    bitbuf_destroy(bits);
    bitbuf_destroy(loaded_bits);
}

// ---- damaged records ----

struct damage_case {
    const char* description;
    // Offsets below O lie in the record (R plus the field's place); from O on they lie in the
    // plane offsets.
    size_t offset;  // into the stream: 4 + the record's offset, or past it
    size_t size;
    i64 value;
};
void PrintTo(const damage_case& c, std::ostream* os) { *os << c.description; }

constexpr size_t R = 4;           // the record follows the present word
constexpr size_t O = 4 + 768;     // the plane offsets follow the record
const damage_case DAMAGE_CASES[] = {
    {"present 2", 0, 4, 2},
    {"width beside its macroblock columns", R + 28, 4, 80},
    {"width above 4095", R + 28, 4, 5000},
    {"height 0 with a header", R + 32, 4, 0},
    {"macroblock columns", R + 36, 4, 4},
    {"macroblock count", R + 44, 4, 7},
    {"luma width", R + 48, 4, 64},
    {"chroma height", R + 60, 4, 8},
    {"start code below -1", R + 64, 4, -2},
    {"picture type 8", R + 68, 4, 8},
    {"forward r_size 7", R + 72 + 8, 4, 7},
    {"backward vector beyond the largest range", R + 92 + 12, 4, 5000},
    {"has_header 2", R + 112, 4, 2},
    {"quantizer scale 32", R + 116, 4, 32},
    {"macroblock row beside its address", R + 128, 4, 5},
    {"macroblock type 32", R + 136, 4, 32},
    {"DC predictor far outside", R + 144, 4, 1 << 30},
    {"reserved word", R + 156, 4, 1},
    {"current picture width", R + 176 + 8, 4, 47},
    {"forward reference luma plane width", R + 240 + 16, 4, 32},
    {"backward reference chroma plane height", R + 304 + 48 + 4, 4, 15},
    {"coefficient left over", R + 376 + 40, 4, 3},
    {"reference held 2", R + 760, 4, 2},
    {"picture rate not of the table", R + 0, 8, 0x4039000000000001},
    {"current luma offset outside the stores", O + 0, 8, 3 * 2304},
    {"current luma offset inside a store", O + 0, 8, 16},
    {"current chroma offset beside its luma", O + 8, 8, 1024},
    {"two pictures in one store", O + 24, 8, 0},
    {"negative offset", O + 48, 8, -2304},
};

// Each case overwrites one field of a valid record with a value that breaks an invariant.
class MpvStateDamage : public testing::TestWithParam<damage_case> {};
INSTANTIATE_TEST_SUITE_P(Records, MpvStateDamage, testing::ValuesIn(DAMAGE_CASES),
                         [](const auto& info) { return param_name(info.param.description); });

TEST_P(MpvStateDamage, SetsTheErrorAndLeavesNoDecoder) {
    const damage_case& c = GetParam();
    bit_buffer* bits = buffer_with(gop_stream());
    mpv_decoder* d = mpv_create(bits, 0);
    for (int i = 0; i < 4; i++) mpv_decode(d);
    std::vector<u8> saved = save(d);
    // For 48 x 32 each store holds 1536 luma bytes and two 384-byte chroma planes, giving 2304; an
    // offset of 3 x 2304 lies just past the last store.
    ASSERT_EQ(mpv_store_size(d), 2304u);
    mpv_decoder* loaded = nullptr;
    // This leaves a decoder in the slot, so the damaged load below must also remove it, not just
    // fail to create one.
    ASSERT_EQ(load(saved, &loaded, bits), 0);  // undamaged, it loads
    // The value's low bytes are written in host order, so a 4-byte field gets the whole value for
    // these small numbers.
    memcpy(saved.data() + c.offset, &c.value, c.size);
    EXPECT_EQ(load(saved, &loaded, bits), 1);
    EXPECT_EQ(loaded, nullptr);
    mpv_destroy(d);
    bitbuf_destroy(bits);
}

// The cuts fall inside the present word, right after it, inside the record, at the start of the
// offsets, one byte short of their end, before the stores and one byte short of the whole.
TEST(MpvState, StreamCutAnywhereSetsTheErrorWithoutADecoder) {
    bit_buffer* bits = buffer_with(gop_stream());
    mpv_decoder* d = mpv_create(bits, 0);
    mpv_decode(d);
    std::vector<u8> saved = save(d);
    for (size_t cut : {(size_t)1, (size_t)4, (size_t)100, O, O + 71, O + 72, saved.size() - 1}) {
        std::vector<u8> shorter(saved.begin(), saved.begin() + (long)cut);
        mpv_decoder* loaded = nullptr;
        EXPECT_EQ(load(shorter, &loaded, bits), 1) << "cut at " << cut;
        EXPECT_EQ(loaded, nullptr) << "cut at " << cut;
    }
    mpv_destroy(d);
    bitbuf_destroy(bits);
}

// Even a valid record fails to load without a bit buffer to attach.
TEST(MpvState, DecoderWithoutABitBufferIsRefused) {
    bit_buffer* bits = buffer_with(gop_stream());
    mpv_decoder* d = mpv_create(bits, 0);
    std::vector<u8> saved = save(d);
    mpv_decoder* loaded = nullptr;
    EXPECT_EQ(load(saved, &loaded, nullptr), 1);
    EXPECT_EQ(loaded, nullptr);
    mpv_destroy(d);
    bitbuf_destroy(bits);
}

}  // namespace
