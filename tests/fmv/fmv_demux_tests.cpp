// The program-stream parse (both pack forms, stuffing, the STD field, time
// stamps, wrong stream ids, cut headers and packets, end codes), the chain
// test on chains and rings of PCLs, the intake of a full PCL, the end of a
// channel's input when the CD play stops, for the channels that play fed
// (through the entries of its channel index lists that its channel masks
// let its sectors reach, or with data taken), and the end taken back when
// a new CD play feeds the channel again.
#include <cstring>

#include "tests/core/param_name.h"
#include "tests/fmv/fmv_test_support.h"
#include "tests/log_capture.h"

namespace {

using bytes = std::vector<u8>;

struct demux_case {
    const char* what;
    bytes data;
    u8 stream;
    bytes appended;
    int end;
};

const bytes PAYLOAD = {0xA1, 0xA2, 0xA3, 0xA4};

bytes raw_packet(u8 stream, const bytes& body) {
    bytes out = {0, 0, 1, stream, (u8)(body.size() >> 8), (u8)body.size()};
    return out + body;
}

const demux_case demux_cases[] = {
    {"packet with no time stamps", ps_packet(0xE0, PAYLOAD), 0xE0, PAYLOAD, 0},
    {"first form pack header advances 12", ps_pack_header() + ps_packet(0xE0, PAYLOAD), 0xE0, PAYLOAD, 0},
    {"second form pack header with stuffing length 2 advances 16",
     bytes{0, 0, 1, 0xBA, 0x44, 0, 0, 0, 0, 0, 0, 0, 0, 0xFA, 0xFF, 0xFF} + ps_packet(0xE0, PAYLOAD), 0xE0,
     PAYLOAD, 0},
    {"stuffing STD field and PTS are skipped",
     raw_packet(0xE0, bytes(10, 0xFF) + bytes{0x7F, 0xFF, 0x21, 1, 1, 1, 1} + PAYLOAD), 0xE0, PAYLOAD, 0},
    {"PTS and DTS are skipped", raw_packet(0xC0, bytes{0x31, 1, 1, 1, 1, 0x11, 1, 1, 1, 1} + PAYLOAD), 0xC0, PAYLOAD,
     0},
    {"another first byte stays payload", raw_packet(0xE0, bytes{0x85} + PAYLOAD), 0xE0, bytes{0x85} + PAYLOAD, 0},
    {"video packet in the audio parse is passed over",
     ps_packet(0xE0, PAYLOAD) + ps_packet(0xC0, bytes{7, 8}), 0xC0, bytes{7, 8}, 0},
    {"system header and padding are passed over",
     raw_packet(0xBB, bytes(12, 0x80)) + raw_packet(0xBE, bytes(30, 0xFF)) + ps_packet(0xE0, PAYLOAD), 0xE0, PAYLOAD,
     0},
    {"end code ends the parse and what follows is ignored", ps_packet(0xE0, PAYLOAD) + ps_end_code() +
                                                                ps_packet(0xE0, bytes{9}),
     0xE0, PAYLOAD, 1},
    {"end code first appends nothing", ps_end_code() + ps_packet(0xE0, PAYLOAD), 0xE0, {}, 1},
    {"bytes that are no start code stop the parse", ps_packet(0xE0, PAYLOAD) + bytes{0, 0, 2, 0xE0} +
                                                        ps_packet(0xE0, bytes{9}),
     0xE0, PAYLOAD, 0},
    {"packet cut by the end gives what lies in the data",
     bytes{0, 0, 1, 0xE0, 0x00, 0x40, 0x0F, 0xA1, 0xA2}, 0xE0, bytes{0xA1, 0xA2}, 0},
    {"packet header cut short ends the parse", bytes{0, 0, 1, 0xE0, 0x00}, 0xE0, {}, 0},
    {"pack header cut after its start code", bytes{0, 0, 1, 0xBA}, 0xE0, {}, 0},
    {"second form pack header cut before its stuffing length", bytes{0, 0, 1, 0xBA, 0x44, 0, 0, 0, 0}, 0xE0, {}, 0},
    {"stuffing only appends nothing", raw_packet(0xE0, bytes(5, 0xFF)), 0xE0, {}, 0},
    {"STD field reaching the packet end appends nothing", raw_packet(0xE0, bytes{0xFF, 0x7F, 0xFF}), 0xE0, {}, 0},
    {"time stamp reaching the packet end appends nothing", raw_packet(0xE0, bytes{0x21, 1, 1, 1, 1}), 0xE0, {}, 0},
    {"time stamp cut by the data end appends nothing", bytes{0, 0, 1, 0xE0, 0, 20, 0x31, 1, 1}, 0xE0, {}, 0},
    {"two packets of the stream are joined", ps_packet(0xE0, PAYLOAD) + ps_pack_header() + ps_packet(0xE0, bytes{5}),
     0xE0, PAYLOAD + bytes{5}, 0},
    {"fewer than four bytes are left alone", ps_packet(0xE0, PAYLOAD) + bytes{0, 0, 1}, 0xE0, PAYLOAD, 0},
};

class FmvDemuxTable : public ::testing::TestWithParam<demux_case> {};

TEST_P(FmvDemuxTable, AppendsTheStreamsPayloadOnly) {
    const demux_case& c = GetParam();
    bit_buffer* b = bitbuf_create(16);
    // The parse gets a block of exactly the data's size, so a read past it
    // is a sanitizer report.
    std::vector<u8> block(c.data);
    const u8* data = block.empty() ? nullptr : block.data();
    EXPECT_EQ(mpeg_demux_packets(data, block.size(), c.stream, b), c.end);
    EXPECT_EQ(bytes(b->bytes, b->bytes + b->length), c.appended);
    bitbuf_destroy(b);
}

INSTANTIATE_TEST_SUITE_P(Table, FmvDemuxTable, ::testing::ValuesIn(demux_cases),
                         [](const ::testing::TestParamInfo<demux_case>& info) { return param_name(info.param.what); });

// Every cut of a stream of all packet kinds parses inside its bytes.
TEST(FmvDemux, EveryCutOfAStreamStaysInsideTheData) {
    const bytes whole = bytes{0, 0, 1, 0xBA, 0x44, 0, 0, 0, 0, 0, 0, 0, 0, 0xFB, 1, 2, 3} +
                        raw_packet(0xBB, bytes(6, 0x80)) +
                        raw_packet(0xE0, bytes{0xFF, 0xFF, 0x40, 0x10, 0x31, 1, 1, 1, 1, 0x11, 1, 1, 1, 1} + PAYLOAD) +
                        ps_pack_header() + ps_packet(0xC0, PAYLOAD) + ps_end_code();
    for (size_t n = 0; n <= whole.size(); n++) {
        bytes cut(whole.begin(), whole.begin() + (long)n);
        bit_buffer* b = bitbuf_create(16);
        const int end = mpeg_demux_packets(cut.empty() ? nullptr : cut.data(), n, 0xE0, b);
        EXPECT_EQ(end, n == whole.size() ? 1 : 0) << n;
        EXPECT_LE(b->length, PAYLOAD.size()) << n;
        bitbuf_destroy(b);
    }
}

using FmvIntake = fmv_test;

// A chain of n PCLs from 0x10000, 0x40 apart; the last one's nxt is given.
void chain(int n, u32 last_next) {
    for (int i = 0; i < n; i++) {
        const u32 at = 0x10000 + 0x40 * (u32)i;
        m68k_write32(at + 6, i + 1 < n ? at + 0x40 : last_next);
    }
}

TEST_F(FmvIntake, ChainTestExaminesAtMost64Lists) {
    chain(70, 0);
    EXPECT_EQ(pcl_chain_contains(0x10000, 0x10000), 1);
    EXPECT_EQ(pcl_chain_contains(0x10000, 0x10000 + 63 * 0x40), 1);
    EXPECT_EQ(pcl_chain_contains(0x10000, 0x10000 + 64 * 0x40), 0);
    EXPECT_EQ(pcl_chain_contains(0x10000, 0x20000), 0);
    EXPECT_EQ(pcl_chain_contains(0, 0x10000), 0);
}

TEST_F(FmvIntake, ChainTestStopsWhereARingComesBack) {
    chain(3, 0x10000);
    EXPECT_EQ(pcl_chain_contains(0x10000, 0x10080), 1);
    EXPECT_EQ(pcl_chain_contains(0x10000, 0x100C0), 0);
    // A ring that does not come back to the head ends at the limit.
    chain(3, 0x10040);
    EXPECT_EQ(pcl_chain_contains(0x10000, 0x30000), 0);
}

TEST_F(FmvIntake, FullPclOfTheVideoChainIsParsedAndEmptied) {
    put_pcl(0x10000, 0x10040, 0x20000, ps_pack_header() + ps_packet(0xE0, PAYLOAD) + ps_packet(0xC0, bytes{1}));
    m68k_write8(0x10001, 0x5A);
    mv_play(0x10000);
    ma_play(0x10000);  // on both chains: video takes it
    fmv_take_pcl(0x10000);
    EXPECT_EQ(bytes(fmv_video.ch.bits->bytes, fmv_video.ch.bits->bytes + fmv_video.ch.bits->length), PAYLOAD);
    EXPECT_EQ(fmv_audio.ch.bits->length, 0u);
    EXPECT_EQ(m68k_read8(0x10000), 0);
    EXPECT_EQ(m68k_read32(0x10018), 0u);
    EXPECT_EQ(m68k_read8(0x10001), 0x5A);
    EXPECT_EQ(m68k_read32(0x1000A), 0x20000u);
    EXPECT_EQ(m68k_read32(0x10006), 0x10040u);
    EXPECT_EQ(fmv_video.ch.input_ended, 0);
}

TEST_F(FmvIntake, PclOfTheAudioChainGivesTheAudioStream) {
    put_pcl(0x10040, 0, 0x20000, ps_packet(0xE0, PAYLOAD) + ps_packet(0xC0, bytes{1, 2}));
    mv_play(0x10000);
    ma_play(0x10040);
    fmv_take_pcl(0x10040);
    EXPECT_EQ(fmv_audio.ch.bits->length, 2u);
    EXPECT_EQ(fmv_video.ch.bits->length, 0u);
}

TEST_F(FmvIntake, PclOfNoPlayingChannelStaysFull) {
    put_pcl(0x10000, 0, 0x20000, ps_packet(0xE0, PAYLOAD));
    mv_play(0x10040);
    fmv_take_pcl(0x10000);
    EXPECT_EQ(m68k_read8(0x10000), 1);
    EXPECT_EQ(m68k_read32(0x10018), (u32)ps_packet(0xE0, PAYLOAD).size());
    // A stopped channel takes nothing either.
    mv_play(0x10000);
    fmv_setstat(0, 0x110);
    fmv_take_pcl(0x10000);
    EXPECT_EQ(m68k_read8(0x10000), 1);
}

TEST_F(FmvIntake, PclPastThe64thOfAChainStaysFull) {
    chain(70, 0);
    put_pcl(0x10000 + 63 * 0x40, 0x10000 + 64 * 0x40, 0x20000, ps_packet(0xE0, PAYLOAD));
    put_pcl(0x10000 + 64 * 0x40, 0x10000 + 65 * 0x40, 0x21000, ps_packet(0xE0, PAYLOAD));
    mv_play(0x10000);
    fmv_take_pcl(0x10000 + 63 * 0x40);
    fmv_take_pcl(0x10000 + 64 * 0x40);
    EXPECT_EQ(m68k_read8(0x10000 + 63 * 0x40), 0);
    EXPECT_EQ(m68k_read8(0x10000 + 64 * 0x40), 1);
    EXPECT_EQ(fmv_video.ch.bits->length, PAYLOAD.size());
}

TEST_F(FmvIntake, EndCodeEndsTheInputAndMarksTheBuffer) {
    put_pcl(0x10000, 0, 0x20000, ps_end_code());
    mv_play(0x10000);
    feed(fmv_video.ch, {1, 2, 3});
    log_level = 2;
    log_capture log;
    fmv_take_pcl(0x10000);
    EXPECT_EQ(fmv_video.ch.input_ended, 1);
    EXPECT_EQ(fmv_video.ch.bits->end_length, 3u);
    EXPECT_EQ(fmv_video.ch.bits->length, 3u);
    EXPECT_TRUE(log.has("fmv: end code in video stream"));
    EXPECT_EQ(m68k_read8(0x10000), 0);
}

TEST_F(FmvIntake, PclIsEmptiedWhenItsParseStopsEarlyOrHasNothing) {
    const struct {
        const char* what;
        u32 buf;
        bytes data;
    } cases[] = {{"garbage", 0x20000, bytes{1, 2, 3, 4, 5, 6}}, {"no count", 0x20000, {}}, {"no buffer", 0, {}}};
    for (const auto& c : cases) {
        put_pcl(0x10000, 0, c.buf ? c.buf : 0x20000, c.data);
        m68k_write32(0x1000A, c.buf);
        if (!c.buf) m68k_write32(0x10018, 40);
        mv_play(0x10000);
        fmv_take_pcl(0x10000);
        EXPECT_EQ(m68k_read8(0x10000), 0) << c.what;
        EXPECT_EQ(m68k_read32(0x10018), 0u) << c.what;
        EXPECT_EQ(fmv_video.ch.bits->length, 0u) << c.what;
    }
}

TEST_F(FmvIntake, WildByteCountIsCappedAndCopiedWithWrappingAddresses) {
    // The buffer at the top of memory runs on at address 0; the count
    // claims 4 GiB.
    const bytes data = ps_packet(0xE0, PAYLOAD);
    put_pcl(0x10000, 0, 0xFFFFFC, data);
    for (size_t i = 0; i < data.size(); i++) m68k_write8((u32)((0xFFFFFC + i) & 0xFFFFFF), data[i]);
    m68k_write32(0x10018, 0xFFFFFFFF);
    mv_play(0x10000);
    log_capture log;
    fmv_take_pcl(0x10000);
    EXPECT_EQ(bytes(fmv_video.ch.bits->bytes, fmv_video.ch.bits->bytes + fmv_video.ch.bits->length), PAYLOAD);
    EXPECT_EQ(log.count("fmv: PCL 010000 holds 4294967295 bytes"), 1u);
    EXPECT_EQ(m68k_read32(0x10018), 0u);
}

TEST_F(FmvIntake, CdPlayStopEndsOnlyPlayingChannels) {
    ma_play(0x10000);
    feed(fmv_audio.ch, {1, 2});
    log_level = 2;
    log_capture log;
    fmv_cd_play_stopped(FMV_TEST_PCB_NO_LISTS);
    EXPECT_EQ(fmv_audio.ch.input_ended, 1);
    EXPECT_EQ(fmv_audio.ch.bits->end_length, 2u);
    EXPECT_EQ(fmv_video.ch.input_ended, 0);
    EXPECT_TRUE(log.has("fmv: CD play stopped, audio input ended"));
    EXPECT_EQ(log.count("fmv: CD play stopped, video"), 0u);
}

// A CD play's stop ends the channels that the play fed: those that have
// taken data since their play started, and those whose chain one of its
// channel index lists names in an entry that its sectors can reach (a
// channel that the channel mask selects and, in the audio list, that the
// audio mask does not send to the ADPCM player); the others wait for their
// stream. Both channels play on rings of two lists of their own, the
// video's from 0x10000, the sound's from 0x10040; the stopped play's block
// is at STOP_PCB, its three lists after it, and it selects every channel
// and sends none to the ADPCM player unless a case says otherwise.
constexpr u32 STOP_PCB = 0x30000;
constexpr u32 PCB_CHAN = 8, PCB_ACHAN = 12, PCB_VIDEO_LIST = 14, PCB_AUDIO_LIST = 18, PCB_DATA_LIST = 22;

// The entry of the channel in the stopped play's list at the PCB field.
void list_entry(u32 field, u32 channel, u32 pcl) {
    const u32 cil = STOP_PCB + 0x100 + 0x80 * ((field - PCB_VIDEO_LIST) / 4);
    m68k_write32(STOP_PCB + field, cil);
    m68k_write32(cil + 4 * channel, pcl);
}

class FmvCdPlay : public fmv_test {
protected:
    // Both channels playing on their rings, the play at STOP_PCB selecting
    // every channel.
    void play_both_on_rings() {
        link_two_rings();
        mv_play(0x10000);
        ma_play(0x10040);
        m68k_write32(STOP_PCB + PCB_CHAN, 0xFFFFFFFF);
    }
};

struct stop_case {
    const char* what;
    void (*before)();
    int video_ended;
    int audio_ended;
};

const stop_case stop_cases[] = {
    {"nothing taken yet", [] {}, 0, 0},
    {"only the video has data",
     [] {
         put_pcl(0x10000, 0x10020, 0x20000, ps_packet(0xE0, PAYLOAD));
         fmv_take_pcl(0x10000);
     },
     1, 0},
    {"a list with none of the channel's stream",
     [] {
         put_pcl(0x10000, 0x10020, 0x20000, ps_packet(0xC0, PAYLOAD));
         fmv_take_pcl(0x10000);
     },
     0, 0},
    {"a started video whose decoder dropped every byte",
     [] {
         put_pcl(0x10000, 0x10020, 0x20000, ps_packet(0xE0, PAYLOAD));
         fmv_take_pcl(0x10000);
         fmv_video.ch.bits->read_pos = 8 * fmv_video.ch.bits->length;
         bitbuf_discard_read_bytes(fmv_video.ch.bits);
         fmv_video.ch.started = 1;
     },
     1, 0},
    {"sound started with the video but without data of its own",
     [] {
         fmv_video.ch.started = 1;
         fmv_audio.ch.started = 1;
     },
     1, 0},
    {"the lists name both chains before any list is full",
     [] {
         list_entry(PCB_VIDEO_LIST, 1, 0x10000);
         list_entry(PCB_AUDIO_LIST, 2, 0x10040);
     },
     1, 1},
    {"the audio list names the second list of the sound's ring", [] { list_entry(PCB_AUDIO_LIST, 15, 0x10060); },
     0, 1},
    {"the data list names the video's chain", [] { list_entry(PCB_DATA_LIST, 31, 0x10020); }, 1, 0},
    {"the lists name other chains only",
     [] {
         list_entry(PCB_VIDEO_LIST, 1, 0x11000);
         list_entry(PCB_AUDIO_LIST, 0, 0x11040);
     },
     0, 0},
    {"a list entry past the channel's last entry is not read", [] { list_entry(PCB_AUDIO_LIST, 16, 0x10040); }, 0,
     0},
    {"entries of channels that the channel mask does not select",
     [] {
         list_entry(PCB_VIDEO_LIST, 1, 0x10000);
         list_entry(PCB_AUDIO_LIST, 2, 0x10040);
         m68k_write32(STOP_PCB + PCB_CHAN, ~0x6u);
     },
     0, 0},
    {"an audio entry of a channel that goes to the ADPCM player",
     [] {
         list_entry(PCB_AUDIO_LIST, 2, 0x10040);
         m68k_write16(STOP_PCB + PCB_ACHAN, 0x0004);
     },
     0, 0},
    {"the ADPCM mask leaves the video and data lists to the channel mask",
     [] {
         list_entry(PCB_VIDEO_LIST, 2, 0x10000);
         list_entry(PCB_DATA_LIST, 3, 0x10040);
         m68k_write16(STOP_PCB + PCB_ACHAN, 0x000C);
     },
     1, 1},
    // One table of lists shared by all the game's plays: the music selects
    // its ADPCM channel only, so the video's entry does not count.
    {"music whose data list names the video's ring in another channel's entry",
     [] {
         list_entry(PCB_DATA_LIST, 1, 0x10000);
         m68k_write32(STOP_PCB + PCB_CHAN, 0x1);
         m68k_write16(STOP_PCB + PCB_ACHAN, 0x0001);
     },
     0, 0},
    // The lists are read at the stop: a block that the game reuses names
    // the video's lists already when the music that played from it stops.
    {"a music play whose reused block names the video's lists by its stop",
     [] {
         list_entry(PCB_VIDEO_LIST, 1, 0x10000);
         list_entry(PCB_AUDIO_LIST, 2, 0x10040);
         m68k_write16(STOP_PCB + PCB_ACHAN, 1);  // the music's sound went to the ADPCM player
     },
     1, 1},
    {"the video's data ends it and the sound's list ends the sound",
     [] {
         put_pcl(0x10000, 0x10020, 0x20000, ps_packet(0xE0, PAYLOAD));
         fmv_take_pcl(0x10000);
         list_entry(PCB_AUDIO_LIST, 2, 0x10040);
     },
     1, 1},
};

class FmvCdPlayStop : public FmvCdPlay, public ::testing::WithParamInterface<stop_case> {};

TEST_P(FmvCdPlayStop, EndsTheChannelsThePlayFed) {
    const stop_case& c = GetParam();
    play_both_on_rings();
    c.before();
    log_level = 2;
    log_capture log;
    fmv_cd_play_stopped(STOP_PCB);
    EXPECT_EQ(fmv_video.ch.input_ended, c.video_ended);
    EXPECT_EQ(fmv_audio.ch.input_ended, c.audio_ended);
    EXPECT_EQ(fmv_video.ch.bits->end_length, c.video_ended ? fmv_video.ch.bits->length : 0u);
    EXPECT_EQ(log.count("fmv: CD play stopped, video input ended"), (size_t)c.video_ended);
    EXPECT_EQ(log.count("fmv: CD play stopped, audio input ended"), (size_t)c.audio_ended);
}

INSTANTIATE_TEST_SUITE_P(Table, FmvCdPlayStop, ::testing::ValuesIn(stop_cases),
                         [](const ::testing::TestParamInfo<stop_case>& info) { return param_name(info.param.what); });

// A second CD play for the same MPEG play: its first write clears the end
// mark; its stop must set the mark again at the new length.
TEST_F(FmvIntake, EveryCdPlayStopMarksTheEndAgain) {
    mv_play(0x10000);
    feed(fmv_video.ch, {1, 2, 3});
    fmv_cd_play_stopped(FMV_TEST_PCB_NO_LISTS);
    EXPECT_EQ(fmv_video.ch.bits->end_length, 3u);
    feed(fmv_video.ch, {4, 5});
    EXPECT_EQ(fmv_video.ch.bits->end_length, 0u);
    log_level = 2;
    log_capture log;
    fmv_cd_play_stopped(FMV_TEST_PCB_NO_LISTS);
    EXPECT_EQ(fmv_video.ch.bits->end_length, 5u);
    EXPECT_EQ(log.count("fmv: CD play stopped"), 0u);  // the input had ended already
}

// A new CD play that feeds a channel takes back the end that a stop made:
// a channel that still plays waits for the new play's data, one that ended
// without taking any plays again as if its play had just started; one
// that took data and ended, one that the new play does not feed and one
// that its driver stopped stay as they are. The new play's block is
// STOP_PCB, whose lists name both rings (video list entry 1, audio list
// entry 2) and which selects every channel, unless a case changes it.
void fields(int n) {
    for (int i = 0; i < n; i++) {
        m68k.insn_count += 66666;
        fmv_tick();
    }
}

void stop_with_both_lists() { fmv_cd_play_stopped(STOP_PCB); }

struct start_case {
    const char* what;
    void (*before)();
    int playing[2], ended[2], started[2];  // video, audio
    std::vector<std::string> lines;
};

const start_case start_cases[] = {
    {"input that a stop ended before any data goes on",
     stop_with_both_lists,
     {1, 1},
     {0, 0},
     {0, 0},
     {"fmv: CD play started, video input goes on", "fmv: CD play started, audio input goes on"}},
    {"a video with data whose input a stop ended goes on",
     [] {
         put_pcl(0x10000, 0x10020, 0x20000, ps_packet(0xE0, fake_video_header(16, 16, 50)));
         fmv_take_pcl(0x10000);
         stop_with_both_lists();
     },
     {1, 1},
     {0, 0},
     {0, 0},
     {"fmv: CD play started, video input goes on", "fmv: CD play started, audio input goes on"}},
    {"channels that ended at a field without data play again",
     [] {
         stop_with_both_lists();
         fields(2);
     },
     {1, 1},
     {0, 0},
     {0, 0},
     {"fmv: CD play started, video plays again", "fmv: CD play started, audio plays again"}},
    {"a video that took data and ended stays ended beside a sound that had none",
     [] {
         put_pcl(0x10000, 0x10020, 0x20000, ps_packet(0xE0, fake_video_header(16, 16, 50) + fake_pictures(2)));
         fmv_take_pcl(0x10000);
         stop_with_both_lists();
         fields(10);
     },
     {0, 1},
     {1, 0},
     {1, 0},
     {"fmv: CD play started, audio plays again"}},
    {"lists that name other chains",
     [] {
         stop_with_both_lists();
         list_entry(PCB_VIDEO_LIST, 1, 0x11000);
         list_entry(PCB_AUDIO_LIST, 2, 0x11040);
     },
     {1, 1},
     {1, 1},
     {0, 0},
     {}},
    {"a block that selects none of the channels of its entries",
     [] {
         stop_with_both_lists();
         m68k_write32(STOP_PCB + PCB_CHAN, 0x1);
     },
     {1, 1},
     {1, 1},
     {0, 0},
     {}},
    {"a block that sends the sound's channel to the ADPCM player",
     [] {
         stop_with_both_lists();
         m68k_write16(STOP_PCB + PCB_ACHAN, 0x0004);
     },
     {1, 1},
     {0, 1},
     {0, 0},
     {"fmv: CD play started, video input goes on"}},
    {"channels that their drivers stopped",
     [] {
         stop_with_both_lists();
         fmv_video_stop();
         fmv_audio_stop();
     },
     {0, 0},
     {0, 0},
     {0, 0},
     {}},
    {"a started video whose input goes on is left as it is",
     [] {
         const bytes stream = fake_video_header(16, 16, 50) + fake_pictures(24000);
         bitbuf_write(fmv_video.ch.bits, stream.data(), stream.size());
         fields(1);
     },
     {1, 1},
     {0, 0},
     {1, 0},
     {}},
};

void PrintTo(const start_case& c, std::ostream* os) { *os << c.what; }

class FmvCdPlayStart : public FmvCdPlay, public ::testing::WithParamInterface<start_case> {};

TEST_P(FmvCdPlayStart, TakesBackTheEndOfTheChannelsThePlayFeeds) {
    const start_case& c = GetParam();
    play_both_on_rings();
    list_entry(PCB_VIDEO_LIST, 1, 0x10000);
    list_entry(PCB_AUDIO_LIST, 2, 0x10040);
    c.before();
    const fmv_channel* channels[2] = {&fmv_video.ch, &fmv_audio.ch};
    u64 lengths[2];
    for (int i = 0; i < 2; i++) lengths[i] = channels[i]->bits ? channels[i]->bits->length : 0;
    log_level = 2;
    log_capture log;
    fmv_cd_play_started(STOP_PCB);
    EXPECT_EQ(log.lines(), c.lines);
    for (int i = 0; i < 2; i++) {
        const fmv_channel* ch = channels[i];
        SCOPED_TRACE(i ? "audio" : "video");
        EXPECT_EQ(ch->playing, c.playing[i]);
        EXPECT_EQ(ch->input_ended, c.ended[i]);
        EXPECT_EQ(ch->started, c.started[i]);
        if (!ch->bits) continue;
        EXPECT_EQ(ch->bits->length, lengths[i]);  // what the channel holds stays
        if (ch->playing && !ch->input_ended) {
            EXPECT_EQ(ch->bits->end_length, 0u);
            EXPECT_EQ(ch->bits->ended, 0u);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, FmvCdPlayStart, ::testing::ValuesIn(start_cases),
                         [](const ::testing::TestParamInfo<start_case>& info) { return param_name(info.param.what); });

}  // namespace
