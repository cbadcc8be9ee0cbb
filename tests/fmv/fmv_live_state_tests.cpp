// The "FMV " chunk with the real decoders: an MPEG program stream of
// ffmpeg's (made at test time; skipped without ffmpeg) plays through the
// intake and the field run; a state taken in the middle of the play and
// loaded back goes on to the same pictures and the same sound as the play
// that was never interrupted, saves to the same bytes again, and every
// cut-short copy of it fails to load without harm. Plays whose buffers grow
// past 256 MiB (CD data that no decoder takes) save and load as well.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/core/param_name.h"
#include "tests/disc/disc_fixture.h"
#include "tests/fmv/fmv_test_support.h"
#include "tests/log_capture.h"
#include "tests/state/chunk_bytes.h"

namespace {

using bytes = std::vector<u8>;

bytes read_all(const std::string& path) {
    bytes out;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return out;
    for (int c; (c = fgetc(f)) != EOF;) out.push_back((u8)c);
    fclose(f);
    return out;
}

// One second of 176 x 120 video (I, P and B pictures) and stereo Layer II
// sound at 48,000 Hz (resampled by the field run), in 2,324-byte packs.
const bytes& reference_stream() {
    static bytes stream;
    static bool made = false;
    if (made) return stream;
    made = true;
    scratch_folder folder;
    const std::string out = folder.at("live.mpg");
    const std::string command =
        "ffmpeg -hide_banner -loglevel error -y -f lavfi -i testsrc=size=176x120:rate=25:duration=1 "
        "-f lavfi -i sine=frequency=300:sample_rate=48000:duration=1 -c:v mpeg1video -b:v 300k -g 9 -bf 2 "
        "-c:a mp2 -b:a 192k -ac 2 -f mpeg -packetsize 2324 " +
        out + " > /dev/null 2>&1";
    if (system(command.c_str()) == 0) stream = read_all(out);
    return stream;
}

class FmvLiveChunk : public fmv_test {
protected:
    void SetUp() override {
        open_paths();
        if (IsSkipped()) return;
        mv_play(0x10000);
        ma_play(0x10040, 0, 4);
        const bytes& s = reference_stream();
        mpeg_demux_packets(s.data(), s.size(), 0xE0, fmv_video.ch.bits);
        mpeg_demux_packets(s.data(), s.size(), 0xC0, fmv_audio.ch.bits);
        fmv_cd_play_stopped(FMV_TEST_PCB_NO_LISTS);
    }
    // The machine set up and the MV and MA paths opened, as the player's
    // program does before a play; skips the test without ffmpeg's stream.
    void open_paths() {
        fmv_test::SetUp();
        if (reference_stream().empty()) GTEST_SKIP() << "ffmpeg could not make the stream";
        fmv_getstat(0, 0x130);
        fmv_getstat(1, 0x138);
        fmv_note_open_path(0, 4);
        fmv_setstat(0, 0x112);
    }
    // Fields with the mixer's share of the ring taken out each time; the
    // sound taken goes into heard.
    void play(int fields, std::vector<int>* heard) {
        for (int f = 0; f < fields; f++) {
            run_fields(1);
            for (int i = 0; i < 735; i++) {
                int l, r;
                fmv_audio_next_sample(&l, &r);
                if (heard) {
                    heard->push_back(l);
                    heard->push_back(r);
                }
            }
        }
    }
    bytes picture() const {
        const u8* p = reinterpret_cast<const u8*>(fmv_video.picture);
        return p ? bytes(p, p + (size_t)fmv_video.picture_width * fmv_video.picture_height * 4) : bytes{};
    }
};

TEST_F(FmvLiveChunk, StateTakenMidPlayGoesOnAsThePlayDoes) {
    play(15, nullptr);
    ASSERT_EQ(fmv_video.ch.started, 1);
    ASSERT_GT(fmv_video.pictures, 2u);
    ASSERT_NE(fmv_video.decoder, nullptr);
    ASSERT_NE(fmv_audio.decoder, nullptr);
    const i64 clock = m68k.insn_count;
    const bytes state = chunk_save(fmv_sync_state);
    EXPECT_EQ(chunk_save(fmv_sync_state), state);  // saving changes nothing

    std::vector<int> heard_a;
    play(40, &heard_a);
    const u32 pictures_a = fmv_video.pictures;
    const bytes picture_a = picture();
    const i32 playing_a = fmv_video.ch.playing;
    ASSERT_GT(pictures_a, 12u);

    m68k.insn_count = clock;
    ASSERT_EQ(chunk_load(state, fmv_sync_state), 0);
    EXPECT_EQ(chunk_save(fmv_sync_state), state);
    std::vector<int> heard_b;
    play(40, &heard_b);
    EXPECT_EQ(fmv_video.pictures, pictures_a);
    EXPECT_EQ(fmv_video.ch.playing, playing_a);
    EXPECT_TRUE(picture() == picture_a);
    EXPECT_TRUE(heard_b == heard_a);
    int loud = 0;
    for (int v : heard_a) loud += v > 1000 || v < -1000;
    EXPECT_GT(loud, 1000);
}

TEST_F(FmvLiveChunk, PlayToItsEndShowsEveryPictureAndSignalsBothEnds) {
    fmv_video.ch.event_mask = 0x8812;
    fmv_audio.ch.event_mask = 0x8808;
    play(150, nullptr);
    EXPECT_EQ(fmv_video.ch.playing, 0);
    EXPECT_EQ(fmv_audio.ch.playing, 0);
    EXPECT_EQ(fmv_video.pictures, 25u);
    EXPECT_EQ(fmv_test_calls, (std::vector<std::string>{"signal 5 8802", "signal 5 8810", "signal 5 8808"}));
}

TEST_F(FmvLiveChunk, CutShortStatesFailWithoutHarm) {
    play(15, nullptr);
    const bytes state = chunk_save(fmv_sync_state);
    for (size_t n = 0; n < state.size(); n += n < 2048 ? 7 : 4093) {
        EXPECT_EQ(chunk_load(bytes(state.begin(), state.begin() + (long)n), fmv_sync_state), 1) << n;
        EXPECT_EQ(fmv_video.ch.bits, nullptr) << n;
        EXPECT_EQ(fmv_video.decoder, nullptr) << n;
        EXPECT_EQ(fmv_audio.decoder, nullptr) << n;
    }
    // The whole state still loads and plays on.
    ASSERT_EQ(chunk_load(state, fmv_sync_state), 0);
    play(5, nullptr);
    EXPECT_EQ(fmv_video.ch.playing, 1);
}

// ---- plays that buffer more than the decoders take ----

// Bytes beyond 256 MiB, in a block grown past it.
constexpr u64 LARGE_BUFFER = (1ull << 28) + (1ull << 20);

struct large_play_case {
    const char* name;
    bool sound;  // else the video channel's buffer grows
};
void PrintTo(const large_play_case& c, std::ostream* os) { *os << c.name; }

const large_play_case large_play_cases[] = {
    {"sound waiting for a video that never starts", true},
    {"video fed far ahead of its pictures", false},
};

class FmvLargePlay : public FmvLiveChunk, public ::testing::WithParamInterface<large_play_case> {
protected:
    void SetUp() override { open_paths(); }
    // The stream's packets of one channel taken in again and again, as PCLs
    // of a CD play that goes on bring them, until the buffer holds n bytes.
    static void take_in_until(fmv_channel& ch, u8 stream_id, u64 n) {
        const bytes& s = reference_stream();
        while (ch.bits->length < n) mpeg_demux_packets(s.data(), s.size(), stream_id, ch.bits);
    }
};

TEST_P(FmvLargePlay, LoadsBackAndGoesOnAsThePlayDoes) {
    const large_play_case& c = GetParam();
    mv_play(0x10000);
    if (c.sound) {
        // The sound waits for the MV path's video, which gets no data.
        ma_play(0x10040, 0, 4);
        take_in_until(fmv_audio.ch, 0xC0, 1 << 20);
        play(10, nullptr);
        take_in_until(fmv_audio.ch, 0xC0, LARGE_BUFFER);
        ASSERT_EQ(fmv_audio.ch.started, 0);
    } else {
        take_in_until(fmv_video.ch, 0xE0, LARGE_BUFFER);
        play(3, nullptr);
        ASSERT_EQ(fmv_video.ch.started, 1);
    }
    const bit_buffer& grown = *(c.sound ? fmv_audio.ch.bits : fmv_video.ch.bits);
    ASSERT_GT(grown.capacity, 1ull << 28);
    const i64 clock = m68k.insn_count;
    const bytes state = chunk_save(fmv_sync_state);

    std::vector<int> heard_a;
    play(20, &heard_a);
    const u32 pictures_a = fmv_video.pictures;
    const bytes picture_a = picture();

    m68k.insn_count = clock;
    log_capture capture;
    ASSERT_EQ(chunk_load(state, fmv_sync_state), 0);
    EXPECT_EQ(capture.text(), "");
    EXPECT_TRUE(chunk_save(fmv_sync_state) == state);
    std::vector<int> heard_b;
    play(20, &heard_b);
    EXPECT_EQ(fmv_video.pictures, pictures_a);
    EXPECT_TRUE(picture() == picture_a);
    EXPECT_TRUE(heard_b == heard_a);
}

INSTANTIATE_TEST_SUITE_P(Buffers, FmvLargePlay, ::testing::ValuesIn(large_play_cases),
                         [](const auto& info) { return param_name(info.param.name); });

}  // namespace
