// The video decoder's motion-compensated prediction: each macroblock's
// three planes copied or averaged in from a reference picture at a
// half-sample vector, one specialised loop per block size, half-sample
// case and mode.
#include "fmv/mpv_internal.h"

namespace {

// half: bit 0 horizontal, bit 1 vertical half-sample position.
template <int n, int half, bool average>
void predict_block(const u8* src, u8* dst, i32 d) {
    for (int y = 0; y < n; y++, src += d, dst += d) {
        for (int x = 0; x < n; x++) {
            i32 p;
            if constexpr (half == 0)
                p = src[x];
            else if constexpr (half == 2)
                p = (src[x] + src[x + d] + 1) >> 1;
            else if constexpr (half == 1)
                p = (src[x] + src[x + 1] + 1) >> 1;
            else
                p = (src[x] + src[x + 1] + src[x + d] + src[x + d + 1] + 2) >> 2;
            if constexpr (average)
                dst[x] = (u8)((dst[x] + p + 1) >> 1);
            else
                dst[x] = (u8)p;
        }
    }
}

using predict_fn = void (*)(const u8*, u8*, i32);
// [block size 16 / 8][half][average]
constexpr predict_fn predictors[2][4][2] = {
    {{predict_block<16, 0, false>, predict_block<16, 0, true>},
     {predict_block<16, 1, false>, predict_block<16, 1, true>},
     {predict_block<16, 2, false>, predict_block<16, 2, true>},
     {predict_block<16, 3, false>, predict_block<16, 3, true>}},
    {{predict_block<8, 0, false>, predict_block<8, 0, true>},
     {predict_block<8, 1, false>, predict_block<8, 1, true>},
     {predict_block<8, 2, false>, predict_block<8, 2, true>},
     {predict_block<8, 3, false>, predict_block<8, 3, true>}},
};

// One plane of the current macroblock from the same plane of a reference.
// A source block that starts beyond the last block position leaves the
// destination as it was.
void process_macroblock(const mpv_decoder* d, const u8* src, u8* dst, i32 h, i32 v, i32 n, bool average) {
    i32 row_length = d->mb_columns * n;
    i32 s = (d->mb_row * n + (v >> 1)) * row_length + d->mb_column * n + (h >> 1);
    i32 t = (d->mb_row * row_length + d->mb_column) * n;
    u32 last = (u32)(row_length * ((d->mb_rows - 1) * n + 1) - n);
    if ((u32)s > last || (u32)t > last) return;
    int half = (h & 1) | ((v & 1) << 1);
    predictors[n == 8][half][average](src + s, dst + t, row_length);
}

void copy_macroblock(mpv_decoder* d, const mpv_picture* ref, i32 h, i32 v, bool average) {
    mpv_picture* cur = &d->current;
    process_macroblock(d, ref->y.data, cur->y.data, h, v, 16, average);
    process_macroblock(d, ref->cr.data, cur->cr.data, h / 2, v / 2, 8, average);
    process_macroblock(d, ref->cb.data, cur->cb.data, h / 2, v / 2, 8, average);
}

}  // namespace

void mpv_predict_macroblock(mpv_decoder* d) {
    i32 fh = d->forward.h, fv = d->forward.v;
    if (d->forward.full_pel) fh *= 2, fv *= 2;
    if (d->picture_type != 3) {
        copy_macroblock(d, &d->forward_ref, fh, fv, false);
        return;
    }
    i32 bh = d->backward.h, bv = d->backward.v;
    if (d->backward.full_pel) bh *= 2, bv *= 2;
    if (!d->forward.in_use) {
        copy_macroblock(d, &d->backward_ref, bh, bv, false);
        return;
    }
    copy_macroblock(d, &d->forward_ref, fh, fv, false);
    if (d->backward.in_use) copy_macroblock(d, &d->backward_ref, bh, bv, true);
}
