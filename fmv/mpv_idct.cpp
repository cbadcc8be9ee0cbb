// The video decoder's inverse DCT on premultiplied coefficients: an
// eight-point transform with the three constants 473, 196 and 362 (x 256)
// down the columns and then along the rows, all in signed 32-bit integers.
#include <cstring>

#include "fmv/mpv_internal.h"

namespace {

// The transform of s0..s7 into o0..o7. With `right_zero` the values s4..s7
// are known to be 0 (a block coded in its left half only), which saves
// the work on them and changes no result.
template <bool right_zero>
inline void idct_8(i32 s0, i32 s1, i32 s2, i32 s3, i32 s4, i32 s5, i32 s6, i32 s7, i32* o) {
    if constexpr (right_zero) s4 = s5 = s6 = s7 = 0;
    i32 b1 = s4, b3 = s2 + s6, b4 = s5 - s3;
    i32 t1 = s1 + s7, t2 = s3 + s5;
    i32 b6 = s1 - s7, b7 = t1 + t2;
    i32 x4 = ((b6 * 473 - b4 * 196 + 128) >> 8) - b7;
    i32 x0 = x4 - (((t1 - t2) * 362 + 128) >> 8);
    i32 x1 = s0 - b1;
    i32 x2 = (((s2 - s6) * 362 + 128) >> 8) - b3;
    i32 x3 = s0 + b1;
    i32 y3 = x1 + x2, y4 = x3 + b3, y5 = x1 - x2, y6 = x3 - b3;
    i32 y7 = -x0 - ((b4 * 473 + b6 * 196 + 128) >> 8);
    o[0] = b7 + y4;
    o[1] = x4 + y3;
    o[2] = y5 - x0;
    o[3] = y6 - y7;
    o[4] = y6 + y7;
    o[5] = x0 + y5;
    o[6] = y3 - x4;
    o[7] = y4 - b7;
}

// The transform down all eight columns of a block at once (s_k = row k),
// each column on its own: one loop without tests on the data, which the
// compiler turns into vector instructions. `round` gives the results in
// sample units (+128, shift 8), as the second pass stores them.
template <bool right_zero, bool round>
void transform_columns(i32* __restrict c) {
    for (int j = 0; j < 8; j++) {
        i32 o[8];
        idct_8<right_zero>(c[j], c[8 + j], c[16 + j], c[24 + j], c[32 + j], c[40 + j], c[48 + j], c[56 + j], o);
        for (int k = 0; k < 8; k++) c[8 * k + j] = round ? (o[k] + 128) >> 8 : o[k];
    }
}

void transpose(const i32* __restrict in, i32* __restrict out) {
    for (int k = 0; k < 8; k++)
        for (int j = 0; j < 8; j++) out[8 * j + k] = in[8 * k + j];
}

// The column pass. With the first row alone, every column transforms to
// its first value in all eight places (every product term is 0 and rounds
// to 0); with rows 4-7 empty the shorter form runs. Chosen once per block.
void columns_pass(i32* c, u32 rows) {
    if (rows == 1) {
        for (int k = 1; k < 8; k++)
            for (int column = 0; column < 8; column++) c[8 * k + column] = c[column];
    } else if (rows < 0x10) {
        transform_columns<true, false>(c);
    } else {
        transform_columns<false, false>(c);
    }
}

// The row pass, as a column pass over the transposed block: t[8k + j] is
// then the result at row j, column k.
void rows_pass(const i32* c, i32* t, u32 columns) {
    transpose(c, t);
    if (columns < 0x10)
        transform_columns<true, true>(t);
    else
        transform_columns<false, true>(t);
}

inline u8 clamp_sample(i32 v) { return (u8)(v < 0 ? 0 : v > 255 ? 255 : v); }

}  // namespace

void mpv_idct(i32* c) {
    columns_pass(c, 0xFF);
    alignas(16) i32 t[64];
    rows_pass(c, t, 0xFF);
    transpose(t, c);
}

void mpv_idct_put(i32* c, u8* out, i32 stride, u32 rows, u32 columns) {
    columns_pass(c, rows);
    alignas(16) i32 t[64];
    rows_pass(c, t, columns);
    for (int j = 0; j < 8; j++, out += stride)
        for (int k = 0; k < 8; k++) out[k] = clamp_sample(t[8 * k + j]);
    memset(c, 0, 64 * sizeof(i32));
}

void mpv_idct_add(i32* c, u8* out, i32 stride, u32 rows, u32 columns) {
    columns_pass(c, rows);
    alignas(16) i32 t[64];
    rows_pass(c, t, columns);
    for (int j = 0; j < 8; j++, out += stride)
        for (int k = 0; k < 8; k++) out[k] = clamp_sample(out[k] + t[8 * k + j]);
    memset(c, 0, 64 * sizeof(i32));
}
