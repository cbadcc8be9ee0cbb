// Helpers of the Layer II decoder's tests.
#include "tests/fmv/mpa_test_support.h"

#include <cstdio>
#include <cstdlib>

#include "fmv/bitbuf.h"

bool mpa_test_run(const std::string& command, std::string* log) {
    std::string messages = command + " 2>&1";
    FILE* p = popen(messages.c_str(), "r");
    if (!p) return false;
    char line[512];
    while (fgets(line, sizeof line, p)) log->append(line);
    return pclose(p) == 0;
}

std::vector<u8> mpa_test_header_bytes(const mpa_test_header& h) {
    // Packs the header big-endian: 11 sync bits, version, layer, protection bit (1 when there is
    // no CRC), bitrate, sample rate, padding, mode and extension, with the other bits 0; the
    // defaults give bytes FF FD B0 00.
    u32 word = (0x7FFu << 21) | (h.version_bits & 3) << 19 | (h.layer_bits & 3) << 17 | (h.crc ? 0u : 1u) << 16 |
               (h.bitrate_code & 15) << 12 | (h.samplerate_code & 3) << 10 | (h.padding & 1) << 9 | (h.mode & 3) << 6 |
               (h.mode_extension & 3) << 4;
    std::vector<u8> bytes{(u8)(word >> 24), (u8)(word >> 16), (u8)(word >> 8), (u8)word};
    if (h.crc) {
        // The two CRC bytes are fixed, not computed from the frame.
        bytes.push_back(0x12);
        bytes.push_back(0x34);
    }
    return bytes;
}

std::vector<u8> mpa_test_frame(const mpa_test_header& h, const std::vector<u8>& data) {
    std::vector<u8> frame = mpa_test_header_bytes(h);
    int n = mpa_frame_data_bytes((int)h.bitrate_code - 1, (int)h.samplerate_code, (int)h.padding, (int)h.crc);
    std::vector<u8> body((size_t)n, 0);
    // Data longer than the body is cut off, and shorter data leaves the rest zero.
    for (size_t i = 0; i < data.size() && i < body.size(); i++) body[i] = data[i];
    frame.insert(frame.end(), body.begin(), body.end());
    return frame;
}

void mpa_test_bits::put(u32 value, int count) {
    for (int i = count - 1; i >= 0; i--) {
        // A zero byte is added each time the bit position reaches a byte boundary; put(5, 3) on an
        // empty buffer gives 0xA0.
        if (bit % 8 == 0) bytes.push_back(0);
        if ((value >> i) & 1) bytes.back() |= (u8)(0x80 >> (bit % 8));
        bit++;
    }
}

std::vector<float> mpa_test_decode(const std::vector<u8>& stream, size_t piece, int* frames) {
    bit_buffer* bits = bitbuf_create(4096);
    mpa_decoder* d = mpa_create(bits, 1);
    std::vector<float> out;
    int count = 0;
    size_t step = piece ? piece : stream.size();
    // The `at == 0` test lets an empty stream pass once, so the decoder is still asked for frames.
    for (size_t at = 0; at < stream.size() || at == 0; at += step) {
        size_t n = stream.size() - at < step ? stream.size() - at : step;
        if (n) bitbuf_write(bits, stream.data() + at, n);
        // Takes every frame ready after each write, before the next piece arrives.
        while (const mpa_frame* f = mpa_decode(d)) {
            out.insert(out.end(), f->samples, f->samples + 2 * f->count);
            count++;
        }
        if (stream.empty()) break;
    }
    mpa_destroy(d);
    if (frames) *frames = count;
    return out;
}
