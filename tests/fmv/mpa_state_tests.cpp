// The decoder's save transfer: the layout, with host pointers written as
// zeros; a decoder saved and loaded between frames goes on exactly as one
// that never was; damaged records are refused with the stream's error.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ostream>

#include "fmv/bitbuf.h"
#include "state/state.h"
#include "tests/core/param_name.h"
#include "tests/fmv/mpa_test_support.h"
#include "tests/log_capture.h"
#include "tests/state/chunk_bytes.h"

namespace {

// The saved bytes are a 4-byte present word (0 when there is no decoder, as the zero-word test
// shows), then the decoder record copied whole, then the class numbers.
constexpr size_t RECORD_AT = 4;  // after the present word
constexpr size_t CLASSES_AT = RECORD_AT + sizeof(mpa_decoder);
// 128 bytes are two channels times 32 subbands times one 2-byte i16 class number, read back that
// way in the host-pointer test.
constexpr size_t SAVED_SIZE = CLASSES_AT + 128;

// The sync is handed the address of the pointer, the same slot form that load uses; a null decoder
// has no bit buffer to pass, so null goes in its place.
std::vector<u8> save(mpa_decoder* d) {
    return chunk_save([&](state_stream* s) { fmv_sync_audio_decoder(s, &d, d ? d->bits : nullptr); });
}

// Loads into *slot; answers the stream's error.
int load(std::vector<u8> bytes, mpa_decoder** slot, bit_buffer* bits) {
    // The sync fills *slot and ties the decoder to `bits`. The tests below expect 0 for a good
    // record and 1 for a refused one.
    return chunk_load(std::move(bytes), [&](state_stream* s) { fmv_sync_audio_decoder(s, slot, bits); });
}

// Writes the value's raw bytes in host byte order. The damage cases use it to overwrite one field
// of a saved record in place.
template <typename T>
void put(std::vector<u8>& bytes, size_t offset, T value) {
    memcpy(bytes.data() + offset, &value, sizeof value);
}

// Frames of random data at 44.1 kHz: the joint stereo ones code subbands 8
// and up once, so every path of the decoder is in the state.
std::vector<u8> test_stream() {
    std::vector<u8> stream;
    u32 seed = 99;
    for (int i = 0; i < 8; i++) {
        mpa_test_header h;
        // Mode 0 and 1 alternate, so stereo and joint stereo frames take turns and both paths
        // leave state behind.
        h.bitrate_code = 8;  // 128 kbit/s
        h.mode = i % 2;
        // Extension 1 is what the comment above calls coding subbands 8 and up once.
        h.mode_extension = 1;
        // Frames 0, 3 and 6 are padded, so the frame lengths are not all equal.
        h.padding = i % 3 == 0;
        std::vector<u8> data(600);
        // A fixed seed with the usual linear congruential constants gives the same bytes on every
        // run. Bits 24 to 31 are kept because the low bits of such a generator repeat after a
        // short cycle.
        for (u8& b : data) b = (u8)((seed = seed * 1103515245u + 12345u) >> 24);
        std::vector<u8> frame = mpa_test_frame(h, data);
        stream.insert(stream.end(), frame.begin(), frame.end());
    }
    return stream;
}

bit_buffer* buffer_of(const std::vector<u8>& bytes) {
    // Eight frames of 417 or 418 bytes at 128 kbit/s and 44.1 kHz come to about 3,340 bytes,
    // within 4,096.
    bit_buffer* b = bitbuf_create(4096);
    bitbuf_write(b, bytes.data(), bytes.size());
    return b;
}

bit_buffer* copy_of(const bit_buffer* from) {
    // Contents, length and read position are copied, so a second decoder reads the same remaining
    // bytes without moving the first one's position.
    bit_buffer* b = bitbuf_create(from->capacity);
    memcpy(b->bytes, from->bytes, from->length);
    b->length = from->length;
    b->read_pos = from->read_pos;
    return b;
}

// Decodes frames first to last - 1 from both decoders: each pair has the
// same time and the same samples.
void expect_frames_alike(mpa_decoder* d, mpa_decoder* loaded, int first, int last) {
    // The two decoders are called alternately, one frame each. A null frame stops the helper, and
    // callers wrap it in ASSERT_NO_FATAL_FAILURE so that the test stops too. memcmp asks for
    // bit-identical floats, not near ones.
    for (int i = first; i < last; i++) {
        const mpa_frame* a = mpa_decode(d);
        const mpa_frame* b = mpa_decode(loaded);
        ASSERT_NE(a, nullptr);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(a->time, b->time);
        ASSERT_EQ(memcmp(a->samples, b->samples, sizeof a->samples), 0) << "frame " << i;
    }
}

TEST(MpaState, ADecoderSavedAndLoadedBetweenFramesGoesOnTheSame) {
    std::vector<u8> stream = test_stream();
    bit_buffer* bits = buffer_of(stream);
    mpa_decoder* d = mpa_create(bits, 0);  // as the channels create them
    // After three frames the synthesis ring and the other history fields hold real values, so the
    // saved state is not a fresh decoder's.
    for (int i = 0; i < 3; i++) ASSERT_NE(mpa_decode(d), nullptr);

    std::vector<u8> saved = save(d);
    ASSERT_EQ(saved.size(), SAVED_SIZE);
    bit_buffer* bits2 = copy_of(bits);
    // The slot already holds a decoder with its own small buffer, to show that the load puts a new
    // decoder in its place.
    mpa_decoder* loaded = mpa_create(bitbuf_create(16), 1);  // replaced by the load
    ASSERT_EQ(load(saved, &loaded, bits2), 0);
    ASSERT_NE(loaded, nullptr);
    // The loaded decoder reads from the buffer given to the load and does not own it, so bits2 is
    // destroyed separately further down.
    EXPECT_EQ(loaded->bits, bits2);
    EXPECT_EQ(loaded->owns_bits, 0);
    // Pointers are written as zeros and the class numbers are rebuilt from the pointers, so saving
    // again gives identical bytes only if the load restored everything.
    EXPECT_EQ(save(loaded), saved) << "saved again, the same bytes";

    // Frames 3 to 7 are the rest of the eight-frame stream.
    ASSERT_NO_FATAL_FAILURE(expect_frames_alike(d, loaded, 3, 8));
    mpa_destroy(loaded);
    bitbuf_destroy(bits2);
    mpa_destroy(d);
    bitbuf_destroy(bits);
}

TEST(MpaState, SavedRecordsHoldNoHostPointers) {
    std::vector<u8> stream = test_stream();
    bit_buffer* bits = buffer_of(stream);
    mpa_decoder* d = mpa_create(bits, 1);
    ASSERT_NE(mpa_decode(d), nullptr);
    ASSERT_NE(d->allocation[0][0], nullptr);
    std::vector<u8> saved = save(d);
    auto zeros = [&](size_t offset, size_t n) {
        for (size_t i = 0; i < n; i++)
            if (saved[RECORD_AT + offset + i]) return false;
        return true;
    };
    // Eight bytes is the width of a host pointer; the offsets are inside the record, so RECORD_AT
    // is added in zeros.
    EXPECT_TRUE(zeros(offsetof(mpa_decoder, bits), 8));
    EXPECT_TRUE(zeros(offsetof(mpa_decoder, reserved0), 4));
    EXPECT_TRUE(zeros(offsetof(mpa_decoder, allocation), sizeof d->allocation));
    EXPECT_TRUE(zeros(11404, 4)) << "the padding after the frame";
    // The class numbers stand in for the pointers: -1 for none.
    for (int ch = 0; ch < 2; ch++) {
        for (int sb = 0; sb < 32; sb++) {
            i16 n;
            memcpy(&n, saved.data() + CLASSES_AT + 2 * (32 * ch + sb), 2);
            // The saved number is the pointer's index in mpa_quant_classes. For example, a pointer
            // to mpa_quant_classes[6] saves as 6, and a null pointer saves as -1.
            EXPECT_EQ(n, d->allocation[ch][sb] ? d->allocation[ch][sb] - mpa_quant_classes : -1);
        }
    }
    mpa_destroy(d);
}

TEST(MpaState, NoDecoderIsAZeroWordAndLoadingItEmptiesTheSlot) {
    std::vector<u8> saved = save(nullptr);
    ASSERT_EQ(saved, std::vector<u8>(4, 0));
    bit_buffer* bits = bitbuf_create(64);
    mpa_decoder* slot = mpa_create(bits, 0);
    EXPECT_EQ(load(saved, &slot, bits), 0);
    EXPECT_EQ(slot, nullptr);
    bitbuf_destroy(bits);
}

TEST(MpaState, AllocationNumbersBeyondTheClassesMeanNone) {
    std::vector<u8> stream = test_stream();
    bit_buffer* bits = buffer_of(stream);
    mpa_decoder* d = mpa_create(bits, 1);
    // Saved before any frame, then channel 0's first seven class numbers are overwritten.
    std::vector<u8> saved = save(d);
    // Classes 0 to 16 exist, so 17, 300 and 0x7FFF lie beyond them. Any negative number, not just
    // -1, loads as no class, and the load still succeeds.
    const i16 numbers[] = {-1, 0, 16, 17, 300, 0x7FFF, -2};
    const mpa_quant_class* expected[] = {
        nullptr, &mpa_quant_classes[0], &mpa_quant_classes[16], nullptr, nullptr, nullptr, nullptr};
    for (size_t i = 0; i < 7; i++) put(saved, CLASSES_AT + 2 * i, numbers[i]);
    mpa_decoder* loaded = nullptr;
    EXPECT_EQ(load(saved, &loaded, bits), 0);
    ASSERT_NE(loaded, nullptr);
    for (size_t i = 0; i < 7; i++) EXPECT_EQ(loaded->allocation[0][i], expected[i]) << numbers[i];
    mpa_destroy(loaded);
    mpa_destroy(d);
}

// A long play's sample count: it grows by 1,152 a frame and wraps at 2^32,
// after which it is no multiple of 1,152. The count is set as that many
// frames leave it; the frames after it are decoded, saved, loaded and
// decoded on, as in a play that goes on.
struct long_play_case {
    const char* description;
    u32 frames_before;  // frames already decoded, modulo 2^32 samples
};
void PrintTo(const long_play_case& c, std::ostream* os) { *os << c.description; }

const long_play_case LONG_PLAY_CASES[] = {
    {"the last frame before the count wraps", 3728269},
    {"the first frame after the count wraps", 3728270},
    {"a frame long after the wrap", 3728270 + 1000},
};

class MpaStateLongPlay : public testing::TestWithParam<long_play_case> {};

TEST_P(MpaStateLongPlay, LoadsAndGoesOnTheSame) {
    std::vector<u8> stream = test_stream();
    bit_buffer* bits = buffer_of(stream);
    mpa_decoder* d = mpa_create(bits, 0);
    ASSERT_NE(mpa_decode(d), nullptr);
    // The product is taken in 64 bits and cut to 32. For example, 3,728,270 × 1,152 =
    // 4,294,967,040, which is 256 short of 2^32, so that frame's 1,152 samples wrap the count to
    // 896.
    d->samples_decoded = (u32)((u64)GetParam().frames_before * MPA_FRAME_PAIRS);
    // The time is set to agree with the count, since a load refuses a time that the samples do not
    // give.
    d->time = (double)d->samples_decoded / mpa_sample_rates[d->samplerate_index];
    ASSERT_NE(mpa_decode(d), nullptr);

    const std::vector<u8> saved = save(d);
    bit_buffer* bits2 = copy_of(bits);
    mpa_decoder* loaded = nullptr;
    log_capture log;
    ASSERT_EQ(load(saved, &loaded, bits2), 0);
    // A wrapped count must load quietly, with no line naming a damaged field.
    EXPECT_TRUE(log.lines().empty());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(save(loaded), saved);
    // Two frames were already decoded above, so the comparison covers frames 2 to 7.
    ASSERT_NO_FATAL_FAILURE(expect_frames_alike(d, loaded, 2, 8));
    mpa_destroy(loaded);
    bitbuf_destroy(bits2);
    mpa_destroy(d);
    bitbuf_destroy(bits);
}

INSTANTIATE_TEST_SUITE_P(Counts, MpaStateLongPlay, testing::ValuesIn(LONG_PLAY_CASES),
                         [](const testing::TestParamInfo<long_play_case>& info) {
                             return param_name(info.param.description);
                         });

struct damage_case {
    const char* description;
    void (*damage)(std::vector<u8>& saved);
};

// The byte position of a decoder field within the saved bytes, past the present word.
#define FIELD(name) (RECORD_AT + offsetof(mpa_decoder, name))

// Each case breaks a record that loads when undamaged. Most cases put a value outside the field's
// allowed range or one that disagrees with the others, such as frame bytes that the stored bit
// rate would not give.
const damage_case DAMAGE_CASES[] = {
    {"v_pos not a multiple of 64", [](std::vector<u8>& s) { put<i32>(s, FIELD(v_pos), 96 + 30); }},
    {"v_pos of 1024", [](std::vector<u8>& s) { put<i32>(s, FIELD(v_pos), 1024); }},
    {"v_pos of -64", [](std::vector<u8>& s) { put<i32>(s, FIELD(v_pos), -64); }},
    {"sampling rate index 3 with a header", [](std::vector<u8>& s) { put<i32>(s, FIELD(samplerate_index), 3); }},
    {"sampling rate index 7", [](std::vector<u8>& s) { put<i32>(s, FIELD(samplerate_index), 7); }},
    {"bit rate index 14", [](std::vector<u8>& s) { put<i32>(s, FIELD(bitrate_index), 14); }},
    {"bit rate index -1", [](std::vector<u8>& s) { put<i32>(s, FIELD(bitrate_index), -1); }},
    {"mode 4", [](std::vector<u8>& s) { put<i32>(s, FIELD(mode), 4); }},
    {"bound 33", [](std::vector<u8>& s) { put<i32>(s, FIELD(bound), 33); }},
    {"frame bytes another rate gives", [](std::vector<u8>& s) { put<i32>(s, FIELD(frame_bytes), 400); }},
    {"frame bytes of a million", [](std::vector<u8>& s) { put<i32>(s, FIELD(frame_bytes), 1000000); }},
    {"has_header 2", [](std::vector<u8>& s) { put<i32>(s, FIELD(has_header), 2); }},
    {"samples decoded not whole frames", [](std::vector<u8>& s) { put<u32>(s, FIELD(samples_decoded), 1153); }},
    {"time that the samples do not give", [](std::vector<u8>& s) { put<double>(s, FIELD(time), 1.0); }},
    {"frame count 0", [](std::vector<u8>& s) { put<u32>(s, FIELD(frame) + 8, 0); }},
    {"scale factor index 64", [](std::vector<u8>& s) { put<i32>(s, FIELD(scale_factor) + 4 * 50, 64); }},
    {"scale factor index -1", [](std::vector<u8>& s) { put<i32>(s, FIELD(scale_factor), -1); }},
    {"scale factor selection 4", [](std::vector<u8>& s) { s[FIELD(scale_factor_info) + 3] = 4; }},
    {"a ring value that is not a number", [](std::vector<u8>& s) { put<float>(s, FIELD(v) + 400, NAN); }},
    {"a ring value no sample sum reaches", [](std::vector<u8>& s) { put<float>(s, FIELD(v) + 4 * 1500, -1e20f); }},
    {"an infinite window sum", [](std::vector<u8>& s) { put<float>(s, FIELD(u) + 8, INFINITY); }},
    {"a present word of 2", [](std::vector<u8>& s) { put<u32>(s, 0, 2); }},
    {"cut in the record", [](std::vector<u8>& s) { s.resize(RECORD_AT + 1000); }},
    {"cut in the class numbers", [](std::vector<u8>& s) { s.resize(CLASSES_AT + 10); }},
};

class MpaStateDamage : public testing::TestWithParam<damage_case> {};

TEST_P(MpaStateDamage, IsRefusedWithTheStreamsError) {
    std::vector<u8> stream = test_stream();
    bit_buffer* bits = buffer_of(stream);
    mpa_decoder* d = mpa_create(bits, 1);
    ASSERT_NE(mpa_decode(d), nullptr);
    ASSERT_NE(mpa_decode(d), nullptr);
    // Reading the next header sets has_header and its fields, so cases such as a sampling rate
    // index of 3 with a header are checked against a record in that state.
    ASSERT_GT(mpa_decode_header(d), 0);  // between a header and its frame
    std::vector<u8> saved = save(d);
    mpa_decoder* check = nullptr;
    // The undamaged record loads first, so a refusal below comes from the damage alone.
    ASSERT_EQ(load(saved, &check, bits), 0) << "undamaged, it loads";
    mpa_destroy(check);

    GetParam().damage(saved);
    log_capture log;
    // The slot is filled in advance, so a refused load is seen to leave it null rather than
    // untouched.
    mpa_decoder* loaded = mpa_create(bitbuf_create(16), 1);
    EXPECT_EQ(load(saved, &loaded, bits), 1);
    EXPECT_EQ(loaded, nullptr) << "no decoder is left in the slot";
    // The single log line is checked only for records of full size. The two cut cases are left out
    // of that check.
    if (saved.size() == SAVED_SIZE) {
        EXPECT_EQ(log.lines().size(), 1u) << "one line names the field";
    }
    mpa_destroy(d);
}

INSTANTIATE_TEST_SUITE_P(Records, MpaStateDamage, testing::ValuesIn(DAMAGE_CASES),
                         [](const testing::TestParamInfo<damage_case>& info) {
                             return param_name(info.param.description);
                         });

TEST(MpaState, ALoadedDecoderNeedsABitBufferItCanRead) {
    std::vector<u8> stream = test_stream();
    bit_buffer* bits = buffer_of(stream);
    mpa_decoder* d = mpa_create(bits, 1);
    std::vector<u8> saved = save(d);
    mpa_decoder* loaded = nullptr;
    // A null bit buffer is refused even though the record itself is sound.
    EXPECT_EQ(load(saved, &loaded, nullptr), 1);
    EXPECT_EQ(loaded, nullptr);
    bit_buffer* bad = bitbuf_create(16);
    // A read position past the buffer's length makes the buffer unreadable, and the load is
    // refused with it.
    bad->read_pos = 8;  // beyond its length of 0
    EXPECT_EQ(load(saved, &loaded, bad), 1);
    EXPECT_EQ(loaded, nullptr);
    bitbuf_destroy(bad);
    mpa_destroy(d);
}

}  // namespace
