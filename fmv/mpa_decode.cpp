// The Layer II decoder: frame headers with the sync search, the frame's
// allocation, scale factors and samples, and the synthesis of its 1,152
// sample pairs.
#include <cstdlib>
#include <cstring>

#include "core/core.h"
#include "fmv/mpa.h"

namespace {

// Output sums of the window are the standard's output times 2^38: samples
// carry 2^23 at full scale and the window D x 2^15.
constexpr float OUTPUT_SCALE = 1.0f / 274877906944.0f;

// Requantisation: the fraction (2s - (L - 1)) / L of a code s is held as
// x = (2s - (L - 1)) x round(2^30 / L), below 2^31 in size for every code
// word a class can carry; a sample is x times the scale factor integer,
// shifted down by 31 with rounding.
struct class_decoding {
    i32 reciprocal;     // round(2^30 / L)
    const i32* groups;  // grouped classes: x of the three samples of each code word
};

// x of the three samples of every code word of the grouped classes (3, 5
// and 9 levels, in 5, 7 and 10 bits); a code beyond L^3 - 1 gives the
// samples its digits make, as the other codes do.
struct requantisation_tables {
    class_decoding classes[MPA_QUANT_CLASS_COUNT];
    i32 groups3[32 * 3], groups5[128 * 3], groups9[1024 * 3];

    static void fill_groups(i32* out, int levels, int codes, i32 reciprocal) {
        for (int v = 0; v < codes; v++) {
            int digits[3] = {v % levels, (v / levels) % levels, v / levels / levels};
            for (int i = 0; i < 3; i++) out[3 * v + i] = (2 * digits[i] - (levels - 1)) * reciprocal;
        }
    }
    requantisation_tables() {
        for (int c = 0; c < MPA_QUANT_CLASS_COUNT; c++) {
            i64 levels = mpa_quant_classes[c].levels;
            classes[c].reciprocal = (i32)(((i64{1} << 31) / levels + 1) / 2);
            classes[c].groups = nullptr;
        }
        fill_groups(groups3, 3, 32, classes[0].reciprocal);
        fill_groups(groups5, 5, 128, classes[1].reciprocal);
        fill_groups(groups9, 9, 1024, classes[3].reciprocal);
        classes[0].groups = groups3;
        classes[1].groups = groups5;
        classes[3].groups = groups9;
    }
};
const requantisation_tables REQUANT;

inline i32 scale_sample(i32 x, i32 sf) {
    return (i32)(((i64)x * sf + (i64{1} << 30)) >> 31);
}

// A bit reader over the held bytes for one frame: a read of n bits that are
// not all held answers 0 and consumes nothing, as the bit buffer's does;
// within the held bytes it takes eight at a time.
struct frame_reader {
    const u8* bytes;
    u64 length;  // bytes
    u64 pos;     // bits
    u64 limit;   // 8 x length

    // n from 1 to 16.
    inline u32 read(u32 n) {
        if (limit - pos < n) return 0;
        u64 at = pos >> 3;
        u64 w;
        if (at + 8 <= length) {
            memcpy(&w, bytes + at, 8);
            w = __builtin_bswap64(w);
        } else {
            w = 0;
            for (u64 i = 0; at + i < length; i++) w |= (u64)bytes[at + i] << (56 - 8 * i);
        }
        u32 v = (u32)((w << (pos & 7)) >> (64 - n));
        pos += n;
        return v;
    }
};

// mpa_read_samples: one subband of one channel for a granule, three
// fractions x (0 without an allocation).
inline void read_fractions(frame_reader& r, const mpa_quant_class* cls, i32* x) {
    if (!cls) {
        x[0] = x[1] = x[2] = 0;
        return;
    }
    const class_decoding& dec = REQUANT.classes[cls - mpa_quant_classes];
    if (dec.groups) {
        const i32* g = dec.groups + 3 * r.read(cls->bits);
        x[0] = g[0];
        x[1] = g[1];
        x[2] = g[2];
        return;
    }
    i32 offset = cls->levels - 1;
    for (int i = 0; i < 3; i++) x[i] = (2 * (i32)r.read(cls->bits) - offset) * dec.reciprocal;
}

void read_scale_factors(frame_reader& r, u8 info, i32* sf) {
    switch (info & 3) {
        case 0:
            sf[0] = (i32)r.read(6);
            sf[1] = (i32)r.read(6);
            sf[2] = (i32)r.read(6);
            break;
        case 1:
            sf[0] = sf[1] = (i32)r.read(6);
            sf[2] = (i32)r.read(6);
            break;
        case 2:
            sf[0] = sf[1] = sf[2] = (i32)r.read(6);
            break;
        default:
            sf[0] = (i32)r.read(6);
            sf[1] = sf[2] = (i32)r.read(6);
            break;
    }
}

// Synthesis of one granule's three sample positions into the frame, from
// pair `first` on. A single channel is synthesised once and copied right.
void synthesise_granule(mpa_decoder* d, int channels, int first) {
    float* out = d->frame.samples + 2 * first;
    for (int pos = 0; pos < 3; pos++) {
        d->v_pos = (d->v_pos - 64) & 1023;
        for (int ch = 0; ch < channels; ch++) {
            float s[32];
            for (int k = 0; k < 32; k++) s[k] = (float)d->sample[ch][k][pos];
            mpa_synthesis_dct32(s, d->v[ch] + d->v_pos);
            mpa_synthesis_window(d->v[ch], d->v_pos, d->u);
            for (int j = 0; j < 32; j++) out[2 * j + ch] = d->u[j] * OUTPUT_SCALE;
        }
        if (channels == 1)
            for (int j = 0; j < 32; j++) out[2 * j + 1] = out[2 * j];
        out += 64;
    }
}

void mpa_decode_frame(mpa_decoder* d) {
    const mpa_allocation_table* t = mpa_select_table(d->bitrate_index, d->samplerate_index, d->mode);
    const int sblimit = t->sblimit;
    if (d->bound > sblimit) d->bound = sblimit;
    if (d->bound < 0) d->bound = 0;
    const int bound = d->bound;
    const int channels = d->mode == 3 ? 1 : 2;
    bit_buffer* b = d->bits;
    frame_reader r{b->bytes, b->length, b->read_pos, 8 * b->length};

    auto class_of = [t](int sb, u32 code) -> const mpa_quant_class* {
        int c = t->class_of_code[sb][code];
        return c < 0 ? nullptr : &mpa_quant_classes[c];
    };
    for (int sb = 0; sb < bound; sb++)
        for (int ch = 0; ch < 2; ch++) d->allocation[ch][sb] = class_of(sb, r.read(t->code_bits[sb]));
    for (int sb = bound; sb < sblimit; sb++)
        d->allocation[0][sb] = d->allocation[1][sb] = class_of(sb, r.read(t->code_bits[sb]));
    for (int sb = sblimit; sb < 32; sb++) d->allocation[0][sb] = d->allocation[1][sb] = nullptr;

    for (int sb = 0; sb < sblimit; sb++)
        for (int ch = 0; ch < channels; ch++)
            if (d->allocation[ch][sb]) d->scale_factor_info[ch][sb] = (u8)r.read(2);
    for (int sb = 0; sb < sblimit; sb++)
        for (int ch = 0; ch < channels; ch++)
            if (d->allocation[ch][sb]) read_scale_factors(r, d->scale_factor_info[ch][sb], d->scale_factor[ch][sb]);
    if (channels == 1) {
        memcpy(d->scale_factor_info[1], d->scale_factor_info[0], sizeof d->scale_factor_info[0]);
        memcpy(d->scale_factor[1], d->scale_factor[0], sizeof d->scale_factor[0]);
    }

    memset(d->sample, 0, sizeof d->sample);
    for (int part = 0; part < 3; part++) {
        // The scale factor integers of this part; index 63 gives 0.
        i32 sf[2][32];
        for (int ch = 0; ch < 2; ch++)
            for (int sb = 0; sb < sblimit; sb++) sf[ch][sb] = mpa_scale_factors[d->scale_factor[ch][sb][part] & 63];
        for (int granule = 0; granule < 4; granule++) {
            i32 x[3];
            for (int sb = 0; sb < bound; sb++) {
                for (int ch = 0; ch < 2; ch++) {
                    read_fractions(r, d->allocation[ch][sb], x);
                    for (int i = 0; i < 3; i++) d->sample[ch][sb][i] = scale_sample(x[i], sf[ch][sb]);
                }
            }
            // Coded once for both channels, scaled by each channel's own
            // scale factors.
            for (int sb = bound; sb < sblimit; sb++) {
                read_fractions(r, d->allocation[0][sb], x);
                for (int i = 0; i < 3; i++) {
                    d->sample[0][sb][i] = scale_sample(x[i], sf[0][sb]);
                    d->sample[1][sb][i] = scale_sample(x[i], sf[1][sb]);
                }
            }
            synthesise_granule(d, channels, (part * 4 + granule) * 96);
        }
    }
    b->read_pos = r.pos;
}

// The position of the next sync word (0xFF, then 0xFC or 0xFD: MPEG-1 Layer
// II with or without CRC) from byte `from`, or -1.
i64 find_sync(const bit_buffer* b, u64 from) {
    const u8* p = b->bytes;
    for (u64 i = from; i + 1 < b->length; i++) {
        if (p[i] == 0xFF && (p[i + 1] & 0xFE) == 0xFC) return (i64)i;
    }
    return -1;
}

}  // namespace

i32 mpa_requantise(const mpa_quant_class* cls, u32 s, i32 sf) {
    if (!cls) return 0;
    i32 x = (2 * (i32)s - ((i32)cls->levels - 1)) * REQUANT.classes[cls - mpa_quant_classes].reciprocal;
    return scale_sample(x, sf);
}

mpa_decoder* mpa_create(bit_buffer* bits, int owns_bits) {
    auto* d = static_cast<mpa_decoder*>(calloc(1, sizeof(mpa_decoder)));
    if (!d) fatal_error("out of memory for an MPEG audio decoder");
    d->bits = bits;
    d->owns_bits = owns_bits;
    d->samplerate_index = 3;
    d->frame.count = MPA_FRAME_PAIRS;
    memcpy(d->window, mpa_window.data(), sizeof(float) * 512);
    memcpy(d->window + 512, mpa_window.data(), sizeof(float) * 512);
    mpa_decode_header(d);
    return d;
}

void mpa_destroy(mpa_decoder* d) {
    if (!d) return;
    if (d->owns_bits) bitbuf_destroy(d->bits);
    free(d);
}

namespace {

// The header and its CRC word are parsed only once all 48 bits are held from
// the sync word on, so that a header cut by the end of the held data waits
// for the rest instead of being refused and lost.
int read_header(mpa_decoder* d) {
    bit_buffer* b = d->bits;
    if (!bitbuf_has(b, 48)) return 0;
    bitbuf_skip_bytes(b, 0x00);
    u64 at = b->read_pos / 8;
    bool sync = b->length - at >= 2 && b->bytes[at] == 0xFF && (b->bytes[at + 1] & 0xE0) == 0xE0;
    if (!sync) {
        // The 11 bits at `at` are no sync word: the search starts with the
        // byte after them.
        i64 found = b->length - at >= 2 ? find_sync(b, at + 1) : -1;
        if (found < 0) {
            // A 0xFF in the last held byte may begin a sync word whose next
            // byte is still to come: the search resumes there.
            u64 keep = b->length > at && b->bytes[b->length - 1] == 0xFF ? b->length - 1 : b->length;
            if (keep < at) keep = at;
            b->read_pos = 8 * keep;
            return 0;
        }
        at = (u64)found;
    }
    b->read_pos = 8 * at;
    if (!bitbuf_has(b, 48)) return 0;
    b->read_pos += 11;

    d->version = (i32)bitbuf_read(b, 2);
    d->layer = (i32)bitbuf_read(b, 2);
    u32 protection = bitbuf_read(b, 1);
    if (d->version != 3 || d->layer != 2) return 0;
    u32 bitrate = bitbuf_read(b, 4);
    if (bitrate == 0 || bitrate == 15) return 0;
    u32 samplerate = bitbuf_read(b, 2);
    if (samplerate == 3) return 0;
    u32 padding = bitbuf_read(b, 1);
    b->read_pos += 1;  // private bit
    i32 mode = (i32)bitbuf_read(b, 2);
    // Encoders of joint stereo switch frames between stereo and joint stereo
    // as the signal asks; both are two channels coded the same way below
    // `bound`, so the two modes count as one.
    bool same_mode = d->mode == mode || (d->mode <= 1 && mode <= 1);
    if (d->has_header && (d->bitrate_index != (i32)bitrate - 1 || d->samplerate_index != (i32)samplerate || !same_mode))
        return 0;
    d->bitrate_index = (i32)bitrate - 1;
    d->samplerate_index = (i32)samplerate;
    d->mode = mode;
    d->has_header = 1;
    u32 extension = bitbuf_read(b, 2);
    d->bound = mode == 1 ? 4 * ((i32)extension + 1) : mode == 3 ? 0 : 32;
    b->read_pos += 4;                        // copyright, original, emphasis
    if (protection == 0) b->read_pos += 16;  // the CRC, not verified
    return mpa_frame_data_bytes(d->bitrate_index, d->samplerate_index, (int)padding, protection == 0);
}

}  // namespace

// The answer is kept in frame_bytes, and a header already read for the next
// frame is not read over: a caller that asks for the header (for the
// sampling rate) does not lose the frame that follows it.
int mpa_decode_header(mpa_decoder* d) {
    if (d->frame_bytes == 0) d->frame_bytes = read_header(d);
    return d->frame_bytes;
}

// Headers are tried until one is accepted, the held data runs short, or a
// try makes no progress (it waits for more bytes); each refused try passes
// over at least its sync word, so garbage costs no field of waiting.
// A decoded frame ends where its header says: ancillary data after the
// audio data is passed over whatever it holds, and a frame whose allocation
// reads beyond its end does not take the next header with it.
const mpa_frame* mpa_decode(mpa_decoder* d) {
    bit_buffer* b = d->bits;
    while (d->frame_bytes == 0) {
        if (!bitbuf_has(b, 48)) return nullptr;
        u64 before = b->read_pos;
        if (mpa_decode_header(d) == 0 && b->read_pos == before) return nullptr;
    }
    u64 frame_bits = 8 * (u64)(u32)d->frame_bytes;
    if (!bitbuf_has(b, frame_bits)) return nullptr;
    u64 end = b->read_pos + frame_bits;
    mpa_decode_frame(d);
    b->read_pos = end;
    d->frame.time = d->time;
    d->frame.count = MPA_FRAME_PAIRS;
    d->samples_decoded += MPA_FRAME_PAIRS;
    d->frame_bytes = 0;
    d->time = (double)d->samples_decoded / mpa_sample_rates[d->samplerate_index];
    return &d->frame;
}
