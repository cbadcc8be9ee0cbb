// The CD file manager's tests: a disc built per test with the image
// builder, 68000 memory with the game's play records (PCB, CIL, PCL)
// written into it, and recording stand-ins for what the CD file manager
// calls outside itself (signals, the ADPCM player, the audio driver's
// status codes, the MPEG side), which note every call in order.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cdaudio/cdaudio.h"
#include "core/core.h"
#include "disc/disc.h"
#include "os9/os9_drivers.h"
#include "tests/disc/disc_fixture.h"
#include "tests/log_capture.h"

// Calls to the stand-ins, in order: "signal <pid> <signal>", "xa <channel>
// <first data byte>", "take <pcl>", "stopped", "audio_getstat <code>",
// "audio_setstat <code>".
extern std::vector<std::string> cdfm_test_calls;
// The PCB address of every play that SS_Play told the MPEG side of, in
// order.
extern std::vector<u32> cdfm_test_started;
extern u32 cdfm_test_pid;        // what os9_current_pid answers
extern int cdfm_test_audio_result;  // what audio_getstat and audio_setstat answer

// A sector of a real-time file: kind bits, channel, coding, and user data
// whose every byte is fill.
mkdisc_sector rt_sector(u8 submode, u8 channel, u8 fill, u8 coding = 0, int fnum = -1);

struct pcl_record {
    u8 ctrl = 0;
    u16 sig = 0;
    u32 nxt = 0;
    u32 buf = 0;
    u32 sz = 0;
    u32 cnt = 0;
};
struct pcb_record {
    u16 sig = 0x40;
    u32 rec = 100;
    u32 chan = 0xFFFFFFFF;
    u16 achan = 0;
    u32 video = 0, audio = 0, data = 0;
};

class CdfmTest : public ::testing::Test {
protected:
    scratch_folder folder;
    void SetUp() override;
    void TearDown() override;
    // Writes the image, opens it as the disc and clears the CD file manager.
    void use_disc(mkdisc_image& image);
    void use_disc_bytes(const std::vector<u8>& bytes);

    static void put_pcb(u32 at, const pcb_record& pcb);
    static void put_pcl(u32 at, const pcl_record& pcl);
    static void put_cil(u32 cil, u32 channel, u32 pcl) { m68k_write32(cil + 4 * channel, pcl); }
    // SS_Play on path with the PCB at pcb.
    static int play(int path, u32 pcb);
    static void ticks(int n) {
        for (int i = 0; i < n; i++) cdfm_sector_tick();
    }
    static std::string calls();  // cdfm_test_calls joined with "; "
};
