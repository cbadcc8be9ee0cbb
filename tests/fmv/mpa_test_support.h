// Helpers of the Layer II decoder's tests: files and outside tools, frame
// headers and whole frames made by hand, and a decoder run over a stream.
#pragma once

#include <string>
#include <vector>

#include "core/m68k.h"
#include "fmv/mpa.h"

// Runs a shell command, its messages into the log text; true on status 0.
bool mpa_test_run(const std::string& command, std::string* log);

// A frame header's fields, as the bits of the stream carry them.
struct mpa_test_header {
    u32 bitrate_code = 11;    // 224 kbit/s
    u32 samplerate_code = 0;  // 44.1 kHz
    u32 mode = 0;
    u32 mode_extension = 0;
    u32 padding = 0;
    u32 crc = 0;           // 1: protection_bit 0 and a CRC word follows
    u32 layer_bits = 2;    // 2: Layer II
    u32 version_bits = 3;  // 3: MPEG-1
};
// The 4 header bytes (and 2 CRC bytes) of a frame.
std::vector<u8> mpa_test_header_bytes(const mpa_test_header& h);
// A whole frame: the header and data bytes of the length it announces,
// every allocation code 0 (silence) unless `data` gives the first bytes
// after the header.
std::vector<u8> mpa_test_frame(const mpa_test_header& h, const std::vector<u8>& data = {});

// Bits written most significant first, for frame data made by hand.
struct mpa_test_bits {
    std::vector<u8> bytes;
    size_t bit = 0;
    void put(u32 value, int count);
};

// Every frame the decoder hands out for a stream fed in pieces of `piece`
// bytes (0: all at once), its samples one after the other.
std::vector<float> mpa_test_decode(const std::vector<u8>& stream, size_t piece = 0, int* frames = nullptr);

