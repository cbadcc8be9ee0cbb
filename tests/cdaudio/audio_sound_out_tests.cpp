// The sound output: the wave-out ring on a fake device (priming before the
// device starts and after it ran dry, frames as made at the device's pace,
// free buffers by their done flags and reuse after unpreparing, sound
// beyond the most queued dropped, the rate steered after a slow device,
// a refused buffer's frames counted as dropped, nothing while running
// ahead or without a device), and the WAV capture:
// the header, the file a second --wav closes, a write that fails part way,
// a last flush that fails and the largest size a header describes.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <fstream>
#include <string>
#include <vector>

#include "cdaudio/sound_out.h"
#include "cdaudio/sound_resample.h"
#include "tests/cdaudio/audio_test_support.h"
#include "tests/core/param_name.h"
#include "tests/host_files.h"
#include "tests/state/chunk_bytes.h"

namespace {

// The fake device: its headers' flags, what was called, in order, and the
// position the test makes it play to.
struct fake_device {
    int open_result = 0;
    int opened_rate = 0;
    u32 flags[WAVE_BUFFER_COUNT] = {};  // bit 0 done, bit 1 prepared
    void* blocks[WAVE_BUFFER_COUNT] = {};
    std::vector<std::string> calls;
    std::vector<std::vector<i16>> played;  // the blocks as written
    std::vector<int> order;                // the buffers as written
    size_t returned = 0;                   // of them, played out
    i64 position = -1;                     // frames played; -1: it cannot tell
    int refuse = 0;                        // writes to refuse, from the next on
} fake;

constexpr u32 DONE = 1, PREPARED = 2;

const wave_out_device fake_wave_out = {
    [](int rate) {
        fake.opened_rate = rate;
        fake.calls.push_back("open");
        return fake.open_result;
    },
    [](int i, void* block, u32 bytes) {
        EXPECT_EQ(bytes, WAVE_BUFFER_BYTES);
        fake.blocks[i] = block;
        fake.flags[i] = DONE;
    },
    [](int i) { return (int)(fake.flags[i] & DONE); },
    [](int i) { return (int)(fake.flags[i] & PREPARED) >> 1; },
    [](int i) {
        fake.calls.push_back("unprepare " + std::to_string(i));
        fake.flags[i] &= ~PREPARED;
    },
    [](int i) {
        fake.calls.push_back("prepare " + std::to_string(i));
        fake.flags[i] = PREPARED;
    },
    [](int i) {
        fake.calls.push_back("write " + std::to_string(i));
        if (fake.refuse > 0) {  // it never reaches the device
            fake.refuse--;
            fake.flags[i] |= DONE;
            return -1;
        }
        const i16* b = static_cast<const i16*>(fake.blocks[i]);
        fake.played.emplace_back(b, b + WAVE_BUFFER_FRAMES * 2);
        fake.order.push_back(i);
        return 0;
    },
    []() { return fake.position; },
};

// The device plays frames more of what it was given (no further than
// that); the buffers it plays out get their done flag back.
void play(i64 frames) {
    const i64 handed = (i64)fake.order.size() * WAVE_BUFFER_FRAMES;
    fake.position = std::min(std::max(fake.position, (i64)0) + frames, handed);
    while (fake.returned < fake.order.size() && (i64)(fake.returned + 1) * WAVE_BUFFER_FRAMES <= fake.position)
        fake.flags[fake.order[fake.returned++]] |= DONE;
}

// What the device was given, one frame after another.
std::vector<i16> handed_stream() {
    std::vector<i16> all;
    for (const std::vector<i16>& b : fake.played) all.insert(all.end(), b.begin(), b.end());
    return all;
}

constexpr int FIELD = 735;

std::vector<i16> frames_from(int first, int count) {
    std::vector<i16> v;
    for (int i = first; i < first + count; i++) {
        v.push_back((i16)i);
        v.push_back((i16)-i);
    }
    return v;
}


class SoundOutTest : public AudioTest {
protected:
    void SetUp() override {
        AudioTest::SetUp();
        fake = fake_device{};
        sound_out_use_device(&fake_wave_out);
        headless = 0;
    }
    void TearDown() override {
        headless = 1;
        wav_close();
        sound_out_use_device(nullptr);
        AudioTest::TearDown();
    }
    void write(int first, int count) {
        const std::vector<i16> f = frames_from(first, count);
        audio_out_write(f.data(), count);
    }
    std::string path(const char* name) { return saves.string() + "/" + name; }
};

TEST_F(SoundOutTest, OpeningGivesEveryBufferItsBlockAndTheDoneFlag) {
    audio_out_open(44100);
    EXPECT_EQ(fake.opened_rate, 44100);
    EXPECT_EQ(wave_out_ready, 1);
    for (int i = 0; i < WAVE_BUFFER_COUNT; i++) {
        EXPECT_EQ(fake.flags[i], DONE);
        EXPECT_NE(fake.blocks[i], nullptr);
    }
}

TEST_F(SoundOutTest, HeadlessOpensNothingAndAFailedOpenSaysSo) {
    headless = 1;
    audio_out_open(44100);
    EXPECT_TRUE(fake.calls.empty());
    EXPECT_EQ(wave_out_ready, 0);
    headless = 0;
    fake.open_result = -1;
    audio_out_open(44100);
    EXPECT_EQ(wave_out_ready, 0);
    EXPECT_EQ(log_count("waveOutOpen failed; audio disabled"), 1);
    // Without a device the capture still works.
    wav_open(path("nodev.wav").c_str());
    write(0, 100);
    EXPECT_EQ(wav_frames, 100);
    EXPECT_EQ(fake.calls.size(), 1u);  // the open alone
}

TEST_F(SoundOutTest, TheDeviceStartsOncePrimedWithTheTarget) {
    audio_out_open(44100);
    EXPECT_EQ(wave_priming, 1);
    fake.calls.clear();
    write(0, 734);
    for (int field = 1; field < 4; field++) write(734 + (field - 1) * FIELD, FIELD);
    // 2,939 frames, a frame short of the target: full buffers wait.
    EXPECT_TRUE(fake.calls.empty());
    EXPECT_EQ(wave_held, 1);
    EXPECT_EQ(wave_fill, 1469);
    write(2939, FIELD);  // the target and half a field passed: both go out
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"prepare 0", "write 0", "prepare 1", "write 1"}));
    EXPECT_EQ(fake.played[0], frames_from(0, 1470));
    EXPECT_EQ(fake.played[1], frames_from(1470, 1470));
    EXPECT_EQ(wave_priming, 0);
    EXPECT_EQ(wave_held, 0);
    EXPECT_EQ(wave_queued, 2);
    EXPECT_EQ(wave_current, 2);
    EXPECT_EQ(wave_fill, 734);
}

TEST_F(SoundOutTest, AtTheDevicesPaceFramesGoOutAsMadeAndBuffersComeBackForReuse) {
    audio_out_open(44100);
    fake.position = 0;
    for (int field = 0; field < 5; field++) write(field * FIELD, FIELD);
    ASSERT_EQ(fake.played.size(), 2u);
    // The device plays a field's sound for each field: the queue stays at
    // the target, and the rate at 1.
    for (int field = 5; field < 40; field++) {
        play(FIELD);
        fake.calls.clear();
        write(field * FIELD, FIELD);
        EXPECT_EQ(sound_out_rate, 1.0) << field;
        if (fake.played.size() == 13) {
            EXPECT_EQ(fake.calls, (std::vector<std::string>{"unprepare 0", "prepare 0", "write 0"}));
            break;
        }
    }
    ASSERT_EQ(fake.played.size(), 13u);
    for (size_t b = 0; b < fake.played.size(); b++) EXPECT_EQ(fake.played[b], frames_from((int)b * 1470, 1470)) << b;
    EXPECT_EQ(fake.order, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 0}));
    EXPECT_EQ(sound_out_dropped, 0);
    EXPECT_EQ(sound_out_dry_spells, 0);
}

TEST_F(SoundOutTest, ADeviceThatRanDryIsPrimedAgainWithNoFrameLost) {
    audio_out_open(44100);
    fake.position = 0;
    int made = 0;
    for (; made < 6 * FIELD; made += FIELD) write(made, FIELD);
    ASSERT_EQ(fake.played.size(), 3u);
    play(1 << 20);  // everything it was given
    fake.calls.clear();
    write(made, FIELD);
    made += FIELD;
    EXPECT_EQ(sound_out_dry_spells, 1);
    EXPECT_EQ(wave_priming, 1);
    EXPECT_TRUE(fake.calls.empty());
    // Four more fields reach the target and half a field.
    for (int field = 0; field < 3; field++, made += FIELD) write(made, FIELD);
    EXPECT_EQ(wave_priming, 1);
    write(made, FIELD);
    made += FIELD;
    EXPECT_EQ(wave_priming, 0);
    EXPECT_EQ(sound_out_dry_spells, 1);
    ASSERT_EQ(fake.played.size(), 5u);
    EXPECT_EQ(handed_stream(), frames_from(0, 5 * 1470));
}

TEST_F(SoundOutTest, SoundBeyondTheMostQueuedIsDroppedOldestFirst) {
    audio_out_open(44100);
    fake.position = 0;  // the device holds what it is given
    for (int field = 0; field < 5; field++) write(field * FIELD, FIELD);
    ASSERT_EQ(fake.played.size(), 2u);
    // 3,675 frames queued; of 5,000 more the most keeps the newest 735: the
    // target, a field and a field's room.
    write(100000, 5000);
    EXPECT_EQ(sound_out_dropped, 5000 - 735);
    ASSERT_EQ(fake.played.size(), 3u);
    std::vector<i16> expected = frames_from(1470 * 2, 735);
    const std::vector<i16> newest = frames_from(100000 + 5000 - 735, 735);
    expected.insert(expected.end(), newest.begin(), newest.end());
    EXPECT_EQ(fake.played[2], expected);
    // At the most, the next field's sound is dropped whole; once the device
    // has played a buffer, a buffer's worth of the next call goes in.
    auto queued = [] { return (i64)fake.order.size() * 1470 - fake.position + wave_fill; };
    EXPECT_EQ(queued(), 4410);
    const i64 before = sound_out_dropped;
    write(0, FIELD);
    EXPECT_EQ(queued(), 4410);
    EXPECT_GE(sound_out_dropped - before, FIELD - 4);  // what the rate made of it
    play(1470);
    write(200000, 2000);
    EXPECT_EQ(queued(), 4410);
    EXPECT_EQ(fake.played.size(), 4u);
}

TEST_F(SoundOutTest, SteeringFollowsASlowDeviceWithFramesOfTheSoundAsMade) {
    audio_out_open(44100);
    fake.position = 0;
    // Frames of a slow ramp, which each output frame must follow: at a rate
    // below 1 now and then a frame's worth is passed over, never repeated.
    int made = 0;
    auto field = [&]() {
        std::vector<i16> f;
        for (int i = made; i < made + FIELD; i++) {
            f.push_back((i16)(i % 20000));
            f.push_back((i16)-(i % 20000));
        }
        audio_out_write(f.data(), FIELD);
        made += FIELD;
    };
    for (int i = 0; i < 5; i++) field();
    // The device plays 733 frames a field, 0.27% fewer than made.
    double lowest = 1;
    for (int i = 0; i < 1200; i++) {
        play(733);
        field();
        lowest = std::min(lowest, sound_out_rate);
    }
    EXPECT_LT(sound_out_rate, 1 - 0.002);
    EXPECT_GE(lowest, 1 - SOUND_OUT_MAX_ADJUST);
    EXPECT_EQ(sound_out_dropped, 0);
    EXPECT_EQ(sound_out_dry_spells, 0);
    const std::vector<i16> out = handed_stream();
    int passed_over = 0;
    for (size_t k = 2; k < out.size(); k += 2) {
        const int step = out[k] - out[k - 2];
        if (step < 0) continue;  // the ramp starts again
        EXPECT_TRUE(step == 1 || step == 2) << "frame " << k / 2 << " steps " << step;
        EXPECT_LE(std::abs(out[k + 1] + out[k]), 1);  // both channels alike, each rounded
        passed_over += step == 2;
    }
    EXPECT_GT(passed_over, 0);
}

// A buffer the device refuses never plays: after it, the queue is measured
// by what the device really holds, and steady play at the device's pace
// comes back to the target with the rate at 1, not a buffer below it.
TEST_F(SoundOutTest, ARefusedBufferLeavesTheQueueMeasuredByWhatTheDeviceHolds) {
    audio_out_open(44100);
    fake.position = 0;
    int made = 0;
    for (; made < 5 * FIELD; made += FIELD) write(made, FIELD);
    fake.refuse = 1;
    // What the device and the ring hold as a field's sound arrives.
    auto queue = [] { return (i64)fake.order.size() * 1470 - fake.position + wave_held * 1470 + wave_fill; };
    i64 arriving = 0;
    for (int i = 0; i < 1500; i++, made += FIELD) {
        play(FIELD);
        arriving = queue();
        write(made, FIELD);
    }
    EXPECT_EQ(fake.refuse, 0);
    // Within the band about the target where the rate stays 1 (counted as
    // a buffer more, it would settle about 500 frames below).
    EXPECT_NEAR((double)arriving, SOUND_OUT_TARGET_FRAMES, 200);
    EXPECT_EQ(sound_out_rate, 1.0);
    EXPECT_EQ(sound_out_dropped, WAVE_BUFFER_FRAMES);  // the refused buffer's alone
}

// The frames of a refused buffer are lost to the player: they count as
// dropped, in the total and in the trace line of the call that queued the
// buffer, after a line that names the buffer, whether it was queued as the
// device was started or in steady play.
struct refusal_case {
    const char* what;
    int field;   // whose call refuses a buffer
    int buffer;  // the refused one, among those queued since the open
};
void PrintTo(const refusal_case& c, std::ostream* os) { *os << c.what; }
const refusal_case refusal_cases[] = {
    {"the first buffer as the device starts", 4, 0},
    {"a buffer of steady play", 5, 2},
};
class SoundOutRefusalTest : public SoundOutTest, public ::testing::WithParamInterface<refusal_case> {};

TEST_P(SoundOutRefusalTest, ARefusedBuffersFramesCountAsDropped) {
    const refusal_case& c = GetParam();
    log_level = 2;
    audio_out_open(44100);
    fake.position = 0;
    const int fields = 8;
    for (int field = 0; field < fields; field++) {
        if (field == c.field) fake.refuse = 1;
        play(FIELD);
        write(field * FIELD, FIELD);
    }
    EXPECT_EQ(sound_out_dropped, WAVE_BUFFER_FRAMES);
    const std::string lines = "sound out: buffer " + std::to_string(c.buffer) + " refused, its 1470 frames dropped\n" +
                              "sound out: 735 frames, step " + std::to_string(SOUND_RESAMPLE_STEP_ONE) + ", 1470 dropped\n";
    EXPECT_EQ(log_count(lines), 1) << log_text();
    EXPECT_EQ(log_count(" 0 dropped\n"), fields - 1);  // the other calls lost nothing
    EXPECT_EQ(fake.played.size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Cases, SoundOutRefusalTest, ::testing::ValuesIn(refusal_cases),
                         [](const ::testing::TestParamInfo<refusal_case>& info) { return param_name(info.param.what); });

TEST_F(SoundOutTest, NothingGoesOutWhileRunningAheadOrForNoFrames) {
    audio_out_open(44100);
    wav_open(path("ahead.wav").c_str());
    running_ahead = 1;
    write(0, 3000);
    running_ahead = 0;
    EXPECT_EQ(wav_frames, 0);
    EXPECT_EQ(wave_fill, 0);
    EXPECT_TRUE(fake.played.empty());
    audio_out_write(nullptr, 0);
    audio_out_write(nullptr, -5);
    EXPECT_EQ(wav_frames, 0);
}

// ---- the WAV capture ----

TEST_F(SoundOutTest, WavHeaderFields) {
    const struct {
        i64 frames;
        u32 riff, data;
    } cases[] = {{0, 36, 0}, {735, 36 + 2940, 2940}, {WAV_MAX_FRAMES, 0xFFFFFFFC, 0xFFFFFFD8},
                 {WAV_MAX_FRAMES + 1, 0xFFFFFFFC, 0xFFFFFFD8}, {-3, 36, 0}};
    for (const auto& c : cases) {
        u8 h[44];
        wav_header(c.frames, h);
        const std::vector<u8> b(h, h + 44);
        EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
        EXPECT_EQ(chunk_word(b, 4), c.riff) << c.frames;
        EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
        EXPECT_EQ(chunk_word(b, 16), 16u);
        EXPECT_EQ(chunk_word(b, 20), 1u | 2u << 16);  // PCM, two channels
        EXPECT_EQ(chunk_word(b, 24), 44100u);
        EXPECT_EQ(chunk_word(b, 28), 176400u);
        EXPECT_EQ(chunk_word(b, 32), 4u | 16u << 16);
        EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
        EXPECT_EQ(chunk_word(b, 40), c.data) << c.frames;
    }
}

TEST_F(SoundOutTest, CaptureHeaderIsZeroUntilCloseThenComplete) {
    const std::string a = path("a.wav"), b = path("b.wav");
    wav_open(a.c_str());
    write(0, 1000);
    fflush(wav_file);
    std::vector<u8> bytes = host_file_read(a);
    ASSERT_EQ(bytes.size(), 44u + 4000);
    for (int i = 0; i < 44; i++) EXPECT_EQ(bytes[i], 0) << i;
    // A second --wav completes the first file and starts its own.
    wav_open(b.c_str());
    bytes = host_file_read(a);
    EXPECT_EQ(chunk_word(bytes, 4), 36u + 4000);
    EXPECT_EQ(chunk_word(bytes, 40), 4000u);
    EXPECT_EQ(chunk_word(bytes, 44), 0u);                    // frame 0 is (0, 0)
    EXPECT_EQ(chunk_word(bytes, 48), 1u | 0xFFFFu << 16);     // frame 1 is (1, -1)
    write(5, 3);
    wav_close();
    bytes = host_file_read(b);
    ASSERT_EQ(bytes.size(), 44u + 12);
    EXPECT_EQ(chunk_word(bytes, 40), 12u);
    EXPECT_EQ(chunk_word(bytes, 44), 5u | 0xFFFBu << 16);
    EXPECT_EQ(wav_file, nullptr);
    wav_close();  // nothing open: nothing happens
}

TEST_F(SoundOutTest, FileThatCannotBeCreatedLeavesNoCapture) {
    wav_open(path("no/such/folder.wav").c_str());
    EXPECT_EQ(wav_file, nullptr);
    write(0, 10);
    EXPECT_EQ(wav_frames, 0);
}

// While it lives, no file of the process grows beyond bytes: a write that
// would fails (the signal the limit sends is ignored), as on a full disk.
struct file_size_limit {
    rlimit old{};
    void (*old_handler)(int);
    explicit file_size_limit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit small = old;
        small.rlim_cur = bytes;
        old_handler = signal(SIGXFSZ, SIG_IGN);
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    }
    ~file_size_limit() {
        setrlimit(RLIMIT_FSIZE, &old);
        signal(SIGXFSZ, old_handler);
    }
};

TEST_F(SoundOutTest, FailedWriteStopsTheCaptureAndTheHeaderClaimsOnlyWhatTheFileHolds) {
    const std::string a = path("short.wav");
    wav_open(a.c_str());
    setvbuf(wav_file, nullptr, _IONBF, 0);  // each write reaches the file at once
    i64 counted;
    {
        // The file may not grow beyond 44 + 4,002 bytes: half a frame over 1,000.
        file_size_limit limit(44 + 4002);
        write(0, 900);
        write(900, 900);
        write(1800, 10);
        counted = wav_frames;
        wav_close();
    }
    EXPECT_LE(counted, 1000);
    EXPECT_EQ(log_count("wav capture stopped: a write to the file failed"), 1);
    const std::vector<u8> bytes = host_file_read(a);
    ASSERT_GE(bytes.size(), 44u);
    const u32 data = chunk_word(bytes, 40);
    EXPECT_EQ(data % 4, 0u);
    EXPECT_LE(44 + (size_t)data, bytes.size());
    EXPECT_EQ(chunk_word(bytes, 4), 36 + data);
    EXPECT_EQ((i64)data, 4 * counted);
}

TEST_F(SoundOutTest, LastFlushThatFailsLeavesAHeaderOfWhatTheFileHolds) {
    const std::string a = path("full.wav");
    wav_open(a.c_str());
    static char buffer[1 << 16];
    setvbuf(wav_file, buffer, _IOFBF, sizeof buffer);  // the frames wait for the flush at the close
    write(0, 1000);
    EXPECT_EQ(wav_frames, 1000);
    {
        // The disk fills within them: 44 + 2,002 bytes fit, half a frame over 500.
        file_size_limit limit(44 + 2002);
        wav_close();
    }
    EXPECT_EQ(log_count("wav capture stopped: a write to the file failed"), 1);
    const std::vector<u8> bytes = host_file_read(a);
    ASSERT_EQ(bytes.size(), 44u + 2002);
    EXPECT_EQ(chunk_word(bytes, 40), 2000u);
    EXPECT_EQ(chunk_word(bytes, 4), 36u + 2000);
    EXPECT_EQ(chunk_word(bytes, 44 + 4 * 499), 499u | (u32)(u16)-499 << 16);  // the last whole frame
}

TEST_F(SoundOutTest, CaptureStopsAtTheLargestSizeAHeaderDescribes) {
    wav_open(path("big.wav").c_str());
    wav_frames = WAV_MAX_FRAMES - 5;  // as if 4 GiB had gone before
    write(0, 8);
    EXPECT_EQ(wav_frames, WAV_MAX_FRAMES);
    write(8, 8);
    EXPECT_EQ(wav_frames, WAV_MAX_FRAMES);
    EXPECT_EQ(log_count("wav capture stopped: the file reached the largest size a WAV header describes"), 1);
    fflush(wav_file);
    EXPECT_EQ(host_file_read(path("big.wav")).size(), 44u + 5 * 4);
    // The file holds five frames: that is what its header says.
    wav_close();
    EXPECT_EQ(chunk_word(host_file_read(path("big.wav")), 40), 20u);
}

}  // namespace
