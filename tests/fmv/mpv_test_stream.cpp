// The test stream writer.
#include "tests/fmv/mpv_test_stream.h"

#include <cstdlib>

// Writes the low `count` bits of value, most significant first. A zero byte is appended whenever
// bit_count is 0, and each 1 bit is ORed in at 0x80 >> bit_count, so bit_count cycles 0 to 7 and
// always marks the next free bit of bytes.back(). Example: bits(5, 3) on an empty stream gives the
// byte 0xA0 with bit_count 3.
void mpv_test_stream::bits(u32 value, int count) {
    for (int i = count - 1; i >= 0; i--) {
        if (bit_count == 0) bytes.push_back(0);
        if ((value >> i) & 1) bytes.back() |= (u8)(0x80 >> bit_count);
        bit_count = (bit_count + 1) & 7;
    }
}

// Each '0' or '1' character becomes one bit, so spaces or other separators in a pattern can be
// used freely.
void mpv_test_stream::bits(const char* pattern) {
    for (const char* p = pattern; *p; p++)
        if (*p == '0' || *p == '1') bits((u32)(*p - '0'), 1);
}

// Pads only a partly written byte, e.g. bit_count 3 adds 5 zero bits; afterwards bit_count is 0
// and the next bit opens a new byte.
void mpv_test_stream::align() {
    if (bit_count) bits(0, 8 - (int)bit_count);
}

// Aligning first puts the 24-bit 0x000001 prefix on a byte boundary, as MPEG-1 start codes
// require.
void mpv_test_stream::start_code(u8 code) {
    align();
    bits(0x000001, 24);
    bits(code, 8);
}

// Width and height keep only their low 12 bits. Each quantiser matrix flag bit is followed by its
// 64 bytes only when that pointer is non-null.
void mpv_test_stream::sequence_header(int width, int height, int rate_code, const u8* intra, const u8* non_intra) {
    start_code(0xB3);
    bits((u32)width, 12);
    bits((u32)height, 12);
    bits(1, 4);  // square pels
    bits((u32)rate_code, 4);
    bits(0x3FFFF, 18);  // bit rate
    bits(1, 1);         // marker
    bits(20, 10);       // VBV buffer size
    bits(0, 1);         // constrained parameters
    bits(intra ? 1 : 0, 1);
    if (intra)
        for (int i = 0; i < 64; i++) bits(intra[i], 8);
    bits(non_intra ? 1 : 0, 1);
    if (non_intra)
        for (int i = 0; i < 64; i++) bits(non_intra[i], 8);
}

void mpv_test_stream::user_data(int n) {
    start_code(0xB2);
    for (int i = 0; i < n; i++) bits(0x55, 8);
}

void mpv_test_stream::group_of_pictures() {
    start_code(0xB8);
    bits(0, 25);  // time code
    bits(1, 1);   // closed
    bits(0, 1);   // broken link
}

// The forward f_code, after a zero full-pel bit, is written only for P (2) and B (3) pictures, and
// the backward one only for B. For any other type both f_code arguments are ignored.
void mpv_test_stream::picture_header(int temporal_reference, int type, int forward_f_code, int backward_f_code) {
    start_code(0x00);
    bits((u32)temporal_reference, 10);
    bits((u32)type, 3);
    bits(0xFFFF, 16);  // VBV delay
    if (type == 2 || type == 3) {
        bits(0, 1);
        bits((u32)forward_f_code, 3);
    }
    if (type == 3) {
        bits(0, 1);
        bits((u32)backward_f_code, 3);
    }
    bits(0, 1);  // no extra information
}

namespace {

const char* const LUMA_DC_SIZES[9] = {"100", "00", "01", "101", "110", "1110", "11110", "111110", "1111110"};

// Bits needed for the magnitude, e.g. -5 gives 3 and 0 gives 0.
int dc_size(int diff) {
    int magnitude = abs(diff), size = 0;
    while (magnitude) size++, magnitude >>= 1;
    return size;
}

}  // namespace

void mpv_test_stream::intra_slice(int row, int columns, int type, int luma, const std::vector<int>& skip) {
    // Slice start codes count from 1, so row 0 uses code 1.
    start_code((u8)(row + 1));
    bits(8, 5);  // quantizer scale
    bits(0, 1);  // no extra information
    int last_coded = -1;
    bool predictor_reset = true;  // at the slice start and after skipped macroblocks
    for (int column = 0; column < columns; column++) {
        bool skipped = false;
        for (int s : skip) skipped |= s == column;
        if (skipped) {
            predictor_reset = true;
            continue;
        }
        // One skipped column gives an increment of 2 ("011") and two give 3 ("010"); only runs of
        // at most two skipped columns have a code in INCREMENTS.
        int increment = column - last_coded;
        static const char* const INCREMENTS[4] = {"", "1", "011", "010"};
        bits(INCREMENTS[increment]);
        last_coded = column;
        bits(type == 1 ? "1" : "00011");  // intra
        for (int block = 0; block < 6; block++) {
            // The predictor starts at 128; the first luma block after a
            // reset moves it to `luma`, the rest keep it.
            int diff = block == 0 && predictor_reset ? luma - 128 : 0;
            if (block < 4) {
                int size = dc_size(diff);
                bits(LUMA_DC_SIZES[size]);
                // A negative difference is sent as diff + 2^size - 1: luma 120 gives diff -8, size
                // 4 ("110"), then the 4 bits of 7.
                if (size) bits((u32)(diff > 0 ? diff : diff + (1 << size) - 1), size);
            } else {
                bits("00");  // chroma size 0
            }
            // The end of block straight after the DC leaves all AC coefficients zero, so every
            // block is flat.
            bits("10");  // end of block
        }
        // Later macroblocks of the run send diff 0, because the predictor already holds `luma`.
        predictor_reset = false;
    }
}

void mpv_test_stream::intra_picture(int temporal_reference, int type, int columns, int rows, int luma) {
    picture_header(temporal_reference, type);
    // Every row is one slice with no skipped columns, and the default f_codes are used.
    for (int row = 0; row < rows; row++) intra_slice(row, columns, type, luma);
}

void mpv_test_stream::sequence_end() { start_code(0xB7); }
