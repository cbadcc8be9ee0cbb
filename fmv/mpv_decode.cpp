// The video decoder's upper layers: the decoder's life, the sequence
// header with its frame stores, the pictures handed out in display order,
// and the picture layer with its slice loop.
#include <cstdlib>
#include <cstring>

#include "core/core.h"
#include "fmv/mpv_internal.h"

namespace {

constexpr int START_SEQUENCE_HEADER = 0xB3;
constexpr int START_PICTURE = 0x00;
constexpr int START_USER_DATA = 0xB2;
constexpr int START_EXTENSION = 0xB5;
constexpr int START_SLICE_FIRST = 0x01;
constexpr int START_SLICE_LAST = 0xAF;
// The longest sequence header after its start code: the fixed fields and
// both loaded matrices.
constexpr u64 SEQUENCE_HEADER_BITS = 1088;
// Bits that, all zero, tell the slice's macroblocks from the start code
// after them.
constexpr u32 SLICE_END_BITS = 23;

bool is_slice(int code) { return code >= START_SLICE_FIRST && code <= START_SLICE_LAST; }

// Skips count bits when they are held; nothing is skipped otherwise.
void skip_bits(bit_buffer* b, u32 count) {
    if (bitbuf_has(b, count)) b->read_pos += count;
}

void read_matrix(bit_buffer* b, u8* matrix, const u8* default_matrix) {
    if (bitbuf_read(b, 1)) {
        for (int i = 0; i < 64; i++) matrix[mpv_zigzag[i]] = (u8)bitbuf_read(b, 8);
    } else if (default_matrix) {
        memcpy(matrix, default_matrix, 64);
    } else {
        memset(matrix, 16, 64);
    }
}

// Tries the sequence header once, as the getters and the first call do.
int try_header(mpv_decoder* d) {
    if (d->has_header) return 1;
    if (d->start_code != START_SEQUENCE_HEADER) d->start_code = bitbuf_find_start_code(d->bits, START_SEQUENCE_HEADER);
    if (d->start_code != START_SEQUENCE_HEADER) return 0;
    return mpv_decode_sequence_header(d);
}

const mpv_picture* hand_out(mpv_decoder* d, mpv_picture* picture) {
    picture->time = d->time;
    d->pictures_out += 1;
    d->time = (double)d->pictures_out / d->picture_rate;
    return picture;
}

}  // namespace

u64 mpv_stores_generation = 0;

u64 mpv_store_size(const mpv_decoder* d) {
    return (u64)d->luma_width * (u64)d->luma_height + 2 * (u64)d->chroma_width * (u64)d->chroma_height;
}

int mpv_allocate_stores(mpv_decoder* d) {
    u64 store = mpv_store_size(d);
    // Zero-filled, so that what a picture predicts from before any picture
    // was decoded there (and so the saved stores) is the same in every run.
    d->stores = static_cast<u8*>(calloc(1, 3 * store + mpv_store_margin(d)));
    if (!d->stores) return 0;
    mpv_stores_generation = buffer_generation_next();
    mpv_picture* pictures[3] = {&d->current, &d->forward_ref, &d->backward_ref};
    u64 luma = (u64)d->luma_width * (u64)d->luma_height;
    u64 chroma = (u64)d->chroma_width * (u64)d->chroma_height;
    for (int k = 0; k < 3; k++) {
        mpv_picture* p = pictures[k];
        u8* base = d->stores + k * store;
        p->width = d->width;
        p->height = d->height;
        p->y = {d->luma_width, d->luma_height, base};
        p->cr = {d->chroma_width, d->chroma_height, base + luma};
        p->cb = {d->chroma_width, d->chroma_height, base + luma + chroma};
    }
    return 1;
}

mpv_decoder* mpv_create(bit_buffer* bits, int owns_bits) {
    mpv_tables();
    auto* d = static_cast<mpv_decoder*>(calloc(1, sizeof(mpv_decoder)));
    if (!d) fatal_error("out of memory for an MPEG video decoder");
    d->bits = bits;
    d->owns_bits = owns_bits ? 1 : 0;
    d->start_code = bitbuf_find_start_code(bits, START_SEQUENCE_HEADER);
    if (d->start_code == START_SEQUENCE_HEADER) mpv_decode_sequence_header(d);
    return d;
}

void mpv_destroy(mpv_decoder* d) {
    if (!d) return;
    if (d->owns_bits) bitbuf_destroy(d->bits);
    free(d->stores);
    free(d);
}

int mpv_has_header(mpv_decoder* d) { return try_header(d); }
int mpv_get_width(mpv_decoder* d) { return try_header(d) ? d->width : 0; }
int mpv_get_height(mpv_decoder* d) { return try_header(d) ? d->height : 0; }
double mpv_get_framerate(mpv_decoder* d) { return try_header(d) ? d->picture_rate : 0; }

int mpv_decode_sequence_header(mpv_decoder* d) {
    bit_buffer* b = d->bits;
    // The header's length shows only in its flags, so it waits for the
    // longest; a stream that ends sooner is read as far as it goes.
    if (!bitbuf_has(b, SEQUENCE_HEADER_BITS) && !(b->end_length != 0 && b->length == b->end_length)) return 0;
    d->width = (i32)bitbuf_read(b, 12);
    d->height = (i32)bitbuf_read(b, 12);
    if (d->width == 0 || d->height == 0) {
        // Refused: the next attempt searches on from here for another
        // sequence header instead of reading these bits as one.
        d->start_code = -1;
        return 0;
    }
    d->pel_aspect_ratio = mpv_pel_aspect_for(bitbuf_read(b, 4));
    d->picture_rate = mpv_picture_rate_for(bitbuf_read(b, 4));
    skip_bits(b, 30);
    read_matrix(b, d->intra_matrix, mpv_default_intra_matrix);
    read_matrix(b, d->non_intra_matrix, nullptr);
    d->mb_columns = (d->width + 15) >> 4;
    d->mb_rows = (d->height + 15) >> 4;
    d->mb_count = d->mb_columns * d->mb_rows;
    d->luma_width = d->mb_columns * 16;
    d->luma_height = d->mb_rows * 16;
    d->chroma_width = d->mb_columns * 8;
    d->chroma_height = d->mb_rows * 8;
    if (!mpv_allocate_stores(d))
        fatal_error("out of memory for the frame stores of a %dx%d MPEG video", d->width, d->height);
    d->has_header = 1;
    return 1;
}

const mpv_picture* mpv_decode(mpv_decoder* d) {
    bit_buffer* b = d->bits;
    if (!d->has_header) {
        if (d->start_code != START_SEQUENCE_HEADER) d->start_code = bitbuf_find_start_code(b, START_SEQUENCE_HEADER);
        if (d->start_code != START_SEQUENCE_HEADER || !mpv_decode_sequence_header(d)) return nullptr;
    }
    for (;;) {
        if (d->start_code != START_PICTURE) d->start_code = bitbuf_find_start_code(b, START_PICTURE);
        if (d->start_code != START_PICTURE) break;
        // The whole picture must be held: look for the next picture's
        // start code without dropping what the look-ahead passes.
        u64 read_pos = b->read_pos;
        u32 discard_read = b->discard_read;
        b->discard_read = 0;
        int next = bitbuf_find_start_code(b, START_PICTURE);
        b->read_pos = read_pos;
        b->discard_read = discard_read;
        if (next < 0 && !b->ended) return nullptr;
        bitbuf_discard_read_bytes(b);
        if (!mpv_decode_picture(d)) {
            // A type that is not decoded: resume at the next picture start
            // code, the references as they were.
            d->start_code = -1;
            continue;
        }
        if (d->picture_type == 3) return hand_out(d, &d->current);
        if (d->reference_held) return hand_out(d, &d->forward_ref);
        d->reference_held = 1;
    }
    // The end of the input: the newest reference is still to be shown,
    // after a final B-picture as after a final I- or P-picture.
    if (d->reference_held && b->ended) {
        d->reference_held = 0;
        return hand_out(d, &d->backward_ref);
    }
    return nullptr;
}

int mpv_decode_picture(mpv_decoder* d) {
    bit_buffer* b = d->bits;
    mpv_stores_generation = buffer_generation_next();
    skip_bits(b, 10);
    d->picture_type = (i32)bitbuf_read(b, 3);
    skip_bits(b, 16);
    if (d->picture_type < 1 || d->picture_type > 3) return 0;
    if (d->picture_type != 1) {
        d->forward.full_pel = (i32)bitbuf_read(b, 1);
        u32 f_code = bitbuf_read(b, 3);
        if (f_code == 0) return 0;
        d->forward.r_size = (i32)f_code - 1;
    }
    if (d->picture_type == 3) {
        d->backward.full_pel = (i32)bitbuf_read(b, 1);
        u32 f_code = bitbuf_read(b, 3);
        if (f_code == 0) return 0;
        d->backward.r_size = (i32)f_code - 1;
    }
    mpv_picture reused = d->forward_ref;
    bool reference = d->picture_type != 3;
    if (reference) d->forward_ref = d->backward_ref;

    do d->start_code = bitbuf_next_start_code(b);
    while (d->start_code == START_EXTENSION || d->start_code == START_USER_DATA);

    while (is_slice(d->start_code)) {
        d->slice_begin = 1;
        d->mb_address = (d->start_code - 1) * d->mb_columns - 1;
        d->forward.h = d->forward.v = d->backward.h = d->backward.v = 0;
        d->dc_predictor[0] = d->dc_predictor[1] = d->dc_predictor[2] = 128;
        d->quantizer_scale = (i32)bitbuf_read(b, 5);
        while (bitbuf_has(b, 1) && bitbuf_read(b, 1)) skip_bits(b, 8);

        mpv_reader r;
        mpv_reader_open(&r, b);
        // Macroblocks go on until 23 zero bits (a start code's) follow. At
        // the end of a stream that no start code closes, the bits that are
        // left count with zeros after them, so that its last macroblocks
        // are decoded too.
        do {
            mpv_decode_macroblock(d, &r);
        } while (d->mb_address < d->mb_count - 1 && mpv_reader_has(&r, 1) &&
                 (mpv_reader_peek32(&r) >> (32 - SLICE_END_BITS)) != 0);
        mpv_reader_close(&r);

        if (d->mb_address >= d->mb_count - 1) break;
        d->start_code = bitbuf_next_start_code(b);
    }

    if (reference) {
        d->backward_ref = d->current;
        d->current = reused;
    }
    return 1;
}
