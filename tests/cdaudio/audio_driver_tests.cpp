// The audio driver: sound-map creation and its header, the decoded lengths
// and the resampled frames up to the held last sample, the end event, the
// queue with its seamless switch (however late the end is seen), stop and
// release with their status blocks and signals, the heap after release, the
// position block, SC_Atten, and the answers to unknown codes.
#include <gtest/gtest.h>

#include <cstring>

#include "os9/os9_drivers.h"
#include "tests/cdaudio/audio_test_support.h"
#include "tests/core/param_name.h"

namespace {

// Guest addresses of the two status blocks and the six-byte position block.
constexpr u32 STATUS1 = 0x2000, STATUS2 = 0x2010, POSITION = 0x2020;

// Only unit 0 is nonzero: 0..7 repeating over its 28 samples, which at range 0 is 4,096 x (t % 8).
int ramp_nibble(int u, int t) { return u == 0 ? t % 8 : 0; }           // unit 0 only
// At t = 1 every unit is -1; elsewhere the values run from -3 to 3, so decoding sees both signs.
int sign_nibble(int u, int t) { return t == 1 ? -1 : (u + t) % 7 - 3; }  // some negatives
int loud_nibble(int, int) { return 7; }
int zero_nibble(int, int) { return 0; }

// n copies of one group, at filter 0 and range 0 unless other values are given.
std::vector<audio_group> groups_of(int n, int (*nibble)(int, int), int filter = 0, int range = 0) {
    return std::vector<audio_group>((size_t)n, group_4bit(filter, range, nibble));
}

// Sum of the free list, compared before and after create and release to catch leaks.
u32 free_bytes() {
    u32 n = 0;
    for (const os9_free_block* b = os9_free_list; b; b = b->next) n += b->size;
    return n;
}

// ---- lengths ----

struct length_case {
    const char* what;
    u8 coding;
    int groups;
    i32 frames;  // n x 44,100 / rate, truncated
};
void PrintTo(const length_case& c, std::ostream* os) { *os << c.what; }

// Frames are samples per channel x 44,100 / rate. For example, 1,120 x 7/6 = 1,306.67 gives 1,306,
// and 224 x 7/3 = 522.67 gives 522. A 4-bit stereo group gives 112 samples per channel and an
// 8-bit stereo group gives 56.
const length_case length_cases[] = {
    {"4-bit stereo 37800 Hz, 10 groups: 1120 samples", 0x01, 10, 1306},
    {"4-bit mono 37800 Hz, 1 group: 224 samples", 0x00, 1, 261},
    {"4-bit stereo 18900 Hz, 1 group: 112 samples", 0x05, 1, 261},
    {"4-bit mono 18900 Hz, 1 group: 224 samples", 0x04, 1, 522},
    {"8-bit stereo 37800 Hz, 3 groups: 168 samples", 0x11, 3, 196},
    {"8-bit mono 18900 Hz, 2 groups: 224 samples", 0x14, 2, 522},
    {"bits 6 and 7 are not used", 0xC1, 10, 1306},
    {"channel bits 2 read as mono, rate bits 2 as 37800 Hz", 0x0A, 1, 261},
    {"no groups", 0x01, 0, 0},
};

class SoundMapLength : public AudioTest, public ::testing::WithParamInterface<length_case> {};

TEST_P(SoundMapLength, DecodesToItsFrameCount) {
    const length_case& c = GetParam();
    // The first map created takes id 1, and function 1 decodes it when it starts.
    const i32 id = create_map(c.coding, groups_of(c.groups, sign_nibble));
    ASSERT_EQ(id, 1);
    ASSERT_EQ(setstat(0x3B, 1, (u32)id), 0);
    EXPECT_EQ(cur_voice.count, c.frames);
    EXPECT_EQ(cur_voice.active, 1);
}
INSTANTIATE_TEST_SUITE_P(Codings, SoundMapLength, ::testing::ValuesIn(length_cases),
                         [](const auto& info) { return param_name(info.param.what); });

TEST_F(AudioTest, FramesInterpolateBetweenSamplesAndHoldTheLastOne) {
    // Mono 37,800 Hz: frame i lies at sample 6i/7; unit 0 of the ramp gives
    // samples 4,096 x (t % 8).
    create_map(0x00, groups_of(1, ramp_nibble));
    ASSERT_EQ(setstat(0x3B, 1, 1), 0);
    // Frame 1 lies at sample 0.857: 4,096 x 6/7 = 3,510.9 gives 3,510. Frame 7 lies exactly on
    // sample 6 (24,576), and frame 8 at 6.857 gives 28,086.9, which becomes 28,086.
    const struct {
        int frame;
        i16 value;
    } at[] = {{0, 0}, {1, 3510}, {2, 7021}, {7, 24576}, {8, 28086}};
    for (const auto& f : at) {
        EXPECT_EQ(cur_voice.pcm[f.frame].left, f.value) << f.frame;
        EXPECT_EQ(cur_voice.pcm[f.frame].right, f.value) << f.frame;
    }
    // Negative values truncate toward zero: sample 1 of sign_nibble is -4,096.
    create_map(0x00, groups_of(1, sign_nibble));
    ASSERT_EQ(setstat(0x3B, 2, 0), 0);
    ASSERT_EQ(setstat(0x3B, 1, 2), 0);
    // Samples 0 and 1 are -12,288 and -4,096. Frame 1 is -12,288 + 8,192 x 6/7 = -5,266.3, which
    // becomes -5,266 toward zero, not the floor value -5,267.
    EXPECT_EQ(cur_voice.pcm[1].left, (i16)(-12288 + (-4096 + 12288) * (6.0 / 7)));

    // Mono 18,900 Hz: the last frame (521) lies at sample 223.29, past the
    // last pair: it holds sample 223 instead of reaching beyond it.
    audio_group g = group_4bit(0, 0, zero_nibble);
    // Unit 7 uses byte 3 of each sample's four, high nibble; as a mono sample, unit u at time t is
    // sample 28u + t.
    g.bytes[16 + 4 * 27 + 3] = 0x50;  // unit 7, sample 27 = mono sample 223: 5
    g.bytes[16 + 4 * 26 + 3] = 0x10;  // sample 222: 1
    create_map(0x04, {g});
    ASSERT_EQ(setstat(0x3B, 2, 0), 0);
    ASSERT_EQ(setstat(0x3B, 1, 3), 0);
    ASSERT_EQ(cur_voice.count, 522);
    EXPECT_EQ(cur_voice.pcm[521].left, 5 * 4096);
    // Frame 520 lies at 222.857, between 4,096 and 20,480: 4,096 + 16,384 x 0.857.
    EXPECT_EQ(cur_voice.pcm[520].left, (i16)(4096 + 4 * 4096 * (520 * 3.0 / 7 - 222)));
}

// The end event is the first clock whose output frame index reaches the end.
TEST_F(AudioTest, EndEventIsTheFirstClockAtTheEndFrame) {
    create_map(0x01, groups_of(10, sign_nibble));
    EXPECT_EQ(audio_next_event(), INT64_MAX);
    for (i64 start : {0, 1, 734, 100000}) {
        set_frame(start);
        ASSERT_EQ(setstat(0x3B, 1, 1), 0);
        ASSERT_EQ(cur_voice.start, start);
        // Clock c falls in frame c x 44,100 / 4,000,000, truncated. The event is the smallest
        // clock whose frame reaches start + 1,306, whatever the start.
        const i64 end = start + 1306, event = audio_next_event();
        EXPECT_GE(event * 44100 / 4000000, end) << start;
        EXPECT_LT((event - 1) * 44100 / 4000000, end) << start;
        setstat(0x3B, 2);
    }
    // 1,306 x 4,000,000 / 44,100 = 118,458.05, so the first clock in frame 1,306 is 118,459.
    EXPECT_EQ(clock_of_frame(1306), 118459);
}

TEST_F(AudioTest, StartLowersTheDeadlineToTheEnd) {
    create_map(0x01, groups_of(10, sign_nibble));
    // A later pending deadline is pulled down to the sound's end clock; the earlier one set below
    // is left alone.
    m68k.insn_deadline = 53333 * 10;
    ASSERT_EQ(setstat(0x3B, 1, 1), 0);
    EXPECT_EQ(m68k.insn_deadline, 118459);
    setstat(0x3B, 2);
    m68k.insn_deadline = 1000;  // an earlier event stays
    ASSERT_EQ(setstat(0x3B, 1, 1), 0);
    EXPECT_EQ(m68k.insn_deadline, 1000);
}

// ---- creation ----

TEST_F(AudioTest, CreationWritesTheHeaderAndTakesTheLowestFreeId) {
    // Only the low byte of the first argument (coding 0x05) and the low word of the second (3
    // groups) are used. The header holds the id at +0, the data address at +10, the byte size at
    // +14 (3 x 128 = 384), the group count at +26 and the coding at +30.
    ASSERT_EQ(setstat(0x3B, 0, 0x1234505, 0xABCD0003), 0);
    EXPECT_EQ(m68k.d[0], 1u);
    const sound_map_slot m = sound_map_table[1];
    EXPECT_EQ(m.in_use, 1);
    EXPECT_EQ(m.coding, 0x05u);
    EXPECT_EQ(m.groups, 3u);
    EXPECT_EQ(m68k.a[0], m.data);
    EXPECT_EQ(m68k_read16(m.header), 1u);
    EXPECT_EQ(m68k_read32(m.header + 10), m.data);
    EXPECT_EQ(m68k_read32(m.header + 14), 384u);
    EXPECT_EQ(m68k_read16(m.header + 26), 3u);
    EXPECT_EQ(m68k_read8(m.header + 30), 0x05u);
    ASSERT_EQ(getstat(0x3B, 0, 1), 0);
    EXPECT_EQ(m68k.a[0], m.header);

    // Ids are handed out lowest first up to 31; a 32nd map is refused with 189, and releasing id 7
    // makes 7 the next id.
    for (u32 id = 2; id < 32; id++) {
        ASSERT_EQ(setstat(0x3B, 0, 1, 1), 0);
        EXPECT_EQ(m68k.d[0], id);
    }
    EXPECT_EQ(setstat(0x3B, 0, 1, 1), 189);
    setstat(0x3B, 3, 7);
    ASSERT_EQ(setstat(0x3B, 0, 1, 1), 0);
    EXPECT_EQ(m68k.d[0], 7u);
}

TEST_F(AudioTest, IdsThatNameNoMapAreRefused) {
    create_map(0x01, groups_of(1, sign_nibble));
    // Id 0, an unused id and ids out of range are refused with 188. Only D3's low word names the
    // map, so 0x10001 plays map 1.
    for (u32 id : {0u, 2u, 31u, 32u, 0x10000u}) {
        EXPECT_EQ(setstat(0x3B, 1, id), 188) << id;
        EXPECT_EQ(getstat(0x3B, 0, id), 188) << id;
    }
    EXPECT_EQ(cur_voice.active, 0);
    EXPECT_EQ(setstat(0x3B, 1, 0x10001), 0);  // D3.w: 1
    EXPECT_EQ(setstat(0x3B, 3, 40), 0);     // releasing nothing is accepted
    EXPECT_EQ(setstat(0x3B, 3, 5), 0);
}

TEST_F(AudioTest, CreateAndReleaseLeaveTheHeapAsItWas) {
    const u32 before = free_bytes();
    // Even 0xFFFF groups (about 8 MB of data) are created and released without changing the free
    // total.
    for (int groups : {0, 1, 10, 0xFFFF}) {
        ASSERT_EQ(setstat(0x3B, 0, 1, (u32)groups), 0) << groups;
        ASSERT_EQ(setstat(0x3B, 3, m68k.d[0]), 0);
        EXPECT_EQ(free_bytes(), before) << groups << " groups";
        EXPECT_EQ(sound_map_table[1].in_use, 0);
    }
}

TEST_F(AudioTest, PlayingReadsTheHeaderAsTheGameLeftIt) {
    const i32 id = create_map(0x01, groups_of(10, sign_nibble));
    // The length comes from the header's group count at play time: 2 groups give 224 samples and
    // 261 frames.
    m68k_write16(sound_map_table[id].header + 26, 2);
    ASSERT_EQ(setstat(0x3B, 1, (u32)id), 0);
    EXPECT_EQ(cur_voice.count, 261);  // 224 samples
}

// ---- ends, the queue, stop and release ----

TEST_F(AudioTest, QueuedSoundFollowsOnTheNextFrameHoweverLateTheCheck) {
    create_map(0x01, groups_of(10, loud_nibble));
    create_map(0x01, groups_of(10, sign_nibble));
    set_frame(100);
    // Starting clears the status word; the queued sound is not decoded yet.
    ASSERT_EQ(setstat(0x3B, 1, 1, 0, status_block(STATUS1, 0x41)), 0);
    EXPECT_EQ(m68k_read16(STATUS1), 0u);  // cleared at the start
    ASSERT_EQ(setstat(0x3B, 1, 2, 0, status_block(STATUS2, 0x42)), 0);
    EXPECT_EQ(next_voice.active, 1);
    EXPECT_EQ(next_voice.id, 2);
    EXPECT_EQ(next_voice.pcm, nullptr);  // decoded only when it starts

    // One clock before the end the first sound still plays. Seen 5,000 clocks late, the switch
    // still starts the second sound at frame 100 + 1,306, and the mix stops exactly there.
    m68k.insn_count = audio_next_event() - 1;
    audio_check_end();
    EXPECT_EQ(cur_voice.id, 1);
    m68k.insn_count += 5000;  // seen late
    audio_check_end();
    EXPECT_EQ(cur_voice.id, 2);
    EXPECT_EQ(cur_voice.start, 100 + 1306);
    EXPECT_EQ(next_voice.active, 0);
    EXPECT_EQ(m68k_read16(STATUS1), 1u);
    EXPECT_EQ(m68k_read16(STATUS2), 0u);
    EXPECT_EQ(take_signals(), std::vector<u32>{0x41});
    // The mix ran exactly to the first sound's end, then on into the second.
    EXPECT_EQ(audio_rendered, 1406);
    audio_render(1410);
    const std::vector<stereo_frame> mix = take_mix();
    ASSERT_EQ(mix.size(), 1410u);
    // Nibble 7 at range 0 is 28,672, and the loud map holds it to its last frame.
    EXPECT_EQ(mix[1405].left, 7 * 4096);  // last frame of the loud map
    EXPECT_EQ(mix[1406].left, cur_voice.pcm[0].left);
    EXPECT_EQ(mix[1409].right, cur_voice.pcm[3].right);

    m68k.insn_count = audio_next_event();
    audio_check_end();
    EXPECT_EQ(cur_voice.active, 0);
    EXPECT_EQ(m68k_read16(STATUS2), 1u);
    EXPECT_EQ(take_signals(), std::vector<u32>{0x42});
    EXPECT_EQ(audio_next_event(), INT64_MAX);
}

TEST_F(AudioTest, BothSoundsEndInOneCheckWhenTheSecondIsOverToo) {
    // One group plays for 130 frames, so at frame 1,000 both the playing sound and the queued one
    // are over; a single check completes both, in queue order.
    create_map(0x01, groups_of(1, sign_nibble));
    ASSERT_EQ(setstat(0x3B, 1, 1, 0, status_block(STATUS1, 0x41)), 0);
    ASSERT_EQ(setstat(0x3B, 1, 1, 0, status_block(STATUS2, 0x42)), 0);
    set_frame(1000);
    audio_check_end();
    EXPECT_EQ(cur_voice.active, 0);
    EXPECT_EQ(take_signals(), (std::vector<u32>{0x41, 0x42}));
}

TEST_F(AudioTest, SwitchCarriesTheHistoryAndAStartFromIdleClearsIt) {
    // The second map decodes nothing but the filter-1 echo of the history.
    create_map(0x01, groups_of(1, loud_nibble));
    create_map(0x01, groups_of(1, zero_nibble, 1, 0));
    ASSERT_EQ(setstat(0x3B, 1, 1), 0);
    ASSERT_EQ(setstat(0x3B, 1, 2), 0);
    set_frame(1000);
    audio_check_end();
    EXPECT_EQ(cur_voice.id, 2);
    // s = 28,672; x = (60 s + 32) >> 6 = 26,880.
    EXPECT_EQ(cur_voice.pcm[0].left, 26880);
    // Code 0x31 stops playback; a start from idle then begins from a zero history, so the filter-1
    // echo is gone.
    setstat(0x31, 0);
    ASSERT_EQ(setstat(0x3B, 1, 2), 0);
    EXPECT_EQ(cur_voice.pcm[0].left, 0);
    EXPECT_EQ(sm_history[0], 0);
}

TEST_F(AudioTest, ASecondQueuedSoundCompletesTheFirstUnplayed) {
    create_map(0x01, groups_of(10, sign_nibble));
    ASSERT_EQ(setstat(0x3B, 1, 1), 0);
    // Queuing a second time replaces the queued entry: its status block and signal are completed
    // at once, without it playing.
    ASSERT_EQ(setstat(0x3B, 1, 1, 0, status_block(STATUS1, 0x41)), 0);
    ASSERT_EQ(setstat(0x3B, 1, 1, 0, status_block(STATUS2, 0x42)), 0);
    EXPECT_EQ(m68k_read16(STATUS1), 1u);
    EXPECT_EQ(take_signals(), std::vector<u32>{0x41});
    EXPECT_EQ(next_voice.status, STATUS2);
}

struct stop_case {
    const char* what;
    u16 code, fn;
    u32 d3;
};
void PrintTo(const stop_case& c, std::ostream* os) { *os << c.what; }
const stop_case stop_cases[] = {
    {"code 0x31", 0x31, 0, 0},
    {"SM function 2", 0x3B, 2, 0},
    {"release of the playing map", 0x3B, 3, 1},
};
class StopAndRelease : public AudioTest, public ::testing::WithParamInterface<stop_case> {};

TEST_P(StopAndRelease, CompleteTheQueuedSoundThenThePlayingOne) {
    const stop_case& c = GetParam();
    create_map(0x01, groups_of(10, sign_nibble));
    create_map(0x01, groups_of(10, sign_nibble));
    ASSERT_EQ(setstat(0x3B, 1, 1, 0, status_block(STATUS1, 0x41)), 0);
    ASSERT_EQ(setstat(0x3B, 1, 2, 0, status_block(STATUS2, 0x42)), 0);
    set_frame(50);
    EXPECT_EQ(setstat(c.code, c.fn, c.d3), 0);
    EXPECT_EQ(cur_voice.active, 0);
    EXPECT_EQ(next_voice.active, 0);
    EXPECT_EQ(m68k_read16(STATUS1), 1u);
    EXPECT_EQ(m68k_read16(STATUS2), 1u);
    // The queued sound's signal comes before the playing one's, whichever of the three ways stops
    // them.
    EXPECT_EQ(take_signals(), (std::vector<u32>{0x42, 0x41}));
    EXPECT_EQ(audio_rendered, 50);  // mixed up to the stop
    EXPECT_EQ(audio_next_event(), INT64_MAX);
}
INSTANTIATE_TEST_SUITE_P(Ways, StopAndRelease, ::testing::ValuesIn(stop_cases),
                         [](const auto& info) { return param_name(info.param.what); });

TEST_F(AudioTest, ReleasingAnotherMapLeavesTheSoundPlaying) {
    create_map(0x01, groups_of(10, sign_nibble));
    create_map(0x01, groups_of(10, sign_nibble));
    ASSERT_EQ(setstat(0x3B, 1, 1), 0);
    // Releasing a map that is neither playing nor queued leaves the voice alone.
    ASSERT_EQ(setstat(0x3B, 3, 2), 0);
    EXPECT_EQ(cur_voice.active, 1);
    EXPECT_EQ(sound_map_table[2].in_use, 0);
}

TEST_F(AudioTest, EmptyMapAndNoStatusBlock) {
    create_map(0x01, {});
    set_frame(10);
    ASSERT_EQ(setstat(0x3B, 1, 1, 0, status_block(STATUS1, 0x41)), 0);
    EXPECT_EQ(cur_voice.count, 0);
    // Zero frames make the end due at once: the event is already at or before the current clock.
    EXPECT_LE(audio_next_event(), m68k.insn_count);  // due at the next scheduler run
    audio_check_end();
    EXPECT_EQ(cur_voice.active, 0);
    EXPECT_EQ(take_signals(), std::vector<u32>{0x41});
    // A0 = 0: plays, ends, and sends nothing.
    ASSERT_EQ(setstat(0x3B, 1, 1, 0, 0), 0);
    EXPECT_EQ(m68k_read16(0), 0u);
    audio_check_end();
    EXPECT_EQ(cur_voice.active, 0);
    EXPECT_TRUE(take_signals().empty());
    EXPECT_EQ(m68k_read16(0), 0u);
}

TEST_F(AudioTest, CompletionKeepsTheOtherStatusBitsAndSignalZeroSendsNothing) {
    create_map(0x01, {});
    m68k_write16(STATUS1, 0x8000);
    // Here A0 points at STATUS1 directly; the word after the status word, written 0 below, selects
    // no signal.
    ASSERT_EQ(setstat(0x3B, 1, 1, 0, STATUS1), 0);
    m68k_write16(STATUS1, 0x8000);  // the game's own bit, set while it plays
    m68k_write16(STATUS1 + 2, 0);
    audio_check_end();
    // Completion sets bit 0 and keeps the game's 0x8000.
    EXPECT_EQ(m68k_read16(STATUS1), 0x8001u);
    EXPECT_TRUE(take_signals().empty());
}

// ---- the position block ----

TEST_F(AudioTest, PositionBlock) {
    create_map(0x01, groups_of(10, sign_nibble));
    memset(m68k_memory + POSITION, 0xEE, 6);
    // With nothing playing the answer is 190 and all six bytes are cleared.
    EXPECT_EQ(getstat(0x3B, 1, 0, POSITION), 190);
    EXPECT_EQ(m68k_read16(POSITION), 0u);
    EXPECT_EQ(m68k_read16(POSITION + 2), 0u);
    EXPECT_EQ(m68k_read16(POSITION + 4), 0u);
    set_frame(1000);
    ASSERT_EQ(setstat(0x3B, 1, 1), 0);
    const struct {
        i64 frame;
        u16 played;
    } at[] = {{1000, 0}, {1587, 0}, {1588, 1}, {1000 + 1305, 2}};
    for (const auto& p : at) {
        set_frame(p.frame);
        memset(m68k_memory + POSITION, 0xEE, 6);
        EXPECT_EQ(getstat(0x3B, 1, 0, POSITION), 0);
        EXPECT_EQ(m68k_read16(POSITION), p.played) << p.frame;
        EXPECT_EQ(m68k_read16(POSITION + 2), 2u);  // 1,306 x 75 / 44,100
        EXPECT_EQ(m68k_read16(POSITION + 4), 0u);
    }
}

// ---- attenuation ----

TEST_F(AudioTest, AttenuationSwapsAndRestoresAndKeepsEarlierFrames) {
    // Two frames wait in the ring, and frame 0 is mixed before the call because the clock stands
    // at frame 1.
    xa_ring[0] = {1000, -1000};
    xa_ring[1] = {1000, -1000};
    xa_ring_write = 2;
    set_frame(1);
    // The four bytes map to left-to-right, left-to-left, right-to-left and right-to-right. At 255
    // the straight paths are muted and at 0 the crossed paths pass, so the channels swap.
    ASSERT_EQ(setstat(0x3D, 0, 0x00FF00FF), 0);
    EXPECT_EQ(sc_atten[0], 255);
    EXPECT_EQ(sc_atten[1], 0);
    EXPECT_EQ(sc_atten[2], 255);
    EXPECT_EQ(sc_atten[3], 0);
    audio_render(2);
    const std::vector<stereo_frame> mix = take_mix();
    ASSERT_EQ(mix.size(), 2u);
    EXPECT_EQ(mix[0].left, 1000);  // mixed before the call
    EXPECT_EQ(mix[0].right, -1000);
    EXPECT_EQ(mix[1].left, -1000);
    EXPECT_EQ(mix[1].right, 1000);
    ASSERT_EQ(setstat(0x3D, 0, 0xFF00FF00), 0);
    EXPECT_EQ(sc_atten[0], 0);
    EXPECT_EQ(sc_atten[1], 255);
    EXPECT_EQ(sc_atten[2], 0);
    EXPECT_EQ(sc_atten[3], 255);
    ASSERT_EQ(setstat(0x3D, 0, 0x01020304), 0);
    EXPECT_EQ(sc_atten[1], 1);  // left to right: bits 24-31
    EXPECT_EQ(sc_atten[0], 2);  // left to left
    EXPECT_EQ(sc_atten[3], 3);  // right to left
    EXPECT_EQ(sc_atten[2], 4);  // right to right
}

// ---- codes ----

struct code_case {
    const char* what;
    bool set;
    u16 code, fn;
    int result;
    const char* line;  // logged, or null
};
void PrintTo(const code_case& c, std::ostream* os) { *os << c.what; }
// 0x33 and 0x39 are accepted silently; other unknown codes answer 208 with a line, while unknown
// SM and SD functions answer 0 and log.
const code_case code_cases[] = {
    {"setstat 0x33", true, 0x33, 0, 0, nullptr},
    {"setstat 0x39", true, 0x39, 5, 0, nullptr},
    {"setstat 0x32", true, 0x32, 0, 208, "audio setstat 32 fn 0"},
    {"setstat 0x3A", true, 0x3A, 2, 208, "audio setstat 3a fn 2"},
    {"SM function 4", true, 0x3B, 4, 0, "SM function 4 not implemented"},
    {"SD function 1", true, 0x3C, 1, 0, "SD function 1 not implemented"},
    {"getstat SM function 2", false, 0x3B, 2, 208, "audio getstat 3b fn 2"},
    {"getstat 0x3D", false, 0x3D, 0, 208, "audio getstat 3d fn 0"},
};
class StatusCodes : public AudioTest, public ::testing::WithParamInterface<code_case> {};

TEST_P(StatusCodes, AnswerAndLine) {
    const code_case& c = GetParam();
    EXPECT_EQ(c.set ? setstat(c.code, c.fn) : getstat(c.code, c.fn), c.result);
    if (c.line) {
        EXPECT_EQ(log_count(c.line), 1) << log_text();
    }
}
INSTANTIATE_TEST_SUITE_P(Codes, StatusCodes, ::testing::ValuesIn(code_cases),
                         [](const auto& info) { return param_name(info.param.what); });

// Each line is written once per value that it names: the function of the
// map and data lines, the code and the function of the others. Values that
// share their low byte are reports of their own.
TEST_F(AudioTest, UnknownCallsAreReportedOncePerCodeAndFunction) {
    // The key is the whole code or function, so 0x40 and 0x140 are each reported once, and a
    // repeated call adds nothing.
    const struct {
        bool set;
        u16 code, fn;
        const char* line;  // or null when the line was written before
    } calls[] = {
        {true, 0x40, 0, "audio setstat 40 fn 0"},
        {true, 0x140, 0, "audio setstat 140 fn 0"},
        {true, 0x40, 1, "audio setstat 40 fn 1"},
        {true, 0x40, 0, nullptr},
        {true, 0x3B, 5, "SM function 5 not implemented"},
        {true, 0x3B, 0x105, "SM function 105 not implemented"},
        {true, 0x3B, 5, nullptr},
        {true, 0x3C, 6, "SD function 6 not implemented"},
        {true, 0x3C, 0x106, "SD function 106 not implemented"},
        {false, 0x41, 0, "audio getstat 41 fn 0"},
        {false, 0x141, 0, "audio getstat 141 fn 0"},
        {false, 0x41, 2, "audio getstat 41 fn 2"},
        {false, 0x141, 0, nullptr},
    };
    for (const auto& c : calls) {
        const std::string before = log_text();
        c.set ? setstat(c.code, c.fn) : getstat(c.code, c.fn);
        const std::string added = log_text().substr(before.size());
        EXPECT_EQ(added, c.line ? std::string(c.line) + "\n" : "") << std::hex << c.code << " fn " << c.fn;
    }
}

TEST_F(AudioTest, TraceLines) {
    // Level 2 writes the trace lines. The second SM_Out of map 1 queues it, and the check at frame
    // 1,000 switches at frame 130.
    log_level = 2;
    create_map(0x01, groups_of(1, sign_nibble));
    ASSERT_EQ(setstat(0x3B, 1, 1), 0);
    ASSERT_EQ(setstat(0x3B, 1, 1), 0);
    ASSERT_EQ(setstat(0x3D, 0, 0x00FF00FF), 0);
    set_frame(1000);
    audio_check_end();
    const std::string log = log_text();
    const u32 data = sound_map_table[1].data;
    char created[80];
    snprintf(created, sizeof created, "SM_Creat coding 01 groups 1 -> 1 @%06x", (unsigned)data);
    EXPECT_EQ(log_count(created), 1) << log;
    EXPECT_EQ(log_count("SM_Out 1 start (130 samples)"), 1) << log;
    EXPECT_EQ(log_count("SM_Out 1 queued"), 1) << log;
    EXPECT_EQ(log_count("SC_Atten 00ff00ff"), 1) << log;
    EXPECT_EQ(log_count("SM switch to 1 at 130"), 1) << log;
    u32 ck = 0;
    // Checksum of the map's first group, 128 bytes, hashed by x 31, as the decode line prints it.
    for (u32 k = 0; k < 128; k++) ck = ck * 31 + m68k_memory[data + k];
    char decoded[100];
    snprintf(decoded, sizeof decoded, "sm_decode id 1 cyc 0 rendered 0 ck %08x cont 0", (unsigned)ck);
    EXPECT_EQ(log_count(decoded), 1) << log;
    // Only the decode at the switch continues the history; the first decode starts from idle.
    EXPECT_EQ(log_count(" cont 1"), 1) << log;
}

}  // namespace
