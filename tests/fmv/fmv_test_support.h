// The MPEG drivers' tests: the drivers' own sources built against
// recording stand-ins for the kernel (signals, the current pid, the 68000
// heap) and against two small decoders of a made-up stream, so that the
// intake, the pumps and the chunk are tested on bytes whose meaning each
// test spells out:
//
//   video: 'H' w(BE16) h(BE16) rate  - the sequence header (rate 0 = none)
//          'P' y                     - a picture, every luma sample y and
//                                      chroma 128; complete once one more
//                                      byte follows or the buffer has ended
//   audio: 'F' rate-index v          - a frame of 1,152 pairs of v / 128
//                                      (left) and -v / 128 (right), v signed
//
// Like the real video decoder, the fake one drops the read bytes before
// each picture, so the end mark must follow the bytes it drops.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/core.h"
#include "fmv/fmv_internal.h"
#include "fmv/mpa.h"
#include "fmv/mpv.h"
#include "os9/os9_drivers.h"

// Calls to the stand-ins, in order: "signal <pid> <signal hex>".
extern std::vector<std::string> fmv_test_calls;
extern u32 fmv_test_pid;        // what os9_current_pid answers
extern u32 fmv_test_heap_next;  // what os9_mem_alloc answers next (0: no memory)

// Bytes of the made-up streams.
std::vector<u8> fake_video_header(int width, int height, int rate);
std::vector<u8> fake_pictures(int count, u8 first_luma = 16);
std::vector<u8> fake_audio_frames(int count, u8 rate_index, i8 value);

// A program-stream packet of the stream with the payload (no stuffing, the
// 0x0F marker), and a first-form pack header.
std::vector<u8> ps_packet(u8 stream, const std::vector<u8>& payload);
std::vector<u8> ps_pack_header();
std::vector<u8> ps_end_code();
std::vector<u8> operator+(std::vector<u8> a, const std::vector<u8>& b);

// A PCL at the 68000 address with its buffer: fields big-endian as the CD
// player leaves them, full.
void put_pcl(u32 at, u32 nxt, u32 buf, const std::vector<u8>& data);
void put_bytes(u32 at, const std::vector<u8>& data);
// Two rings of two PCLs each, linked by their next fields: 0x10000 and
// 0x10020 (the video's, say), 0x10040 and 0x10060 (the sound's).
void link_two_rings();

// A play control block whose channel index lists are all absent (memory
// the tests leave zeroed): the stop of its play feeds no channel through
// its lists.
constexpr u32 FMV_TEST_PCB_NO_LISTS = 0x30000;

class fmv_test : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Sets A1, A4 and D6 and issues the play request on the channel.
    void mv_play(u32 pcl, u32 status = 0);
    void ma_play(u32 pcl, u32 status = 0, u32 d6 = 0xFFFF);
    // Appends bytes straight into a playing channel's bit buffer.
    void feed(fmv_channel& ch, const std::vector<u8>& bytes);
    // Moves the clock on by n fields and runs the field work each time.
    void run_fields(int n);
};
