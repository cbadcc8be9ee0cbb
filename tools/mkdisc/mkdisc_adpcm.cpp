// CD-i ADPCM encoding for test material. Every unit tries the four filters
// and each allowed range, quantising each sample against the prediction
// that the decoder will make from the samples it has decoded itself, and
// keeps the choice with the least squared error.
#include "tools/mkdisc/mkdisc_adpcm.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Encodes groups of CD-i ADPCM: mkdisc_adpcm_sectors cuts the samples into group-sized slices and
// fills form-2 audio sectors with them. mkdisc_adpcm_encode_group splits each group into units of
// ROWS samples (8 four-bit or 4 eight-bit units). For every unit it asks best_unit, which runs
// try_unit for each filter and range, then packs the winner with put_unit. The encoder's history
// carries the last two decoded samples per channel from group to group, so groups must be encoded
// in playing order. K0 and K1 are the filter weights in units of 1/64.
constexpr int ROWS = 28;
constexpr int32_t K0[4] = {0, 60, 115, 98};
constexpr int32_t K1[4] = {0, 0, -52, -55};

// The low two coding bits equal to 1 mean stereo, and bits 4-5 equal to 1 mean 8-bit codes; every
// other value is handled as mono 4-bit.
bool stereo_of(uint8_t coding) { return (coding & 3) == 1; }
bool eight_bit_of(uint8_t coding) { return ((coding >> 4) & 3) == 1; }

int32_t clamp16(int32_t x) { return std::clamp(x, (int32_t)-32768, (int32_t)32767); }

// An error of -1 marks that nothing has been tried yet, so best_unit keeps the first result.
struct unit_choice {
    int filter = 0, range = 0;
    int8_t codes[ROWS] = {};
    int32_t s1 = 0, s2 = 0;  // history after the unit
    int64_t error = -1;
};

// Encodes 28 samples with one filter and range, as the decoder will decode
// them: d = code << (8-bit ? 8 : 12), x = (d >> range) + prediction.
unit_choice try_unit(const int16_t* x, int filter, int range, bool eight_bit, int32_t s1,
                     int32_t s2) {
    unit_choice c;
    c.filter = filter;
    c.range = range;
    c.error = 0;
    int lift = eight_bit ? 8 : 12;
    int lo = eight_bit ? -128 : -8, hi = eight_bit ? 127 : 7;
    for (int t = 0; t < ROWS; t++) {
        // Rounded prediction; e.g. filter 1 with s1 = 640 gives (60*640 + 32) >> 6 = 600.
        int32_t p = (K0[filter] * s1 + K1[filter] * s2 + 32) >> 6;
        // The step of one code: 4-bit at range 0 gives 4096, at range 12 gives 1.
        double scale = std::ldexp(1.0, lift - range);
        int code = (int)std::lround((x[t] - p) / scale);
        code = std::clamp(code, lo, hi);
        // The decoder's value, and the neighbouring code when rounding of
        // the shift or the clamp makes that one closer.
        int32_t best = 0;
        int best_code = code;
        // Tries code-1 to code+1 within lo..hi, because the decoder's flooring shift and 16-bit
        // clamp can make a neighbour decode closer; the first k always sets best.
        for (int k = std::max(lo, code - 1); k <= std::min(hi, code + 1); k++) {
            // The shift goes through uint32_t so a negative code is never left-shifted as a signed
            // value; the arithmetic right shift then floors like the decoder.
            int32_t v = clamp16(((int32_t)((uint32_t)k << lift) >> range) + p);
            if (k == std::max(lo, code - 1) || std::abs(v - x[t]) < std::abs(best - x[t])) {
                best = v;
                best_code = k;
            }
        }
        c.codes[t] = (int8_t)best_code;
        int64_t e = best - x[t];
        c.error += e * e;
        // History follows the decoded value, not the input, so the next prediction matches the one
        // the decoder makes.
        s2 = s1;
        s1 = best;
    }
    c.s1 = s1;
    c.s2 = s2;
    return c;
}

// Tries all four filters with ranges 0 to max_range; on equal error the earlier choice stays,
// because the comparison is strict.
unit_choice best_unit(const int16_t* x, bool eight_bit, int max_range, int32_t s1, int32_t s2) {
    unit_choice best;
    for (int f = 0; f < 4; f++)
        for (int r = 0; r <= max_range; r++) {
            unit_choice c = try_unit(x, f, r, eight_bit, s1, s2);
            if (best.error < 0 || c.error < best.error) best = c;
        }
    return best;
}

void put_unit(uint8_t* group, int u, bool eight_bit, const unit_choice& c) {
    // Parameter byte at 4+u: filter in the high nibble, range in the low one.
    group[4 + u] = (uint8_t)(c.filter << 4 | c.range);
    for (int t = 0; t < ROWS; t++) {
        uint8_t* row = group + 16 + 4 * t;
        if (eight_bit) {
            row[u] = (uint8_t)c.codes[t];
        } else {
            uint8_t nibble = (uint8_t)c.codes[t] & 0x0F;
            // Two 4-bit units share a byte of each row, the even unit in the low nibble; the |=
            // relies on the memset of the group.
            row[u / 2] |= (u & 1) ? (uint8_t)(nibble << 4) : nibble;
        }
    }
}

}  // namespace

// Samples per channel in one group: 224 for 4-bit mono, 112 for 4-bit stereo or 8-bit mono, 56 for
// 8-bit stereo.
int mkdisc_adpcm_group_samples(uint8_t coding) {
    int units = eight_bit_of(coding) ? 4 : 8;
    return ROWS * units / (stereo_of(coding) ? 2 : 1);
}

void mkdisc_adpcm_encode_group(mkdisc_adpcm_encoder& encoder, uint8_t coding, const int16_t* left,
                               const int16_t* right, uint8_t group[MKDISC_ADPCM_GROUP_SIZE]) {
    bool eight_bit = eight_bit_of(coding), stereo = stereo_of(coding);
    int units = eight_bit ? 4 : 8;
    // A negative max_range selects the default of 8 (8-bit) or 12 (4-bit); any other value is
    // capped at 15, the range nibble's largest.
    int max_range = encoder.max_range >= 0 ? std::min(encoder.max_range, 15) : eight_bit ? 8 : 12;
    memset(group, 0, MKDISC_ADPCM_GROUP_SIZE);
    // history[0] and [1] hold the latest decoded sample of left and right, [2] and [3] the one
    // before it.
    int32_t* h = encoder.history;
    for (int u = 0; u < units; u++) {
        // In stereo the units alternate left and right, and unit u reads ROWS samples at offset
        // ROWS*(u/2) of its channel.
        int c = stereo ? (u & 1) : 0;
        const int16_t* x = stereo ? (c ? right : left) + ROWS * (u / 2) : left + ROWS * u;
        unit_choice choice = best_unit(x, eight_bit, max_range, h[c], h[c + 2]);
        put_unit(group, u, eight_bit, choice);
        h[c] = choice.s1;
        h[c + 2] = choice.s2;
    }
    // The parameters' copies in bytes 0-3 and 12-15, as discs carry them.
    memcpy(group, group + 4, 4);
    memcpy(group + 12, group + 8, 4);
}

std::vector<mkdisc_sector> mkdisc_adpcm_sectors(mkdisc_adpcm_encoder& encoder, uint8_t coding,
                                                uint8_t channel, const std::vector<int16_t>& left,
                                                const std::vector<int16_t>& right, bool eof) {
    bool stereo = stereo_of(coding);
    size_t per_group = (size_t)mkdisc_adpcm_group_samples(coding);
    size_t per_sector = per_group * MKDISC_ADPCM_GROUPS_PER_SECTOR;
    size_t total = stereo ? std::max(left.size(), right.size()) : left.size();
    // Rounds up, so a partial last sector is filled with zero samples; empty input gives no
    // sectors.
    size_t count = (total + per_sector - 1) / per_sector;
    std::vector<mkdisc_sector> sectors(count);
    std::vector<int16_t> l(per_group), r(per_group);
    size_t at = 0;
    for (size_t s = 0; s < count; s++) {
        mkdisc_sector& sector = sectors[s];
        sector.channel = channel;
        sector.submode = MKDISC_SM_AUDIO | MKDISC_SM_FORM2 | MKDISC_SM_REALTIME;
        // Only the last sector is marked end of record and end of file, and only when eof is set.
        if (eof && s + 1 == count) sector.submode |= MKDISC_SM_EOR | MKDISC_SM_EOF;
        sector.coding = coding;
        sector.data.assign(MKDISC_FORM2_SIZE, 0);
        for (int g = 0; g < MKDISC_ADPCM_GROUPS_PER_SECTOR; g++, at += per_group) {
            for (size_t i = 0; i < per_group; i++) {
                // Both channels are read past their ends as zeros; the right slice goes unused in
                // mono.
                l[i] = at + i < left.size() ? left[at + i] : 0;
                r[i] = at + i < right.size() ? right[at + i] : 0;
            }
            mkdisc_adpcm_encode_group(encoder, coding, l.data(), r.data(),
                                      sector.data.data() + MKDISC_ADPCM_GROUP_SIZE * g);
        }
    }
    return sectors;
}
