// Helpers of the ADPCM tests (see adpcm_test_support.h).
#include "tests/cdaudio/adpcm_test_support.h"

#include <cmath>
#include <cstring>
#include <numbers>

// Sample t's four bytes at 16 + 4t hold units two to a byte, an odd unit in the high nibble and an
// even unit in the low. For example, unit 3 at t = 2 lands in the high nibble of byte 25. Masking
// with 15 keeps the two's-complement nibble, so -5 is stored as 11.
void test_group::nibble(int unit, int t, int value) {
    u8& b = bytes[16 + 4 * t + unit / 2];
    u8 v = (u8)(value & 15);
    b = (unit & 1) ? (u8)((b & 0x0F) | v << 4) : (u8)((b & 0xF0) | v);
}

std::vector<i16> tone_signal(int n, double hz, double rate, double amplitude) {
    std::vector<i16> x((size_t)n);
    for (int i = 0; i < n; i++) x[(size_t)i] = (i16)std::lround(amplitude * std::sin(2 * std::numbers::pi * hz * i / rate));
    return x;
}

std::vector<i16> noise_signal(int n, u32 seed) {
    std::vector<i16> x((size_t)n);
    for (int i = 0; i < n; i++) {
        // Linear congruential step; only its top 16 bits become the sample, so each seed gives the
        // same full-scale sequence on every run.
        seed = seed * 1664525u + 1013904223u;
        x[(size_t)i] = (i16)(seed >> 16);
    }
    return x;
}

std::vector<i16> sweep_signal(int n, double from_hz, double to_hz, double rate, double amplitude) {
    std::vector<i16> x((size_t)n);
    double phase = 0;
    for (int i = 0; i < n; i++) {
        // The frequency moves geometrically from from_hz toward to_hz, and reaches to_hz only at i
        // = n, just past the last sample. The phase accumulates from sample to sample, so the
        // changing frequency causes no jumps.
        double hz = from_hz * std::pow(to_hz / from_hz, (double)i / n);
        phase += 2 * std::numbers::pi * hz / rate;
        x[(size_t)i] = (i16)std::lround(amplitude * std::sin(phase));
    }
    return x;
}

std::vector<u8> raw_sectors(const std::vector<mkdisc_sector>& sectors) {
    // Sector i gets address i and file number 1; mkdisc_format_sector fills each 2,352-byte slot.
    std::vector<u8> raw(sectors.size() * RAW_SECTOR_SIZE);
    for (size_t i = 0; i < sectors.size(); i++)
        mkdisc_format_sector(raw.data() + i * RAW_SECTOR_SIZE, (u32)i, 1, sectors[i]);
    return raw;
}

std::vector<u8> raw_sector_of(u8 coding, const std::vector<test_group>& groups) {
    mkdisc_sector s;
    s.submode = MKDISC_SM_AUDIO | MKDISC_SM_FORM2;
    s.coding = coding;
    s.data.assign(MKDISC_FORM2_SIZE, 0);
    // Only the first 18 groups are used, at 128 bytes each from offset 0; everything after the
    // last given group stays zero.
    for (size_t g = 0; g < groups.size() && g < 18; g++) memcpy(s.data.data() + 128 * g, groups[g].bytes, 128);
    return raw_sectors({s});
}

decoded_audio decode_sectors(const std::vector<u8>& raw) {
    decoded_audio d;
    // One history runs through every group of every sector, as it does in a continuous stream.
    i32 history[4] = {};
    i16 left[224], right[224];
    // Only whole sectors are decoded, so a trailing partial sector is ignored. Groups start after
    // the 24 bytes of sync, header and subheader, and byte 19 is the subheader's coding byte.
    for (size_t at = 0; at + RAW_SECTOR_SIZE <= raw.size(); at += RAW_SECTOR_SIZE) {
        int total = 0;
        for (int g = 0; g < 18; g++) {
            int n = adpcm_decode_group(&raw[at + 24 + 128 * g], raw[at + 19], history, left, right);
            d.left.insert(d.left.end(), left, left + n);
            d.right.insert(d.right.end(), right, right + n);
            total += n;
        }
        d.per_sector.push_back(total);
    }
    return d;
}

void resampler_model::play(const i16* left, const i16* right, int n, double rate) {
    // Input samples advanced per output frame; at 37,800 Hz this is 6/7, so frame 1 lies at sample
    // 0.857.
    double step = rate / 44100.0;
    while (phase < n) {
        int i = (int)phase;
        double frac = phase - i;
        // A frame at phase p interpolates from sample i-1 to sample i, a lag of one sample. At i =
        // 0 it uses the previous call's last pair, so phase 0 emits that pair unchanged.
        double al = i == 0 ? last_left : left[i - 1], ar = i == 0 ? last_right : right[i - 1];
        double bl = left[i], br = right[i];
        out.push_back({(i16)std::trunc((bl - al) * frac + al), (i16)std::trunc((br - ar) * frac + ar)});
        phase += step;
    }
    // The phase carries over by subtracting n. It ends in [0, step), which is below 1 for both
    // rates, and it needs n of at least 1 for left[n-1].
    phase -= n;
    last_left = left[n - 1];
    last_right = right[n - 1];
}

// Only a rate field (bits 2-3) of 1 gives 18,900 Hz; the values 0, 2 and 3 all give 37,800 Hz.
double rate_of(u8 coding) { return ((coding >> 2) & 3) == 1 ? 18900.0 : 37800.0; }

void xa_test_reset(stereo_frame* ring, i32 size) {
    xa_ring = ring;
    xa_ring_size = size;
    xa_ring_read = xa_ring_write = 0;
    memset(xa_history, 0, sizeof xa_history);
    xa_phase = 0.0;
    xa_last_left = xa_last_right = 0;
}

std::vector<stereo_frame> xa_test_take() {
    std::vector<stereo_frame> out;
    // Reading wraps modulo xa_ring_size and stops where the write position is, so a ring of size 0
    // must never reach this loop with read != write.
    while (xa_ring_read != xa_ring_write) {
        out.push_back(xa_ring[xa_ring_read]);
        xa_ring_read = (xa_ring_read + 1) % xa_ring_size;
    }
    return out;
}
