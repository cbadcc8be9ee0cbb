// Checks the WAV capture of the real-time streaming test disc
// (audio_stream_disc.cpp, programs/stream.s) against the sound it computes
// itself from the disc's audio sectors:
//   audio_stream_check <disc .bin> <trace> <wav>
// The play reads file sector j at sector step K + j, the steps lying at
// clock 53,333 x k and the fields at 66,666 x m (the program sleeps at
// every step, so each runs at its clock exactly; a step and a field at one
// clock run step first). The trace's "-- field" and "  sector" lines give
// the order of the two; K is the one step number under which that order
// is the grid's. Then, on the grid:
//   - a sector step plays a selected audio sector: its 18 groups are
//     decoded with the history of all audio sectors before it and
//     resampled to 44,100 Hz between input samples i - 1 and i, the phase
//     and the last pair carried from sector to sector, into a ring of
//     176,400 frames (a frame that finds it full is dropped);
//   - a field drops the oldest ring frames beyond 22,050, then mixes
//     output frames up to clock x 44,100 / 4,000,000, each the next ring
//     frame or silence when the ring is empty; the WAV holds output frame
//     k as its frame k.
// Every frame of the WAV must agree, the ring must be empty by its end,
// and the disc must have backed the ring up (frames dropped) at least once.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/host_files.h"

namespace {

using i16 = int16_t;
using i32 = int32_t;
using i64 = int64_t;
using u8 = uint8_t;
using u32 = uint32_t;

constexpr i64 SECTOR_PERIOD = 53333, FIELD_PERIOD = 66666;
constexpr size_t RAW = 2352;
constexpr int STREAM_FNUM = 1;
constexpr u32 PLAY_CHANNELS = 0x6;  // the program's channel mask: 1 and 2
constexpr u32 AUDIO_CHANNELS = 0x2;  // and its audio channel mask: 1
constexpr u32 START_REC = 3;
constexpr i32 RING = 176400, BACKLOG = 22050;

struct frame {
    i32 left = 0, right = 0;
};

// One sector of CD-i ADPCM (4-bit or 8-bit, mono or stereo) with the
// history h: samples appended to left and right.
void decode_sector(const u8* raw, i32 h[4], std::vector<i32>& left, std::vector<i32>& right) {
    static const int k0[4] = {0, 60, 115, 98}, k1[4] = {0, 0, -52, -55};
    const u8 coding = raw[19];
    const bool stereo = (coding & 3) == 1, eight = ((coding >> 4) & 3) == 1;
    const int units = eight ? 4 : 8;
    for (int g = 0; g < 18; g++) {
        const u8* grp = raw + 24 + 128 * g;
        i32 out[8][28];
        for (int u = 0; u < units; u++) {
            const int c = stereo ? (u & 1) : 0;
            const int range = grp[4 + u] & 15, filter = (grp[4 + u] >> 4) & 3;
            for (int t = 0; t < 28; t++) {
                i32 d;
                if (eight) {
                    d = (i32)(int8_t)grp[16 + 4 * t + u] * 256;
                } else {
                    int nibble = (grp[16 + 4 * t + u / 2] >> ((u & 1) * 4)) & 15;
                    d = (nibble >= 8 ? nibble - 16 : nibble) * 4096;
                }
                i32 x = (d >> range) + ((k0[filter] * h[c] + k1[filter] * h[c + 2] + 32) >> 6);
                x = x > 32767 ? 32767 : x < -32768 ? -32768 : x;
                h[c + 2] = h[c];
                h[c] = x;
                out[u][t] = x;
            }
        }
        if (stereo) {
            for (int k = 0; k < units / 2; k++)
                for (int t = 0; t < 28; t++) {
                    left.push_back(out[2 * k][t]);
                    right.push_back(out[2 * k + 1][t]);
                }
        } else {
            for (int u = 0; u < units; u++)
                for (int t = 0; t < 28; t++) {
                    left.push_back(out[u][t]);
                    right.push_back(out[u][t]);
                }
        }
    }
}

struct player {
    i32 history[4] = {};
    double phase = 0;
    i32 last_left = 0, last_right = 0;
    std::vector<frame> ring = std::vector<frame>(RING);
    i32 read = 0, write = 0;
    i64 dropped_full = 0;

    i32 fill() const { return (write - read + RING) % RING; }

    void play(const u8* raw) {
        std::vector<i32> l, r;
        decode_sector(raw, history, l, r);
        const i64 n = (i64)l.size();
        const double step = (((raw[19] >> 2) & 3) == 1 ? 18900.0 : 37800.0) / 44100.0;
        while (phase < (double)n) {
            const i64 i = (i64)phase;
            const double frac = phase - (double)i;
            const double al = i ? l[i - 1] : last_left, ar = i ? r[i - 1] : last_right;
            const double bl = l[i], br = r[i];
            if ((write + 1) % RING == read) {
                dropped_full++;
            } else {
                ring[write] = {(i16)(i32)((bl - al) * frac + al), (i16)(i32)((br - ar) * frac + ar)};
                write = (write + 1) % RING;
            }
            phase += step;
        }
        phase -= (double)n;
        last_left = l[n - 1];
        last_right = r[n - 1];
    }
};

// The trace's order of fields ('F') and sector steps (their sector
// numbers), from the first sector line to the last one.
std::vector<i64> trace_order(const std::vector<u8>& text, i64& fields_before) {
    std::vector<i64> order;
    fields_before = 0;
    size_t last_sector = 0;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = at;
        while (end < text.size() && text[end] != '\n') end++;
        std::string line((const char*)&text[at], end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        at = end + 1;
        if (line.rfind("-- field ", 0) == 0) {
            if (order.empty())
                fields_before++;
            else
                order.push_back(-1);
        } else if (line.rfind("  sector ", 0) == 0) {
            order.push_back(atoll(line.c_str() + 9));
            last_sector = order.size();
        }
    }
    order.resize(last_sector);
    return order;
}

// The grid's order when file sector 0 is read at step k0 and count sectors
// are read.
std::vector<i64> grid_order(i64 k0, i64 count) {
    std::vector<i64> order;
    // The first field at or after step k0's clock (one at that clock runs
    // after the step).
    i64 m = (k0 * SECTOR_PERIOD + FIELD_PERIOD - 1) / FIELD_PERIOD;
    for (i64 j = 0; j < count; j++) {
        const i64 clock = (k0 + j) * SECTOR_PERIOD;
        for (; j > 0 && m * FIELD_PERIOD < clock; m++) order.push_back(-1);
        order.push_back(j);
    }
    return order;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: audio_stream_check <disc .bin> <trace> <wav>\n");
        return 2;
    }
    const std::vector<u8> disc = host_file_read(argv[1]), trace = host_file_read(argv[2]), wav = host_file_read(argv[3]);

    // The file: from the first sector of file number 1 to its first sector
    // with end of file.
    const size_t sectors = disc.size() / RAW;
    size_t first = 0;
    while (first < sectors && disc[first * RAW + 16] != STREAM_FNUM) first++;
    size_t last = first;
    while (last < sectors && !(disc[last * RAW + 16] == STREAM_FNUM && (disc[last * RAW + 18] & 0x80))) last++;
    if (last >= sectors) {
        printf("%s: no real-time file of file number %d ending with end of file\n", argv[1], STREAM_FNUM);
        return 1;
    }

    // Which sectors the play reads, and which of them it plays, by the
    // sector step's filters: file number, channel mask, audio channel mask,
    // record count and end of file.
    std::vector<const u8*> played;  // by file sector, null when not played
    u32 rec = START_REC;
    for (size_t s = first; s <= last; s++) {
        const u8* raw = &disc[s * RAW];
        const u8 ch = raw[17] & 31, sm = raw[18];
        bool end = false;
        played.push_back(nullptr);
        if (raw[16] != STREAM_FNUM) continue;
        if (!((PLAY_CHANNELS >> ch) & 1)) {
            if (sm & 0x80) break;
            continue;
        }
        if ((sm & 0x04) && ch < 16 && ((AUDIO_CHANNELS >> ch) & 1)) played.back() = raw;
        if (sm & 0x01) {
            if (rec == 0 || --rec == 0) end = true;
        }
        if (end || rec == 0 || (sm & 0x80)) break;
    }
    const i64 count = (i64)played.size();

    i64 fields_before = 0;
    const std::vector<i64> seen = trace_order(trace, fields_before);
    i64 k0 = -1;
    for (i64 k = fields_before * FIELD_PERIOD / SECTOR_PERIOD; k <= (fields_before + 1) * FIELD_PERIOD / SECTOR_PERIOD + 1;
         k++) {
        if (k * SECTOR_PERIOD <= fields_before * FIELD_PERIOD || k * SECTOR_PERIOD > (fields_before + 1) * FIELD_PERIOD)
            continue;
        if (grid_order(k, count) == seen) k0 = k;
    }
    if (k0 < 0) {
        printf("the trace's %zu field and sector lines after %lld fields are not the grid's for %lld sectors\n",
               seen.size(), (long long)fields_before, (long long)count);
        return 1;
    }

    if (wav.size() < 44 || memcmp(&wav[0], "RIFF", 4) || memcmp(&wav[36], "data", 4)) {
        printf("%s: no WAV header (%zu bytes)\n", argv[3], wav.size());
        return 1;
    }
    const i64 frames = (i64)(wav.size() - 44) / 4;

    // The run on the grid.
    player p;
    std::vector<frame> want((size_t)frames);
    i64 rendered = 0, backlog_dropped = 0, gaps = 0, first_sound = -1;
    i64 j = 0, m = 1;
    bool ended_empty = false;
    while (rendered < frames) {
        const i64 sector_clock = j < count ? (k0 + j) * SECTOR_PERIOD : INT64_MAX;
        if (sector_clock <= m * FIELD_PERIOD) {
            if (played[(size_t)j]) {
                p.play(played[(size_t)j]);
                if (first_sound < 0) first_sound = rendered;
            }
            j++;
            continue;
        }
        const i32 fill = p.fill();
        if (fill > BACKLOG) {
            backlog_dropped += fill - BACKLOG;
            p.read = (p.read + fill - BACKLOG) % RING;
        }
        const i64 target = m * FIELD_PERIOD * 44100 / 4000000;
        for (; rendered < target && rendered < frames; rendered++) {
            if (p.read != p.write) {
                want[(size_t)rendered] = p.ring[(size_t)p.read];
                p.read = (p.read + 1) % RING;
            } else if (first_sound >= 0 && j < count) {
                gaps++;
            }
        }
        ended_empty = j >= count && p.read == p.write;
        m++;
    }
    printf("file sectors %zu-%zu, %lld read from step %lld (clock %lld); sound from frame %lld, %lld silent frames "
           "during the play, %lld frames beyond the backlog dropped, %lld at a full ring\n",
           first, last, (long long)count, (long long)k0, (long long)(k0 * SECTOR_PERIOD), (long long)first_sound,
           (long long)gaps, (long long)backlog_dropped, (long long)p.dropped_full);

    int bad = 0;
    for (i64 k = 0; k < frames; k++) {
        const u8* w = &wav[44 + 4 * (size_t)k];
        const frame got = {(i16)(w[0] | w[1] << 8), (i16)(w[2] | w[3] << 8)};
        const frame& e = want[(size_t)k];
        if ((got.left != e.left || got.right != e.right) && bad++ < 10)
            printf("frame %lld: %d,%d, expected %d,%d\n", (long long)k, got.left, got.right, e.left, e.right);
    }
    if (bad) {
        printf("%d of %lld frames differ\n", bad, (long long)frames);
        return 1;
    }
    if (!ended_empty) {
        printf("the capture of %lld frames ends before the stream has played out\n", (long long)frames);
        return 1;
    }
    if (backlog_dropped == 0) {
        printf("the stream never backed the ring up beyond %d frames\n", BACKLOG);
        return 1;
    }
    printf("all %lld frames agree\n", (long long)frames);
    return 0;
}
