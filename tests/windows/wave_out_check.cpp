// Checks what reached a wave-out device against the program's --wav
// capture of the same run:
//   wave_out_check <sink.raw> <capture.wav>
// The sink is the raw stereo 16-bit stream an ALSA file sink wrote while
// wine played the program's buffers. The program hands the device the
// capture's frames in buffers of WAVE_BUFFER_FRAMES, one after the other
// (the run must not drop any: real-time pace, no run-ahead); the frames
// after the last full buffer were never handed. Between two buffers the
// device plays silence whenever it runs dry, so the sink must be those
// buffers in order, byte for byte, with only zero frames between them.
// The buffers still queued when the program exited (at most the whole
// ring) may be missing at the end, and the first of them may have reached
// the sink in part. At least one buffer with sound must be there, or the
// check would prove nothing. Answers 0 when all of this holds.
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/bytes.h"
#include "cdaudio/sound_out.h"
#include "tests/host_files.h"

namespace {

using frame = u32;  // left and right sample as they lie in the file

// The header of a 44,100 Hz stereo 16-bit PCM file of data_bytes bytes.
bool header_fits(const u8* h, u32 data_bytes) {
    return !memcmp(h, "RIFF", 4) && bytes_get_le32(h + 4) == 36 + data_bytes && !memcmp(h + 8, "WAVEfmt ", 8) &&
           bytes_get_le32(h + 16) == 16 && bytes_get_le16(h + 20) == 1 && bytes_get_le16(h + 22) == 2 &&
           bytes_get_le32(h + 24) == 44100 && bytes_get_le32(h + 28) == 44100 * 4 && bytes_get_le16(h + 32) == 4 &&
           bytes_get_le16(h + 34) == 16 && !memcmp(h + 36, "data", 4) && bytes_get_le32(h + 40) == data_bytes;
}

std::vector<frame> frames_of(const u8* p, size_t bytes) {
    std::vector<frame> out(bytes / 4);
    for (size_t i = 0; i < out.size(); i++) out[i] = bytes_get_le32(p + 4 * i);
    return out;
}

// The first frame at or after from that is not silent, or the end.
size_t next_sound(const std::vector<frame>& f, size_t from) {
    while (from < f.size() && f[from] == 0) from++;
    return from;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: %s <sink.raw> <capture.wav>\n", argv[0]);
        return 2;
    }
    bool read;
    const std::vector<u8> sink_bytes = host_file_read(argv[1], &read);
    if (!read) {
        printf("cannot read the sink %s\n", argv[1]);
        return 1;
    }
    const std::vector<u8> wav = host_file_read(argv[2], &read);
    if (!read) {
        printf("cannot read the capture %s\n", argv[2]);
        return 1;
    }
    if (wav.size() < 44) {
        printf("the capture has %zu bytes, less than a WAV header\n", wav.size());
        return 1;
    }
    if ((wav.size() - 44) % 4 != 0 || !header_fits(wav.data(), (u32)(wav.size() - 44))) {
        printf("the capture's header does not describe its %zu bytes of 44,100 Hz stereo frames\n", wav.size() - 44);
        return 1;
    }
    const std::vector<frame> sent = frames_of(wav.data() + 44, wav.size() - 44);
    const std::vector<frame> sink = frames_of(sink_bytes.data(), sink_bytes.size());
    const size_t buffers = sent.size() / WAVE_BUFFER_FRAMES;
    printf("capture: %zu frames, %zu full buffers; sink: %zu frames\n", sent.size(), buffers, sink.size());

    // Each buffer is placed as early as the sink allows. A buffer with
    // sound has one place only: its first sound on the sink's next one.
    // A silent buffer needs that many zero frames before the next sound.
    size_t at = 0, found = 0, with_sound = 0, gaps = 0;
    for (; found < buffers; found++) {
        const frame* b = &sent[found * WAVE_BUFFER_FRAMES];
        size_t lead = 0;
        while (lead < (size_t)WAVE_BUFFER_FRAMES && b[lead] == 0) lead++;
        const size_t sound = next_sound(sink, at);
        size_t start;
        if (lead == (size_t)WAVE_BUFFER_FRAMES) {
            if (sound - at < lead) break;
            start = at;
        } else {
            if (sound == sink.size() || sound - at < lead) break;
            start = sound - lead;
        }
        if (sink.size() - start < (size_t)WAVE_BUFFER_FRAMES ||
            memcmp(&sink[start], b, WAVE_BUFFER_FRAMES * sizeof(frame)) != 0)
            break;
        gaps += start - at;
        at = start + WAVE_BUFFER_FRAMES;
        if (lead < (size_t)WAVE_BUFFER_FRAMES) with_sound++;
    }

    int failures = 0;
    if (found < buffers) {
        // What follows in the sink: silence, then at most the start of the
        // first missing buffer, cut off by the end of the run.
        const frame* b = &sent[found * WAVE_BUFFER_FRAMES];
        size_t lead = 0;
        while (lead < (size_t)WAVE_BUFFER_FRAMES && b[lead] == 0) lead++;
        const size_t sound = next_sound(sink, at);
        if (sound < sink.size()) {
            const size_t start = sound - at < lead ? at : sound - lead;
            const size_t rest = sink.size() - start;
            if (sound - at < lead || rest >= (size_t)WAVE_BUFFER_FRAMES ||
                memcmp(&sink[start], b, rest * sizeof(frame)) != 0) {
                size_t k = 0;
                while (start + k < sink.size() && k < (size_t)WAVE_BUFFER_FRAMES && sink[start + k] == b[k]) k++;
                printf("buffer %zu (capture frames %zu-%zu) is not in the sink after its frame %zu: at sink frame %zu "
                       "it differs from frame %zu of the buffer (sink %08x, buffer %08x)\n",
                       found, found * WAVE_BUFFER_FRAMES, (found + 1) * WAVE_BUFFER_FRAMES - 1, at, start + k, k,
                       start + k < sink.size() ? sink[start + k] : 0u, k < (size_t)WAVE_BUFFER_FRAMES ? b[k] : 0u);
                failures++;
            }
        }
        if (buffers - found > (size_t)WAVE_BUFFER_COUNT) {
            printf("%zu buffers from buffer %zu on are missing; at the exit at most %d can still be queued\n",
                   buffers - found, found, WAVE_BUFFER_COUNT);
            failures++;
        }
    }
    if (with_sound == 0) {
        printf("no buffer with sound reached the sink\n");
        failures++;
    }
    printf("%zu of %zu buffers in the sink in order (%zu with sound), %zu silent frames between them\n", found, buffers,
           with_sound, gaps);
    return failures ? 1 : 0;
}
