// The Layer II decoder's part of the "FMV " chunk: the record in its saved
// layout, with its host pointers written as zeros, and the class number of
// every allocation. A loaded record is checked field by field before it
// reads a bit.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/core.h"
#include "fmv/mpa.h"
#include "state/state.h"

namespace {

// The record's spans in stream order: bytes of the record, or zeros where
// it holds host pointers and padding (written as 0, read and dropped).
struct record_span {
    size_t offset, size;
    bool zeros;
};
constexpr record_span RECORD_SPANS[] = {
    {0, offsetof(mpa_decoder, bits), false},
    {offsetof(mpa_decoder, bits), 8, true},
    {offsetof(mpa_decoder, owns_bits), 4, false},
    {offsetof(mpa_decoder, reserved0), 4, true},
    {offsetof(mpa_decoder, allocation), sizeof(mpa_decoder::allocation), true},
    {offsetof(mpa_decoder, scale_factor_info),
     offsetof(mpa_decoder, frame) + offsetof(mpa_frame, samples) + sizeof(mpa_frame::samples) -
         offsetof(mpa_decoder, scale_factor_info),
     false},
    {offsetof(mpa_decoder, frame) + offsetof(mpa_frame, samples) + sizeof(mpa_frame::samples), 4, true},
    {offsetof(mpa_decoder, window), sizeof(mpa_decoder) - offsetof(mpa_decoder, window), false},
};
static_assert(offsetof(mpa_decoder, frame) + offsetof(mpa_frame, samples) + sizeof(mpa_frame::samples) == 11404);

void transfer_record(state_stream* s, mpa_decoder* d) {
    static u8 zeros[sizeof(mpa_decoder::allocation)];
    static u8 dropped[sizeof(mpa_decoder::allocation)];
    for (const record_span& span : RECORD_SPANS) {
        if (!span.zeros) {
            state_stream_bytes(s, reinterpret_cast<u8*>(d) + span.offset, span.size);
        } else if (s->loading) {
            state_stream_bytes(s, dropped, span.size);
        } else {
            state_stream_bytes(s, zeros, span.size);
        }
    }
}

// Values no larger in size than `limit` (which also refuses non-numbers).
bool within(const float* values, size_t count, float limit) {
    for (size_t i = 0; i < count; i++)
        if (!(std::fabs(values[i]) <= limit)) return false;
    return true;
}

constexpr u32 SAMPLES_DECODED_STEP = MPA_FRAME_PAIRS & -MPA_FRAME_PAIRS;
static_assert(SAMPLES_DECODED_STEP == 128);

// The decoder's samples stay below 2^25 in size, so a value of the ring,
// a sum of 32 of them, below 2^30; larger ones could only make the output
// overflow.
constexpr float RING_LIMIT = 2147483648.0f;

// The first field of a loaded record that breaks the decoder's invariants,
// or null. Indices into tables and the ring, the header fields and every
// value derived from them must be those the decoder itself could hold.
// Each field is what the header reader stores: two-bit fields read raw
// (version and layer even of a refused header), the rate indices of an
// accepted header only, bound 0, 4 to 16 or 32 held to the table's limit,
// v_pos stepping by 64 modulo 1,024, scale factor fields of 2 and 6 bits.
const char* record_violation(const mpa_decoder* d) {
    if (d->has_header != 0 && d->has_header != 1) return "has_header";
    if (d->samplerate_index < 0 || d->samplerate_index > (d->has_header ? 2 : 3)) return "samplerate_index";
    if (!d->has_header && (d->samplerate_index != 3 || d->samples_decoded != 0)) return "samplerate_index";
    if (d->bitrate_index < 0 || d->bitrate_index > 13) return "bitrate_index";
    if (d->mode < 0 || d->mode > 3) return "mode";
    if (d->version < 0 || d->version > 3 || d->layer < 0 || d->layer > 3) return "version";
    if (d->bound < 0 || d->bound > 32) return "bound";
    if (d->v_pos < 0 || d->v_pos > 960 || d->v_pos % 64 != 0) return "v_pos";
    if (d->frame_bytes != 0) {
        // One of the four lengths a header of these rates gives (padding,
        // CRC).
        int plain = d->has_header ? mpa_frame_data_bytes(d->bitrate_index, d->samplerate_index, 0, 0) : 0;
        if (!d->has_header || d->frame_bytes < plain - 2 || d->frame_bytes > plain + 1) return "frame_bytes";
    }
    // The count grows by 1,152 a frame and wraps at 2^32, so it is always a
    // multiple of 128, the largest power of two in 1,152 (a long play's
    // count is no multiple of 1,152 after the wrap).
    if (d->samples_decoded % SAMPLES_DECODED_STEP != 0) return "samples_decoded";
    double time = d->has_header ? (double)d->samples_decoded / mpa_sample_rates[d->samplerate_index] : 0.0;
    if (d->time != time) return "time";
    if (d->frame.count != (u32)MPA_FRAME_PAIRS) return "frame.count";
    for (int ch = 0; ch < 2; ch++) {
        for (int sb = 0; sb < 32; sb++) {
            if (d->scale_factor_info[ch][sb] > 3) return "scale_factor_info";
            for (int part = 0; part < 3; part++)
                if (d->scale_factor[ch][sb][part] < 0 || d->scale_factor[ch][sb][part] > 63) return "scale_factor";
        }
    }
    if (!within(&d->v[0][0], 2 * 1024, RING_LIMIT)) return "v";
    if (!within(d->u, 32, 3.0e38f)) return "u";
    return nullptr;
}

}  // namespace

void fmv_sync_audio_decoder(state_stream* stream, mpa_decoder** slot, bit_buffer* bits) {
    u32 present = *slot ? 1 : 0;
    state_stream_bytes(stream, &present, sizeof present);
    if (stream->loading) {
        mpa_destroy(*slot);
        *slot = nullptr;
        if (present == 0) return;
        if (present != 1) {
            log_msg(1, "fmv: saved audio decoder refused: present word %u", (unsigned)present);
            stream->error = 1;
            return;
        }
    } else if (!present) {
        return;
    }

    mpa_decoder* d = stream->loading ? static_cast<mpa_decoder*>(calloc(1, sizeof(mpa_decoder))) : *slot;
    if (!d) fatal_error("out of memory for an MPEG audio decoder");
    transfer_record(stream, d);

    i16 classes[2][32];
    if (!stream->loading) {
        for (int ch = 0; ch < 2; ch++)
            for (int sb = 0; sb < 32; sb++)
                classes[ch][sb] = d->allocation[ch][sb] ? (i16)(d->allocation[ch][sb] - mpa_quant_classes) : -1;
    }
    state_stream_bytes(stream, classes, sizeof classes);
    if (!stream->loading) return;

    d->bits = bits;
    d->owns_bits = 0;
    d->reserved0 = 0;
    // Numbers beyond the table mean no allocation, as -1 does.
    for (int ch = 0; ch < 2; ch++)
        for (int sb = 0; sb < 32; sb++)
            d->allocation[ch][sb] =
                (u16)classes[ch][sb] < MPA_QUANT_CLASS_COUNT ? &mpa_quant_classes[(u16)classes[ch][sb]] : nullptr;
    // The window is a constant of the decoder, not of the state.
    memcpy(d->window, mpa_window.data(), sizeof(float) * 512);
    memcpy(d->window + 512, mpa_window.data(), sizeof(float) * 512);

    const char* violation = stream->error ? nullptr : record_violation(d);
    if (!violation && !bits) violation = "bit buffer (none saved)";
    if (!violation && bits->read_pos > 8 * bits->length) violation = "bit buffer read position";
    if (stream->error || violation) {
        if (violation) log_msg(1, "fmv: saved audio decoder refused: %s", violation);
        stream->error = 1;
        mpa_destroy(d);
        return;
    }
    *slot = d;
}
