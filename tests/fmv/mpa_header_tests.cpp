// Frame headers and the frame loop: what a header answers, what is
// refused, the sync search across garbage and across writes, the format
// fixed by the first header, and frames waiting for their data.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "fmv/bitbuf.h"
#include "tests/core/param_name.h"
#include "tests/fmv/mpa_test_support.h"

namespace {

// Takes a by value, so neither argument is changed.
std::vector<u8> join(std::vector<u8> a, const std::vector<u8>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Applies the change to a default header, so each case differs from the default in only the fields
// it sets.
mpa_test_header with(void (*change)(mpa_test_header&)) {
    mpa_test_header h;
    change(h);
    return h;
}

// A decoder over the bytes, created (which tries the first header).
struct decoder_over {
    bit_buffer* bits = bitbuf_create(4096);
    mpa_decoder* d;
    explicit decoder_over(const std::vector<u8>& bytes) {
        // An empty list writes nothing, so the decoder is created over an empty buffer.
        if (!bytes.empty()) bitbuf_write(bits, bytes.data(), bytes.size());
        d = mpa_create(bits, 1);
    }
    void write(const std::vector<u8>& bytes) { bitbuf_write(bits, bytes.data(), bytes.size()); }
    ~decoder_over() { mpa_destroy(d); }
};

// ---- one header ----

struct header_case {
    const char* description;
    std::vector<u8> bytes;
    int answer;  // mpa_create's header: frame_bytes
    int has_header;
};

const std::vector<u8> FRAME = mpa_test_frame(mpa_test_header{});
// After each header come 800 more bytes, so no case but the one named for it falls short of the 48
// bits the search needs.
const std::vector<u8> TAIL(800, 0x55);

// The answers follow the MPEG-1 frame length less the 4 header bytes: 144·224000/44100 = 731 gives
// 727, padding adds one to give 728, and a CRC takes two more to give 725. At 32 kbit/s and 48
// kHz, 144·32000/48000 = 96 gives 92.
const header_case HEADER_CASES[] = {
    {"224 kbit/s stereo at 44.1 kHz", join(mpa_test_header_bytes({}), TAIL), 727, 1},
    {"with padding", join(mpa_test_header_bytes(with([](mpa_test_header& h) { h.padding = 1; })), TAIL), 728, 1},
    {"with a CRC", join(mpa_test_header_bytes(with([](mpa_test_header& h) { h.crc = 1; })), TAIL), 725, 1},
    {"32 kbit/s single channel at 48 kHz",
     join(
         mpa_test_header_bytes(with([](mpa_test_header& h) { h.bitrate_code = 1, h.samplerate_code = 1, h.mode = 3; })),
         TAIL),
     92, 1},
    {"free format refused", join(mpa_test_header_bytes(with([](mpa_test_header& h) { h.bitrate_code = 0; })), TAIL), 0,
     0},
    {"bit rate code 15 refused",
     join(mpa_test_header_bytes(with([](mpa_test_header& h) { h.bitrate_code = 15; })), TAIL), 0, 0},
    {"sampling code 3 refused",
     join(mpa_test_header_bytes(with([](mpa_test_header& h) { h.samplerate_code = 3; })), TAIL), 0, 0},
    {"Layer I refused", join(mpa_test_header_bytes(with([](mpa_test_header& h) { h.layer_bits = 3; })), TAIL), 0, 0},
    {"Layer III refused", join(mpa_test_header_bytes(with([](mpa_test_header& h) { h.layer_bits = 1; })), TAIL), 0, 0},
    {"MPEG-2 refused", join(mpa_test_header_bytes(with([](mpa_test_header& h) { h.version_bits = 2; })), TAIL), 0, 0},
    {"garbage before the sync word", join({0x12, 0xFF, 0x34, 0xFF, 0xF0, 0x99}, join(mpa_test_header_bytes({}), TAIL)),
     727, 1},
    {"zero bytes before the header", join({0, 0, 0}, join(mpa_test_header_bytes({}), TAIL)), 727, 1},
    {"fewer than 48 bits", {0xFF, 0xFD, 0xB0, 0x00, 0x00}, 0, 0},
    {"no sync word at all", std::vector<u8>(100, 0x47), 0, 0},
};

class MpaHeader : public testing::TestWithParam<header_case> {};

TEST_P(MpaHeader, AnswersTheFrameDataBytesOrRefuses) {
    const header_case& c = GetParam();
    decoder_over o(c.bytes);
    EXPECT_EQ(o.d->frame_bytes, c.answer);
    EXPECT_EQ(o.d->has_header, c.has_header);
    // A refused header must leave the sampling index at 3; a taken one may hold any index.
    EXPECT_EQ(o.d->samplerate_index, c.has_header ? o.d->samplerate_index : 3);
    // However a header is searched for or refused, the read position never passes the bytes
    // written.
    EXPECT_LE(o.bits->read_pos, 8 * o.bits->length);
}

INSTANTIATE_TEST_SUITE_P(Headers, MpaHeader, testing::ValuesIn(HEADER_CASES),
                         [](const testing::TestParamInfo<header_case>& info) {
                             return param_name(info.param.description);
                         });

TEST(MpaHeaderFields, JointStereoBoundFollowsTheModeExtension) {
    // In joint stereo the bound is 4 + 4·mode_extension subbands. A single channel has a bound of
    // 0 and plain stereo one of 32.
    const int bounds[4] = {4, 8, 12, 16};
    for (u32 ext = 0; ext < 4; ext++) {
        mpa_test_header h;
        h.mode = 1;
        h.mode_extension = ext;
        decoder_over o(join(mpa_test_header_bytes(h), TAIL));
        EXPECT_EQ(o.d->bound, bounds[ext]) << ext;
        EXPECT_EQ(o.d->mode, 1);
    }
    mpa_test_header mono;
    mono.mode = 3;
    EXPECT_EQ(decoder_over(join(mpa_test_header_bytes(mono), TAIL)).d->bound, 0);
    EXPECT_EQ(decoder_over(join(mpa_test_header_bytes({}), TAIL)).d->bound, 32);
}

TEST(MpaHeaderSearch, ASyncWordInTheLastByteIsFoundOnceTheNextArrives) {
    std::vector<u8> header = mpa_test_header_bytes({});
    // Seven garbage bytes come first, and the header's first byte is last, so the search has to
    // stop on it: read_pos 56 is byte 7.
    decoder_over o({0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, header[0]});
    EXPECT_EQ(o.d->frame_bytes, 0);
    EXPECT_EQ(o.bits->read_pos, 8u * 7) << "the search stops at the 0xFF";
    o.write(join({header.begin() + 1, header.end()}, TAIL));
    EXPECT_EQ(mpa_decode_header(o.d), 727);
}

TEST(MpaHeaderSearch, AHeaderCutByTheEndOfTheDataWaitsForTheRest) {
    std::vector<u8> header = mpa_test_header_bytes({});
    // Six zero bytes make the 48 bits; the header's first three bytes follow.
    decoder_over o({0, 0, 0, 0, 0, 0, header[0], header[1], header[2]});
    EXPECT_EQ(o.d->frame_bytes, 0);
    EXPECT_EQ(o.d->has_header, 0);
    // The six zero bytes are passed over and the search waits at the header's start, 48 bits in.
    EXPECT_EQ(o.bits->read_pos, 8u * 6);
    o.write(join({header[3]}, TAIL));
    EXPECT_EQ(mpa_decode_header(o.d), 727);
}

// ---- the frame loop ----

struct stream_case {
    const char* description;
    std::vector<u8> stream;
    int frames;
};

mpa_test_header h48() {
    return with([](mpa_test_header& h) { h.samplerate_code = 1; });
}
mpa_test_header mono() {
    return with([](mpa_test_header& h) { h.mode = 3; });
}
mpa_test_header joint() {
    return with([](mpa_test_header& h) { h.mode = 1, h.mode_extension = 2; });
}
mpa_test_header rate256() {
    return with([](mpa_test_header& h) { h.bitrate_code = 12; });
}
mpa_test_header layer1() {
    return with([](mpa_test_header& h) { h.layer_bits = 3; });
}

// The first frame fixes the format, so a frame with another sampling rate, channel mode or bit
// rate is dropped, leaving 2 of 3. Joint stereo counts as the same stereo format.
const stream_case STREAM_CASES[] = {
    {"three frames", join(FRAME, join(FRAME, FRAME)), 3},
    {"two zero bytes between frames", join(FRAME, join({0, 0}, FRAME)), 2},
    {"garbage between frames", join(FRAME, join({1, 2, 0xFF, 3, 4}, FRAME)), 2},
    {"a 44.1 kHz header after a 48 kHz one is refused", join(mpa_test_frame(h48()), join(FRAME, mpa_test_frame(h48()))),
     2},
    {"a single channel header after stereo is refused", join(FRAME, join(mpa_test_frame(mono()), FRAME)), 2},
    {"another bit rate is refused", join(FRAME, join(mpa_test_frame(rate256()), FRAME)), 2},
    {"joint stereo frames among stereo ones are taken", join(FRAME, join(mpa_test_frame(joint()), FRAME)), 3},
    {"a Layer I frame is passed over, the Layer II after it taken", join(mpa_test_frame(layer1()), FRAME), 1},
    // Taken as a frame, the false header's data would run into the next
    // header's bits and decode them as allocations.
    {"ancillary bytes that look like a header are passed over",
     join(mpa_test_frame({}, join(std::vector<u8>(700, 0), mpa_test_header_bytes({}))), FRAME), 2},
};

class MpaStream : public testing::TestWithParam<stream_case> {};

TEST_P(MpaStream, HandsOutTheFramesItAccepts) {
    const stream_case& c = GetParam();
    // Writing the stream in pieces of each size must give the same frame count, so header and data
    // cut across writes change nothing.
    for (size_t piece : {(size_t)0, (size_t)1, (size_t)7, (size_t)2324}) {
        int frames = 0;
        std::vector<float> samples = mpa_test_decode(c.stream, piece, &frames);
        EXPECT_EQ(frames, c.frames) << "pieces of " << piece;
        for (float s : samples) ASSERT_EQ(s, 0.0f) << "frames without allocation are silent";
    }
}

INSTANTIATE_TEST_SUITE_P(Streams, MpaStream, testing::ValuesIn(STREAM_CASES),
                         [](const testing::TestParamInfo<stream_case>& info) {
                             return param_name(info.param.description);
                         });

TEST(MpaFrames, CarryTimesOf1152PairsEach) {
    decoder_over o(join(FRAME, join(FRAME, join(FRAME, FRAME))));
    double times[3];
    for (double& t : times) {
        const mpa_frame* f = mpa_decode(o.d);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->count, 1152u);
        t = f->time;
    }
    // Frame k starts at 1152·k/44100 seconds, so the third frame (k = 2) starts at 2304/44100,
    // about 0.05224 s.
    EXPECT_EQ(times[0], 0.0);
    EXPECT_EQ(times[2], 2304.0 / 44100);
    EXPECT_NEAR(times[2], 0.05224, 1e-5);
    // The count is in sample pairs: three frames of 1,152 make 3,456.
    EXPECT_EQ(o.d->samples_decoded, 3u * 1152);
}

TEST(MpaFrames, AFrameWaitsForItsDataWithItsHeaderRead) {
    // 400 bytes hold the 4-byte header but not the frame's 727 data bytes. The decode returns null
    // with the header read (read_pos 32) and frame_bytes kept, then finishes once the rest is
    // written.
    decoder_over o({FRAME.begin(), FRAME.begin() + 400});
    EXPECT_EQ(mpa_decode(o.d), nullptr);
    EXPECT_EQ(o.d->frame_bytes, 727);
    EXPECT_EQ(o.bits->read_pos, 32u);
    o.write({FRAME.begin() + 400, FRAME.end()});
    EXPECT_NE(mpa_decode(o.d), nullptr);
    // A frame handed out clears frame_bytes to 0, so the next decode looks for a new header.
    EXPECT_EQ(o.d->frame_bytes, 0);
    EXPECT_TRUE(bitbuf_consumed(o.bits)) << "the frame ends where its header says";
    EXPECT_EQ(mpa_decode(o.d), nullptr);
}

TEST(MpaFrames, AskingForTheHeaderFirstLosesNoFrame) {
    decoder_over o({});
    o.write(join(FRAME, FRAME));
    EXPECT_EQ(mpa_decode_header(o.d), 727);
    // The pending header is answered again without reading on, so read_pos stays at 32 and both
    // frames still decode.
    EXPECT_EQ(mpa_decode_header(o.d), 727) << "the pending header is not read over";
    EXPECT_EQ(o.bits->read_pos, 32u);
    int frames = 0;
    while (mpa_decode(o.d)) frames++;
    EXPECT_EQ(frames, 2);
}

TEST(MpaFrames, RandomFrameDataDecodesToFiniteSamplesInsideTheFrame) {
    // Frames of random bits after valid headers, every table and mode.
    u32 seed = 12345;
    // The sampling code is code % 3 and the mode extension is code & 3. At code 14 (384 kbit/s)
    // with sampling code 2 (32 kHz), a frame is 144·384000/32000 = 1,728 bytes, which is less than
    // the 2,000 random bytes.
    for (u32 code : {1u, 2u, 6u, 8u, 11u, 14u}) {
        for (u32 mode : {0u, 1u, 2u, 3u}) {
            mpa_test_header h;
            h.bitrate_code = code;
            h.samplerate_code = code % 3;
            h.mode = mode;
            h.mode_extension = code & 3;
            std::vector<u8> data(2000);
            // Each byte is the top byte of a linear congruential step from a fixed seed, so every
            // run sees the same data.
            for (u8& b : data) b = (u8)((seed = seed * 1103515245u + 12345u) >> 24);
            std::vector<u8> frame = mpa_test_frame(h, data);
            // Each format in a decoder of its own.
            int frames = 0;
            // The frame goes in twice, so the second header must be found just where the first
            // frame's data ends.
            std::vector<float> samples = mpa_test_decode(join(frame, frame), 0, &frames);
            EXPECT_EQ(frames, 2) << code << " " << mode;
            for (float s : samples) ASSERT_TRUE(std::isfinite(s));
        }
    }
}

}  // namespace
