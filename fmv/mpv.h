// The MPEG-1 video decoder: the video elementary stream of one MV play,
// read from its bit buffer, decoded into 4:2:0 pictures handed out in
// display order. The records are laid out as the "FMV " chunk saves them.
#pragma once

#include <cstddef>

#include "core/m68k.h"
#include "fmv/bitbuf.h"

struct state_stream;

struct mpv_plane {
    i32 width;  // also the row length in bytes
    i32 height;
    u8* data;   // width x height bytes, rows top first
};

struct mpv_picture {
    double time;   // seconds
    i32 width;  // coded picture size from the sequence header
    i32 height;
    mpv_plane y;   // luma, rounded up to whole macroblocks
    mpv_plane cr;  // chroma, half the luma size each way
    mpv_plane cb;
};

struct mpv_motion {
    i32 full_pel;
    i32 in_use;
    i32 r_size;  // f_code - 1
    i32 h;
    i32 v;
};

struct mpv_decoder {
    double picture_rate;
    double pel_aspect_ratio;
    double time;            // time of the next picture handed out
    i32 pictures_out;
    i32 width;
    i32 height;
    i32 mb_columns;
    i32 mb_rows;
    i32 mb_count;
    i32 luma_width;
    i32 luma_height;
    i32 chroma_width;
    i32 chroma_height;
    i32 start_code;      // last start code byte found, -1 when none
    i32 picture_type;    // 1 I, 2 P, 3 B
    mpv_motion forward;
    mpv_motion backward;
    i32 has_header;
    i32 quantizer_scale;
    i32 slice_begin;
    i32 mb_address;
    i32 mb_row;
    i32 mb_column;
    i32 mb_type;
    i32 mb_intra;
    i32 dc_predictor[3]; // Y, Cb, Cr
    i32 reserved0;
    bit_buffer* bits;
    i32 owns_bits;
    i32 reserved1;
    mpv_picture current;
    mpv_picture forward_ref;
    mpv_picture backward_ref;
    u8* stores;          // three frame stores in one block
    i32 coefficients[64];
    u8 intra_matrix[64];
    u8 non_intra_matrix[64];
    i32 reference_held;
    i32 reserved2;
};

static_assert(sizeof(mpv_plane) == 16);
static_assert(sizeof(mpv_picture) == 64 && offsetof(mpv_picture, y) == 16 && offsetof(mpv_picture, cb) == 48);
static_assert(offsetof(mpv_decoder, forward) == 72 && offsetof(mpv_decoder, backward) == 92);
static_assert(offsetof(mpv_decoder, has_header) == 112 && offsetof(mpv_decoder, dc_predictor) == 144);
static_assert(offsetof(mpv_decoder, bits) == 160 && offsetof(mpv_decoder, owns_bits) == 168);
static_assert(offsetof(mpv_decoder, current) == 176 && offsetof(mpv_decoder, forward_ref) == 240);
static_assert(offsetof(mpv_decoder, backward_ref) == 304 && offsetof(mpv_decoder, stores) == 368);
static_assert(offsetof(mpv_decoder, coefficients) == 376 && offsetof(mpv_decoder, intra_matrix) == 632);
static_assert(offsetof(mpv_decoder, non_intra_matrix) == 696 && offsetof(mpv_decoder, reference_held) == 760);
static_assert(sizeof(mpv_decoder) == 768);

// A decoder reading `bits`; with owns_bits set, mpv_destroy destroys the
// buffer too. Looks for the sequence header right away.
mpv_decoder* mpv_create(bit_buffer* bits, int owns_bits);
void mpv_destroy(mpv_decoder* d);
// 1 once the sequence header has been decoded; tries once more when not.
int mpv_has_header(mpv_decoder* d);
// The picture size and rate from the sequence header, 0 without one.
int mpv_get_width(mpv_decoder* d);
int mpv_get_height(mpv_decoder* d);
double mpv_get_framerate(mpv_decoder* d);
// The next picture in display order, or null when the buffered data holds
// none yet. The record belongs to the decoder until the next call. Once
// the bit buffer has reached its end mark, the newest reference picture
// is handed out last. Pictures of a type that is not decoded are passed
// over to the next picture start code.
const mpv_picture* mpv_decode(mpv_decoder* d);
// Saves or loads the decoder in *slot (null when none) for the "FMV "
// chunk; a loaded decoder reads from `bits`. Saving writes the host
// pointers as 0. Loading destroys the decoder in *slot first; a record
// whose fields disagree with each other or with its plane offsets, a
// decoder without a bit buffer, or a stream too short for the stores sets
// stream->error (with one level-1 line) and leaves *slot null.
void fmv_sync_video_decoder(state_stream* stream, mpv_decoder** slot, bit_buffer* bits);
