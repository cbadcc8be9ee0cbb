// The video decoder's fuzz target: a mutated elementary stream is appended
// in pieces whose sizes come from the input, decoded between the pieces,
// saved and loaded back through the "FMV " transfer now and then, and
// decoded to its end. No crash, no sanitizer report, no hang.
#include <cstdlib>
#include <cstring>

#include "fmv/mpv.h"
#include "state/state.h"

namespace {

// Pictures beyond this many macroblocks make a run too slow to find much;
// the decoder's own bounds hold for any size.
constexpr int FUZZ_MAX_MACROBLOCKS = 1620;  // 720 x 576

void round_trip(mpv_decoder** d, bit_buffer* bits) {
    state_stream out{};
    state_stream_reset(&out, 0, 0);
    fmv_sync_video_decoder(&out, d, bits);
    state_stream in = out;
    state_stream_reset(&in, 1, 0);
    fmv_sync_video_decoder(&in, d, bits);
    if (in.error || !*d) abort();  // a decoder's own record must load
    free(out.data);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
    if (size < 2) return 0;
    size_t piece = 1 + (size_t)data[0] * 16;
    u8 saves = data[1];
    data += 2;
    size -= 2;
    bit_buffer* bits = bitbuf_create(4096);
    mpv_decoder* d = mpv_create(bits, 0);
    int pieces = 0;
    for (size_t at = 0; at <= size; at += piece, pieces++) {
        size_t n = size - at < piece ? size - at : piece;
        if (n) bitbuf_write(bits, data + at, n);
        if (at + n >= size) bits->end_length = bits->length;
        if (mpv_has_header(d) && mpv_get_width(d) * (i64)mpv_get_height(d) > FUZZ_MAX_MACROBLOCKS * 256) break;
        for (int i = 0; i < 64 && mpv_decode(d); i++) {
        }
        if (saves & (1 << (pieces & 7))) round_trip(&d, bits);
        if (at + n >= size) break;
    }
    while (mpv_decode(d)) {
    }
    mpv_destroy(d);
    bitbuf_destroy(bits);
    return 0;
}
