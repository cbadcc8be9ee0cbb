// The machine of the audio driver's and mixer's tests: the kernel booted
// (process 1 takes the end signals), the audio side reset with an empty
// CD-audio ring, and helpers that make the status calls as the game does and
// build sound maps of hand-made groups.
#pragma once

#include <vector>

#include "cdaudio/cdaudio.h"
#include "tests/os9/os9_test_support.h"

// A 4-bit sound group of filter f and range r in every unit whose sample t
// of unit u is nibble(u, t) (-8 .. 7).
struct audio_group {
    u8 bytes[128] = {};
};
audio_group group_4bit(int filter, int range, int (*nibble)(int unit, int t));

class AudioTest : public os9_test {
protected:
    void SetUp() override;
    void TearDown() override;

    // I$SetStt / I$GetStt code with function fn and D3, D4, A0.
    int setstat(u16 code, u16 fn, u32 d3 = 0, u32 d4 = 0, u32 a0 = 0);
    int getstat(u16 code, u16 fn, u32 d3 = 0, u32 a0 = 0);
    // SM_Creat of a map holding the groups; answers its id (0 on failure).
    i32 create_map(u8 coding, const std::vector<audio_group>& groups);
    // A status block at address with its signal word.
    u32 status_block(u32 address, u16 signal);
    // The clock at which the output frame index first reaches frame.
    static i64 clock_of_frame(i64 frame) { return (frame * 4000000 + 44099) / 44100; }
    void set_frame(i64 frame) { m68k.insn_count = clock_of_frame(frame); }
    // The signals queued for process 1, oldest first; clears them.
    std::vector<u32> take_signals();
    // The mix buffer's frames as a list; empties it.
    std::vector<stereo_frame> take_mix();
};
