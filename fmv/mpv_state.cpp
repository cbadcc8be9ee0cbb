// The video decoder in the "FMV " chunk: its record with the pointers
// written as 0, the offsets of its nine planes in the frame stores, and
// the stores. A loaded record is checked field by field against what a
// decoder can hold before anything is allocated from it.
#include <cstdlib>
#include <cstring>

#include "core/core.h"
#include "fmv/mpv_internal.h"
#include "state/state.h"

namespace {

constexpr int PLANE_OFFSETS = 9;
// The predictors move by at most 255 per block within one slice, so a
// saved one lies well inside this.
constexpr i32 DC_PREDICTOR_LIMIT = 1 << 28;
// Motion vector components never leave the range of the largest f_code.
constexpr i32 VECTOR_LIMIT = 1024;
constexpr int MAX_R_SIZE = 6;

bool is_flag(i32 v) { return v == 0 || v == 1; }

bool motion_valid(const mpv_motion& m) {
    return is_flag(m.full_pel) && is_flag(m.in_use) && m.r_size >= 0 && m.r_size <= MAX_R_SIZE &&
           m.h >= -VECTOR_LIMIT && m.h < VECTOR_LIMIT && m.v >= -VECTOR_LIMIT && m.v < VECTOR_LIMIT;
}

bool rate_valid(double rate) {
    for (u32 code = 0; code < 16; code++)
        if (rate == mpv_picture_rate_for(code)) return true;
    return false;
}

bool aspect_valid(double ratio, bool header) {
    if (!header && ratio == 0) return true;
    for (u32 code = 1; code <= 14; code++)
        if (ratio == mpv_pel_aspect_for(code)) return true;
    return false;
}

bool picture_sized(const mpv_decoder& r, const mpv_picture& p) {
    return p.width == r.width && p.height == r.height && p.y.width == r.luma_width && p.y.height == r.luma_height &&
           p.cr.width == r.chroma_width && p.cr.height == r.chroma_height && p.cb.width == r.chroma_width &&
           p.cb.height == r.chroma_height;
}

bool picture_empty(const mpv_picture& p) {
    static const mpv_picture zero{};
    return memcmp(&p, &zero, sizeof p) == 0;
}

// Everything a loaded record holds, recomputed where it is derived; the
// plane offsets must put each picture in a store of its own. Each value is
// what the decoder stores: flags set and cleared, a start code byte or -1,
// fields of 3 and 5 bits and type flags below 32, sizes of 12 bits (a size
// of 0 is refused before the header counts), rates and aspects from their
// tables, the coefficients cleared by every block, the pictures handed out
// counted up from 0 (2^31 - 1 of them, after which the count would
// overflow, are more than two years of one play), and the references
// swapped among the three stores.
bool record_valid(const mpv_decoder& r, const i64* offsets) {
    if (!is_flag(r.has_header) || !is_flag(r.owns_bits) || !is_flag(r.slice_begin) || !is_flag(r.mb_intra) ||
        !is_flag(r.reference_held))
        return false;
    if (r.reserved0 || r.reserved1 || r.reserved2) return false;
    if (r.start_code < -1 || r.start_code > 255 || r.picture_type < 0 || r.picture_type > 7) return false;
    if (!motion_valid(r.forward) || !motion_valid(r.backward)) return false;
    if (r.quantizer_scale < 0 || r.quantizer_scale > 31 || r.mb_type < 0 || r.mb_type > 31) return false;
    if (r.pictures_out < 0 || r.pictures_out == 0x7FFFFFFF) return false;
    for (i32 dc : r.dc_predictor)
        if (dc < -DC_PREDICTOR_LIMIT || dc > DC_PREDICTOR_LIMIT) return false;
    for (i32 c : r.coefficients)
        if (c != 0) return false;
    if (r.width < 0 || r.width > MPV_MAX_SIZE || r.height < 0 || r.height > MPV_MAX_SIZE) return false;
    if (!rate_valid(r.picture_rate) || !aspect_valid(r.pel_aspect_ratio, r.has_header)) return false;

    if (!r.has_header) {
        if (r.mb_columns || r.mb_rows || r.mb_count || r.luma_width || r.luma_height || r.chroma_width ||
            r.chroma_height || r.mb_address || r.mb_row || r.mb_column)
            return false;
        if (!picture_empty(r.current) || !picture_empty(r.forward_ref) || !picture_empty(r.backward_ref))
            return false;
        for (int i = 0; i < PLANE_OFFSETS; i++)
            if (offsets[i] != 0) return false;
        return true;
    }

    if (r.width == 0 || r.height == 0) return false;
    i32 columns = (r.width + 15) >> 4, rows = (r.height + 15) >> 4;
    if (r.mb_columns != columns || r.mb_rows != rows || r.mb_count != columns * rows ||
        r.luma_width != columns * 16 || r.luma_height != rows * 16 || r.chroma_width != columns * 8 ||
        r.chroma_height != rows * 8)
        return false;
    // A slice starts at its row less one, and an increment's escapes stop
    // growing at MPV_INCREMENT_LIMIT; row and column follow every address.
    if (r.mb_address < -1 || r.mb_address > 0xAF * columns + MPV_INCREMENT_LIMIT + 128 ||
        r.mb_row != r.mb_address / columns || r.mb_column != r.mb_address % columns)
        return false;
    const mpv_picture* pictures[3] = {&r.current, &r.forward_ref, &r.backward_ref};
    i64 store = (i64)mpv_store_size(&r);
    i64 luma = (i64)r.luma_width * r.luma_height, chroma = (i64)r.chroma_width * r.chroma_height;
    bool store_taken[3] = {};
    for (int j = 0; j < 3; j++) {
        if (!picture_sized(r, *pictures[j])) return false;
        const i64* o = offsets + 3 * j;
        if (o[0] < 0 || o[0] % store != 0 || o[0] / store > 2) return false;
        int k = (int)(o[0] / store);
        if (store_taken[k] || o[1] != o[0] + luma || o[2] != o[0] + luma + chroma) return false;
        store_taken[k] = true;
    }
    return true;
}

}  // namespace

void fmv_sync_video_decoder(state_stream* stream, mpv_decoder** slot, bit_buffer* bits) {
    if (!stream->loading) {
        mpv_decoder* d = *slot;
        u32 present = d ? 1 : 0;
        state_stream_bytes(stream, &present, sizeof present);
        if (!d) return;
        // Host pointers differ from run to run: they are written as 0, so
        // that a state and its hash depend on the machine alone.
        mpv_decoder record = *d;
        record.bits = nullptr;
        record.stores = nullptr;
        i64 offsets[PLANE_OFFSETS] = {};
        mpv_picture* pictures[3] = {&record.current, &record.forward_ref, &record.backward_ref};
        for (int j = 0; j < 3; j++) {
            mpv_plane* planes[3] = {&pictures[j]->y, &pictures[j]->cr, &pictures[j]->cb};
            for (int i = 0; i < 3; i++) {
                if (d->has_header) offsets[3 * j + i] = planes[i]->data - d->stores;
                planes[i]->data = nullptr;
            }
        }
        state_stream_bytes(stream, &record, sizeof record);
        state_stream_bytes(stream, offsets, sizeof offsets);
        if (d->has_header) state_stream_bytes(stream, d->stores, 3 * mpv_store_size(d));
        return;
    }

    mpv_destroy(*slot);
    *slot = nullptr;
    u32 present = 0;
    state_stream_bytes(stream, &present, sizeof present);
    if (present == 0) return;
    mpv_decoder record{};
    i64 offsets[PLANE_OFFSETS] = {};
    state_stream_bytes(stream, &record, sizeof record);
    state_stream_bytes(stream, offsets, sizeof offsets);
    if (stream->error) return;
    // A channel makes its decoder only while it has a bit buffer, and drops
    // both together.
    u64 store_bytes = record.has_header == 1 ? 3 * mpv_store_size(&record) : 0;
    if (present != 1 || !bits || !record_valid(record, offsets) || store_bytes > stream->size - stream->pos) {
        log_msg(1, "fmv: saved video decoder refused");
        stream->error = 1;
        return;
    }

    mpv_tables();
    auto* d = static_cast<mpv_decoder*>(calloc(1, sizeof(mpv_decoder)));
    if (!d) fatal_error("out of memory for an MPEG video decoder");
    *d = record;
    d->bits = bits;
    d->owns_bits = 0;
    d->stores = nullptr;
    mpv_picture* pictures[3] = {&d->current, &d->forward_ref, &d->backward_ref};
    if (store_bytes) {
        d->stores = static_cast<u8*>(calloc(1, store_bytes + mpv_store_margin(d)));
        if (!d->stores) fatal_error("out of memory for the frame stores of a %dx%d MPEG video", d->width, d->height);
        state_stream_bytes(stream, d->stores, store_bytes);
    }
    for (int j = 0; j < 3; j++) {
        mpv_plane* planes[3] = {&pictures[j]->y, &pictures[j]->cr, &pictures[j]->cb};
        for (int i = 0; i < 3; i++) planes[i]->data = store_bytes ? d->stores + offsets[3 * j + i] : nullptr;
    }
    *slot = d;
}
