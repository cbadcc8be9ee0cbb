// The video decoder's own declarations: the standard's tables, the code
// trees with their one-look lookup tables, the bit reader of the picture
// loop and the syntax layers below the picture.
#pragma once

#include "base/bytes.h"
#include "fmv/mpv.h"

// ---- tables (mpv_tables.cpp) ----
extern const u8 mpv_zigzag[64];            // coefficient n -> raster position
extern const u8 mpv_default_intra_matrix[64];  // raster order
extern const u8 mpv_premultiplier[64];     // raster order, 32 c(u) c(v) rounded
// Pictures per second for picture_rate codes 0..15 (0 where undefined).
double mpv_picture_rate_for(u32 code);
// pel_aspect_ratio for codes 0..15 (code - 1 clamped to the 14 entries).
double mpv_pel_aspect_for(u32 code);

// A code tree in the bit buffer's format (two entries per node) and the
// lookup of its first MPV_LOOKUP_BITS bits: each lookup entry either ends
// at a leaf (value, length) or names the node where a longer code goes on.
constexpr int MPV_LOOKUP_BITS = 10;
struct mpv_lookup {
    i16 value;   // leaf value, or the node index to walk on from
    u8 length;   // bits of the code, 0 when the walk goes on at node `value`
    u8 unused;
};
struct mpv_code_table {
    const u32* tree;
    const mpv_lookup* lookup;  // 1 << MPV_LOOKUP_BITS entries
};
enum mpv_table_id {
    MPV_TABLE_ADDRESS_INCREMENT,
    MPV_TABLE_TYPE_I,
    MPV_TABLE_TYPE_P,
    MPV_TABLE_TYPE_B,
    MPV_TABLE_BLOCK_PATTERN,
    MPV_TABLE_MOTION,
    MPV_TABLE_DC_LUMA,
    MPV_TABLE_DC_CHROMA,
    MPV_TABLE_COEFF,
    MPV_TABLE_COUNT
};
// The tables, built on the first call (mpv_create makes it); after that
// also in mpv_code_tables.
const mpv_code_table* mpv_tables();
extern const mpv_code_table* mpv_code_tables;

// The coefficients after the first of a block, their sign bits included,
// by their first MPV_COEFF_BITS bits: the standard's table as one look.
// Used only while at least 64 bits are held, where it reads exactly what
// the code walk and the bit reads read; every other code goes the long way.
constexpr int MPV_COEFF_BITS = 12;
enum mpv_coeff_kind : u8 { MPV_COEFF_LONG, MPV_COEFF_END, MPV_COEFF_RUN_LEVEL };
struct mpv_coeff_lookup {
    i16 level;  // signed
    u8 run;
    u8 kind : 2;
    u8 length : 6;  // bits including the sign
};
extern const mpv_coeff_lookup* mpv_coeff_next;

// Values of the coefficient table beside run * 256 + level.
constexpr i32 MPV_COEFF_ONE = 0x0001;     // the one-bit code 1 (also run 0, level 1)
constexpr i32 MPV_COEFF_ESCAPE = -1;      // 000001, 0xFFFF read as a signed value
constexpr i32 MPV_INCREMENT_STUFFING = 34;
constexpr i32 MPV_INCREMENT_ESCAPE = 35;
// Escapes add 33 each; past this an increment can only lead out of the
// picture, so the sum stops growing there instead of overflowing.
constexpr i32 MPV_INCREMENT_LIMIT = 1 << 24;
// The largest picture size the sequence header can give (12 bits each).
constexpr i32 MPV_MAX_SIZE = 4095;
// Macroblock type flags.
constexpr i32 MPV_MB_QUANT = 16, MPV_MB_FORWARD = 8, MPV_MB_BACKWARD = 4, MPV_MB_PATTERN = 2, MPV_MB_INTRA = 1;

// ---- the bit reader of the picture loop ----
// A picture is decoded only when all of it is held, so its loop reads the
// held bytes through a local copy of the position. Every operation answers
// exactly as the bit buffer's own would: a read that finds too few bits
// answers 0 and consumes nothing, a code walk counts missing bits as 0 and
// consumes only the bits held, and running out at the end mark sets the
// buffer's `ended`.
struct mpv_reader {
    const u8* bytes;
    u64 pos;       // in bits
    u64 end;       // 8 x length
    u64 length;    // bytes
    bit_buffer* buffer;
};

inline void mpv_reader_open(mpv_reader* r, bit_buffer* b) {
    r->bytes = b->bytes;
    r->end = 8 * b->length;
    r->pos = b->read_pos < r->end ? b->read_pos : r->end;
    r->length = b->length;
    r->buffer = b;
}
inline void mpv_reader_close(mpv_reader* r) { r->buffer->read_pos = r->pos; }

inline void mpv_reader_ran_out(mpv_reader* r) {
    bit_buffer* b = r->buffer;
    if (b->end_length != 0 && b->length == b->end_length) b->ended = 1;
}

// The next 32 bits from pos, bits past the held bytes as 0.
inline u32 mpv_reader_peek32(const mpv_reader* r) {
    u64 byte = r->pos >> 3;
    u32 shift = r->pos & 7;
    u64 word;
    if (byte + 8 <= r->length) {
        word = bytes_get_be64(r->bytes + byte);
    } else {
        word = 0;
        for (int i = 0; i < 8; i++)
            if (byte + i < r->length) word |= (u64)r->bytes[byte + i] << (56 - 8 * i);
    }
    return (u32)((word << shift) >> 32);
}

inline int mpv_reader_has(mpv_reader* r, u32 count) {
    if (r->end - r->pos >= count) return 1;
    mpv_reader_ran_out(r);
    return 0;
}

// count 1..32.
inline u32 mpv_reader_read(mpv_reader* r, u32 count) {
    if (r->end - r->pos < count) {
        mpv_reader_ran_out(r);
        return 0;
    }
    u32 value = mpv_reader_peek32(r) >> (32 - count);
    r->pos += count;
    return value;
}

inline u32 mpv_reader_bit(mpv_reader* r) { return mpv_reader_read(r, 1); }

// Walks on bit by bit from a node of the tree, as the bit buffer does.
i32 mpv_reader_walk(mpv_reader* r, const u32* tree, i32 index);

inline i32 mpv_reader_vlc(mpv_reader* r, const mpv_code_table* table) {
    const mpv_lookup& e = table->lookup[mpv_reader_peek32(r) >> (32 - MPV_LOOKUP_BITS)];
    if (e.length == 0) {
        // A code longer than the lookup: its first bits are taken (as far
        // as they are held) and the walk goes on from the node they reach.
        u64 left = r->end - r->pos;
        if (left < (u64)MPV_LOOKUP_BITS) {
            r->pos = r->end;
            mpv_reader_ran_out(r);
        } else {
            r->pos += MPV_LOOKUP_BITS;
        }
        return mpv_reader_walk(r, table->tree, e.value);
    }
    u64 left = r->end - r->pos;
    if (left < e.length) {
        r->pos = r->end;
        mpv_reader_ran_out(r);
    } else {
        r->pos += e.length;
    }
    return e.value;
}

// ---- the syntax layers (mpv_decode.cpp, mpv_macroblock.cpp) ----
int mpv_decode_sequence_header(mpv_decoder* d);
// 1 when the picture was decoded, 0 when its type or f_code refuses it.
int mpv_decode_picture(mpv_decoder* d);
void mpv_decode_macroblock(mpv_decoder* d, mpv_reader* r);
i32 mpv_decode_motion_vector(mpv_reader* r, i32 r_size, i32 previous);
void mpv_decode_block(mpv_decoder* d, mpv_reader* r, int block);
void mpv_idct(i32* coefficients);
// The same transform with its results clamped to samples and stored
// (put) or added to the predicted samples (add), 8 rows of `stride`; the
// coefficients are left all 0. Bit k of `rows` (`columns`) is set when row
// (column) k may hold a coefficient; the others must be all 0.
void mpv_idct_put(i32* coefficients, u8* out, i32 stride, u32 rows, u32 columns);
void mpv_idct_add(i32* coefficients, u8* out, i32 stride, u32 rows, u32 columns);
void mpv_predict_macroblock(mpv_decoder* d);
// The sizes of a decoder's planes and stores.
u64 mpv_store_size(const mpv_decoder* d);
// The generation (buffer_generation_next) of the frame stores' bytes: new
// whenever stores are allocated or a picture is decoded into them. One for
// all decoders, as the machine runs one video decoder at a time.
extern u64 mpv_stores_generation;
// Allocates the zeroed stores with their margin and points the three
// picture records at them; 0 when the host has no memory.
int mpv_allocate_stores(mpv_decoder* d);
// The zeroed bytes after the last store: half-sample prediction at the
// last block position reads one row and one sample beyond its plane.
inline u64 mpv_store_margin(const mpv_decoder* d) { return (u64)d->luma_width + 64; }
