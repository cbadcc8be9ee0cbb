// Real-time play driven sector by sector: the filter by file number and
// channel, the ADPCM route, records, triggers, end of file, the PCB fields
// read anew at every sector, PCLs filling (sizes, buf 0, chains through
// nxt, overrun), the end of the play by SS_Abort and by closing the path,
// SS_Play with its trace and busy lines and the MPEG side told of each new
// play, and positions of a file of nearly 4 GiB.
#include <cstring>

#include "tests/cdaudio/cdfm_test_support.h"
#include "tests/core/param_name.h"

namespace {

constexpr u8 EOR = MKDISC_SM_EOR, VIDEO = MKDISC_SM_VIDEO, AUDIO = MKDISC_SM_AUDIO, DATA = MKDISC_SM_DATA,
             TRIGGER = MKDISC_SM_TRIGGER, FORM2 = MKDISC_SM_FORM2, EOF_ = MKDISC_SM_EOF;
constexpr u8 FNUM = 1;

// The game's records of every test: the PCB with its three CILs, and PCLs
// on video channels 1 and 20, audio channel 3, data channel 1, and one where
// an audio channel 20 entry would lie if the audio CIL had one.
constexpr u32 PCB = 0x2000, VIDEO_CIL = 0x3000, AUDIO_CIL = 0x3100, DATA_CIL = 0x3200;
constexpr u32 PCL_VIDEO1 = 0x4000, PCL_VIDEO20 = 0x4040, PCL_AUDIO3 = 0x4080, PCL_AUDIO20 = 0x40C0,
              PCL_DATA1 = 0x4100, PCL_SPARE = 0x4140;
constexpr u32 PCLS[] = {PCL_VIDEO1, PCL_VIDEO20, PCL_AUDIO3, PCL_AUDIO20, PCL_DATA1};

u32 cnt_of(u32 pcl) { return m68k_read32(pcl + 24); }
u16 status() { return m68k_read16(PCB); }
u32 rec() { return m68k_read32(PCB + 4); }

class CdfmPlayTest : public CdfmTest {
protected:
    // The file "rt" (file number 1) of these sectors, and "other", opened
    // as paths 0 and 1; the PCB and CILs in memory; SS_Play on path 0 unless
    // the test issues it itself.
    void start(const std::vector<mkdisc_sector>& sectors, pcb_record pcb = {}, bool issue_play = true) {
        mkdisc_image image;
        mkdisc_add_sectors(image, MKDISC_ROOT, "rt", sectors, MKDISC_ATTR_FILE, FNUM);
        mkdisc_add_sectors(image, MKDISC_ROOT, "other", {rt_sector(DATA, 1, 0)}, MKDISC_ATTR_FILE, FNUM);
        use_disc(image);
        ASSERT_EQ(cdfm_open("rt", 1), 0);
        ASSERT_EQ(cdfm_open("other", 1), 1);
        if (!pcb.video) pcb.video = VIDEO_CIL;
        if (!pcb.audio) pcb.audio = AUDIO_CIL;
        if (!pcb.data) pcb.data = DATA_CIL;
        put_pcb(PCB, pcb);
        put_cil(VIDEO_CIL, 1, PCL_VIDEO1);
        put_cil(VIDEO_CIL, 20, PCL_VIDEO20);
        put_cil(AUDIO_CIL, 3, PCL_AUDIO3);
        put_cil(AUDIO_CIL, 20, PCL_AUDIO20);
        put_cil(DATA_CIL, 1, PCL_DATA1);
        u32 buf = 0x100000;
        for (u32 pcl : PCLS) {
            put_pcl(pcl, {.sig = 0, .buf = buf, .sz = 8});
            buf += 0x10000;
        }
        if (issue_play) {
            ASSERT_EQ(play(0, PCB), 0);
        }
    }
};

// ---- the rules of one sector, as a table ----

mkdisc_sector S(u8 submode, u8 channel, u8 fill = 1, u8 coding = 0, int fnum = -1) {
    return rt_sector(submode, channel, fill, coding, fnum);
}

struct sector_case {
    const char* what;
    pcb_record pcb;  // signal 64, record count 100, every channel, no audio channel
    std::vector<mkdisc_sector> sectors;
    int ticks;
    const char* calls;
    int playing;
    u16 status;
    u32 rec_after;
    u32 cnt[5];  // video 1, video 20, audio 3, audio 20, data 1
};

void PrintTo(const sector_case& c, std::ostream* os) { *os << c.what; }

const sector_case SECTOR_CASES[] = {
    {"another file number is skipped even with end of file", {}, {S(DATA | EOF_, 1, 1, 0, 2), S(DATA, 1)}, 3,
     "stopped; signal 7 64", 0, 0x108, 100, {0, 0, 0, 0, 2048}},
    {"an unselected channel with end of file ends the play", {.chan = 1u << 1}, {S(DATA, 1), S(DATA | EOF_, 5), S(DATA, 1)}, 3,
     "stopped; signal 7 64", 0, 0x108, 100, {0, 0, 0, 0, 2048}},
    {"an unselected channel without end of file is dropped", {.chan = 1u << 1}, {S(DATA | EOR | TRIGGER, 5), S(DATA, 1)}, 2, "", 1,
     0x08, 100, {0, 0, 0, 0, 2048}},
    {"a channel byte above 31 counts its low five bits", {.chan = 1u << 1}, {S(DATA, 0x21)}, 1, "", 1, 0x08, 100,
     {0, 0, 0, 0, 2048}},
    {"record count 2 ends at the second end of record", {.rec = 2},
     {S(DATA | EOR, 1), S(DATA, 1), S(DATA | EOR, 1), S(DATA, 1)}, 4, "signal 7 64; stopped; signal 7 64", 0,
     0x109, 0, {0, 0, 0, 0, 3 * 2048}},
    {"record count 0 ends after the first selected sector and its trigger", {.rec = 0}, {S(DATA | TRIGGER, 1), S(DATA, 1)},
     2, "signal 7 64; stopped; signal 7 64", 0, 0x118, 0, {0, 0, 0, 0, 2048}},
    {"record count 0 at an end of record ends without the record signal", {.rec = 0}, {S(DATA | EOR | TRIGGER, 1)}, 1,
     "stopped; signal 7 64", 0, 0x119, 0, {0, 0, 0, 0, 2048}},
    {"a trigger signals and the play goes on", {}, {S(DATA | TRIGGER, 1), S(DATA, 1)}, 2, "signal 7 64", 1, 0x08,
     100, {0, 0, 0, 0, 4096}},
    {"a PCB signal of 0 sends nothing", {.sig = 0, .rec = 1}, {S(DATA | TRIGGER, 1), S(DATA | EOR, 1)}, 2, "stopped", 0, 0x109, 0,
     {0, 0, 0, 0, 4096}},
    {"end of file on a selected channel ends the play after the store", {}, {S(DATA | EOF_, 1), S(DATA, 1)}, 2,
     "stopped; signal 7 64", 0, 0x188, 100, {0, 0, 0, 0, 2048}},
    {"the last sector is not the end yet", {}, {S(DATA, 1), S(DATA, 1)}, 2, "", 1, 0x08, 100, {0, 0, 0, 0, 4096}},
    {"the play ends one sector step after the last sector", {}, {S(DATA, 1), S(DATA, 1)}, 3, "stopped; signal 7 64",
     0, 0x108, 100, {0, 0, 0, 0, 4096}},
    {"audio on a selected audio channel goes to the ADPCM player", {.achan = 1u << 3}, {S(AUDIO | FORM2, 3, 9)}, 1, "xa 3 9", 1,
     0x24, 100, {0, 0, 0, 0, 0}},
    {"audio on an audio channel not selected goes to audio CIL entry 3", {.achan = 1u << 2}, {S(AUDIO | FORM2, 3, 9)}, 1, "", 1,
     0x24, 100, {0, 0, 2304, 0, 0}},
    {"audio of an audio channel outside the channel mask is dropped", {.chan = ~(1u << 3), .achan = 1u << 3}, {S(AUDIO | FORM2, 3, 9)}, 1, "", 1, 0,
     100, {0, 0, 0, 0, 0}},
    {"audio on channel 20 goes nowhere", {.achan = 0xFFFF}, {S(AUDIO | FORM2, 20, 9)}, 1, "", 1, 0x24, 100,
     {0, 0, 0, 0, 0}},
    {"video on channel 20 goes to video CIL entry 20", {}, {S(VIDEO | FORM2, 20, 9)}, 1, "", 1, 0x22, 100,
     {0, 2324, 0, 0, 0}},
    {"video and data of one channel go to their own CILs", {}, {S(VIDEO, 1), S(DATA, 1)}, 2, "", 1, 0x08, 100,
     {2048, 0, 0, 0, 2048}},
    {"a sector of no kind stores nothing but its trigger signals", {}, {S(TRIGGER, 1)}, 1, "signal 7 64", 1, 0x10,
     100, {0, 0, 0, 0, 0}},
};

class CdfmSectorTest : public CdfmPlayTest, public ::testing::WithParamInterface<sector_case> {};

TEST_P(CdfmSectorTest, FollowsTheRulesOfEachSector) {
    const sector_case& c = GetParam();
    start(c.sectors, c.pcb);
    m68k_write32(PCL_SPARE, 0);
    ticks(c.ticks);
    EXPECT_EQ(calls(), c.calls);
    EXPECT_EQ(cdfm_play.playing, c.playing);
    EXPECT_EQ(status(), c.status);
    EXPECT_EQ(rec(), c.rec_after);
    for (int i = 0; i < 5; i++) EXPECT_EQ(cnt_of(PCLS[i]), c.cnt[i]) << "PCL " << i;
    EXPECT_EQ(cdfm_get_pos(1), 0u);  // only the played path moves
    // Nothing more happens once the play has ended.
    size_t n = cdfm_test_calls.size();
    if (!c.playing) ticks(2);
    EXPECT_EQ(cdfm_test_calls.size(), n);
}

INSTANTIATE_TEST_SUITE_P(Sectors, CdfmSectorTest, ::testing::ValuesIn(SECTOR_CASES),
                         [](const auto& info) { return param_name(info.param.what); });

// ---- bytes stored per sector ----

struct size_case {
    const char* what;
    u8 submode;
    u8 coding;
    u32 pcl;
    u32 size;
};

void PrintTo(const size_case& c, std::ostream* os) { *os << c.what; }

const size_case SIZE_CASES[] = {
    {"form 1 data", DATA, 0, PCL_DATA1, 2048},
    {"form 1 audio", AUDIO, 0x7F, PCL_AUDIO3, 2048},
    {"form 2 audio of coding 0", AUDIO | FORM2, 0, PCL_AUDIO3, 2304},
    {"form 2 audio of coding 5", AUDIO | FORM2, 5, PCL_AUDIO3, 2304},
    {"form 2 audio of coding 7f", AUDIO | FORM2, 0x7F, PCL_AUDIO3, 2324},
    {"form 2 video", VIDEO | FORM2, 0x7F, PCL_VIDEO1, 2324},
    {"form 2 data", DATA | FORM2, 0, PCL_DATA1, 2324},
};

class CdfmSizeTest : public CdfmPlayTest, public ::testing::WithParamInterface<size_case> {};

TEST_P(CdfmSizeTest, StoresAndCountsTheSizeOfItsForm) {
    const size_case& c = GetParam();
    u8 channel = c.pcl == PCL_AUDIO3 ? 3 : 1;
    start({S(c.submode, channel, 0x77, c.coding), S(c.submode, channel, 0x66, c.coding)});
    u32 buf = m68k_read32(c.pcl + 10);
    m68k_write32(c.pcl + 24, 16);  // the game may start at any count
    m68k_write8(buf + 16 + 2 * c.size, 0xEE);
    ticks(2);
    EXPECT_EQ(cnt_of(c.pcl), 16 + 2 * c.size);
    EXPECT_EQ(m68k_read8(c.pcl + 2), c.submode);
    EXPECT_EQ(m68k_read8(c.pcl + 3), c.coding);
    EXPECT_EQ(m68k_read8(buf + 15), 0u);
    for (u32 i = 0; i < c.size; i++) {
        ASSERT_EQ(m68k_read8(buf + 16 + i), 0x77u) << i;
        ASSERT_EQ(m68k_read8(buf + 16 + c.size + i), 0x66u) << i;
    }
    EXPECT_EQ(m68k_read8(buf + 16 + 2 * c.size), 0xEEu);
}

INSTANTIATE_TEST_SUITE_P(Sizes, CdfmSizeTest, ::testing::ValuesIn(SIZE_CASES),
                         [](const auto& info) { return param_name(info.param.what); });

// ---- PCLs ----

TEST_F(CdfmPlayTest, APclOfFourSectorsIsFullAtTheFourthWithItsDataInOrder) {
    std::vector<mkdisc_sector> sectors;
    for (u8 k = 1; k <= 5; k++) sectors.push_back(S(DATA, 1, k, k));
    start(sectors);
    put_pcl(PCL_DATA1, {.sig = 0x53, .nxt = PCL_SPARE, .buf = 0x200000, .sz = 4});
    put_pcl(PCL_SPARE, {.buf = 0x210000, .sz = 4});
    log_level = 2;
    log_capture log;
    ticks(3);
    EXPECT_EQ(m68k_read8(PCL_DATA1), 0u);
    EXPECT_EQ(calls(), "");
    ticks(1);
    EXPECT_EQ(m68k_read8(PCL_DATA1), 1u);
    EXPECT_EQ(cnt_of(PCL_DATA1), 8192u);
    EXPECT_EQ(m68k_read32(DATA_CIL + 4), PCL_SPARE);
    EXPECT_EQ(calls(), "signal 7 83; take 004100");
    EXPECT_TRUE(log.has("PCL 004100 full (4 sectors), sig 83"));
    for (u32 k = 0; k < 4; k++) EXPECT_EQ(m68k_read8(0x200000 + k * 2048 + 2047), k + 1) << k;
    EXPECT_EQ(m68k_read8(PCL_DATA1 + 3), 4u);  // coding of the last sector stored
    ticks(1);
    EXPECT_EQ(cnt_of(PCL_SPARE), 2048u);
    EXPECT_EQ(m68k_read8(0x210000), 5u);
    EXPECT_EQ(cnt_of(PCL_DATA1), 8192u);
}

TEST_F(CdfmPlayTest, APclWithoutBufferIsFullAtItsFirstSector) {
    start({S(DATA, 1), S(DATA, 1)});
    put_pcl(PCL_DATA1, {.sig = 0x53, .nxt = 0, .buf = 0, .sz = 10, .cnt = 100});
    ticks(1);
    EXPECT_EQ(m68k_read8(PCL_DATA1), 1u);
    EXPECT_EQ(cnt_of(PCL_DATA1), 100u);
    EXPECT_EQ(m68k_read8(PCL_DATA1 + 2), DATA);
    EXPECT_EQ(m68k_read32(DATA_CIL + 4), 0u);
    EXPECT_EQ(calls(), "signal 7 83; take 004100");
    // With the entry at 0 the next sector's data is dropped without a word.
    ticks(1);
    EXPECT_EQ(calls(), "signal 7 83; take 004100");
    EXPECT_EQ(cdfm_play.playing, 1);
}

TEST_F(CdfmPlayTest, ChainsFollowNxtAndEndAtZero) {
    start({S(DATA, 1, 1), S(DATA, 1, 2), S(DATA, 1, 3)});
    put_pcl(PCL_DATA1, {.sig = 0x53, .nxt = PCL_SPARE, .buf = 0x200000, .sz = 1});
    put_pcl(PCL_SPARE, {.sig = 0x54, .nxt = 0, .buf = 0x210000, .sz = 1});
    ticks(3);
    EXPECT_EQ(calls(), "signal 7 83; take 004100; signal 7 84; take 004140");
    EXPECT_EQ(m68k_read8(0x200000), 1u);
    EXPECT_EQ(m68k_read8(0x210000), 2u);
    EXPECT_EQ(m68k_read8(0x200800), 0u);
    EXPECT_EQ(m68k_read8(0x210800), 0u);
    EXPECT_EQ(m68k_read32(DATA_CIL + 4), 0u);
    EXPECT_EQ(cdfm_play.playing, 1);
}

TEST_F(CdfmPlayTest, AFullPclOverrunEndsThePlayWithError244) {
    // A ring of one PCL that the game does not empty in time.
    start({S(DATA, 1, 1), S(DATA | EOR, 1, 2), S(DATA, 1, 3)});
    put_pcl(PCL_DATA1, {.sig = 0x53, .nxt = PCL_DATA1, .buf = 0x200000, .sz = 1});
    log_capture log;
    ticks(2);
    EXPECT_TRUE(log.has("play overrun on PCL 004100 (chan 1)"));
    EXPECT_EQ(calls(), "signal 7 83; take 004100; stopped; signal 7 64");
    EXPECT_EQ(status(), 0x8109);
    EXPECT_EQ(m68k_read16(PCB + 2), 244u);
    EXPECT_EQ(rec(), 100u);                      // the step stopped at the overrun
    EXPECT_EQ(m68k_read8(PCL_DATA1 + 2), DATA);  // the PCL is left as it was
    EXPECT_EQ(cnt_of(PCL_DATA1), 2048u);
    EXPECT_EQ(cdfm_play.playing, 0);
}

TEST_F(CdfmPlayTest, NoCilOrNoPclDropsTheDataAndThePlayGoesOn) {
    start({S(DATA, 1), S(DATA, 2), S(VIDEO, 1)});
    m68k_write32(PCB + 14, 0);  // no video CIL
    ticks(3);
    EXPECT_EQ(cnt_of(PCL_DATA1), 2048u);
    EXPECT_EQ(cnt_of(PCL_VIDEO1), 0u);
    EXPECT_EQ(calls(), "");
    EXPECT_EQ(cdfm_play.playing, 1);
}

TEST_F(CdfmPlayTest, ACopyIntoABufferAtTheEndOfMemoryGoesOnAtZero) {
    start({S(DATA, 1, 0x99)});
    put_pcl(PCL_DATA1, {.buf = 0xFFFC00, .sz = 8});
    ticks(1);
    for (u32 i = 0; i < 1024; i++) {
        ASSERT_EQ(m68k_read8(0xFFFC00 + i), 0x99u) << i;
        ASSERT_EQ(m68k_read8(i), 0x99u) << i;
    }
    EXPECT_EQ(m68k_read8(1024), 0u);
    for (size_t i = M68K_MEMORY_SIZE; i < M68K_MEMORY_ALLOC; i++) EXPECT_EQ(m68k_memory[i], 0u) << i;
}

TEST_F(CdfmPlayTest, ThePcbIsReadAnewAtEverySector) {
    start({S(DATA, 1), S(DATA, 1), S(DATA, 1), S(DATA | EOR, 1), S(DATA, 1)}, {.chan = 1u << 1});
    ticks(1);
    EXPECT_EQ(cnt_of(PCL_DATA1), 2048u);
    m68k_write32(PCB + 8, 1u << 2);  // channel 1 no longer selected
    m68k_write16(PCB, 0xFFFF);
    ticks(1);
    EXPECT_EQ(cnt_of(PCL_DATA1), 2048u);
    EXPECT_EQ(status(), 0xFFFF);
    m68k_write32(PCB + 8, 1u << 1);
    m68k_write32(PCB + 22, VIDEO_CIL);  // the data CIL moves
    ticks(1);
    EXPECT_EQ(status(), 0x108);  // the finished bit is kept, the rest replaced
    EXPECT_EQ(cnt_of(PCL_VIDEO1), 2048u);
    m68k_write32(PCB + 4, 1);
    m68k_write16(PCB + 2, 0x41);
    ticks(1);
    EXPECT_EQ(calls(), "stopped; signal 7 65");
    EXPECT_EQ(rec(), 0u);
}

// ---- the end of a play from outside ----

TEST_F(CdfmPlayTest, SsAbortStopsThePlayAndTellsOnlyTheMpegSide) {
    start({S(DATA, 1), S(DATA | TRIGGER, 1)});
    ticks(1);
    log_level = 2;
    log_capture log;
    EXPECT_EQ(cdfm_setstat(1, 0x31), 0);  // from any CD-file path
    EXPECT_EQ(log.lines(), std::vector<std::string>{"SS_Abort"});
    EXPECT_EQ(calls(), "stopped");
    EXPECT_EQ(status(), 0x08);
    EXPECT_EQ(cdfm_play.playing, 0);
    ticks(2);
    EXPECT_EQ(calls(), "stopped");
    EXPECT_EQ(cdfm_get_pos(0), 2048u);
}

TEST_F(CdfmTest, SsAbortWhileIdleAnswers0AndLogsNothing) {
    log_level = 3;
    log_capture log;
    EXPECT_EQ(cdfm_setstat(0, 0x31), 0);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(calls(), "");
}

TEST_F(CdfmPlayTest, ClosingThePlayedPathStopsThePlaySilently) {
    start({S(DATA, 1), S(DATA | EOF_, 1)});
    ticks(1);
    cdfm_close(1);  // another path: the play goes on
    EXPECT_EQ(cdfm_play.playing, 1);
    cdfm_close(0);
    EXPECT_EQ(cdfm_play.playing, 0);
    ticks(2);
    EXPECT_EQ(calls(), "");
    EXPECT_EQ(status(), 0x08);
    EXPECT_EQ(cdfm_open("rt", 1), 0);
}

// ---- SS_Play ----

TEST_F(CdfmPlayTest, SsPlayStartsAtThePositionsSectorAndTracesItsLists) {
    std::vector<mkdisc_sector> sectors;
    for (u8 k = 0; k < 4; k++) sectors.push_back(S(DATA, 1, k, k));
    start(sectors, {}, false);
    cdfm_test_pid = 9;
    put_pcl(PCL_VIDEO20, {.ctrl = 1, .sig = 3, .nxt = 0x123456, .buf = 0xAB0000, .sz = 5, .cnt = 7});
    m68k_write16(PCB, 0xFFFF);
    cdfm_set_pos(0, 2 * 2048 + 5);
    log_level = 2;
    log_capture log;
    m68k.a[0] = 0x7F000000 | PCB;  // reduced to 24 bits in use
    EXPECT_EQ(cdfm_setstat(0, 0x2D), 0);
    EXPECT_EQ(cdfm_test_started, std::vector<u32>{0x7F000000 | PCB});  // the MPEG side is told the new play
    EXPECT_EQ(status(), 0u);
    EXPECT_EQ(cdfm_play.sector, 2u);
    EXPECT_EQ(cdfm_play.end_sector, 4u);
    EXPECT_EQ(cdfm_play.pid, 9);
    EXPECT_EQ(cdfm_play.path, 0);
    // Nothing is read before the next sector step.
    EXPECT_EQ(cdfm_get_pos(0), 2u * 2048 + 5);
    std::vector<std::string> want = {
        "SS_Play rt pcb 002000 from sector 2 chan ffffffff achan 0000 rec 100",
        "  video cil 003000 chan 1 -> pcl 004000 ctrl 00 buf 100000 sz 8 cnt 0 nxt 000000 sig 0",
        "  video cil 003000 chan 20 -> pcl 004040 ctrl 01 buf ab0000 sz 5 cnt 7 nxt 123456 sig 3",
        "  audio cil 003100 chan 3 -> pcl 004080 ctrl 00 buf 120000 sz 8 cnt 0 nxt 000000 sig 0",
        "  data cil 003200 chan 1 -> pcl 004100 ctrl 00 buf 140000 sz 8 cnt 0 nxt 000000 sig 0",
    };
    EXPECT_EQ(log.lines(), want);  // the audio CIL's 16 entries only: entry 20 is not listed
    ticks(1);
    EXPECT_EQ(cdfm_get_pos(0), 3u * 2048);
    EXPECT_EQ(m68k_read8(0x140000), 2u);
    EXPECT_EQ(log.lines().size(), want.size());  // sector lines only at level 3
    log_level = 3;
    ticks(2);
    std::vector<std::string> lines = log.lines();
    ASSERT_EQ(lines.size(), want.size() + 2);
    EXPECT_EQ(lines[want.size()], "  sector 3 fn 1 ch 1 sm 08 ci 03");
    EXPECT_EQ(lines[want.size() + 1], "play finished (err 0), sig 64");
}

TEST_F(CdfmPlayTest, SsPlayWhileBusyReplacesThePlayAndListsReturnAddresses) {
    start({S(DATA, 1), S(DATA, 1)});
    ticks(1);
    // The fixture translation's window is 0x10000 .. 0x10080; the list takes
    // even 32-bit values found at every 16-bit step of the stack.
    m68k.a[7] = 0x8000;
    m68k_write32(0x8000, 0x00010010);
    m68k_write32(0x8004, 0x00010021);  // odd
    m68k_write32(0x8008, 0x00020000);  // outside
    m68k_write32(0x800C, 0x0001007E);
    m68k_write32(0x8000 + 78, 0x00010040);  // the last value looked at (i = 39)
    m68k_write32(0x8000 + 82, 0x00010044);  // beyond it (i = 41)
    put_pcb(0x2100, {.rec = 5});
    log_capture log;
    EXPECT_EQ(play(1, 0x2100), 0);
    EXPECT_EQ(log.lines(), std::vector<std::string>{
                               "SS_Play while busy (old pcb 002000 rt, new pcb 002100 other): 010010 01007e 010040"});
    EXPECT_EQ(calls(), "");  // the old play is dropped without a finish
    EXPECT_EQ(cdfm_test_started, (std::vector<u32>{PCB, 0x2100}));  // but the new one is told
    EXPECT_EQ(status(), 0x08);
    EXPECT_EQ(cdfm_play.pcb, 0x2100u);
    EXPECT_EQ(cdfm_play.path, 1);
    EXPECT_EQ(cdfm_play.sector, 0u);
    ticks(1);
    EXPECT_EQ(cdfm_get_pos(1), 2048u);
    EXPECT_EQ(cdfm_get_pos(0), 2048u);
}

// A file of nearly 4 GiB: its sector count and the position after its last
// sector need more than 32 bits on the way.
TEST_F(CdfmTest, APlayAtTheEndOfANearly4GibFileKeepsItsArithmetic) {
    mkdisc_image image;
    mkdisc_add_record(image, MKDISC_ROOT, "huge", 100, 0xFFFFFFFF, MKDISC_ATTR_FILE, 0);
    use_disc(image);
    ASSERT_EQ(cdfm_open("huge", 1), 0);
    put_pcb(PCB, {.chan = 0});
    cdfm_set_pos(0, 0xFFFFF800);
    ASSERT_EQ(play(0, PCB), 0);
    EXPECT_EQ(cdfm_play.end_sector, 0x200000u);
    EXPECT_EQ(cdfm_play.sector, 0x1FFFFFu);
    ticks(1);
    EXPECT_EQ(cdfm_play.playing, 1);
    EXPECT_EQ(cdfm_get_pos(0), 0xFFFFFFFFu);  // not 2^32 wrapped to 0
    ticks(1);
    EXPECT_EQ(cdfm_play.playing, 0);
    EXPECT_EQ(calls(), "stopped; signal 7 64");
}

}  // namespace
