// The "FMV " chunk: the layout of an idle FMV side, a round trip of a busy
// one (bit buffers read part way, a picture, a ring that wraps around its
// end) to the same bytes, and loads of damaged and cut-short chunks, which
// must fail, leave both channels stopped and read or write nothing outside
// the buffers, the picture and the ring.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "tests/core/param_name.h"
#include "tests/fmv/fmv_test_support.h"
#include "tests/log_capture.h"
#include "tests/state/chunk_bytes.h"

namespace {

using bytes = std::vector<u8>;

// Sizes of the made-up decoders' transfers (fmv_test_support.cpp).
constexpr size_t VIDEO_DECODER = 24, AUDIO_DECODER = 12;
constexpr size_t CHANNEL = 40, BITBUF_FIELDS = 48;  // present included
constexpr size_t IDLE_SIZE = CHANNEL + 4 + VIDEO_DECODER + 60 + 4 + CHANNEL + 4 + AUDIO_DECODER + 36 + 4 + 4;

void put64(bytes& b, size_t at, u64 v) {
    chunk_put_word(b, at, (u32)v);
    chunk_put_word(b, at + 4, (u32)(v >> 32));
}

// Where the fields of a chunk lie; the buffers' and picture's lengths are
// read from the chunk.
struct layout {
    size_t vbits, vdec, vfields, blob, abits, adec, afields, fill, frames, mv_path, end;
    explicit layout(const bytes& b) {
        vbits = CHANNEL;
        size_t at = vbits + (chunk_word(b, vbits) ? BITBUF_FIELDS + chunk_word(b, vbits + 12) : 4);
        vdec = at;
        vfields = vdec + VIDEO_DECODER;
        blob = vfields + 60;
        const size_t achannel = blob + 4 + chunk_word(b, blob);
        abits = achannel + CHANNEL;
        adec = abits + (chunk_word(b, abits) ? BITBUF_FIELDS + chunk_word(b, abits + 12) : 4);
        afields = adec + AUDIO_DECODER;
        fill = afields + 36;
        frames = fill + 4;
        mv_path = frames + 4 * (size_t)chunk_word(b, fill);
        end = mv_path + 4;
    }
};

class FmvChunk : public fmv_test {
protected:
    // A busy FMV side: the video started with a picture of 352 x 240 and a
    // buffer read part way; the audio ring wrapped around its end.
    void make_busy() {
        fmv_getstat(0, 0x130);
        fmv_getstat(1, 0x138);
        fmv_note_open_path(0, 3);
        m68k.insn_count = 400000;
        mv_play(0x10000, 0x3000);
        fmv_video.ch.event_mask = 0x8812;
        feed(fmv_video.ch, fake_video_header(352, 240, 30) + fake_pictures(40));
        fmv_video.ch.input_ended = 1;
        fmv_tick();
        ASSERT_EQ(fmv_video.pictures, 1u);
        ASSERT_NE(fmv_video.picture, nullptr);
        fmv_video.shown = 1;
        fmv_video.dest_x = -7;
        fmv_video.src_rows = 100;
        ma_play(0x10040, 0, 3);
        feed(fmv_audio.ch, fake_audio_frames(5, 1, -20));
        fmv_audio.ring_read = fmv_audio.ring_write = FMV_RING_FRAMES - 300;
        for (int i = 0; i < 700; i++) fmv_audio_push((float)i / 1000.0f, -(float)i / 1000.0f);
        fmv_audio.atten_lr = 6;
        fmv_audio.resample_phase = 0.75;
        fmv_audio.last_left = 0.5f;
    }
};

TEST_F(FmvChunk, IdleSideHoldsNoBuffersAndTheMvPath) {
    const bytes b = chunk_save(fmv_sync_state);
    ASSERT_EQ(b.size(), IDLE_SIZE);
    const layout at(b);
    EXPECT_EQ(at.end, b.size());
    EXPECT_EQ(chunk_word(b, at.vbits), 0u);
    EXPECT_EQ(chunk_word(b, at.abits), 0u);
    EXPECT_EQ(chunk_word(b, at.blob), 0u);
    EXPECT_EQ(chunk_word(b, at.fill), 0u);
    EXPECT_EQ((i32)chunk_word(b, at.mv_path), -1);
}

TEST_F(FmvChunk, BusySideRoundTripsToTheSameBytes) {
    make_busy();
    const bit_buffer before = *fmv_video.ch.bits;
    const bytes held(before.bytes, before.bytes + before.length);
    const bytes b = chunk_save(fmv_sync_state);
    const layout at(b);
    EXPECT_EQ(at.end, b.size());
    EXPECT_EQ(chunk_word(b, at.blob), 337920u);
    EXPECT_EQ(chunk_word(b, at.fill), 700u);
    // The ring goes out oldest first, across its end.
    EXPECT_EQ((i16)chunk_word(b, at.frames), 0);
    EXPECT_EQ((i16)chunk_word(b, at.frames + 4 * 300), (i16)(0.3f * 32767.0f));

    fmv_reset();
    ASSERT_EQ(chunk_load(b, fmv_sync_state), 0);
    ASSERT_NE(fmv_video.ch.bits, nullptr);
    EXPECT_EQ(fmv_video.ch.bits->capacity, before.capacity);
    EXPECT_EQ(fmv_video.ch.bits->read_pos, before.read_pos);
    EXPECT_EQ(fmv_video.ch.bits->length, before.length);
    EXPECT_EQ(bytes(fmv_video.ch.bits->bytes, fmv_video.ch.bits->bytes + fmv_video.ch.bits->length), held);
    EXPECT_EQ(fmv_video.plane_dirty, 1);
    EXPECT_EQ(fmv_audio.ring_read, 0);
    EXPECT_EQ(fmv_ring_fill(), 700);
    EXPECT_EQ(fmv_mv_path, 3);
    EXPECT_EQ(chunk_save(fmv_sync_state), b);

    // The loaded play goes on where it stood.
    m68k.insn_count = 400000 + 4000000;
    fmv_tick();
    EXPECT_EQ(fmv_video.pictures, 31u);
    EXPECT_EQ(fmv_audio.ch.started, 1);
}

// What fields run ahead do to the buffers and the ring: drop read bytes,
// append new ones (at times past the block's room), and read and push
// sound, the pushes going over the oldest frames of a full ring.
void run_like_a_field(int k) {
    for (bit_buffer* b : {fmv_video.ch.bits, fmv_audio.ch.bits}) {
        b->read_pos = std::min<u64>(b->read_pos + 8 * 64, 8 * b->length);
        const bytes tail(3000 + 20000 * (size_t)(k % 3), (u8)(0x40 + k));
        bitbuf_write(b, tail.data(), tail.size());
    }
    fmv_audio.ring_read = (fmv_audio.ring_read + 1500) % FMV_RING_FRAMES;
    for (int i = 0; i < 1500; i++) fmv_audio_push(0.001f * (float)k, -(float)i / 2000.0f);
}

// A run-ahead snapshot's stream holds the buffers and the ring beside it:
// after fields that dropped, appended and pushed, each load gives back the
// chunk as captured, also when loaded twice and after captures that follow
// a load.
TEST_F(FmvChunk, HeldCopiesGiveBackTheCapturedChunkAfterFieldsRunAhead) {
    make_busy();
    fmv_audio.ring_read = (fmv_audio.ring_write + 1) % FMV_RING_FRAMES;  // full
    state_held_block held[STATE_HELD_SLOTS] = {};
    state_stream snap{};
    snap.held = held;
    for (int round = 0; round < 6; round++) {
        state_stream_reset(&snap, 0, 0);
        fmv_sync_state(&snap);
        const bytes before = chunk_save(fmv_sync_state);
        for (int load = 0; load < 2; load++) {
            for (int f = 0; f <= round % 3; f++) run_like_a_field(round * 10 + load * 3 + f);
            state_stream_reset(&snap, 1, 0);
            fmv_sync_state(&snap);
            ASSERT_EQ(snap.error, 0) << "round " << round;
            ASSERT_TRUE(chunk_save(fmv_sync_state) == before) << "round " << round << ", load " << load;
            EXPECT_EQ(fmv_ring_fill(), FMV_RING_FRAMES - 1);
        }
        run_like_a_field(round + 100);  // the real field
    }
    free(snap.data);
    for (state_held_block& h : held) free(h.bytes);
}

TEST_F(FmvChunk, IdleStateLoadedOverAPlayDestroysItsBuffers) {
    const bytes idle = chunk_save(fmv_sync_state);
    make_busy();
    ASSERT_EQ(chunk_load(idle, fmv_sync_state), 0);
    EXPECT_EQ(fmv_video.ch.bits, nullptr);
    EXPECT_EQ(fmv_audio.ch.bits, nullptr);
    EXPECT_EQ(fmv_video.decoder, nullptr);
    EXPECT_EQ(fmv_video.picture, nullptr);
    EXPECT_EQ(fmv_ring_fill(), 0);
}

struct damage_case {
    const char* what;
    std::function<void(bytes&, const layout&)> damage;
};

const damage_case damage_cases[] = {
    {"buffer present word 2", [](bytes& b, const layout& at) { chunk_put_word(b, at.vbits, 2); }},
    {"buffer length beyond the stream", [](bytes& b, const layout& at) { put64(b, at.vbits + 12, 1ull << 40); }},
    {"buffer capacity beyond any play", [](bytes& b, const layout& at) { put64(b, at.vbits + 4, 1ull << 50); }},
    {"read position beyond the length",
     [](bytes& b, const layout& at) { put64(b, at.vbits + 20, 8 * (u64)chunk_word(b, at.vbits + 12) + 1); }},
    {"end mark beyond the length",
     [](bytes& b, const layout& at) { put64(b, at.abits + 28, (u64)chunk_word(b, at.abits + 12) + 1); }},
    {"buffer mode 3", [](bytes& b, const layout& at) { chunk_put_word(b, at.vbits + 44, 3); }},
    {"buffer discard flag 2", [](bytes& b, const layout& at) { chunk_put_word(b, at.abits + 36, 2); }},
    {"channel open flag 2", [](bytes& b, const layout&) { chunk_put_word(b, 0, 2); }},
    {"event mask above 16 bits", [](bytes& b, const layout&) { chunk_put_word(b, 20, 0x18812); }},
    {"picture width other than the block", [](bytes& b, const layout& at) { chunk_put_word(b, at.vfields + 52, 353); }},
    {"picture length other than its size", [](bytes& b, const layout& at) { chunk_put_word(b, at.vfields + 56, 239); }},
    {"picture rate not a number",
     [](bytes& b, const layout& at) {
         const double nan = NAN;
         u64 v;
         memcpy(&v, &nan, 8);
         put64(b, at.vfields, v);
     }},
    {"background beyond 24 bits", [](bytes& b, const layout& at) { chunk_put_word(b, at.vfields + 44, 0x1000000); }},
    {"attenuation above 255", [](bytes& b, const layout& at) { chunk_put_word(b, at.afields + 8, 300); }},
    {"resampler phase negative",
     [](bytes& b, const layout& at) {
         const double p = -0.5;
         u64 v;
         memcpy(&v, &p, 8);
         put64(b, at.afields + 20, v);
     }},
    {"ring fill beyond the stream", [](bytes& b, const layout& at) { chunk_put_word(b, at.fill, 0xFFFFFFFF); }},
};

class FmvChunkDamage : public FmvChunk, public ::testing::WithParamInterface<damage_case> {};

TEST_P(FmvChunkDamage, FailsTheLoadAndLeavesBothChannelsStopped) {
    make_busy();
    bytes b = chunk_save(fmv_sync_state);
    const layout at(b);
    GetParam().damage(b, at);
    fmv_reset();
    make_busy();
    log_capture log;
    EXPECT_EQ(chunk_load(b, fmv_sync_state), 1);
    EXPECT_EQ(fmv_video.ch.playing, 0);
    EXPECT_EQ(fmv_audio.ch.playing, 0);
    EXPECT_EQ(fmv_video.ch.bits, nullptr);
    EXPECT_EQ(fmv_audio.ch.bits, nullptr);
    EXPECT_EQ(fmv_video.decoder, nullptr);
    EXPECT_EQ(fmv_ring_fill(), 0);
    EXPECT_LE(log.count("save state: FMV"), 1u);
    // The side still works: the plane composes and the pumps run.
    fmv_tick();
    fmv_getstat(0, 0x130);
    EXPECT_NE(fmv_plane_row(0), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Table, FmvChunkDamage, ::testing::ValuesIn(damage_cases),
                         [](const ::testing::TestParamInfo<damage_case>& info) { return param_name(info.param.what); });

TEST_F(FmvChunk, EveryShortReadFailsWithoutTouchingOutsideMemory) {
    make_busy();
    const bytes b = chunk_save(fmv_sync_state);
    const layout at(b);
    std::vector<size_t> cuts;
    for (size_t n = 0; n < at.vbits + BITBUF_FIELDS + 8; n++) cuts.push_back(n);
    for (size_t n = at.vdec - 2; n < at.blob + 8; n++) cuts.push_back(n);
    for (size_t n = at.abits - 4; n < at.frames + 8; n++) cuts.push_back(n);
    cuts.push_back(at.blob + 4 + 1000);
    cuts.push_back(at.mv_path);
    cuts.push_back(b.size() - 1);
    for (size_t n : cuts) {
        EXPECT_EQ(chunk_load(bytes(b.begin(), b.begin() + (long)n), fmv_sync_state), 1) << n;
        EXPECT_EQ(fmv_video.ch.bits, nullptr) << n;
        EXPECT_EQ(fmv_ring_fill(), 0) << n;
    }
}

TEST_F(FmvChunk, RingFillAboveItsRoomIsLoweredAndTheRestPassedOver) {
    bytes b = chunk_save(fmv_sync_state);
    const layout at(b);
    const u32 m = FMV_RING_FRAMES + 5;
    bytes frames(4 * (size_t)m);
    for (u32 i = 0; i < m; i++) frames[4 * i] = (u8)i;
    chunk_put_word(b, at.fill, m);
    b.insert(b.begin() + (long)at.frames, frames.begin(), frames.end());
    chunk_put_word(b, b.size() - 4, 7);  // fmv_mv_path
    ASSERT_EQ(chunk_load(b, fmv_sync_state), 0);
    EXPECT_EQ(fmv_ring_fill(), FMV_RING_FRAMES - 1);
    EXPECT_EQ(fmv_audio.ring[1000].left, (i16)(u8)1000);
    EXPECT_EQ(fmv_mv_path, 7);
}

TEST_F(FmvChunk, StoredCapacityBelowTheLengthIsRaised) {
    make_busy();
    bytes b = chunk_save(fmv_sync_state);
    const layout at(b);
    const u64 length = chunk_word(b, at.vbits + 12);
    put64(b, at.vbits + 4, 1);
    ASSERT_EQ(chunk_load(b, fmv_sync_state), 0);
    EXPECT_EQ(fmv_video.ch.bits->capacity, length);
    // A buffer of nothing gets a block of 4,096 bytes.
    fmv_reset();
    mv_play(0x10000);
    fmv_video.ch.bits->capacity = 0;
    bytes empty = chunk_save(fmv_sync_state);
    ASSERT_EQ(chunk_load(empty, fmv_sync_state), 0);
    EXPECT_EQ(fmv_video.ch.bits->capacity, 4096u);
}

}  // namespace
