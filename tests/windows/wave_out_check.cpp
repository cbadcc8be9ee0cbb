// Checks what reached a wave-out device against the program's --wav
// capture of the same run and its log:
//   wave_out_check <sink.raw> <capture.wav> <log>
// The sink is the raw stereo 16-bit stream an ALSA file sink wrote while
// wine played the program's buffers; the log holds the program's level-2
// lines (--trace). The program hands the device each field's frames at
// the rate its steering chose, less the frames it dropped, and the log has
// a line for each such call: "sound out: N frames, step S, D dropped".
// Replayed through the same resampler, the capture's frames, N at a time
// and every one of them once, give the frames the device was handed, in
// buffers of WAVE_BUFFER_FRAMES one after the other; the frames after the
// last full buffer were never handed. A buffer the device refused has a
// line of its own before its call's ("sound out: buffer B refused, its F
// frames dropped"): its frames are among the call's D, but not among the
// call's oldest that the replay passes over, and it is not looked for in
// the sink. Between two buffers the device plays
// silence whenever it runs dry, so the sink must be those buffers in
// order, byte for byte, with only zero frames between them. The buffers
// still queued when the program exited (at most the whole ring) may be
// missing at the end, and the first of them may have reached the sink in
// part. At least one buffer with sound must be there, or the check would
// prove nothing. Answers 0 when all of this holds, and says how far the
// steering moved the rate from 1 and how many frames it dropped.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "cdaudio/sound_out.h"
#include "cdaudio/sound_resample.h"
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

struct sound_out_call {
    int count;
    long long step, dropped;
    long long refused;  // of the dropped frames, those of refused buffers
};

// The calls the log's lines name, in order, and the buffers refused.
std::vector<sound_out_call> calls_of(const std::string& log, std::vector<long long>* refused_buffers) {
    std::vector<sound_out_call> calls;
    long long refused = 0;
    size_t at = 0;
    while (at < log.size()) {
        size_t end = log.find('\n', at);
        if (end == std::string::npos) end = log.size();
        const std::string line = log.substr(at, end - at);
        sound_out_call c;
        long long buffer;
        int frames;
        if (sscanf(line.c_str(), "sound out: %d frames, step %lld, %lld dropped", &c.count, &c.step, &c.dropped) == 3) {
            c.refused = refused;
            refused = 0;
            calls.push_back(c);
        } else if (sscanf(line.c_str(), "sound out: buffer %lld refused, its %d frames dropped", &buffer, &frames) == 2) {
            refused_buffers->push_back(buffer);
            refused += frames;
        }
        at = end + 1;
    }
    return calls;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: %s <sink.raw> <capture.wav> <log>\n", argv[0]);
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
    const std::string log = host_file_text(argv[3], &read);
    if (!read) {
        printf("cannot read the log %s\n", argv[3]);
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
    const std::vector<frame> captured = frames_of(wav.data() + 44, wav.size() - 44);
    const std::vector<frame> sink = frames_of(sink_bytes.data(), sink_bytes.size());

    // The replay: every captured frame goes through one call, in order.
    std::vector<long long> refused;
    const std::vector<sound_out_call> calls = calls_of(log, &refused);
    std::vector<frame> sent;
    size_t taken = 0;
    long long dropped = 0;
    int steered = 0;
    double adjust = 0;
    sound_resampler resampler{};
    std::vector<i16> in, out;
    for (const sound_out_call& c : calls) {
        if (c.count <= 0 || c.step <= 0 || c.dropped < 0 || (size_t)c.count > captured.size() - taken) {
            printf("the log's call of %d frames at step %lld is not the capture's next frames (%zu of %zu taken)\n",
                   c.count, c.step, taken, captured.size());
            return 1;
        }
        in.resize(2 * (size_t)c.count);
        memcpy(in.data(), &captured[taken], 4 * (size_t)c.count);
        taken += c.count;
        sound_resample_start(&resampler, c.step);
        out.resize(2 * (size_t)sound_resample_count(&resampler, c.count, c.step));
        const int made = sound_resample(&resampler, in.data(), c.count, c.step, out.data());
        const long long skip = c.dropped - c.refused;
        if (skip < 0 || skip > made) {
            printf("the log drops %lld frames (%lld of refused buffers) of a call that made %d\n", c.dropped,
                   c.refused, made);
            return 1;
        }
        for (int k = (int)skip; k < made; k++) {
            u8 bytes[4];
            memcpy(bytes, &out[2 * (size_t)k], 4);
            sent.push_back(bytes_get_le32(bytes));
        }
        dropped += c.dropped;
        if (c.step != SOUND_RESAMPLE_STEP_ONE) steered++;
        adjust = std::max(adjust, std::fabs((double)SOUND_RESAMPLE_STEP_ONE / (double)c.step - 1));
    }
    if (taken != captured.size()) {
        printf("the log's %zu calls take %zu frames, the capture holds %zu\n", calls.size(), taken, captured.size());
        return 1;
    }
    // The full buffers the device took, in order.
    std::vector<size_t> taken_buffers;
    for (size_t b = 0; b < sent.size() / WAVE_BUFFER_FRAMES; b++)
        if (std::find(refused.begin(), refused.end(), (long long)b) == refused.end()) taken_buffers.push_back(b);
    if (taken_buffers.size() + refused.size() != sent.size() / WAVE_BUFFER_FRAMES) {
        printf("the log refuses buffers that were never full: %zu refused of %zu\n", refused.size(),
               sent.size() / WAVE_BUFFER_FRAMES);
        return 1;
    }
    const size_t buffers = taken_buffers.size();
    printf("capture: %zu frames in %zu calls, %d of them steered (the rate off by at most %.3f%%), %lld frames "
           "dropped; handed: %zu frames, %zu full buffers, %zu of them refused; sink: %zu frames\n",
           captured.size(), calls.size(), steered, 100 * adjust, dropped, sent.size(), buffers + refused.size(),
           refused.size(), sink.size());

    // Each buffer is placed as early as the sink allows. A buffer with
    // sound has one place only: its first sound on the sink's next one.
    // A silent buffer needs that many zero frames before the next sound.
    size_t at = 0, found = 0, with_sound = 0, gaps = 0;
    for (; found < buffers; found++) {
        const frame* b = &sent[taken_buffers[found] * WAVE_BUFFER_FRAMES];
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
        const size_t first = taken_buffers[found];
        const frame* b = &sent[first * WAVE_BUFFER_FRAMES];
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
                printf("buffer %zu (handed frames %zu-%zu) is not in the sink after its frame %zu: at sink frame %zu "
                       "it differs from frame %zu of the buffer (sink %08x, buffer %08x)\n",
                       first, first * WAVE_BUFFER_FRAMES, (first + 1) * WAVE_BUFFER_FRAMES - 1, at, start + k, k,
                       start + k < sink.size() ? sink[start + k] : 0u, k < (size_t)WAVE_BUFFER_FRAMES ? b[k] : 0u);
                failures++;
            }
        }
        if (buffers - found > (size_t)WAVE_BUFFER_COUNT) {
            printf("%zu buffers from buffer %zu on are missing; at the exit at most %d can still be queued\n",
                   buffers - found, first, WAVE_BUFFER_COUNT);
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
