// The "AUD " save-state chunk: the layout of a fresh audio side, a round
// trip of a busy one (playing and queued voice, mix buffer, a ring whose
// waiting frames wrap around its end) to the same bytes, and loads of
// damaged and cut-short chunks, which must fail, leave the audio side
// silent and allocate nothing for a count the stream does not hold.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

#include "state/state.h"
#include "tests/cdaudio/audio_test_support.h"
#include "tests/core/param_name.h"
#include "tests/state/chunk_bytes.h"

namespace {

using bytes = std::vector<u8>;

// The chunk opens with the map table at offset 0, which is 32 entries of five words (640 bytes).
// Map n's in-use word lies at 20 × n and its other four words follow it. The current voice starts
// at 640.
constexpr size_t TABLE = 0, CUR = 640;
// A fresh chunk holds 640 table bytes, then two 28-byte voices with no frames (56), then 16 + 8 +
// 16 bytes, then two empty counted lists of 4 bytes each, then 16 + 16, for 640 + 56 + 40 + 8 + 32
// = 776.
constexpr size_t EMPTY_PAYLOAD = 776;
constexpr i64 BUSY_FRAME = 50000;

// Writes a 64-bit value as two words, the low word at at and the high word at at + 4.
void put64(bytes& b, size_t at, u64 v) {
    chunk_put_word(b, at, (u32)v);
    chunk_put_word(b, at + 4, (u32)(v >> 32));
}
// Stores the double's bit pattern through put64, so a case can plant NaN, infinity or a phase
// outside its range.
void put_double(bytes& b, size_t at, double d) {
    u64 v;
    memcpy(&v, &d, 8);
    put64(b, at, v);
}

// Where the fields after the voices lie in a chunk.
struct layout {
    size_t next, history, rendered, atten, mix_count, fill, phase, xa_history, end;
    // Each voice takes 28 bytes plus 4 per frame, with its frame count at +24. The mix buffer and
    // the ring are each a count word followed by 4 bytes per frame. For a fresh chunk this gives
    // next 668, history 696, rendered 712, atten 720, mix_count 736, fill 740, phase 744 and end
    // 776.
    explicit layout(const bytes& b) {
        next = CUR + 28 + 4 * (size_t)chunk_word(b, CUR + 24);
        history = next + 28 + 4 * (size_t)chunk_word(b, next + 24);
        rendered = history + 16;
        atten = rendered + 8;
        mix_count = atten + 16;
        fill = mix_count + 4 + 4 * (size_t)chunk_word(b, mix_count);
        phase = fill + 4 + 4 * (size_t)chunk_word(b, fill);
        xa_history = phase + 16;
        end = xa_history + 16;
    }
};

class AudioStateTest : public AudioTest {
protected:
    // A map playing since BUSY_FRAME with a second one queued, ten frames
    // waiting in the mix buffer, and 200 ring frames from 176,300 on.
    void make_busy() {
        create_map(0x01, std::vector<audio_group>(3, group_4bit(0, 1, [](int u, int t) { return (u * 3 + t) % 16 - 8; })));
        create_map(0x04, std::vector<audio_group>(1, group_4bit(1, 2, [](int u, int t) { return t % 5; })));
        set_frame(BUSY_FRAME);
        // Both calls must return 0. The round trip below shows that the first leaves the current
        // voice active from BUSY_FRAME and the second leaves a queued voice with id 2.
        ASSERT_EQ(setstat(0x3B, 1, 1, 0, status_block(0x3000, 0x41)), 0);
        ASSERT_EQ(setstat(0x3B, 1, 2, 0, status_block(0x3010, 0x42)), 0);
        mix_count = 10;
        for (int i = 0; i < 10; i++) mix_buffer[i] = {(i16)(i * 100), (i16)(-i)};
        // With read 100 frames short of the ring's end and write at 100, the waiting frames wrap,
        // so the save has to unroll them into one run.
        xa_ring_read = XA_RING_FRAMES - 100;
        xa_ring_write = 100;
        for (int i = 0; i < 200; i++) xa_ring[(xa_ring_read + i) % XA_RING_FRAMES] = {(i16)(i + 1), (i16)(7 * i)};
        xa_phase = 0.375;
        xa_last_left = -5;
        xa_last_right = 6;
        const i32 h[4] = {100, -200, 300, -32768};
        memcpy(xa_history, h, sizeof h);
        sc_atten[0] = 3;
    }
    // This is the state every failed load must leave: both voices off, every map free, no mixed or
    // ring frames, the mixer caught up with the clock and a zero phase.
    void expect_silent() {
        EXPECT_EQ(cur_voice.active, 0);
        EXPECT_EQ(next_voice.active, 0);
        for (const auto& m : sound_map_table) EXPECT_EQ(m.in_use, 0);
        EXPECT_EQ(mix_count, 0);
        EXPECT_EQ(audio_ring_fill(), 0);
        EXPECT_EQ(audio_rendered, audio_now());
        EXPECT_EQ(xa_phase, 0.0);
    }
};

TEST_F(AudioStateTest, FreshAudioSideLayout) {
    const bytes b = chunk_save(audio_sync_state);
    ASSERT_EQ(b.size(), EMPTY_PAYLOAD);
    const layout at(b);
    EXPECT_EQ(at.end, EMPTY_PAYLOAD);
    EXPECT_EQ(at.atten, 720u);
    EXPECT_EQ(at.phase, 744u);
    const u32 atten[4] = {0, 255, 0, 255};
    for (size_t i = 0; i < b.size(); i += 4) {
        // Only the four attenuation words are non-zero, as 0, 255, 0, 255. Every other word of a
        // fresh chunk is 0, its counts and clocks included.
        const u32 expected = i >= at.atten && i < at.atten + 16 ? atten[(i - at.atten) / 4] : 0;
        EXPECT_EQ(chunk_word(b, i), expected) << "offset " << i;
    }
}

TEST_F(AudioStateTest, BusyRoundTripGivesTheSameBytes) {
    make_busy();
    const bytes first = chunk_save(audio_sync_state);
    const layout at(first);
    EXPECT_EQ(chunk_word(first, CUR + 24), (u32)cur_voice.count);
    EXPECT_EQ(chunk_word(first, at.next), 1u);       // queued
    EXPECT_EQ(chunk_word(first, at.next + 24), 0u);  // and never decoded
    EXPECT_EQ(chunk_word(first, at.fill), 200u);
    // Each ring frame packs left into the low 16 bits and right into the high 16. The frames are
    // written in order from the read index, so the wrap leaves no trace in the bytes.
    for (u32 i = 0; i < 200; i++) ASSERT_EQ(chunk_word(first, at.fill + 4 + 4 * i), (i + 1) | (7 * i) << 16) << i;
    EXPECT_EQ(at.end, first.size());

    const std::vector<stereo_frame> pcm(cur_voice.pcm, cur_voice.pcm + cur_voice.count);
    audio_reset();
    // Setting both indices away from 0 shows that the load places the ring frames from index 0
    // rather than keeping the old positions.
    xa_ring_read = xa_ring_write = 5;
    ASSERT_EQ(chunk_load(first, audio_sync_state), 0);
    EXPECT_EQ(xa_ring_read, 0);
    EXPECT_EQ(xa_ring_write, 200);
    EXPECT_EQ(xa_ring[0].left, 1);
    EXPECT_EQ(xa_ring[199].left, 200);
    EXPECT_EQ(cur_voice.active, 1);
    EXPECT_EQ(cur_voice.start, BUSY_FRAME);
    ASSERT_EQ((size_t)cur_voice.count, pcm.size());
    for (size_t i = 0; i < pcm.size(); i++) ASSERT_EQ(cur_voice.pcm[i].right, pcm[i].right) << i;
    EXPECT_EQ(next_voice.id, 2);
    EXPECT_EQ(xa_phase, 0.375);
    // A second save must reproduce the first chunk byte for byte, even though the ring now starts
    // at 0 instead of wrapping.
    EXPECT_EQ(chunk_save(audio_sync_state), first);
}

TEST_F(AudioStateTest, VoiceThatNeverPlayedLoadsWithAnEmptyBuffer) {
    ASSERT_EQ(chunk_load(chunk_save(audio_sync_state), audio_sync_state), 0);
    for (const sm_voice* v : {&cur_voice, &next_voice}) {
        // Even with no frames saved, each voice gets a non-null buffer after the load.
        EXPECT_NE(v->pcm, nullptr);
        EXPECT_EQ(v->count, 0);
    }
    EXPECT_EQ(chunk_save(audio_sync_state).size(), EMPTY_PAYLOAD);
}

struct damage_case {
    const char* what;
    std::function<void(bytes&, const layout&)> damage;
};
// Lets gtest print a case by its text instead of its bytes.
void PrintTo(const damage_case& c, std::ostream* os) { *os << c.what; }

// This is the clock make_busy sets. The voice-start and mixer cases measure from it, for example
// 50,001 for a start just after the mixer.
const i64 busy_now = BUSY_FRAME;
const damage_case damage_cases[] = {
    {"map in use 2", [](bytes& b, const layout&) { chunk_put_word(b, TABLE + 20, 2); }},
    {"map 0 in use", [](bytes& b, const layout&) { chunk_put_word(b, TABLE, 1); }},
    {"map coding 256", [](bytes& b, const layout&) { chunk_put_word(b, TABLE + 20 + 4, 256); }},
    {"map groups 65536", [](bytes& b, const layout&) { chunk_put_word(b, TABLE + 20 + 8, 0x10000); }},
    {"map header past 24 bits", [](bytes& b, const layout&) { chunk_put_word(b, TABLE + 20 + 12, 0xFFFFF0); }},
    {"map data past 24 bits", [](bytes& b, const layout&) { chunk_put_word(b, TABLE + 20 + 16, 0xFFFF00); }},
    {"playing voice's map free", [](bytes& b, const layout&) { chunk_put_word(b, TABLE + 20, 0); }},
    {"voice active 2", [](bytes& b, const layout&) { chunk_put_word(b, CUR, 2); }},
    {"voice id 32", [](bytes& b, const layout&) { chunk_put_word(b, CUR + 4, 32); }},
    {"active voice with id 0", [](bytes& b, const layout&) { chunk_put_word(b, CUR + 4, 0); }},
    {"queued voice id -1", [](bytes& b, const layout& at) { chunk_put_word(b, at.next + 4, 0xFFFFFFFF); }},
    {"voice start after the mixer", [](bytes& b, const layout&) { put64(b, CUR + 12, busy_now + 1); }},
    {"voice start negative", [](bytes& b, const layout&) { put64(b, CUR + 12, (u64)-1); }},
    {"voice count negative", [](bytes& b, const layout&) { chunk_put_word(b, CUR + 24, 0xFFFFFFFF); }},
    {"voice count beyond the bytes", [](bytes& b, const layout&) { chunk_put_word(b, CUR + 24, 0x7FFFFFFF); }},
    {"voice count beyond the longest map", [](bytes& b, const layout&) { chunk_put_word(b, CUR + 24, 34252961); }},
    {"queued voice count beyond the bytes", [](bytes& b, const layout& at) { chunk_put_word(b, at.next + 24, 1000); }},
    {"history above 16 bits", [](bytes& b, const layout& at) { chunk_put_word(b, at.history + 4, 32768); }},
    {"mixer ahead of the clock", [](bytes& b, const layout& at) { put64(b, at.rendered, busy_now + 1); }},
    {"mixer a second behind the clock",
     [](bytes& b, const layout& at) { put64(b, at.rendered, busy_now - 44101); }},
    {"attenuation 256", [](bytes& b, const layout& at) { chunk_put_word(b, at.atten + 8, 256); }},
    {"attenuation negative", [](bytes& b, const layout& at) { chunk_put_word(b, at.atten, 0xFFFFFFFF); }},
    {"mix count negative", [](bytes& b, const layout& at) { chunk_put_word(b, at.mix_count, 0xFFFFFFFF); }},
    {"mix count 8193", [](bytes& b, const layout& at) { chunk_put_word(b, at.mix_count, 8193); }},
    {"mix count beyond the bytes", [](bytes& b, const layout& at) { chunk_put_word(b, at.mix_count, 4000); }},
    {"ring fill negative", [](bytes& b, const layout& at) { chunk_put_word(b, at.fill, 0x80000000); }},
    {"ring fill of the whole ring", [](bytes& b, const layout& at) { chunk_put_word(b, at.fill, 176400); }},
    {"ring fill beyond the bytes", [](bytes& b, const layout& at) { chunk_put_word(b, at.fill, 1000); }},
    {"phase NaN", [](bytes& b, const layout& at) { put_double(b, at.phase, std::nan("")); }},
    {"phase infinite", [](bytes& b, const layout& at) { put_double(b, at.phase, INFINITY); }},
    {"phase negative", [](bytes& b, const layout& at) { put_double(b, at.phase, -1e-9); }},
    {"phase 1", [](bytes& b, const layout& at) { put_double(b, at.phase, 1.0); }},
    {"CD-audio history below 16 bits",
     [](bytes& b, const layout& at) { chunk_put_word(b, at.xa_history, 0xFFFF7FFF); }},
};
class DamagedAudioChunk : public AudioStateTest, public ::testing::WithParamInterface<damage_case> {};

TEST_P(DamagedAudioChunk, FailsAndLeavesSilence) {
    make_busy();
    bytes b = chunk_save(audio_sync_state);
    // The layout is read from the undamaged chunk, so each case writes at the offsets of the busy
    // state.
    GetParam().damage(b, layout(b));
    EXPECT_EQ(chunk_load(b, audio_sync_state), 1);
    expect_silent();
    // Each failure must log exactly one line beginning "save state: audio ".
    EXPECT_EQ(log_count("save state: audio "), 1) << log_text();
}
INSTANTIATE_TEST_SUITE_P(Cases, DamagedAudioChunk, ::testing::ValuesIn(damage_cases),
                         [](const auto& info) { return param_name(info.param.what); });

// If this load failed, every damaged case would pass without testing the field it damages.
TEST_F(AudioStateTest, UndamagedBusyChunkLoads) {
    make_busy();  // the base of the damaged cases
    EXPECT_EQ(chunk_load(chunk_save(audio_sync_state), audio_sync_state), 0);
}

TEST_F(AudioStateTest, ClockOutsideTheMixersRangeFails) {
    const bytes b = chunk_save(audio_sync_state);
    // Even a fresh chunk, whose mixer stands at frame 0, must fail when the instruction count is
    // negative or at the largest i64 value.
    m68k.insn_count = -1;
    EXPECT_EQ(chunk_load(b, audio_sync_state), 1);
    m68k.insn_count = INT64_MAX;
    EXPECT_EQ(chunk_load(b, audio_sync_state), 1);
}

TEST_F(AudioStateTest, EveryCutFails) {
    make_busy();
    const bytes good = chunk_save(audio_sync_state);
    // Every length below 800 bytes is tried, then every 97th length. n stays below the full size,
    // so each load sees a cut chunk.
    for (size_t n = 0; n < good.size(); n += n < 800 ? 1 : 97) {
        make_busy();
        // After each failed load the current voice must be off before the next round starts.
        EXPECT_EQ(chunk_load(bytes(good.begin(), good.begin() + (long)n), audio_sync_state), 1) << n;
        ASSERT_EQ(cur_voice.active, 0) << n;
        // Resetting the audio side, maps 1 to 31 and the heap lets the next make_busy create its
        // maps anew. Map 0 needs no clearing, since a chunk with map 0 in use is refused.
        audio_reset();
        for (int id = 1; id < 32; id++) sound_map_table[id] = {};
        os9_heap_reset();
    }
}

}  // namespace
