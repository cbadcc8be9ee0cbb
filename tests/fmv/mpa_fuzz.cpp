// libFuzzer target for the Layer II decoder. The first byte picks how the
// rest is fed: bits 0-5 the piece size of the writes into the bit buffer,
// bit 6 a save and load of the decoder now and then (after the 1st, 4th,
// 7th and 10th frames, then after the 17th, 33rd, 65th...; the loaded one
// must save the same bytes), bit 7 a saved decoder first (a 16-bit
// length, then that many bytes for the loader) before the stream.
// The second and third bytes pick how much of the stream is decoded: both
// 255, all of it; the second 255 alone, its first frames; else a window of
// 256 << (bits 0-1 of the second) bytes (a frame or two at the disc's
// rates) starting at the third byte's 256th of the stream, where the
// decoder finds the next frame header, as after a seek. Every input but
// the whole stream stops after MAX_FRAMES frames. A frame takes about half
// a millisecond under the sanitizers and a real-sized stream holds a
// hundred or more: most inputs decode a few frames of it, wherever in it,
// and one in 65,536 the whole of it (mutations seldom reach the first
// bytes, so an input keeps its mode: a whole stream in the corpus would
// otherwise stay as slow in all that descend from it).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/core.h"
#include "fmv/bitbuf.h"
#include "fmv/mpa.h"
#include "state/state.h"
#include "tests/state/chunk_bytes.h"

namespace {

constexpr int MAX_FRAMES = 4;

// The saves' streams, kept between inputs: a new one per save would cost a
// megabyte's allocation each time.
state_stream saved, saved_again;

const state_stream& save(state_stream& s, mpa_decoder* d) {
    state_stream_reset(&s, 0, 0);
    fmv_sync_audio_decoder(&s, &d, d ? d->bits : nullptr);
    return s;
}

bool same_bytes(const state_stream& a, const state_stream& b) {
    return a.size == b.size && (a.size == 0 || memcmp(a.data, b.data, a.size) == 0);
}

int load(std::vector<u8> bytes, mpa_decoder** slot, bit_buffer* bits) {
    return chunk_load(std::move(bytes), [&](state_stream* s) { fmv_sync_audio_decoder(s, slot, bits); });
}

// Loads what `s` saved, reading its bytes where they are.
int load_saved(const state_stream& s, mpa_decoder** slot, bit_buffer* bits) {
    state_stream in = s;
    state_stream_reset(&in, 1, 0);
    fmv_sync_audio_decoder(&in, slot, bits);
    return in.error;
}

// After which frames (counted from 0) a save and load happens: often while
// a stream starts, seldom later, so that a long input is not mostly round
// trips. Every third frame: the synthesis ring moves by a quarter a frame,
// so its four positions all are saved.
bool round_trip_after(int frame) {
    return frame < 12 ? frame % 3 == 0 : (frame & (frame - 1)) == 0;
}

void check_frame(const mpa_frame* f, const bit_buffer* bits) {
    if (f->count != 1152 || bits->read_pos > 8 * bits->length) abort();
    for (int i = 0; i < 2 * 1152; i++)
        if (!std::isfinite(f->samples[i])) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    u8 flags = data[0];
    const u8 window = data[1], window_start = data[2];
    data += 3, size -= 3;
    bit_buffer* bits = bitbuf_create(64);
    mpa_decoder* d = nullptr;
    if ((flags & 0x80) && size >= 2) {
        size_t n = data[0] | (size_t)data[1] << 8;
        data += 2, size -= 2;
        if (n > size) n = size;
        // A saved decoder reads from the stream's buffer, given here empty.
        load(std::vector<u8>(data, data + n), &d, bits);
        data += n, size -= n;
    }
    if (!d) d = mpa_create(bits, 0);
    const bool whole = window == 255 && window_start == 255;
    if (window != 255) {
        const size_t from = size * window_start / 256;
        data += from, size -= from;
        size = std::min(size, (size_t)256 << (window & 3));
    }
    size_t piece = 1 + (size_t)(flags & 0x3F) * 41;
    int decoded = 0;
    for (size_t at = 0; at < size && (whole || decoded < MAX_FRAMES); at += piece) {
        bitbuf_write(bits, data + at, size - at < piece ? size - at : piece);
        if (at + piece >= size) bits->end_length = bits->length;
        for (int frames = 0; frames < 64 && (whole || decoded < MAX_FRAMES); frames++) {
            const mpa_frame* f = mpa_decode(d);
            if (!f) break;
            check_frame(f, bits);
            if ((flags & 0x40) && round_trip_after(decoded)) {
                save(saved, d);
                mpa_decoder* again = nullptr;
                if (load_saved(saved, &again, bits) != 0 || !again || !same_bytes(save(saved_again, again), saved))
                    abort();
                mpa_destroy(d);
                d = again;
            }
            decoded++;
        }
    }
    // A stream stopped early ends where its bytes fed so far end.
    if (!bits->end_length) bits->end_length = bits->length;
    if (const mpa_frame* f = mpa_decode(d)) check_frame(f, bits);
    mpa_destroy(d);
    bitbuf_destroy(bits);
    return 0;
}
