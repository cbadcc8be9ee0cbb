// The video decoder's fuzz target: a mutated elementary stream, or a
// window of it that the input picks, is appended in pieces whose sizes come
// from the input, decoded between the pieces, saved and loaded back through
// the "FMV " transfer now and then, and decoded to its end. No crash, no
// sanitizer report, no hang.
//
// The input: four bytes, then the stream.
//   0: the piece size, 1 + 16 x the byte;
//   1: the round trips, each half naming the eighth of the pieces after
//      which one happens (8 to 15: none), so an input has one on average;
//   2: bits 0-3 the largest picture size taken (15: a television
//      picture's, else the disc's); bits 4-7 what is decoded: 15 the
//      stream from its start, else the stream's headers before its first
//      picture and then a window of 512 << (bits 4-5) bytes from where
//      byte 3 points (inputs shorter than four bytes are passed over). Every input but 255 here (the whole stream, at any
//      size up to a television picture's) stops taking bytes after
//      MAX_PICTURES pictures and decodes to the end of what it holds.
//   3: where the window starts, in 256ths of the stream after its headers:
//      the decoder looks for the next picture from there, as after a seek.
// A 352 x 240 picture takes over ten milliseconds under the sanitizers, so
// most inputs decode a part of a real-sized stream, wherever in it, and
// one in sixteen its first pictures. Mutations seldom reach the first
// bytes, so an input's descendants keep its mode and its round trips: a
// whole stream in the corpus would otherwise stay as slow in all of them.
// A round trip of pictures larger than a quarter of the disc's (the three
// frame stores copied out and back into new ones) takes as long as
// decoding a window of them, so those happen on one input in four, picked
// by a sum over the bytes decoded.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/fnv1a.h"
#include "fmv/mpv.h"
#include "state/state.h"

namespace {

// Pictures beyond this many macroblocks make an input stop: the disc's
// largest (352 x 288) for most inputs, a television picture (720 x 576) for
// one in 16, so that large stores are still reached now and then. The
// decoder's own bounds hold for any size; larger pictures only make a run
// slower.
constexpr int DISC_MAX_MACROBLOCKS = 396;
constexpr int FUZZ_MAX_MACROBLOCKS = 1620;
// A stream cut into more pieces than this gets larger ones: the decoder
// looks for the end of a picture anew after every write, so a long stream
// in bytes-long pieces takes time without reaching anything new.
constexpr size_t MAX_PIECES = 256;
// The pictures an input decodes before it ends its stream: enough for an
// I, a P and a B picture after a seek, in a stream of the disc's groups.
constexpr int MAX_PICTURES = 3;
// Pictures of more macroblocks than this (a quarter of the disc's: 176 x
// 144) have their round trips sampled.
constexpr int SMALL_MAX_MACROBLOCKS = 99;

// One stream for every save, kept between inputs: a new one per round
// trip would cost a megabyte's allocation each time. So is the copy of the
// bytes fed.
state_stream saved;
std::vector<u8> fed;


void round_trip(mpv_decoder** d, bit_buffer* bits) {
    state_stream_reset(&saved, 0, 0);
    fmv_sync_video_decoder(&saved, d, bits);
    state_stream in = saved;
    state_stream_reset(&in, 1, 0);
    fmv_sync_video_decoder(&in, d, bits);
    if (in.error || !*d) abort();  // a decoder's own record must load
}

// Where the stream's first picture starts (its end when it has none).
size_t first_picture(const u8* data, size_t size) {
    for (size_t i = 0; i + 3 < size; i++)
        if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1 && data[i + 3] == 0) return i;
    return size;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* input, size_t input_size) {
    if (input_size < 4) return 0;
    size_t piece = 1 + (size_t)input[0] * 16;
    const u8 trips = input[1];
    const bool television = (input[2] & 15) == 15;
    const i64 max_luma = (i64)(television ? FUZZ_MAX_MACROBLOCKS : DISC_MAX_MACROBLOCKS) * 256;
    const u8 window = input[2] >> 4;
    const bool whole = input[2] == 0xFF;
    const u8 window_start = input[3];
    const u8* stream = input + 4;
    const size_t stream_size = input_size - 4;
    fed.clear();
    if (window == 15) {
        fed.assign(stream, stream + stream_size);
    } else {
        const size_t head = first_picture(stream, stream_size);
        const size_t from = head + (stream_size - head) * window_start / 256;
        const size_t length = std::min(stream_size - from, (size_t)512 << (window & 3));
        fed.assign(stream, stream + head);
        fed.insert(fed.end(), stream + from, stream + from + length);
    }
    const u8* data = fed.data();
    const size_t size = fed.size();
    if (size / piece >= MAX_PIECES) piece = size / MAX_PIECES + 1;
    const size_t pieces = size / piece + 1;
    const size_t none = SIZE_MAX;
    const size_t trip_a = (trips & 8) ? none : pieces * (trips & 7) / 8;
    const size_t trip_b = (trips & 0x80) ? none : pieces * (trips >> 4 & 7) / 8;
    const bool sampled_in = (fnv1a(data, size) & 3) == 0;
    bit_buffer* bits = bitbuf_create(4096);
    mpv_decoder* d = mpv_create(bits, 0);
    size_t k = 0;
    int pictures = 0;
    bool too_large = false;
    for (size_t at = 0; at <= size; at += piece, k++) {
        size_t n = size - at < piece ? size - at : piece;
        if (n) bitbuf_write(bits, data + at, n);
        if (at + n >= size) bits->end_length = bits->length;
        if (mpv_has_header(d) && mpv_get_width(d) * (i64)mpv_get_height(d) > max_luma) {
            too_large = true;
            break;
        }
        for (int i = 0; i < 64 && mpv_decode(d); i++) pictures++;
        if ((k == trip_a || k == trip_b) &&
            (sampled_in || !d->has_header || d->width * (i64)d->height <= SMALL_MAX_MACROBLOCKS * 256))
            round_trip(&d, bits);
        if (at + n >= size) break;
        if (!whole && pictures >= MAX_PICTURES) {
            bits->end_length = bits->length;
            break;
        }
    }
    // Past the television size, what is held is still decoded, so that
    // the largest stores are written now and then.
    if (!too_large || television)
        while (mpv_decode(d)) {
        }
    mpv_destroy(d);
    bitbuf_destroy(bits);
    return 0;
}
