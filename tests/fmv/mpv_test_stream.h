// A writer of small MPEG-1 video streams for the decoder's tests: sequence
// headers, pictures whose macroblocks are all intra with flat blocks (so
// that each picture is told apart by its luma value), skipped macroblocks,
// and raw bits for the cases the pictures do not cover.
#pragma once

#include <string>
#include <vector>

#include "core/m68k.h"

struct mpv_test_stream {
    std::vector<u8> bytes;
    u32 bit_count = 0;  // bits in the last byte

    void bits(u32 value, int count);
    void bits(const char* pattern);  // '0' and '1', others ignored
    void align();                    // zero bits up to a byte
    void start_code(u8 code);        // aligns first

    // A sequence header; `intra` / `non_intra` 64 values in zigzag order
    // when loaded.
    void sequence_header(int width, int height, int rate_code, const u8* intra = nullptr,
                         const u8* non_intra = nullptr);
    void group_of_pictures();
    // User data of n bytes (the decoder passes over it).
    void user_data(int n);
    // type 1 I, 2 P, 3 B, others as given; f_code 1 for P and B.
    void picture_header(int temporal_reference, int type, int forward_f_code = 1, int backward_f_code = 1);
    // A slice row of intra macroblocks whose luma is `luma` and chroma 128;
    // `skip` lists macroblock columns (not the first or last) left out.
    void intra_slice(int row, int columns, int type, int luma, const std::vector<int>& skip = {});
    // A whole picture of `rows` x `columns` such macroblocks.
    void intra_picture(int temporal_reference, int type, int columns, int rows, int luma);
    void sequence_end();
};
