// The sound output: the wave-out ring on a fake device (free buffers by
// their done flags, a buffer queued when full, reuse after unpreparing,
// frames dropped while the device holds every buffer, nothing while
// running ahead or without a device), and the WAV capture: the header, the
// file a second --wav closes, a write that fails part way, a last flush
// that fails and the largest size a header describes.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <fstream>
#include <string>
#include <vector>

#include "cdaudio/sound_out.h"
#include "tests/cdaudio/audio_test_support.h"
#include "tests/core/param_name.h"
#include "tests/host_files.h"
#include "tests/state/chunk_bytes.h"

namespace {

// The fake device: its headers' flags and what was called, in order.
struct fake_device {
    int open_result = 0;
    int opened_rate = 0;
    u32 flags[WAVE_BUFFER_COUNT] = {};  // bit 0 done, bit 1 prepared
    void* blocks[WAVE_BUFFER_COUNT] = {};
    std::vector<std::string> calls;
    std::vector<std::vector<i16>> played;  // the blocks as written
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
        const i16* b = static_cast<const i16*>(fake.blocks[i]);
        fake.played.emplace_back(b, b + WAVE_BUFFER_FRAMES * 2);
    },
};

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

TEST_F(SoundOutTest, FullBuffersGoOutInOrderAndComeBackForReuse) {
    audio_out_open(44100);
    fake.calls.clear();
    write(0, 1469);
    EXPECT_TRUE(fake.calls.empty());  // nothing until a buffer is full
    write(1469, 736);
    ASSERT_EQ(fake.calls, (std::vector<std::string>{"prepare 0", "write 0"}));
    EXPECT_EQ(fake.played[0], frames_from(0, 1470));
    EXPECT_EQ(wave_current, 1);
    EXPECT_EQ(wave_fill, 735);
    // The device returns buffer 0; the other 11 fill and go out.
    fake.flags[0] |= DONE;
    write(2205, 1470 * 11 - 735);
    EXPECT_EQ(wave_current, 0);
    EXPECT_EQ(fake.played.size(), 12u);
    EXPECT_EQ(fake.played[11], frames_from(1470 * 11, 1470));
    fake.calls.clear();
    write(1470 * 12, 1470);
    EXPECT_EQ(fake.calls, (std::vector<std::string>{"unprepare 0", "prepare 0", "write 0"}));
    EXPECT_EQ(fake.played[12], frames_from(1470 * 12, 1470));
}

TEST_F(SoundOutTest, FramesThatFindNoFreeBufferAreDropped) {
    audio_out_open(44100);
    write(0, 1470 * 12);  // the device holds all twelve
    EXPECT_EQ(fake.played.size(), 12u);
    fake.calls.clear();
    write(0, 735);
    EXPECT_TRUE(fake.calls.empty());
    EXPECT_EQ(wave_fill, 0);
    // A buffer that comes back takes the next frames; one partly filled
    // keeps them, and frames beyond it are dropped again.
    fake.flags[0] |= DONE;
    write(50000, 1000);
    EXPECT_EQ(wave_fill, 1000);
    write(51000, 1000);  // 470 complete buffer 0, the rest find buffer 1 held
    EXPECT_EQ(fake.played.size(), 13u);
    EXPECT_EQ(fake.played[12], frames_from(50000, 1470));
    EXPECT_EQ(wave_current, 1);
    EXPECT_EQ(wave_fill, 0);
}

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
