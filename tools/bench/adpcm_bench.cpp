// The ADPCM bench: plays a second of encoded real-time audio sectors (75,
// a tone over noise) of each coding through the sector player again and
// again, draining the CD-audio ring after every sector as the mixer would,
// and prints sectors per second decoded and resampled, and decoded alone.
// A disc plays 75 sectors a second.
//
//   adpcm_bench [--seconds S]   (time per coding and measure, default 0.5)
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cdaudio/cdaudio.h"
#include "tools/mkdisc/mkdisc_adpcm.h"

namespace {

constexpr int SECTORS = 75;
constexpr int RAW_SECTOR_SIZE = 2352;

struct bench_coding {
    const char* name;
    u8 coding;
};

const bench_coding CODINGS[] = {
    {"4-bit stereo 37.8 kHz", 0x01}, {"4-bit stereo 18.9 kHz", 0x05}, {"4-bit mono 37.8 kHz", 0x00},
    {"4-bit mono 18.9 kHz", 0x04},   {"8-bit stereo 37.8 kHz", 0x11}, {"8-bit mono 37.8 kHz", 0x10},
};

std::vector<u8> sectors_of(u8 coding) {
    int n = SECTORS * mkdisc_adpcm_group_samples(coding) * 18;
    std::vector<int16_t> left((size_t)n), right((size_t)n);
    u32 seed = 1;
    for (int i = 0; i < n; i++) {
        seed = seed * 1664525u + 1013904223u;
        double noise = (double)(i16)(seed >> 16) / 8;
        left[(size_t)i] = (int16_t)(12000 * std::sin(i * 0.07) + noise);
        right[(size_t)i] = (int16_t)(12000 * std::sin(i * 0.11) - noise);
    }
    mkdisc_adpcm_encoder enc;
    std::vector<mkdisc_sector> sectors = mkdisc_adpcm_sectors(enc, coding, 0, left, right);
    std::vector<u8> raw(sectors.size() * RAW_SECTOR_SIZE);
    for (size_t s = 0; s < sectors.size(); s++)
        mkdisc_format_sector(&raw[s * RAW_SECTOR_SIZE], (u32)s, 1, sectors[s]);
    return raw;
}

// Sectors per second of work(sector), run over the sectors for about
// seconds.
template <typename F>
double rate_of(const std::vector<u8>& raw, double seconds, F work) {
    using clock = std::chrono::steady_clock;
    long done = 0;
    auto start = clock::now();
    double elapsed = 0;
    do {
        for (size_t at = 0; at < raw.size(); at += RAW_SECTOR_SIZE) work(&raw[at]);
        done += SECTORS;
        elapsed = std::chrono::duration<double>(clock::now() - start).count();
    } while (elapsed < seconds);
    return done / elapsed;
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 0.5;
    for (int i = 1; i < argc; i++) {
        if (!strcmp(argv[i], "--seconds") && i + 1 < argc) seconds = atof(argv[++i]);
        else {
            fprintf(stderr, "usage: adpcm_bench [--seconds S]\n");
            return 2;
        }
    }
    std::vector<stereo_frame> ring(XA_RING_FRAMES);
    xa_ring = ring.data();
    xa_ring_size = (i32)ring.size();
    i16 left[224], right[224];
    i32 history[4] = {};
    long sink = 0;
    printf("%-24s %16s %16s\n", "coding", "played/s", "decoded/s");
    for (const bench_coding& c : CODINGS) {
        std::vector<u8> raw = sectors_of(c.coding);
        double played = rate_of(raw, seconds, [](const u8* sector) {
            xa_play_sector(sector);
            xa_ring_read = xa_ring_write;  // the mixer takes everything
        });
        double decoded = rate_of(raw, seconds, [&](const u8* sector) {
            for (int g = 0; g < 18; g++)
                sink += adpcm_decode_group(sector + 24 + 128 * g, sector[19], history, left, right);
            sink += left[0];
        });
        printf("%-24s %16.0f %16.0f\n", c.name, played, decoded);
    }
    return sink == 42 ? 1 : 0;
}
