// Checks the WAV capture of the sound-map test disc (programs/sound_maps.s)
// against the sound it computes itself from the disc program's groups and
// the rules of the driver and the mixer:
//   audio_wav_check <wav> <start clock 1> <switch frame> <start clock 3>
// The clocks are the instruction counts at which map 1 started (the
// "sm_decode ... cont 0" lines of the trace); a sound started at clock c
// begins at output frame c x 44,100 / 4,000,000, and the WAV holds output
// frame k at its frame k (the capture starts at frame 0 and nothing is run
// ahead). Map 2 follows map 1 on the frame after its last; the third sound
// is map 1 again, from a zero decoder history, left and right swapped.
// Every other frame is silent. Answers 0 when every frame agrees.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/bytes.h"
#include "tests/host_files.h"

namespace {

struct frame {
    i32 left, right;
    bool operator==(const frame& o) const { return left == o.left && right == o.right; }
};

// The groups of the disc program, by its rules.
std::vector<u8> map_groups(int map) {
    const int groups = map == 1 ? 10 : 4;
    std::vector<u8> out((size_t)groups * 128, 0);
    for (int g = 0; g < groups; g++) {
        u8* p = &out[(size_t)g * 128];
        for (int u = 0; u < 8; u++) p[4 + u] = (u8)(map == 1 ? (g + u) % 4 : 0x10 + u % 3);
        for (int k = 0; k < 112; k++) p[16 + k] = (u8)(map == 1 ? (g * 37 + k * 11 + 5) : (g * 53 + k * 7 + 1));
    }
    return out;
}

// CD-i ADPCM, 4-bit groups: per unit, d = nibble x 4,096 shifted right by
// the range, plus the filter's prediction from the last two samples.
void decode_4bit(const std::vector<u8>& data, bool stereo, i32 history[4], std::vector<i32>& left,
                 std::vector<i32>& right) {
    static const int k0[4] = {0, 60, 115, 98}, k1[4] = {0, 0, -52, -55};
    for (size_t at = 0; at < data.size(); at += 128) {
        const u8* g = &data[at];
        i32 unit[8][28];
        for (int u = 0; u < 8; u++) {
            const int c = stereo ? (u & 1) : 0;
            i32 s1 = history[c], s2 = history[c + 2];
            const int range = g[4 + u] & 15, filter = (g[4 + u] >> 4) & 3;
            for (int t = 0; t < 28; t++) {
                int nibble = (g[16 + 4 * t + u / 2] >> (u & 1 ? 4 : 0)) & 15;
                if (nibble >= 8) nibble -= 16;
                const i32 d = nibble * 4096;
                i32 x = (d >> range) + ((k0[filter] * s1 + k1[filter] * s2 + 32) >> 6);
                if (x > 32767) x = 32767;
                if (x < -32768) x = -32768;
                s2 = s1;
                s1 = x;
                unit[u][t] = x;
            }
            history[c] = s1;
            history[c + 2] = s2;
        }
        if (stereo) {
            for (int k = 0; k < 4; k++)
                for (int t = 0; t < 28; t++) {
                    left.push_back(unit[2 * k][t]);
                    right.push_back(unit[2 * k + 1][t]);
                }
        } else {
            for (int u = 0; u < 8; u++)
                for (int t = 0; t < 28; t++) {
                    left.push_back(unit[u][t]);
                    right.push_back(unit[u][t]);
                }
        }
    }
}

// A map's samples resampled to 44,100 Hz: frame i at sample i x rate /
// 44,100, linear between it and the next one (the last one held).
std::vector<frame> resample(const std::vector<i32>& l, const std::vector<i32>& r, int rate) {
    const i64 n = (i64)l.size();
    const i64 frames = (i64)((double)n * 44100.0 / rate);
    std::vector<frame> out;
    for (i64 i = 0; i < frames; i++) {
        const double p = (double)i * rate / 44100.0;
        const i64 j = (i64)p, k = j + 1 < n ? j + 1 : j;
        const double f = p - (double)j;
        out.push_back({(i32)((l[k] - l[j]) * f + l[j]), (i32)((r[k] - r[j]) * f + r[j])});
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        fprintf(stderr, "usage: audio_wav_check <wav> <start clock 1> <switch frame> <start clock 3>\n");
        return 2;
    }
    bool read;
    const std::vector<u8> wav = host_file_read(argv[1], &read);
    if (!read) {
        printf("%s: cannot be read\n", argv[1]);
        return 1;
    }
    if (wav.size() < 44 || memcmp(&wav[0], "RIFF", 4) || memcmp(&wav[8], "WAVEfmt ", 8) ||
        memcmp(&wav[36], "data", 4)) {
        printf("%s: no WAV header (%zu bytes)\n", argv[1], wav.size());
        return 1;
    }
    const u8* h = wav.data();
    const u32 data = bytes_get_le32(h + 40);
    if (bytes_get_le32(h + 4) != 36 + data || data != wav.size() - 44 || bytes_get_le32(h + 16) != 16 ||
        bytes_get_le32(h + 20) != 0x20001 || bytes_get_le32(h + 24) != 44100 || bytes_get_le32(h + 28) != 176400 ||
        bytes_get_le32(h + 32) != 0x100004) {
        printf("header: RIFF %u, data %u, format %08x %u %u %08x for %zu bytes\n", bytes_get_le32(h + 4), data,
               bytes_get_le32(h + 20), bytes_get_le32(h + 24), bytes_get_le32(h + 28), bytes_get_le32(h + 32),
               wav.size());
        return 1;
    }
    const i64 frames = data / 4;

    const i64 clock1 = atoll(argv[2]), switch_at = atoll(argv[3]), clock3 = atoll(argv[4]);
    i32 history[4] = {};
    std::vector<i32> l, r;
    decode_4bit(map_groups(1), true, history, l, r);
    const std::vector<frame> sound1 = resample(l, r, 37800);
    l.clear();
    r.clear();
    decode_4bit(map_groups(2), false, history, l, r);  // the history runs on
    const std::vector<frame> sound2 = resample(l, r, 18900);
    const i64 start1 = clock1 * 44100 / 4000000, start2 = start1 + (i64)sound1.size();
    const i64 start3 = clock3 * 44100 / 4000000;
    printf("map 1 at frame %lld (clock %lld), %zu frames; map 2 at %lld, %zu frames; map 1 swapped at %lld\n",
           (long long)start1, (long long)clock1, sound1.size(), (long long)start2, sound2.size(), (long long)start3);
    if (switch_at != start2) {
        printf("the driver switched to map 2 at frame %lld\n", (long long)switch_at);
        return 1;
    }
    if (frames < start3 + (i64)sound1.size() + 1) {
        printf("the capture ends at frame %lld, before the third sound has played\n", (long long)frames);
        return 1;
    }

    int bad = 0;
    i64 first_sound = -1;
    for (i64 k = 0; k < frames; k++) {
        frame want = {0, 0};
        if (k >= start1 && k < start2)
            want = sound1[k - start1];
        else if (k >= start2 && k < start2 + (i64)sound2.size())
            want = sound2[k - start2];
        else if (k >= start3 && k < start3 + (i64)sound1.size())
            want = {sound1[k - start3].right, sound1[k - start3].left};
        const frame got = {(i16)(wav[44 + 4 * k] | wav[45 + 4 * k] << 8), (i16)(wav[46 + 4 * k] | wav[47 + 4 * k] << 8)};
        if (first_sound < 0 && (got.left || got.right)) first_sound = k;
        if (!(got == want) && bad++ < 10)
            printf("frame %lld: %d,%d, expected %d,%d\n", (long long)k, got.left, got.right, want.left, want.right);
    }
    if (first_sound != start1) printf("the first sound is at frame %lld\n", (long long)first_sound);
    if (bad || first_sound != start1) {
        printf("%d of %lld frames differ\n", bad, (long long)frames);
        return 1;
    }
    printf("all %lld frames agree\n", (long long)frames);
    return 0;
}
