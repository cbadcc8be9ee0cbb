// Shared by the ADPCM tests: hand-built sound groups, test signals, raw
// audio sectors from the test encoder, the decoder run over whole sectors,
// and a model of the sector player's resampler written straight from its
// rules (one frame at a time, the previous sector's pair taken by a test).
#pragma once

#include <cstdint>
#include <vector>

#include "cdaudio/cdaudio.h"
#include "tools/mkdisc/mkdisc_adpcm.h"

constexpr int RAW_SECTOR_SIZE = 2352;

// A sound group filled field by field.
struct test_group {
    u8 bytes[128] = {};
    void param(int unit, int filter, int range) { bytes[4 + unit] = (u8)(filter << 4 | range); }
    void nibble(int unit, int t, int value);  // 4-bit sample (-8 .. 7)
    void byte(int unit, int t, int value) { bytes[16 + 4 * t + unit] = (u8)value; }  // 8-bit
};

// Test signals of n samples.
std::vector<i16> tone_signal(int n, double hz, double rate, double amplitude);
std::vector<i16> noise_signal(int n, u32 seed);  // full scale
std::vector<i16> sweep_signal(int n, double from_hz, double to_hz, double rate, double amplitude);

// Raw 2,352-byte sectors (addresses from 0, file number 1) of the sectors.
std::vector<u8> raw_sectors(const std::vector<mkdisc_sector>& sectors);

// One raw audio sector of the coding holding the 18 groups given (the rest
// silent groups of filter 0).
std::vector<u8> raw_sector_of(u8 coding, const std::vector<test_group>& groups);

// Decodes every sector's 18 groups with one history from zero.
struct decoded_audio {
    std::vector<i16> left, right;
    std::vector<int> per_sector;  // samples per channel of each sector
};
decoded_audio decode_sectors(const std::vector<u8>& raw);

// The resampler's rules, frame by frame, into an unbounded output.
struct resampler_model {
    std::vector<stereo_frame> out;
    double phase = 0.0;
    i16 last_left = 0, last_right = 0;
    void play(const i16* left, const i16* right, int n, double rate);
};
double rate_of(u8 coding);

// Points the player at ring (size frames) and clears its state.
void xa_test_reset(stereo_frame* ring, i32 size);
// The frames the player wrote since the read position (read advanced to
// them, so the ring is drained).
std::vector<stereo_frame> xa_test_take();
