#include "tests/fmv/fmv_test_support.h"

#include <cstdlib>
#include <cstring>

#include "os9/os9.h"
#include "os9/os9_drivers.h"
#include "state/state.h"
#include "tests/machine_memory.h"

std::vector<std::string> fmv_test_calls;
u32 fmv_test_pid = 5;
u32 fmv_test_heap_next = 0x150000;

// ---- kernel stand-ins ----
void os9_queue_signal(u32 pid, u32 signal) {
    char text[48];
    // The pid is logged in decimal and the signal in hex: pid 5 with signal 0x1A logs "signal 5
    // 1a".
    snprintf(text, sizeof text, "signal %u %x", pid, signal);
    fmv_test_calls.push_back(text);
}
u32 os9_current_pid() { return fmv_test_pid; }
u32 os9_mem_alloc(u32 size, u32* granted) {
    const u32 at = fmv_test_heap_next;
    // A heap pointer of 0 refuses every request, so a test can set fmv_test_heap_next to 0 to make
    // allocation fail.
    if (!at) return 0;
    memset(m68k_memory + at, 0, size);
    // The pointer moves on by the size rounded up to 16 bytes: a request of 20 bytes moves it by
    // 32.
    fmv_test_heap_next += (size + 15) & ~15u;
    if (granted) *granted = size;
    return at;
}

// ---- stream bytes ----
std::vector<u8> operator+(std::vector<u8> a, const std::vector<u8>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<u8> fake_video_header(int width, int height, int rate) {
    // Width and height go out big-endian: 352 gives the bytes 0x01 and 0x60.
    return {'H', (u8)(width >> 8), (u8)width, (u8)(height >> 8), (u8)height, (u8)rate};
}

std::vector<u8> fake_pictures(int count, u8 first_luma) {
    std::vector<u8> out;
    for (int i = 0; i < count; i++) {
        out.push_back('P');
        // Each picture's luma is one more than the last and wraps at 256.
        out.push_back((u8)(first_luma + i));
    }
    return out;
}

std::vector<u8> fake_audio_frames(int count, u8 rate_index, i8 value) {
    std::vector<u8> out;
    for (int i = 0; i < count; i++) {
        out.push_back('F');
        out.push_back(rate_index);
        out.push_back((u8)value);
    }
    return out;
}

std::vector<u8> ps_packet(u8 stream, const std::vector<u8>& payload) {
    // The length counts the 0x0F marker byte as well as the payload, and is written big-endian
    // after the stream byte.
    const size_t n = payload.size() + 1;
    std::vector<u8> out = {0, 0, 1, stream, (u8)(n >> 8), (u8)n, 0x0F};
    return out + payload;
}

std::vector<u8> ps_pack_header() { return {0, 0, 1, 0xBA, 0x21, 0, 1, 0, 1, 0x80, 0, 1}; }
std::vector<u8> ps_end_code() { return {0, 0, 1, 0xB9}; }

void put_bytes(u32 at, const std::vector<u8>& data) {
    for (size_t i = 0; i < data.size(); i++) m68k_write8((u32)(at + i), data[i]);
}

void link_two_rings() {
    // XOR with 0x20 pairs 0x10000 with 0x10020 and 0x10040 with 0x10060, so each ring's two PCLs
    // point at each other.
    for (u32 pcl : {0x10000u, 0x10020u, 0x10040u, 0x10060u}) m68k_write32(pcl + 6, pcl ^ 0x20);
}

void put_pcl(u32 at, u32 nxt, u32 buf, const std::vector<u8>& data) {
    m68k_write8(at + 0, 0x01);
    m68k_write32(at + 6, nxt);
    m68k_write32(at + 10, buf);
    m68k_write32(at + 14, 1);
    m68k_write32(at + 24, (u32)data.size());
    put_bytes(buf, data);
}

// ---- the fixture ----
void fmv_test::SetUp() {
    test_machine_memory();
    m68k = m68k_state{};
    log_level = 1;
    fmv_test_calls.clear();
    fmv_test_pid = 5;
    fmv_test_heap_next = 0x150000;
    fmv_reset();
}

void fmv_test::TearDown() {
    fmv_reset();
    log_level = 1;
}

void fmv_test::mv_play(u32 pcl, u32 status) {
    m68k.a[1] = pcl;
    m68k.a[4] = status;
    ASSERT_EQ(fmv_setstat(0, 0x10E), 0);
}

void fmv_test::ma_play(u32 pcl, u32 status, u32 d6) {
    m68k.a[1] = pcl;
    m68k.a[4] = status;
    m68k.d[6] = d6;
    ASSERT_EQ(fmv_setstat(1, 0x124), 0);
}

void fmv_test::feed(fmv_channel& ch, const std::vector<u8>& bytes) {
    ASSERT_NE(ch.bits, nullptr);
    bitbuf_write(ch.bits, bytes.data(), bytes.size());
}

void fmv_test::run_fields(int n) {
    for (int i = 0; i < n; i++) {
        // Each field moves the instruction count on by 66,666, so run_fields(3) adds 199,998.
        m68k.insn_count += 66666;
        fmv_tick();
    }
}
