// The per-field FMV run: when a video starts, the pictures due on the
// clock, the end of a video (also when its end is reached only through
// the end mark after the decoder has dropped the bytes it read, and after
// a second CD play for the same MPEG play), a CD play aborted and started
// again before its stream came, the events, the RGB conversion,
// the plane and its window clipping, the audio start and end rules, the
// resampling, the ring and the attenuations.
#include <array>
#include <cmath>
#include <cstring>
#include <functional>

#include "tests/core/param_name.h"
#include "tests/fmv/fmv_test_support.h"
#include "tests/log_capture.h"

namespace {

using bytes = std::vector<u8>;

class FmvVideoRun : public fmv_test {
protected:
    // Three fields in which the video and its sound still wait for their
    // stream; then the stream, four pictures and two audio frames, comes in
    // one list each (the lists at 0x10000 and 0x10040, the next ones after
    // them given), the CD play of pcb stops, and twenty fields show every
    // picture.
    void wait_then_play_the_stream(u32 pcb, u32 video_next, u32 audio_next) {
        run_fields(3);
        EXPECT_EQ(fmv_video.ch.playing, 1);
        EXPECT_EQ(fmv_audio.ch.playing, 1);
        EXPECT_EQ(fmv_video.ch.started, 0);
        EXPECT_EQ(fmv_audio.ch.started, 0);
        put_pcl(0x10000, video_next, 0x20000,
                ps_packet(0xE0, fake_video_header(16, 16, 50) + fake_pictures(4, 100)));
        put_pcl(0x10040, audio_next, 0x21000, ps_packet(0xC0, fake_audio_frames(2, 0, 10)));
        fmv_take_pcl(0x10000);
        fmv_take_pcl(0x10040);
        fmv_cd_play_stopped(pcb);
        run_fields(20);
        EXPECT_EQ(fmv_video.pictures, 4u);
    }
};

TEST_F(FmvVideoRun, WaitsFor47104UnreadBytesThenShowsItsFirstPictureAtOnce) {
    mv_play(0x10000);
    fmv_video.ch.event_mask = 0xC802;
    feed(fmv_video.ch, fake_video_header(176, 120, 25) + fake_pictures(23548) + bytes{'P'});  // 47,103 bytes
    run_fields(3);
    EXPECT_EQ(fmv_video.ch.started, 0);
    EXPECT_EQ(fmv_video.pictures, 0u);
    log_capture log;
    feed(fmv_video.ch, {0x40});
    run_fields(1);
    EXPECT_EQ(fmv_video.ch.started, 1);
    EXPECT_EQ(fmv_video.ch.start_clock, m68k.insn_count);
    EXPECT_EQ(fmv_video.pictures, 1u);
    EXPECT_EQ(fmv_video.picture_width, 176);
    EXPECT_EQ(fmv_video.picture_height, 120);
    EXPECT_TRUE(log.has("fmv: video 176x120 25.00 fps started at field 4"));
    EXPECT_EQ(fmv_test_calls, std::vector<std::string>{"signal 5 c802"});
    run_fields(30);
    EXPECT_EQ(fmv_test_calls.size(), 1u);  // the first picture is signalled once
}

struct due_case {
    const char* what;
    int rate;
    i64 elapsed;
    u32 pictures;
};

const due_case due_cases[] = {
    {"first picture at once", 25, 0, 1},
    {"one clock unit before the second", 25, 159999, 1},
    {"second at one period", 25, 160000, 2},
    {"half a second at 25", 25, 2000000, 13},
    {"no rate falls back to 25", 0, 2000000, 13},
    {"a second at 30", 30, 4000000, 31},
    {"a pump that fell behind catches up", 24, 40000000, 241},
};

class FmvPicturesDue : public fmv_test, public ::testing::WithParamInterface<due_case> {};

TEST_P(FmvPicturesDue, FollowTheClockAtThePictureRate) {
    const due_case& c = GetParam();
    mv_play(0x10000);
    feed(fmv_video.ch, fake_video_header(32, 16, c.rate) + fake_pictures(400));
    fmv_video.ch.input_ended = 1;  // starts without the threshold
    m68k.insn_count = 1000;
    fmv_tick();
    ASSERT_EQ(fmv_video.ch.started, 1);
    EXPECT_EQ(fmv_video.picture_rate, c.rate ? c.rate : 25.0);
    m68k.insn_count = 1000 + c.elapsed;
    fmv_tick();
    EXPECT_EQ(fmv_video.pictures, c.pictures);
    EXPECT_EQ(fmv_video.ch.playing, 1);
}

INSTANTIATE_TEST_SUITE_P(Table, FmvPicturesDue, ::testing::ValuesIn(due_cases),
                         [](const ::testing::TestParamInfo<due_case>& info) { return param_name(info.param.what); });

TEST_F(FmvVideoRun, StreamWithoutAHeaderEndsWithItsInput) {
    mv_play(0x10000);
    fmv_video.ch.event_mask = 0x8010;
    feed(fmv_video.ch, bytes(100, 0x11));
    run_fields(2);
    EXPECT_EQ(fmv_video.ch.playing, 1);
    fmv_cd_play_stopped(FMV_TEST_PCB_NO_LISTS);
    log_level = 2;
    log_capture log;
    run_fields(1);
    EXPECT_EQ(fmv_video.ch.playing, 0);
    EXPECT_TRUE(log.has("fmv: video ended after 0 pictures"));
    EXPECT_EQ(fmv_test_calls, std::vector<std::string>{"signal 5 8010"});
}

// The decoder drops the bytes it has read before each picture, and its
// last picture is whole only once the buffer has ended: the end mark must
// follow the dropped bytes for the last picture and the end to come.
TEST_F(FmvVideoRun, EndCodeAfterDroppedBytesStillReachesTheLastPictureAndTheEnd) {
    put_pcl(0x10000, 0, 0x20000, ps_packet(0xE0, fake_video_header(16, 16, 50) + fake_pictures(5, 100)) + ps_end_code());
    mv_play(0x10000);
    fmv_video.ch.event_mask = 0x8812;
    fmv_take_pcl(0x10000);
    ASSERT_EQ(fmv_video.ch.input_ended, 1);
    run_fields(20);
    EXPECT_EQ(fmv_video.pictures, 5u);
    EXPECT_EQ(fmv_video.picture[0] & 0xFF, 104u);  // the last picture's grey
    EXPECT_EQ(fmv_video.ch.playing, 0);
    EXPECT_EQ(fmv_test_calls, (std::vector<std::string>{"signal 5 8802", "signal 5 8810"}));
    // The buffer and decoder stay after the end.
    EXPECT_NE(fmv_video.ch.bits, nullptr);
    EXPECT_NE(fmv_video.decoder, nullptr);
}

// Two CD plays feed one MPEG play: the second play's data clears the end
// mark of the first stop, and its own stop must set it again.
TEST_F(FmvVideoRun, SecondCdPlayForTheSameVideoEndsItAgain) {
    mv_play(0x10000);
    fmv_video.ch.event_mask = 0x8010;
    put_pcl(0x10000, 0, 0x20000, ps_packet(0xE0, fake_video_header(16, 16, 50) + fake_pictures(3, 100)));
    fmv_take_pcl(0x10000);
    fmv_cd_play_stopped(FMV_TEST_PCB_NO_LISTS);
    put_pcl(0x10000, 0, 0x20000, ps_packet(0xE0, fake_pictures(3, 103)));
    fmv_take_pcl(0x10000);
    fmv_cd_play_stopped(FMV_TEST_PCB_NO_LISTS);
    run_fields(20);
    EXPECT_EQ(fmv_video.pictures, 6u);
    EXPECT_EQ(fmv_video.picture[0] & 0xFF, 105u);
    EXPECT_EQ(fmv_video.ch.playing, 0);
    EXPECT_EQ(fmv_test_calls, std::vector<std::string>{"signal 5 8010"});
}

// The video's own CD play aborted before a whole list of its stream came,
// and started again with the same lists and no new MV_Play or MA_Play: at
// once, when the new play takes back the stop's end, or after the fields
// in which both channels ended on no data, when they play again. Either
// way the new play's stream plays in full with one first-picture event;
// only the later start lets the first attempt's two ends through.
struct restart_case {
    const char* what;
    int fields_between;
    std::vector<std::string> early_signals;
};

const restart_case restart_cases[] = {
    {"at once", 0, {}},
    {"after both channels ended", 2, {"signal 5 8810", "signal 5 8808"}},
};

void PrintTo(const restart_case& c, std::ostream* os) { *os << c.what; }

class FmvCdRestart : public FmvVideoRun, public ::testing::WithParamInterface<restart_case> {};

TEST_P(FmvCdRestart, PlaysTheNewPlaysStreamInFull) {
    const restart_case& c = GetParam();
    constexpr u32 PCB = 0x30000, VIDEO_CIL = 0x30100, AUDIO_CIL = 0x30180;
    link_two_rings();
    m68k_write32(PCB + 8, (1u << 1) | (1u << 2));
    m68k_write32(PCB + 14, VIDEO_CIL);
    m68k_write32(PCB + 18, AUDIO_CIL);
    m68k_write32(VIDEO_CIL + 4 * 1, 0x10000);
    m68k_write32(AUDIO_CIL + 4 * 2, 0x10040);
    fmv_getstat(1, 0x138);
    fmv_note_open_path(0, 2);
    mv_play(0x10000);
    ma_play(0x10040, 0, 2);
    fmv_video.ch.event_mask = 0x8812;
    fmv_audio.ch.event_mask = 0x8808;
    fmv_cd_play_stopped(PCB);
    run_fields(c.fields_between);
    EXPECT_EQ(fmv_test_calls, c.early_signals);
    fmv_test_calls.clear();

    fmv_cd_play_started(PCB);  // both wait for the new play's data
    wait_then_play_the_stream(PCB, 0x10020, 0x10060);
    EXPECT_EQ(fmv_audio.ring_write - fmv_audio.ring_read, 2 * 1152);
    int left, right;
    for (int i = 0; i < 2 * 1152; i++) fmv_audio_next_sample(&left, &right);
    run_fields(1);
    EXPECT_EQ(fmv_video.ch.playing, 0);
    EXPECT_EQ(fmv_audio.ch.playing, 0);
    EXPECT_EQ(fmv_test_calls, (std::vector<std::string>{"signal 5 8802", "signal 5 8810", "signal 5 8808"}));
}

INSTANTIATE_TEST_SUITE_P(Table, FmvCdRestart, ::testing::ValuesIn(restart_cases),
                         [](const ::testing::TestParamInfo<restart_case>& info) { return param_name(info.param.what); });

// A CD play that stops before the video's own (music, say) has fed neither
// channel: both wait, and the video's play then runs to its last picture,
// its sound with it.
TEST_F(FmvVideoRun, StopOfAnotherCdPlayBeforeTheStreamLeavesBothWaiting) {
    fmv_getstat(1, 0x138);
    fmv_note_open_path(0, 2);
    mv_play(0x10000);
    ma_play(0x10040, 0, 2);
    fmv_video.ch.event_mask = 0x8010;
    fmv_audio.ch.event_mask = 0x8008;
    fmv_cd_play_stopped(FMV_TEST_PCB_NO_LISTS);
    wait_then_play_the_stream(FMV_TEST_PCB_NO_LISTS, 0, 0);
    EXPECT_EQ(fmv_video.ch.playing, 0);
    EXPECT_EQ(fmv_audio.ch.started, 1);
    EXPECT_EQ(fmv_audio.ring_write - fmv_audio.ring_read, 2 * 1152);
    EXPECT_EQ(fmv_test_calls, std::vector<std::string>{"signal 5 8010"});
}

TEST_F(FmvVideoRun, APauseInTheDataIsNotAnEnd) {
    mv_play(0x10000);
    feed(fmv_video.ch, fake_video_header(16, 16, 50) + fake_pictures(2));
    fmv_video.ch.input_ended = 0;
    fmv_video.ch.started = 0;
    // Below the threshold nothing starts; with the input still coming the
    // video waits however long the data pauses.
    run_fields(100);
    EXPECT_EQ(fmv_video.ch.playing, 1);
    EXPECT_EQ(fmv_video.ch.started, 0);
}

// ---- RGB conversion ----
struct rgb_case {
    const char* what;
    u8 y, cb, cr;
    u32 rgb;
};

const rgb_case rgb_cases[] = {
    {"black", 16, 128, 128, 0x101010},
    {"white", 235, 128, 128, 0xEBEBEB},
    {"below the range clamps up", 0, 128, 128, 0x101010},
    {"above the range clamps down", 255, 128, 128, 0xEBEBEB},
    {"full red difference", 128, 128, 255, 0xEB2880},
    {"no blue difference", 128, 0, 128, 0x80AB10},
    {"shifts round towards minus infinity", 100, 128, 127, 0x626564},
    {"blue", 41, 240, 110, 0x1010EB},
};

class FmvRgb : public fmv_test, public ::testing::WithParamInterface<rgb_case> {};

TEST_P(FmvRgb, ConvertsWithIntegerFactorsIntoTheVideoRange) {
    const rgb_case& c = GetParam();
    u8 y[4] = {c.y, c.y, c.y, c.y}, cb = c.cb, cr = c.cr;
    mpv_picture p{};
    p.width = p.height = 2;
    p.y = {2, 2, y};
    p.cb = {1, 1, &cb};
    p.cr = {1, 1, &cr};
    fmv_frame_to_rgb(&p);
    ASSERT_NE(fmv_video.picture, nullptr);
    for (int i = 0; i < 4; i++) EXPECT_EQ(fmv_video.picture[i], c.rgb) << std::hex << fmv_video.picture[i];
    EXPECT_EQ(fmv_video.plane_dirty, 1);
}

INSTANTIATE_TEST_SUITE_P(Table, FmvRgb, ::testing::ValuesIn(rgb_cases),
                         [](const ::testing::TestParamInfo<rgb_case>& info) { return param_name(info.param.what); });

TEST_F(FmvVideoRun, ChromaCoversTwoByTwoPixelsAndRowsFollowThePlaneWidths) {
    // Luma rows 8 wide for a picture 3 wide (macroblock padding), chroma 4.
    u8 y[8 * 4], cb[4 * 2], cr[4 * 2];
    memset(y, 100, sizeof y);
    for (int i = 0; i < 8; i++) cb[i] = (u8)(128 + 8 * i);
    memset(cr, 128, sizeof cr);
    y[8 * 2 + 2] = 50;
    mpv_picture p{};
    p.width = 3;
    p.height = 3;
    p.y = {8, 4, y};
    p.cb = {4, 2, cb};
    p.cr = {4, 2, cr};
    fmv_frame_to_rgb(&p);
    ASSERT_EQ(fmv_video.picture_width, 3);
    auto blue = [](u32 px) { return (int)(px & 0xFF); };
    auto b_of = [](int y, int c) { int v = y + (((c - 128) * 444) >> 8); return v < 16 ? 16 : v > 235 ? 235 : v; };
    EXPECT_EQ(blue(fmv_video.picture[0]), b_of(100, 128));
    EXPECT_EQ(blue(fmv_video.picture[1]), b_of(100, 128));
    EXPECT_EQ(blue(fmv_video.picture[2]), b_of(100, 136));
    EXPECT_EQ(blue(fmv_video.picture[3]), b_of(100, 128));
    EXPECT_EQ(blue(fmv_video.picture[6]), b_of(100, 160));
    EXPECT_EQ(blue(fmv_video.picture[8]), b_of(50, 168));
}

TEST_F(FmvVideoRun, PictureWhosePlanesAreTooSmallIsNotConverted) {
    u8 y[4] = {}, c = 128;
    mpv_picture p{};
    p.width = 4;
    p.height = 2;
    p.y = {2, 2, y};  // half the rows' width
    p.cb = {2, 1, &c};
    p.cr = {2, 1, &c};
    log_capture log;
    fmv_frame_to_rgb(&p);
    EXPECT_EQ(fmv_video.picture, nullptr);
    EXPECT_EQ(log.count("fmv: a decoded picture of 4x2"), 1u);
}

// ---- the plane ----
struct plane_case {
    const char* what;
    i32 shown, dest_x, dest_y, src_x, src_y, src_width, src_rows;
    // (plane line, plane column, picture row, picture column); row -1 =
    // background.
    std::vector<std::array<int, 4>> probes;
};

// The test picture: 352 x 240, pixel (r, c) = r << 12 | c.
constexpr int PW = 352, PH = 240;
u32 picture_pixel(int r, int c) { return (u32)r << 12 | (u32)c; }

const plane_case plane_cases[] = {
    {"hidden window shows the background", 0, 0, 0, 0, 0, 0, 0, {{0, 0, -1, 0}, {239, 767, -1, 0}}},
    {"picture pixels cover two plane columns", 1, 0, 0, 0, 0, 0, 0,
     {{0, 0, 0, 0}, {0, 1, 0, 0}, {0, 2, 0, 1}, {5, 703, 5, 351}, {5, 704, -1, 0}, {239, 10, 239, 5}}},
    {"columns left of the plane are dropped", 1, -10, 0, 0, 0, 0, 0, {{0, 0, 0, 5}, {0, 693, 0, 351}, {0, 694, -1, 0}}},
    {"half a line down truncates to line 0", 1, 0, 1, 0, 0, 0, 0, {{0, 0, 0, 0}, {1, 0, 1, 0}}},
    {"columns from 768 on are cut", 1, 100, 0, 0, 0, 0, 0, {{0, 99, -1, 0}, {0, 100, 0, 0}, {3, 767, 3, 333}}},
    {"window lower in the plane", 1, 0, 20, 0, 0, 0, 0, {{9, 0, -1, 0}, {10, 0, 0, 0}, {239, 0, 229, 0}}},
    {"source offset in half pixels and lines", 1, 0, 0, 3, 5, 0, 0, {{0, 0, 2, 1}, {0, 1, 2, 1}, {237, 0, 239, 1}, {238, 0, -1, 0}}},
    {"source window width and rows", 1, 0, 0, 0, 0, 10, 8, {{0, 9, 0, 4}, {0, 10, -1, 0}, {3, 0, 3, 0}, {4, 0, -1, 0}}},
    {"negative source offset leaves background first", 1, 0, 0, -4, -2, 0, 0,
     {{0, 4, -1, 0}, {1, 3, -1, 0}, {1, 4, 0, 0}, {1, 5, 0, 0}, {1, 6, 0, 1}}},
    {"window far outside shows nothing", 1, 30000, -30000, 0, 0, 0, 0, {{0, 0, -1, 0}, {239, 767, -1, 0}}},
    {"huge window is clipped to the plane", 1, -5000, -5000, -30000, -30000, 32767, 32767,
     {{0, 0, -1, 0}, {239, 767, -1, 0}}},
    {"huge window over the picture", 1, 0, 0, 0, 0, 32767, 32767, {{0, 703, 0, 351}, {239, 704, -1, 0}, {239, 767, -1, 0}}},
};

class FmvPlane : public fmv_test, public ::testing::WithParamInterface<plane_case> {};

TEST_P(FmvPlane, WindowLandsWhereItsPositionSays) {
    const plane_case& c = GetParam();
    fmv_getstat(0, 0x130);
    fmv_video.picture = static_cast<u32*>(malloc(PW * PH * 4));
    for (int r = 0; r < PH; r++)
        for (int col = 0; col < PW; col++) fmv_video.picture[r * PW + col] = picture_pixel(r, col);
    fmv_video.picture_width = PW;
    fmv_video.picture_height = PH;
    fmv_video.shown = c.shown;
    fmv_video.dest_x = c.dest_x;
    fmv_video.dest_y = c.dest_y;
    fmv_video.src_x = c.src_x;
    fmv_video.src_y = c.src_y;
    fmv_video.src_width = c.src_width;
    fmv_video.src_rows = c.src_rows;
    fmv_video.plane_dirty = 1;
    for (const auto& p : c.probes) {
        const u32* row = fmv_plane_row(p[0]);
        ASSERT_NE(row, nullptr);
        if (p[2] < 0) {
            EXPECT_EQ(row[p[1]], 0x101010u) << "line " << p[0] << " column " << p[1];
        } else {
            EXPECT_EQ(row[p[1]], picture_pixel(p[2], p[3])) << "line " << p[0] << " column " << p[1];
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, FmvPlane, ::testing::ValuesIn(plane_cases),
                         [](const ::testing::TestParamInfo<plane_case>& info) { return param_name(info.param.what); });

TEST_F(FmvVideoRun, PlaneRowsNeedAnOpenChannelAndFollowTheBackground) {
    EXPECT_EQ(fmv_plane_row(0), nullptr);
    fmv_getstat(0, 0x130);
    const u32* row = fmv_plane_row(0);
    ASSERT_NE(row, nullptr);
    for (int x = 0; x < 768; x++) ASSERT_EQ(row[x], 0x101010u);
    m68k.d[3] = 0x00204060;
    fmv_setstat(0, 0x101);
    EXPECT_EQ(fmv_plane_row(239), row + 239 * 768);  // the plane never moves
    EXPECT_EQ(row[239 * 768 + 767], 0x204060u);
    fmv_setstat(0, 0x103);
    EXPECT_EQ(fmv_plane_row(0), nullptr);
}

// ---- audio ----
using FmvAudioRun = fmv_test;

TEST_F(FmvAudioRun, SoundAloneStartsAt8820BufferedFrames) {
    fmv_getstat(1, 0x138);
    ma_play(0x10000);
    feed(fmv_audio.ch, fake_audio_frames(7, 0, 64));
    run_fields(1);
    EXPECT_EQ(fmv_ring_fill(), 7 * 1152);
    EXPECT_EQ(fmv_audio.ch.started, 0);
    int l = 1, r = 1;
    fmv_audio_next_sample(&l, &r);
    EXPECT_EQ(l, 0);
    EXPECT_EQ(r, 0);
    EXPECT_EQ(fmv_ring_fill(), 7 * 1152);
    feed(fmv_audio.ch, fake_audio_frames(1, 0, 64));
    run_fields(1);
    EXPECT_EQ(fmv_audio.ch.started, 1);
    fmv_audio_next_sample(&l, &r);
    EXPECT_EQ(l, 16383);
    EXPECT_EQ(r, -16383);
}

TEST_F(FmvAudioRun, SoundSynchronisedToVideoBuffersToTheLimitAndStartsWithIt) {
    fmv_note_open_path(0, 2);
    mv_play(0x10000);
    ma_play(0x10040, 0, 2);
    feed(fmv_audio.ch, fake_audio_frames(400, 0, 10));
    run_fields(3);
    EXPECT_EQ(fmv_audio.ch.started, 0);
    EXPECT_EQ(fmv_ring_fill(), 303 * 1152);  // the first fill above 348,704
    feed(fmv_video.ch, fake_video_header(16, 16, 25) + fake_pictures(3));
    fmv_video.ch.input_ended = 1;
    run_fields(1);
    EXPECT_EQ(fmv_video.ch.started, 1);
    EXPECT_EQ(fmv_audio.ch.started, 1);
    EXPECT_EQ(fmv_audio.ch.start_clock, fmv_video.ch.start_clock);
}

TEST_F(FmvAudioRun, SoundWaitingForAnotherPathStartsAlone) {
    fmv_note_open_path(0, 2);
    mv_play(0x10000);
    ma_play(0x10040, 0, 3);
    feed(fmv_audio.ch, fake_audio_frames(8, 0, 10));
    run_fields(1);
    EXPECT_EQ(fmv_audio.ch.started, 1);
}

TEST_F(FmvAudioRun, SoundEndsOnceItsInputIsConsumedAndTheRingPlayedOut) {
    fmv_getstat(1, 0x138);
    ma_play(0x10000);
    fmv_audio.ch.event_mask = 0x8008;
    feed(fmv_audio.ch, fake_audio_frames(2, 0, 10));
    fmv_cd_play_stopped(FMV_TEST_PCB_NO_LISTS);
    run_fields(1);
    EXPECT_EQ(fmv_audio.ch.started, 1);
    EXPECT_EQ(fmv_audio.ch.playing, 1);
    for (int i = 0; i < 2 * 1152 - 1; i++) {
        int l, r;
        fmv_audio_next_sample(&l, &r);
    }
    run_fields(1);
    EXPECT_EQ(fmv_audio.ch.playing, 1);
    int l, r;
    fmv_audio_next_sample(&l, &r);
    run_fields(1);
    EXPECT_EQ(fmv_audio.ch.playing, 0);
    EXPECT_EQ(fmv_audio.ch.started, 1);
    EXPECT_EQ(fmv_test_calls, std::vector<std::string>{"signal 5 8008"});
    fmv_audio_next_sample(&l, &r);
    EXPECT_EQ(l, 0);
    EXPECT_EQ(r, 0);
}

struct resample_case {
    const char* what;
    i32 rate;
    int frames;
    int min_pairs, max_pairs;  // per frame
    i64 total;                 // over all frames, -1 when not checked
};

const resample_case resample_cases[] = {
    {"44100 pushed sample for sample", 44100, 3, 1152, 1152, 3 * 1152},
    {"no rate pushed as it is", 0, 2, 1152, 1152, 2 * 1152},
    {"22050 doubles", 22050, 2, 2304, 2304, 2 * 2304},
    {"48000", 48000, 12, 1058, 1059, -1},
    {"32000", 32000, 12, 1587, 1588, -1},
};

class FmvResample : public fmv_test, public ::testing::WithParamInterface<resample_case> {};

TEST_P(FmvResample, GivesTheOutputPairsOfTheRate) {
    const resample_case& c = GetParam();
    std::vector<float> s(2 * 1152);
    i64 total = 0;
    for (int f = 0; f < c.frames; f++) {
        for (int i = 0; i < 1152; i++) {
            s[2 * i] = (float)(f * 1152 + i) / 65536.0f;
            s[2 * i + 1] = -s[2 * i];
        }
        const i32 before = fmv_ring_fill();
        fmv_audio_push_frame(s.data(), 1152, c.rate);
        const i32 n = fmv_ring_fill() - before;
        EXPECT_GE(n, c.min_pairs) << f;
        EXPECT_LE(n, c.max_pairs) << f;
        total += n;
        EXPECT_GE(fmv_audio.resample_phase, 0.0);
        EXPECT_LT(fmv_audio.resample_phase, 2.0);
    }
    if (c.total >= 0) {
        EXPECT_EQ(total, c.total);
    }
    if (c.rate != 44100 && c.rate != 0) {
        EXPECT_NEAR((double)total, c.frames * 1152.0 * 44100 / c.rate, 1.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, FmvResample, ::testing::ValuesIn(resample_cases),
                         [](const ::testing::TestParamInfo<resample_case>& info) { return param_name(info.param.what); });

TEST_F(FmvAudioRun, ResamplingRunsOneInputPairBehindAcrossFrames) {
    fmv_audio.last_left = 0.25f;
    fmv_audio.last_right = -0.25f;
    std::vector<float> s(2 * 1152);
    for (int i = 0; i < 1152; i++) {
        s[2 * i] = 0.5f;
        s[2 * i + 1] = -0.5f;
    }
    fmv_audio_push_frame(s.data(), 1152, 22050);
    // Output pair 0 is the previous frame's last pair, pair 1 halfway to
    // input pair 0.
    EXPECT_EQ(fmv_audio.ring[0].left, (i16)(0.25f * 32767.0f));
    EXPECT_EQ(fmv_audio.ring[0].right, (i16)(-0.25f * 32767.0f));
    EXPECT_EQ(fmv_audio.ring[1].left, (i16)(0.375f * 32767.0f));
    EXPECT_EQ(fmv_audio.ring[2].left, (i16)(0.5f * 32767.0f));
    EXPECT_EQ(fmv_audio.last_left, 0.5f);
    EXPECT_EQ(fmv_audio.resample_phase, 0.0);
}

TEST_F(FmvAudioRun, RingHolds352799PairsAndDropsTheNext) {
    for (int i = 0; i < 352799; i++) fmv_audio_push(0.0f, 0.0f);
    EXPECT_EQ(fmv_ring_fill(), 352799);
    fmv_audio_push(1.0f, 1.0f);
    EXPECT_EQ(fmv_ring_fill(), 352799);
    EXPECT_EQ(fmv_audio.ring[352799].left, 0);
}

TEST_F(FmvAudioRun, PushedSamplesAreTruncatedAndClamped) {
    const struct {
        float in;
        i16 out;
    } cases[] = {{1.0f, 32767}, {2.0f, 32767}, {-1.0f, -32767}, {-2.0f, -32768}, {0.00005f, 1}, {-0.00005f, -1},
                 {NAN, 0}};
    for (const auto& c : cases) {
        fmv_audio.ring_read = fmv_audio.ring_write = 0;
        fmv_audio_push(c.in, c.in);
        EXPECT_EQ(fmv_audio.ring[0].left, c.out) << c.in;
    }
}

struct atten_case {
    const char* what;
    i32 ll, lr, rr, rl;
    int left, right;
};

// The ring pair is L = 10,000 and R = -4,000.
const atten_case atten_cases[] = {
    {"straight stereo", 0, 128, 0, 128, 10000, -4000},
    {"6 dB down halves", 6, 128, 6, 128, 5011, -2004},
    {"every route muted", 128, 255, 0x80, 0xC0, 0, 0},
    {"channels swapped", 128, 0, 128, 0, -4000, 10000},
    {"mono mix", 0, 0, 0, 0, 6000, 6000},
};

class FmvAtten : public fmv_test, public ::testing::WithParamInterface<atten_case> {};

TEST_P(FmvAtten, MixesEachRouteWithItsGain) {
    const atten_case& c = GetParam();
    fmv_audio.ch.started = 1;
    fmv_audio.atten_ll = c.ll;
    fmv_audio.atten_lr = c.lr;
    fmv_audio.atten_rr = c.rr;
    fmv_audio.atten_rl = c.rl;
    fmv_audio.ring[0] = {10000, -4000};
    fmv_audio.ring_write = 1;
    int l = 0, r = 0;
    fmv_audio_next_sample(&l, &r);
    EXPECT_EQ(l, c.left);
    EXPECT_EQ(r, c.right);
    EXPECT_EQ(fmv_ring_fill(), 0);
}

INSTANTIATE_TEST_SUITE_P(Table, FmvAtten, ::testing::ValuesIn(atten_cases),
                         [](const ::testing::TestParamInfo<atten_case>& info) { return param_name(info.param.what); });

TEST(FmvGain, OfSixDecibelsIsAboutHalf) {
    EXPECT_NEAR(fmv_atten_gain(6), 0.501, 0.001);
    EXPECT_EQ(fmv_atten_gain(0), 1.0);
    EXPECT_EQ(fmv_atten_gain(0x80), 0.0);
    EXPECT_EQ(fmv_atten_gain(-1), 0.0);
    EXPECT_EQ(fmv_atten_gain(256), 0.0);
}

}  // namespace
