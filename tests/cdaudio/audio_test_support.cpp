/*
 * Holds the helpers shared by the audio tests. SetUp resets the audio side and empties the
 * CD-audio ring and decoder history; setstat and getstat load D2–D4 and A0 before calling the
 * driver. create_map creates a map through status call 0x3B, then fills the group area the driver
 * returns in A0. take_signals and take_mix hand back and clear what a test produced.
 */
#include "tests/cdaudio/audio_test_support.h"

#include <cstring>

#include "cdaudio/sound_out.h"
#include "os9/os9_drivers.h"

audio_group group_4bit(int filter, int range, int (*nibble)(int unit, int t)) {
    audio_group g;
    for (int u = 0; u < 8; u++) g.bytes[4 + u] = (u8)(filter << 4 | range);
    for (int t = 0; t < 28; t++)
        for (int u = 0; u < 8; u++) {
            const u8 v = (u8)(nibble(u, t) & 15);
            u8& b = g.bytes[16 + 4 * t + u / 2];
            // Sample t of unit u lands in byte 16 + 4t + u/2, odd units in the high nibble: unit
            // 3, sample 2 is the high nibble of byte 25.
            b = (u8)(u & 1 ? (b & 0x0F) | v << 4 : (b & 0xF0) | v);
        }
    return g;
}

void AudioTest::SetUp() {
    os9_test::SetUp();
    audio_reset();
    audio_ring_ensure();
    // Zeroing both indexes after ensuring the ring leaves it empty.
    xa_ring_read = xa_ring_write = 0;
    xa_phase = 0;
    memset(xa_history, 0, sizeof xa_history);
    sound_out_use_device(nullptr);
}

void AudioTest::TearDown() {
    audio_reset();
    os9_test::TearDown();
}

int AudioTest::setstat(u16 code, u16 fn, u32 d3, u32 d4, u32 a0) {
    m68k.d[2] = fn;
    m68k.d[3] = d3;
    m68k.d[4] = d4;
    m68k.a[0] = a0;
    return audio_setstat(code);
}

int AudioTest::getstat(u16 code, u16 fn, u32 d3, u32 a0) {
    m68k.d[2] = fn;
    m68k.d[3] = d3;
    m68k.a[0] = a0;
    return audio_getstat(code);
}

i32 AudioTest::create_map(u8 coding, const std::vector<audio_group>& groups) {
    if (setstat(0x3B, 0, coding, (u32)groups.size()) != 0) return 0;
    const u32 data = m68k.a[0];
    // Each group takes 128 bytes, so group g starts at A0 + 128g.
    for (size_t g = 0; g < groups.size(); g++) memcpy(m68k_memory + data + 128 * g, groups[g].bytes, 128);
    return (i32)m68k.d[0];
}

u32 AudioTest::status_block(u32 address, u16 signal) {
    m68k_write16(address, 0xFFFE);
    m68k_write16(address + 2, signal);
    return address;
}

std::vector<u32> AudioTest::take_signals() {
    os9_process* p = os9_find_process(1);
    std::vector<u32> out;
    if (!p) return out;
    out.assign(p->sig_queue, p->sig_queue + p->sig_count);
    // Clearing the count keeps later calls from seeing the same signals again.
    p->sig_count = 0;
    return out;
}

std::vector<stereo_frame> AudioTest::take_mix() {
    std::vector<stereo_frame> out(mix_buffer, mix_buffer + mix_count);
    mix_count = 0;
    return out;
}
