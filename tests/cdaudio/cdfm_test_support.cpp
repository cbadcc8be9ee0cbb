#include "tests/cdaudio/cdfm_test_support.h"

#include <cstdlib>
#include <cstring>

#include "fmv/fmv.h"
#include "os9/os9.h"
#include "tests/machine_memory.h"

std::vector<std::string> cdfm_test_calls;
std::vector<u32> cdfm_test_started;
// Pid 7 is why the expected strings read "signal 7 ...".
u32 cdfm_test_pid = 7;
int cdfm_test_audio_result = 0;

namespace {
std::string hex(u32 v, int width) {
    char text[16];
    // A width of 0 prints only the digits needed, so code 0x2D shows as "2d".
    snprintf(text, sizeof text, "%0*x", width, v);
    return text;
}
}  // namespace

// ---- stand-ins ----
void os9_queue_signal(u32 pid, u32 signal) {
    cdfm_test_calls.push_back("signal " + std::to_string(pid) + " " + std::to_string(signal));
}
u32 os9_current_pid() { return cdfm_test_pid; }
void xa_play_sector(const u8* sector) {
    // Records the subheader's channel byte and the first data byte, which rt_sector sets to its
    // fill value.
    cdfm_test_calls.push_back("xa " + std::to_string(sector[17]) + " " + std::to_string(sector[24]));
}
int audio_getstat(u16 code) {
    cdfm_test_calls.push_back("audio_getstat " + hex(code, 0));
    return cdfm_test_audio_result;
}
int audio_setstat(u16 code) {
    cdfm_test_calls.push_back("audio_setstat " + hex(code, 0));
    return cdfm_test_audio_result;
}
void fmv_take_pcl(u32 pcl) { cdfm_test_calls.push_back("take " + hex(pcl, 6)); }
// The MPEG side is told the stopped play's own block; any other shows.
void fmv_cd_play_stopped(u32 pcb) {
    // Tells the stop of the current play apart from a stop naming another block.
    cdfm_test_calls.push_back(pcb == cdfm_play.pcb ? "stopped" : "stopped with pcb " + hex(pcb, 6));
}
void fmv_cd_play_started(u32 pcb) { cdfm_test_started.push_back(pcb); }

mkdisc_sector rt_sector(u8 submode, u8 channel, u8 fill, u8 coding, int fnum) {
    mkdisc_sector s;
    s.submode = submode;
    s.channel = channel;
    s.coding = coding;
    s.data.assign((submode & MKDISC_SM_FORM2) ? MKDISC_FORM2_SIZE : MKDISC_FORM1_SIZE, fill);
    s.fnum = fnum;
    return s;
}

void CdfmTest::SetUp() {
    test_machine_memory();
    m68k = m68k_state{};
    log_level = 1;
    cdfm_test_calls.clear();
    cdfm_test_started.clear();
    cdfm_test_pid = 7;
    cdfm_test_audio_result = 0;
    cdfm_init();
}

void CdfmTest::TearDown() {
    disc_close_image();
    log_level = 1;
}

void CdfmTest::use_disc(mkdisc_image& image) { use_disc_bytes(mkdisc_build(image)); }

void CdfmTest::use_disc_bytes(const std::vector<u8>& bytes) {
    std::string path = folder.at("disc.bin");
    write_bytes(path, bytes);
    disc_close_image();
    ASSERT_EQ(disc_open_image(path.c_str()), 0);
    // Restarts the manager on the new image with no path open.
    cdfm_init();
}

void CdfmTest::put_pcb(u32 at, const pcb_record& pcb) {
    // Status starts as 0xFFFF so a test can see SS_Play clear it to 0.
    m68k_write16(at + 0, 0xFFFF);  // SS_Play clears it
    m68k_write16(at + 2, pcb.sig);
    m68k_write32(at + 4, pcb.rec);
    m68k_write32(at + 8, pcb.chan);
    m68k_write16(at + 12, pcb.achan);
    m68k_write32(at + 14, pcb.video);
    m68k_write32(at + 18, pcb.audio);
    m68k_write32(at + 22, pcb.data);
}

void CdfmTest::put_pcl(u32 at, const pcl_record& pcl) {
    m68k_write8(at + 0, pcl.ctrl);
    m68k_write16(at + 4, pcl.sig);
    m68k_write32(at + 6, pcl.nxt);
    m68k_write32(at + 10, pcl.buf);
    m68k_write32(at + 14, pcl.sz);
    m68k_write32(at + 24, pcl.cnt);
}

int CdfmTest::play(int path, u32 pcb) {
    m68k.a[0] = pcb;
    return cdfm_setstat(path, 0x2D);
}

std::string CdfmTest::calls() {
    std::string out;
    for (const std::string& c : cdfm_test_calls) out += (out.empty() ? "" : "; ") + c;
    return out;
}
