// The mixer: the ring frame through the attenuation matrix, clipping,
// the voice covering the ring, the half-second backlog, the full mix
// buffer, targets already mixed, and the field tick handing the mix to the
// sound output.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "cdaudio/sound_out.h"
#include "os9/os9_drivers.h"
#include "tests/cdaudio/audio_test_support.h"
#include "tests/core/param_name.h"

namespace {

void ring_push(stereo_frame f) {
    xa_ring[xa_ring_write] = f;
    xa_ring_write = (xa_ring_write + 1) % xa_ring_size;
}

struct clip_case {
    const char* what;
    i32 atten[4];
    stereo_frame in, out;
};
void PrintTo(const clip_case& c, std::ostream* os) { *os << c.what; }
const clip_case clip_cases[] = {
    {"start values pass the frame", {0, 255, 0, 255}, {1000, -1000}, {1000, -1000}},
    {"swapped", {255, 0, 255, 0}, {1000, -1000}, {-1000, 1000}},
    {"all open: the sum clips at the top", {0, 0, 0, 0}, {30000, 30000}, {32767, 32767}},
    {"all open: the sum clips at the bottom", {0, 0, 0, 0}, {-30000, -20000}, {-32768, -32768}},
    {"6 dB down truncates toward zero", {6, 255, 6, 255}, {1001, -1001}, {501, -501}},
    {"40 dB down is a hundredth", {40, 255, 40, 255}, {32767, -32768}, {327, -327}},
    {"128 mutes", {128, 128, 128, 128}, {32767, 32767}, {0, 0}},
    {"a negative value amplifies and clips", {-20, 255, 0, 255}, {5000, 5000}, {32767, 5000}},
    // Only damaged states give such values: the gains become infinite (and
    // 0 x infinity NaN), and the samples still come out defined.
    {"an infinite gain clips", {INT_MIN, 255, INT_MIN, 255}, {1, -1}, {32767, -32768}},
    {"an infinite gain times zero is silence", {INT_MIN, 255, INT_MIN, 255}, {0, 0}, {0, 0}},
};
class MixerClip : public AudioTest, public ::testing::WithParamInterface<clip_case> {};

TEST_P(MixerClip, RingFrameComesOutWeighted) {
    const clip_case& c = GetParam();
    for (int i = 0; i < 4; i++) sc_atten[i] = c.atten[i];
    ring_push(c.in);
    audio_render(1);
    ASSERT_EQ(mix_count, 1);
    EXPECT_EQ(mix_buffer[0].left, c.out.left);
    EXPECT_EQ(mix_buffer[0].right, c.out.right);
}
INSTANTIATE_TEST_SUITE_P(Gains, MixerClip, ::testing::ValuesIn(clip_cases),
                         [](const auto& info) { return param_name(info.param.what); });

TEST_F(AudioTest, EmptyRingAndNoVoiceGiveSilenceAndOldTargetsNothing) {
    audio_render(10);
    EXPECT_EQ(audio_rendered, 10);
    ASSERT_EQ(mix_count, 10);
    for (int i = 0; i < 10; i++) EXPECT_EQ(mix_buffer[i].left | mix_buffer[i].right, 0);
    ring_push({5, 5});
    audio_render(10);
    audio_render(3);
    EXPECT_EQ(audio_rendered, 10);
    EXPECT_EQ(mix_count, 10);
    EXPECT_EQ(audio_ring_fill(), 1);
}

TEST_F(AudioTest, PlayingVoiceLeavesTheRingAlone) {
    for (int i = 0; i < 30000; i++) ring_push({(i16)i, 0});
    create_map(0x01, std::vector<audio_group>(10, group_4bit(0, 0, [](int, int) { return 3; })));
    set_frame(5);
    ASSERT_EQ(setstat(0x3B, 1, 1), 0);  // frames 0-4 come from the ring
    EXPECT_EQ(audio_ring_fill(), 30000 - 5);
    set_frame(500);
    audio_render(audio_now());
    EXPECT_EQ(audio_ring_fill(), 30000 - 5);
    EXPECT_EQ(mix_buffer[4].left, 4);
    EXPECT_EQ(mix_buffer[5].left, 3 * 4096);
    // The tick drops all but the newest half second, then mixes on.
    set_frame(600);
    audio_field_tick();
    EXPECT_EQ(audio_ring_fill(), 22050);
    EXPECT_EQ(xa_ring[xa_ring_read].left, (i16)(30000 - 22050));
}

TEST_F(AudioTest, BacklogDropsTheOldestFramesOnly) {
    for (int i = 0; i < 30000; i++) ring_push({(i16)i, (i16)-i});
    audio_field_tick();  // clock 0: nothing to mix
    EXPECT_EQ(audio_ring_fill(), 22050);
    EXPECT_EQ(xa_ring[xa_ring_read].left, 7950);
    // Across the end of the ring.
    xa_ring_read = xa_ring_write = xa_ring_size - 100;
    for (int i = 0; i < 22051; i++) ring_push({(i16)i, 0});
    audio_field_tick();
    EXPECT_EQ(audio_ring_fill(), 22050);
    EXPECT_EQ(xa_ring[xa_ring_read].left, 1);
    xa_ring_read = xa_ring_write;
    for (int i = 0; i < 22050; i++) ring_push({1, 1});
    audio_field_tick();
    EXPECT_EQ(audio_ring_fill(), 22050);  // half a second exactly stays
}

TEST_F(AudioTest, MixBufferDropsTheSurplusWhileSourcesAdvance) {
    for (int i = 0; i < 9000; i++) ring_push({(i16)(i % 1000), 0});
    audio_render(9000);
    EXPECT_EQ(audio_rendered, 9000);
    EXPECT_EQ(mix_count, MIX_BUFFER_FRAMES);
    EXPECT_EQ(audio_ring_fill(), 0);
    EXPECT_EQ(mix_buffer[MIX_BUFFER_FRAMES - 1].left, (MIX_BUFFER_FRAMES - 1) % 1000);
}

TEST_F(AudioTest, FieldTickHandsTheMixToTheOutputOnce) {
    const std::string path = saves.string() + "/tick.wav";
    wav_open(path.c_str());
    ASSERT_NE(wav_file, nullptr);
    m68k.insn_count = 66666;
    audio_field_tick();
    EXPECT_EQ(mix_count, 0);
    EXPECT_EQ(wav_frames, 734);  // 66,666 x 44,100 / 4,000,000
    m68k.insn_count = 2 * 66666;
    audio_field_tick();
    EXPECT_EQ(wav_frames, 1469);  // 735 more
    running_ahead = 1;
    m68k.insn_count = 3 * 66666;
    audio_field_tick();
    running_ahead = 0;
    EXPECT_EQ(wav_frames, 1469);  // sound made running ahead goes nowhere
    EXPECT_EQ(mix_count, 0);
    wav_close();
}

TEST_F(AudioTest, FieldTickEndsTheSoundBeforeItMixes) {
    create_map(0x01, std::vector<audio_group>(1, group_4bit(0, 0, [](int, int) { return 1; })));
    ASSERT_EQ(setstat(0x3B, 1, 1, 0, status_block(0x3000, 0x50)), 0);
    ring_push({77, 77});
    set_frame(200);
    audio_field_tick();
    EXPECT_EQ(cur_voice.active, 0);
    EXPECT_EQ(take_signals(), std::vector<u32>{0x50});
    EXPECT_EQ(audio_rendered, 200);
    EXPECT_EQ(audio_ring_fill(), 0);  // frame 130 came from the ring
}

}  // namespace
