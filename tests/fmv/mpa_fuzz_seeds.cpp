// Writes the Layer II fuzz target's seeds from the streams given: for each,
// its first 4 KB fed whole, a 2 KB window of them in small pieces and one
// with a save and load after every fourth frame, and a decoder saved after
// two frames with the rest of the stream behind it.
//   mpa_fuzz_seeds CORPUS_FOLDER STREAM.mp2...
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fmv/bitbuf.h"
#include "state/state.h"
#include "tests/fmv/mpa_test_support.h"
#include "tests/host_files.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: mpa_fuzz_seeds CORPUS_FOLDER STREAM...\n");
        return 2;
    }
    std::string corpus = argv[1];
    int written = 0;
    for (int i = 2; i < argc; i++) {
        std::vector<u8> stream = host_file_read(argv[i]);
        if (stream.size() > 4096) stream.resize(4096);
        if (stream.empty()) continue;
        // The flags, the window (255 and 255: the whole stream) and its start.
        auto seed = [&](u8 flags, const std::vector<u8>& body, u8 window = 255, u8 start = 0) {
            std::vector<u8> bytes(3 + body.size());
            bytes[0] = flags;
            bytes[1] = window;
            bytes[2] = start;
            std::copy(body.begin(), body.end(), bytes.begin() + 3);
            std::string path = corpus + "/seed_" + std::to_string(written++);
            if (!host_file_write(path, bytes)) exit(1);
        };
        seed(0x3F, stream, 255, 255);
        seed(0x00, stream, 3, 64);
        seed(0x45, stream, 3, 128);

        bit_buffer* bits = bitbuf_create(4096);
        bitbuf_write(bits, stream.data(), stream.size());
        mpa_decoder* d = mpa_create(bits, 0);
        for (int f = 0; f < 2; f++) mpa_decode(d);
        state_stream s{};
        state_stream_reset(&s, 0, 0);
        fmv_sync_audio_decoder(&s, &d, bits);
        // The loaded decoder reads a buffer that starts at its read position.
        size_t rest = stream.size() - bits->read_pos / 8;
        std::vector<u8> body(2 + s.size + rest);
        body[0] = (u8)s.size;
        body[1] = (u8)(s.size >> 8);
        std::copy(s.data, s.data + s.size, body.begin() + 2);
        std::copy(stream.end() - (long)rest, stream.end(), body.begin() + 2 + (long)s.size);
        seed(0x80 | 0x13, body, 255, 255);
        free(s.data);
        mpa_destroy(d);
        bitbuf_destroy(bits);
    }
    printf("mpa_fuzz_seeds: %d seeds\n", written);
    return written ? 0 : 1;
}
