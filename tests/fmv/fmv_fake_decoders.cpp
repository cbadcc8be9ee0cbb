// The made-up decoders of the drivers' unit tests (fmv_test_support.h
// gives their stream's bytes).
#include <cstdlib>
#include <vector>

#include "tests/fmv/fmv_test_support.h"
#include "state/state.h"

// ---- the made-up video decoder ----
namespace {

// Decoded pictures point into y and c, so a picture stays valid only until the next mpv_decode
// refills them; mpv_destroy casts back to this type, so decoders passed to it must come from
// mpv_create.
struct fake_video : mpv_decoder {
    std::vector<u8> y, c;
};

// Returns the byte `byte` places past the one holding the read position, without moving the read
// position.
u8 peek(const bit_buffer* b, u64 byte) { return b->bytes[b->read_pos / 8 + byte]; }

}  // namespace

mpv_decoder* mpv_create(bit_buffer* bits, int owns_bits) {
    auto* f = new fake_video{};
    f->bits = bits;
    f->owns_bits = owns_bits;
    return f;
}
void mpv_destroy(mpv_decoder* d) {
    if (!d) return;
    // Decoders made by the sync functions pass owns_bits 0, so the channel's buffer outlives the
    // decoder.
    if (d->owns_bits) bitbuf_destroy(d->bits);
    delete static_cast<fake_video*>(d);
}
int mpv_has_header(mpv_decoder* d) {
    if (d->has_header) return 1;
    bit_buffer* b = d->bits;
    // The header is six bytes ('H', 16-bit width, 16-bit height, 8-bit rate); until all 48 bits
    // are there nothing is consumed, and has_header makes later calls skip the parse.
    if (!bitbuf_has(b, 48) || peek(b, 0) != 'H') return 0;
    bitbuf_read(b, 8);
    d->width = (i32)bitbuf_read(b, 16);
    d->height = (i32)bitbuf_read(b, 16);
    d->picture_rate = bitbuf_read(b, 8);
    d->has_header = 1;
    return 1;
}
// Before the header these report 0.
int mpv_get_width(mpv_decoder* d) { return d->has_header ? d->width : 0; }
int mpv_get_height(mpv_decoder* d) { return d->has_header ? d->height : 0; }
double mpv_get_framerate(mpv_decoder* d) { return d->has_header ? d->picture_rate : 0; }
const mpv_picture* mpv_decode(mpv_decoder* d) {
    if (!mpv_has_header(d)) return nullptr;
    bit_buffer* b = d->bits;
    bitbuf_discard_read_bytes(b);
    // A picture is whole once the next byte is there, or the input has
    // ended with it.
    if (!bitbuf_has(b, 24) && !b->ended) return nullptr;
    // A picture is two bytes: 'P', then one grey value that fills the whole luma plane.
    if (!bitbuf_has(b, 16) || peek(b, 0) != 'P') return nullptr;
    bitbuf_read(b, 8);
    const u8 luma = (u8)bitbuf_read(b, 8);
    auto* f = static_cast<fake_video*>(d);
    const i32 w = d->width, h = d->height;
    f->y.assign((size_t)w * h, luma);
    // Chroma planes are half size rounded up and neutral 128; a picture 3 wide gets 2 chroma
    // columns. cr shares cb's buffer.
    f->c.assign((size_t)((w + 1) / 2) * ((h + 1) / 2), 128);
    mpv_picture& p = d->current;
    p.width = w;
    p.height = h;
    p.y = {w, h, f->y.data()};
    p.cb = {(w + 1) / 2, (h + 1) / 2, f->c.data()};
    p.cr = p.cb;
    d->pictures_out++;
    return &p;
}
// The made-up decoder's state: present, then its header fields.
void fmv_sync_video_decoder(state_stream* s, mpv_decoder** slot, bit_buffer* bits) {
    // The present flag goes first so that a load knows whether to build a decoder at all.
    u32 present = *slot ? 1 : 0;
    state_stream_bytes(s, &present, sizeof present);
    mpv_decoder fields{};
    // When saving, the live fields are written; when loading, the stream overwrites these copies.
    if (*slot) fields = **slot;
    state_stream_bytes(s, &fields.has_header, 4);
    state_stream_bytes(s, &fields.width, 4);
    state_stream_bytes(s, &fields.height, 4);
    state_stream_bytes(s, &fields.picture_rate, 8);
    // A load always drops the old decoder, so a failed load leaves the slot null.
    if (!s->loading) return;
    mpv_destroy(*slot);
    *slot = nullptr;
    if (!present || s->error) return;
    *slot = mpv_create(bits, 0);
    (*slot)->has_header = fields.has_header;
    (*slot)->width = fields.width;
    (*slot)->height = fields.height;
    (*slot)->picture_rate = fields.picture_rate;
}

// ---- the made-up audio decoder ----
const i32 mpa_sample_rates[4] = {44100, 48000, 32000, 0};

mpa_decoder* mpa_create(bit_buffer* bits, int owns_bits) {
    auto* d = new mpa_decoder{};
    d->bits = bits;
    d->owns_bits = owns_bits;
    // Index 3 maps to rate 0 in the table, meaning no rate until a header is read.
    d->samplerate_index = 3;
    return d;
}
void mpa_destroy(mpa_decoder* d) {
    if (!d) return;
    if (d->owns_bits) bitbuf_destroy(d->bits);
    delete d;
}
int mpa_decode_header(mpa_decoder* d) {
    bit_buffer* b = d->bits;
    // A frame is three bytes: 'F', a byte whose low two bits index mpa_sample_rates, and one
    // sample. The header is only peeked; mpa_decode consumes it.
    if (!bitbuf_has(b, 24) || peek(b, 0) != 'F') return 0;
    d->samplerate_index = peek(b, 1) & 3;
    d->has_header = 1;
    d->frame_bytes = 1;
    return 1;
}
const mpa_frame* mpa_decode(mpa_decoder* d) {
    if (!mpa_decode_header(d)) return nullptr;
    bit_buffer* b = d->bits;
    bitbuf_read(b, 16);
    // The sample byte is read signed: 0x40 gives 64 / 128 = 0.5, so every pair becomes (0.5,
    // -0.5).
    const float v = (float)(i8)bitbuf_read(b, 8) / 128.0f;
    d->frame.count = MPA_FRAME_PAIRS;
    for (int i = 0; i < MPA_FRAME_PAIRS; i++) {
        d->frame.samples[2 * i] = v;
        d->frame.samples[2 * i + 1] = -v;
    }
    d->samples_decoded += MPA_FRAME_PAIRS;
    return &d->frame;
}
void fmv_sync_audio_decoder(state_stream* s, mpa_decoder** slot, bit_buffer* bits) {
    u32 present = *slot ? 1 : 0;
    state_stream_bytes(s, &present, sizeof present);
    mpa_decoder fields{};
    if (*slot) {
        // Only has_header and samplerate_index go into the state.
        fields.has_header = (*slot)->has_header;
        fields.samplerate_index = (*slot)->samplerate_index;
    }
    state_stream_bytes(s, &fields.has_header, 4);
    state_stream_bytes(s, &fields.samplerate_index, 4);
    if (!s->loading) return;
    mpa_destroy(*slot);
    *slot = nullptr;
    if (!present || s->error) return;
    *slot = mpa_create(bits, 0);
    (*slot)->has_header = fields.has_header;
    (*slot)->samplerate_index = fields.samplerate_index & 3;
}

