// The video decoder's macroblock layer: address increments with skipped
// macroblocks, macroblock types, motion vectors, coded block patterns and
// the blocks with their coefficients, dequantised and premultiplied for
// the inverse DCT.
#include <cstring>

#include "fmv/mpv_internal.h"

namespace {

inline u8 clamp_sample(i32 v) { return (u8)(v < 0 ? 0 : v > 255 ? 255 : v); }

// The destination of block i of the current macroblock, and its row length.
u8* block_destination(mpv_decoder* d, int i, i32* stride) {
    if (i < 4) {
        *stride = d->luma_width;
        u64 index = ((u64)d->mb_row * (u64)d->luma_width + (u64)d->mb_column) * 16;
        if (i & 1) index += 8;
        if (i & 2) index += 8 * (u64)d->luma_width;
        return d->current.y.data + index;
    }
    *stride = d->chroma_width;
    u64 index = ((u64)d->mb_row * (u64)d->luma_width + 2 * (u64)d->mb_column) * 4;
    return (i == 4 ? d->current.cb.data : d->current.cr.data) + index;
}

// One coefficient read code by code: answers 0 at the end of the block.
bool read_coefficient(mpv_reader* r, const mpv_code_table* coeff_table, i32 n, i32* run, i32* level) {
    i32 c = mpv_reader_vlc(r, coeff_table);
    if (c == MPV_COEFF_ONE && n > 0) {
        if (!mpv_reader_bit(r)) return false;
        *run = 0;
        *level = mpv_reader_bit(r) ? -1 : 1;
    } else if (c == MPV_COEFF_ESCAPE) {
        *run = (i32)mpv_reader_read(r, 6);
        i32 l = (i32)mpv_reader_read(r, 8);
        if (l == 0)
            l = (i32)mpv_reader_read(r, 8);
        else if (l == 128)
            l = (i32)mpv_reader_read(r, 8) - 256;
        else if (l > 128)
            l -= 256;
        *level = l;
    } else {
        *run = c >> 8;
        *level = c & 0xFF;
        if (mpv_reader_bit(r)) *level = -*level;
    }
    return true;
}

// The coefficients of a block from position n on, dequantised and
// premultiplied into d->coefficients. Answers the position after the last,
// or -1 when a run leads past position 63 (the block is abandoned).
template <bool intra>
i32 read_coefficients(mpv_decoder* d, mpv_reader* r, i32 n, const u8* matrix, u32* rows, u32* columns) {
    const mpv_code_table* coeff_table = &mpv_code_tables[MPV_TABLE_COEFF];
    i32* coefficients = d->coefficients;
    i32 scale = d->quantizer_scale;
    u32 row_bits = *rows, column_bits = *columns;
    auto store = [&](i32 run, i32 level) {
        n += run;
        if (n > 63) return false;
        i32 p = mpv_zigzag[n];
        n += 1;
        // Signs are random in the data, so the steps by sign are taken
        // without branches: (q >> 31) | 1 is -1 for negative q, else 1.
        i32 q = 2 * level;
        if constexpr (!intra) q += (q >> 31) | 1;
        q = (q * scale * matrix[p]) >> 4;
        q -= ((q >> 31) | 1) & -(i32)((q & 1) == 0 && q != 0);
        if (q < -2048) q = -2048;
        if (q > 2047) q = 2047;
        coefficients[p] = q * mpv_premultiplier[p];
        row_bits |= 1u << (p >> 3);
        column_bits |= 1u << (p & 7);
        return true;
    };
    i32 run, level;
    if constexpr (!intra) {
        // The first coefficient of a non-intra block: its code 1s is read
        // code by code (it is not an end of block).
        read_coefficient(r, coeff_table, n, &run, &level);
        if (!store(run, level)) return -1;
    }
    // The position stays in a register while the one-look table reads
    // whole codes with their signs, which it does while eight bytes are
    // held past the position; every other code goes through the reader.
    const u8* bytes = r->bytes;
    i64 fast_end = (i64)r->end - 64;
    u64 pos = r->pos;
    for (;;) {
        if ((i64)pos <= fast_end) {
            u64 word = bytes_get_be64(bytes + (pos >> 3));
            mpv_coeff_lookup e = mpv_coeff_next[(word << (pos & 7)) >> (64 - MPV_COEFF_BITS)];
            if (e.kind == MPV_COEFF_END) {
                pos += 2;
                break;
            }
            if (e.kind == MPV_COEFF_RUN_LEVEL) {
                pos += e.length;
                if (!store(e.run, e.level)) {
                    r->pos = pos;
                    return -1;
                }
                continue;
            }
        }
        r->pos = pos;
        bool more = read_coefficient(r, coeff_table, n, &run, &level);
        pos = r->pos;
        if (!more) break;
        if (!store(run, level)) return -1;
    }
    r->pos = pos;
    *rows = row_bits;
    *columns = column_bits;
    return n;
}

}  // namespace

i32 mpv_decode_motion_vector(mpv_reader* r, i32 r_size, i32 previous) {
    i32 f = 1 << r_size;
    i32 code = mpv_reader_vlc(r, &mpv_code_tables[MPV_TABLE_MOTION]);
    i32 delta = code;
    if (code != 0 && f != 1) {
        i32 residual = r_size ? (i32)mpv_reader_read(r, (u32)r_size) : 0;
        i32 magnitude = code < 0 ? -code : code;
        delta = ((magnitude - 1) << r_size) + residual + 1;
        if (code < 0) delta = -delta;
    }
    i32 value = previous + delta;
    if (value > 16 * f - 1)
        value -= 32 * f;
    else if (value < -16 * f)
        value += 32 * f;
    return value;
}

void mpv_decode_macroblock(mpv_decoder* d, mpv_reader* r) {
    const mpv_code_table* tables = mpv_code_tables;
    const mpv_code_table* increments = &tables[MPV_TABLE_ADDRESS_INCREMENT];
    i32 value;
    do value = mpv_reader_vlc(r, increments);
    while (value == MPV_INCREMENT_STUFFING);
    i32 increment = 0;
    while (value == MPV_INCREMENT_ESCAPE) {
        if (increment < MPV_INCREMENT_LIMIT) increment += 33;
        value = mpv_reader_vlc(r, increments);
    }
    increment += value;
    i32 address = d->mb_address + increment;

    if (d->slice_begin) {
        d->slice_begin = 0;
        d->mb_address = address;
    } else {
        if (address >= d->mb_count) return;
        if (increment > 1) {
            d->dc_predictor[0] = d->dc_predictor[1] = d->dc_predictor[2] = 128;
            if (d->picture_type == 2) d->forward.h = d->forward.v = 0;
            for (i32 i = 1; i < increment; i++) {
                d->mb_address += 1;
                d->mb_row = d->mb_address / d->mb_columns;
                d->mb_column = d->mb_address % d->mb_columns;
                mpv_predict_macroblock(d);
            }
        }
        d->mb_address += 1;
    }

    d->mb_row = d->mb_address / d->mb_columns;
    d->mb_column = d->mb_address % d->mb_columns;
    if (d->mb_address < 0 || d->mb_row >= d->mb_rows) return;

    static const int type_table[4] = {MPV_TABLE_TYPE_I, MPV_TABLE_TYPE_I, MPV_TABLE_TYPE_P, MPV_TABLE_TYPE_B};
    i32 type = mpv_reader_vlc(r, &tables[type_table[d->picture_type & 3]]);
    d->mb_type = type;
    d->mb_intra = (type & MPV_MB_INTRA) ? 1 : 0;
    d->forward.in_use = (type & MPV_MB_FORWARD) ? 1 : 0;
    d->backward.in_use = (type & MPV_MB_BACKWARD) ? 1 : 0;
    if (type & MPV_MB_QUANT) d->quantizer_scale = (i32)mpv_reader_read(r, 5);

    if (d->mb_intra) {
        d->forward.h = d->forward.v = d->backward.h = d->backward.v = 0;
    } else {
        d->dc_predictor[0] = d->dc_predictor[1] = d->dc_predictor[2] = 128;
        if (d->forward.in_use) {
            d->forward.h = mpv_decode_motion_vector(r, d->forward.r_size, d->forward.h);
            d->forward.v = mpv_decode_motion_vector(r, d->forward.r_size, d->forward.v);
        } else if (d->picture_type == 2) {
            d->forward.h = d->forward.v = 0;
        }
        if (d->backward.in_use) {
            d->backward.h = mpv_decode_motion_vector(r, d->backward.r_size, d->backward.h);
            d->backward.v = mpv_decode_motion_vector(r, d->backward.r_size, d->backward.v);
        }
        mpv_predict_macroblock(d);
    }

    i32 pattern;
    if (type & MPV_MB_PATTERN)
        pattern = mpv_reader_vlc(r, &tables[MPV_TABLE_BLOCK_PATTERN]);
    else
        pattern = d->mb_intra ? 63 : 0;
    for (int i = 0; i < 6; i++)
        if (pattern & (32 >> i)) mpv_decode_block(d, r, i);
}

void mpv_decode_block(mpv_decoder* d, mpv_reader* r, int block) {
    i32* coefficients = d->coefficients;
    bool intra = d->mb_intra != 0;
    const u8* matrix;
    i32 n;
    if (intra) {
        int k = block < 4 ? 0 : block - 3;
        i32 size = mpv_reader_vlc(r, &mpv_code_tables[k == 0 ? MPV_TABLE_DC_LUMA : MPV_TABLE_DC_CHROMA]);
        if (size > 0) {
            i32 x = (i32)mpv_reader_read(r, (u32)size);
            if (x & (1 << (size - 1)))
                d->dc_predictor[k] += x;
            else
                d->dc_predictor[k] += (-1 << size) | (x + 1);
        }
        // Only a broken stream drives the predictor outside the samples'
        // range; held to the coefficients' range, the products below stay
        // inside 32 bits.
        i32 dc = d->dc_predictor[k];
        if (dc < -2048) dc = -2048;
        if (dc > 2047) dc = 2047;
        coefficients[0] = dc * 256;
        n = 1;
        matrix = d->intra_matrix;
    } else {
        n = 0;
        matrix = d->non_intra_matrix;
    }
    u32 rows = 1, columns = 1;  // bit k: row or column k holds a coefficient
    n = intra ? read_coefficients<true>(d, r, n, matrix, &rows, &columns)
              : read_coefficients<false>(d, r, n, matrix, &rows, &columns);
    if (n < 0) {
        memset(coefficients, 0, sizeof d->coefficients);
        return;
    }

    i32 stride;
    u8* out = block_destination(d, block, &stride);
    if (n == 1) {
        i32 value = (coefficients[0] + 128) >> 8;
        coefficients[0] = 0;
        if (intra) {
            u8 sample = clamp_sample(value);
            for (int y = 0; y < 8; y++, out += stride) memset(out, sample, 8);
        } else {
            for (int y = 0; y < 8; y++, out += stride)
                for (int x = 0; x < 8; x++) out[x] = clamp_sample(out[x] + value);
        }
        return;
    }
    if (intra)
        mpv_idct_put(coefficients, out, stride, rows, columns);
    else
        mpv_idct_add(coefficients, out, stride, rows, columns);
}
