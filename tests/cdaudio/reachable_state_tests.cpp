// States of the CD file manager and the audio driver that a game reaches
// with ordinary, if unusual, calls: CD-file paths shared through I$Dup with
// one of them closed, plays that are aborted, closed or started from the
// largest position, play control lists that name themselves, sound maps of
// 0 and 65,535 groups, a header whose group count the game has changed,
// and the attenuation's extremes. Each case is made through the kernel's
// I$ calls and the drivers' status calls on the booted kernel; its "CDFM"
// and "AUD " chunks must load without error and save again to the same
// bytes, since run-ahead and the state test restore every state the machine
// holds.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "os9/os9_drivers.h"
#include "state/state.h"
#include "tests/cdaudio/audio_test_support.h"
#include "tests/core/param_name.h"
#include "tests/state/chunk_bytes.h"

namespace {

constexpr u32 NAME = 0x2000;
constexpr u32 PCB = 0x5000, CIL = 0x5100, PCL = 0x5200, BUFFER = 0x6000, STATUS = 0x5400;
constexpr u32 FILE_SECTORS = 24;
constexpr u16 SS_PLAY = 0x2D, SS_ABORT = 0x31;

void sync_machine(state_stream* s) {
    cdfm_sync_state(s);
    audio_sync_state(s);
}

class CdReachableTest : public AudioTest {
public:
    using AudioTest::create_map;
    using AudioTest::setstat;
    using AudioTest::status_block;
    void SetUp() override {
        AudioTest::SetUp();
        std::vector<u8> a(FILE_SECTORS * 2048);
        for (size_t i = 0; i < a.size(); i++) a[i] = (u8)"0123456789abcdef"[i % 16];
        open_disc({{"reach_a.dat", a}, {"reach_b.dat", std::vector<u8>(100, 'B')}});
        cdfm_init();
    }
    void TearDown() override {
        cdfm_init();
        AudioTest::TearDown();
    }

    // The I$ calls as the game makes them; a failed call fails the test.
    int open(const char* name) {
        m68k.a[0] = put_text(NAME, name);
        m68k.d[0] = 1;
        return path_call(0x84, 0);
    }
    int dup(int path) { return path_call(0x82, path); }
    void close(int path) { path_call(0x8F, path); }
    void seek(int path, u32 position) {
        m68k.d[1] = position;
        path_call(0x88, path);
    }
    int status_call(u32 code, int path, u16 status, u32 a0 = 0) {
        m68k.d[1] = status;
        m68k.a[0] = a0;
        return path_call(code, path);
    }
    // SS_Play on the path: channel 0 into the data list at PCL, which names
    // next as the list after it and holds sectors sectors.
    void play(int path, u32 next = PCL, u32 sectors = 100) {
        memset(m68k_memory + PCB, 0, 0x300);
        m68k_write16(PCB + 2, 0x60);  // sig
        m68k_write32(PCB + 4, 100);  // rec
        m68k_write32(PCB + 8, 1);  // chan: channel 0
        m68k_write32(PCB + 22, CIL);  // data CIL
        m68k_write32(CIL, PCL);
        m68k_write16(PCL + 4, 0x61);  // sig
        m68k_write32(PCL + 6, next);  // nxt
        m68k_write32(PCL + 10, BUFFER);  // buf
        m68k_write32(PCL + 14, sectors);  // sz
        status_call(0x8E, path, SS_PLAY, PCB);
    }
    static void ticks(int n) {
        for (int i = 0; i < n; i++) cdfm_sector_tick();
    }
    // The bytes the first read of the path gives.
    std::string read(int path, u32 count) {
        m68k.d[1] = count;
        m68k.a[0] = BUFFER;
        path_call(0x89, path);
        return std::string((const char*)m68k_memory + BUFFER, m68k.d[1]);
    }

private:
    int path_call(u32 code, int path) {
        if (code != 0x84) m68k.d[0] = (u32)path;
        call(code);
        EXPECT_FALSE(failed()) << "call " << std::hex << code << " on path " << std::dec << path << ": error "
                               << error();
        return (int)m68k.d[0];
    }
};

struct reachable_case {
    const char* what;
    void (*make)(CdReachableTest& t);
};

const reachable_case cases[] = {
    {"copy closed, a new open, play on the original",
     [](CdReachableTest& t) {
         int a = t.open("reach_a.dat");
         t.close(t.dup(a));
         int b = t.open("reach_b.dat");  // must not take the entry a still names
         EXPECT_EQ(t.read(a, 4), "0123");
         t.close(b);
         t.play(a);
         t.ticks(3);
         EXPECT_EQ(cdfm_play.playing, 1);
     }},
    {"original closed, play on the copy",
     [](CdReachableTest& t) {
         int a = t.open("reach_a.dat");
         int b = t.dup(a);
         t.close(a);
         t.play(b);
         t.ticks(3);
         EXPECT_EQ(cdfm_play.playing, 1);
     }},
    {"copy closed during the play",
     [](CdReachableTest& t) {
         int a = t.open("reach_a.dat");
         int b = t.dup(a);
         t.play(a);
         t.ticks(2);
         t.close(b);
         t.ticks(2);
         EXPECT_EQ(cdfm_play.playing, 1);
     }},
    {"last path closed during the play, opened again",
     [](CdReachableTest& t) {
         int a = t.open("reach_a.dat");
         t.play(a);
         t.ticks(2);
         t.close(a);
         EXPECT_EQ(cdfm_play.playing, 0);
         t.open("reach_a.dat");
     }},
    {"play aborted, both paths open",
     [](CdReachableTest& t) {
         int a = t.open("reach_a.dat");
         t.dup(a);
         t.play(a);
         t.ticks(2);
         t.status_call(0x8E, a, SS_ABORT);
         EXPECT_EQ(cdfm_play.playing, 0);
     }},
    {"play from the largest position",
     [](CdReachableTest& t) {
         int a = t.open("reach_a.dat");
         t.seek(a, 0xFFFFFFFF);
         t.play(a);
         EXPECT_EQ(cdfm_play.sector, 0x1FFFFFu);
     }},
    {"list that names itself, full",
     [](CdReachableTest& t) {
         t.play(t.open("reach_a.dat"), PCL, 1);
         t.ticks(1);
         EXPECT_EQ(m68k_read32(CIL), PCL);
         EXPECT_EQ(cdfm_play.playing, 1);
     }},
    {"list that names itself, overrun",
     [](CdReachableTest& t) {
         t.play(t.open("reach_a.dat"), PCL, 1);
         t.ticks(2);
         EXPECT_EQ(cdfm_play.playing, 0);
     }},
    {"played to the end of the file",
     [](CdReachableTest& t) {
         t.play(t.open("reach_a.dat"));
         t.ticks((int)FILE_SECTORS + 1);
         EXPECT_EQ(cdfm_play.playing, 0);
     }},
    {"map of 65,535 groups playing",
     [](CdReachableTest& t) {
         i32 id = t.create_map(0x04, {});  // 4-bit mono at 18,900 Hz
         ASSERT_NE(id, 0);
         ASSERT_EQ(t.setstat(0x3B, 0, 0x04, 0xFFFF), 0);
         const i32 big = (i32)m68k.d[0];
         ASSERT_EQ(t.setstat(0x3B, 1, (u32)big, 0, t.status_block(STATUS, 0x62)), 0);
         EXPECT_EQ(cur_voice.count, 34252960);
         ASSERT_EQ(t.setstat(0x3B, 1, (u32)id), 0);  // queued behind it
     }},
    {"map of 0 groups playing and queued",
     [](CdReachableTest& t) {
         i32 id = t.create_map(0x01, {});
         ASSERT_NE(id, 0);
         ASSERT_EQ(t.setstat(0x3B, 1, (u32)id), 0);
         ASSERT_EQ(t.setstat(0x3B, 1, (u32)id), 0);
         EXPECT_EQ(next_voice.active, 1);
     }},
    {"header's group count and coding changed by the game",
     [](CdReachableTest& t) {
         i32 id = t.create_map(0x05, {audio_group{}});
         ASSERT_NE(id, 0);
         const u32 header = sound_map_table[id].header;
         m68k_write16(header + 26, 300);  // the map holds 1
         m68k_write8(header + 30, 0xC4);  // 4-bit mono at 18,900 Hz, bits 6-7 set
         ASSERT_EQ(t.setstat(0x3B, 1, (u32)id), 0);
         EXPECT_EQ(cur_voice.count, 300 * 224 * 7 / 3);
     }},
    {"sound stopped, its decoded frames kept",
     [](CdReachableTest& t) {
         i32 id = t.create_map(0x00, {audio_group{}, audio_group{}});
         ASSERT_EQ(t.setstat(0x3B, 1, (u32)id), 0);
         ASSERT_EQ(t.setstat(0x3B, 2, 0), 0);
         EXPECT_EQ(cur_voice.active, 0);
         EXPECT_GT(cur_voice.count, 0);
     }},
    {"attenuation all muted", [](CdReachableTest& t) { ASSERT_EQ(t.setstat(0x3D, 0, 0xFFFFFFFF), 0); }},
    {"attenuation all open, crossed", [](CdReachableTest& t) { ASSERT_EQ(t.setstat(0x3D, 0, 0x00000000), 0); }},
};

class CdReachableState : public CdReachableTest, public ::testing::WithParamInterface<reachable_case> {};

TEST_P(CdReachableState, LoadsAndSavesToTheSameBytes) {
    GetParam().make(*this);
    ASSERT_FALSE(HasFatalFailure());
    const cdfm_play_state play = cdfm_play;
    const std::vector<u8> saved = chunk_save(sync_machine);
    ASSERT_EQ(chunk_load(saved, sync_machine), 0) << log_text();
    EXPECT_EQ(memcmp(&cdfm_play, &play, sizeof play), 0);
    EXPECT_TRUE(chunk_save(sync_machine) == saved);
}
INSTANTIATE_TEST_SUITE_P(CdStates, CdReachableState, ::testing::ValuesIn(cases),
                         [](const auto& info) { return param_name(info.param.what); });

// The paths I$Dup made share one CD file manager entry, which stays open
// while either names it: a later open gets another entry, and the path left
// reads on from the shared position.
TEST_F(CdReachableTest, SharedEntryClosesWithTheLastPath) {
    int a = open("reach_a.dat");
    int b = dup(a);
    const u32 entry = os9_paths[a].handle;
    EXPECT_EQ(read(a, 4), "0123");
    close(a);
    EXPECT_EQ(cdfm_paths[entry].in_use, 1);
    int c = open("reach_b.dat");
    EXPECT_NE(os9_paths[c].handle, entry);
    EXPECT_EQ(read(b, 4), "4567");
    close(b);
    EXPECT_EQ(cdfm_paths[entry].in_use, 0);
    close(c);
}

// A free entry comes only from a state an older build saved with a path
// still naming it; SS_Play refuses it rather than start a play that no
// state could hold.
TEST_F(CdReachableTest, PlayOnAFreeEntryIsRefused) {
    int a = open("reach_a.dat");
    cdfm_paths[os9_paths[a].handle].in_use = 0;
    m68k.d[0] = (u32)a;
    m68k.d[1] = SS_PLAY;
    m68k.a[0] = PCB;
    call(0x8E);
    EXPECT_TRUE(failed());
    EXPECT_EQ(error(), E_BPNUM);
    EXPECT_EQ(cdfm_play.playing, 0);
}

}  // namespace
