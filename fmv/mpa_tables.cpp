// The constant tables of the Layer II decoder (ISO/IEC 11172-3): sampling
// and bit rates, the classes of quantisation, the four tables of possible
// quantisations, the scale factors and the synthesis window.
#include <array>
#include <utility>

#include "fmv/mpa.h"

const i32 mpa_sample_rates[4] = {44100, 48000, 32000, 0};

const i32 mpa_bit_rates[14] = {32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384};

const mpa_quant_class mpa_quant_classes[MPA_QUANT_CLASS_COUNT] = {
    {3, 1, 5},     {5, 1, 7},     {7, 0, 3},      {9, 1, 10},     {15, 0, 4},     {31, 0, 5},
    {63, 0, 6},    {127, 0, 7},   {255, 0, 8},    {511, 0, 9},    {1023, 0, 10},  {2047, 0, 11},
    {4095, 0, 12}, {8191, 0, 13}, {16383, 0, 14}, {32767, 0, 15}, {65535, 0, 16},
};

namespace {

// Class numbers of the levels each allocation code selects, codes 1 up, for
// one group of subbands.
struct subband_group {
    int first, last, code_bits;
    i8 classes[15];
};

// Tables 3-B.2a and 3-B.2b: one layout, 27 or 30 subbands.
constexpr subband_group LAYOUT_AB[] = {
    {0, 2, 4, {0, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
    {3, 10, 4, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 16}},
    {11, 22, 3, {0, 1, 2, 3, 4, 5, 16}},
    {23, 29, 2, {0, 1, 16}},
};
// Tables 3-B.2c and 3-B.2d: 8 or 12 subbands. Code 15 of subbands 0 and 1
// is 32,767 levels (15-bit samples).
constexpr subband_group LAYOUT_CD[] = {
    {0, 1, 4, {0, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
    {2, 11, 3, {0, 1, 3, 4, 5, 6, 7}},
};

template <size_t N>
constexpr mpa_allocation_table build_table(const subband_group (&layout)[N], int sblimit) {
    mpa_allocation_table t{};
    t.sblimit = sblimit;
    for (auto& row : t.class_of_code)
        for (auto& c : row) c = -1;
    for (const subband_group& g : layout) {
        for (int sb = g.first; sb <= g.last && sb < sblimit; sb++) {
            t.code_bits[sb] = (u8)g.code_bits;
            for (int code = 1; code < (1 << g.code_bits); code++) t.class_of_code[sb][code] = g.classes[code - 1];
        }
    }
    return t;
}

constexpr mpa_allocation_table TABLE_A = build_table(LAYOUT_AB, 27);
constexpr mpa_allocation_table TABLE_B = build_table(LAYOUT_AB, 30);
constexpr mpa_allocation_table TABLE_C = build_table(LAYOUT_CD, 8);
constexpr mpa_allocation_table TABLE_D = build_table(LAYOUT_CD, 12);

constexpr i32 scale_factor(int index) {
    constexpr i32 base[3] = {33554432, 26632170, 21137968};  // 2^25 x 2^(0, -1/3, -2/3)
    if (index >= 63) return 0;
    int shift = index / 3;
    return (base[index % 3] + ((1 << shift) >> 1)) >> shift;
}

// Table 3-B.3 in units of 2^-16, D[0] to D[256]; the rest follows by
// symmetry (mpa_window below).
// clang-format off
constexpr i32 WINDOW_HALF[257] = {
    0, -1, -1, -1, -1, -1, -1, -2, -2, -2, -2, -3,
    -3, -4, -4, -5, -5, -6, -7, -7, -8, -9, -10, -11,
    -13, -14, -16, -17, -19, -21, -24, -26, -29, -31, -35, -38,
    -41, -45, -49, -53, -58, -63, -68, -73, -79, -85, -91, -97,
    -104, -111, -117, -125, -132, -139, -147, -154, -161, -169, -176, -183,
    -190, -196, -202, -208, 213, 218, 222, 225, 227, 228, 228, 227,
    224, 221, 215, 208, 200, 189, 177, 163, 146, 127, 106, 83,
    57, 29, -2, -36, -72, -111, -153, -197, -244, -294, -347, -401,
    -459, -519, -581, -645, -711, -779, -848, -919, -991, -1064, -1137, -1210,
    -1283, -1356, -1428, -1498, -1567, -1634, -1698, -1759, -1817, -1870, -1919, -1962,
    -2001, -2032, -2057, -2075, -2085, -2087, -2080, -2063, 2037, 2000, 1952, 1893,
    1822, 1739, 1644, 1535, 1414, 1280, 1131, 970, 794, 605, 402, 185,
    -45, -288, -545, -814, -1095, -1388, -1692, -2006, -2330, -2663, -3004, -3351,
    -3705, -4063, -4425, -4788, -5153, -5517, -5879, -6237, -6589, -6935, -7271, -7597,
    -7910, -8209, -8491, -8755, -8998, -9219, -9416, -9585, -9727, -9838, -9916, -9959,
    -9966, -9935, -9863, -9750, -9592, -9389, -9139, -8840, -8492, -8092, -7640, -7134,
    6574, 5959, 5288, 4561, 3776, 2935, 2037, 1082, 70, -998, -2122, -3300,
    -4533, -5818, -7154, -8540, -9975, -11455, -12980, -14548, -16155, -17799, -19478, -21189,
    -22929, -24694, -26482, -28289, -30112, -31947, -33791, -35640, -37489, -39336, -41176, -43006,
    -44821, -46617, -48390, -50137, -51853, -53534, -55178, -56778, -58333, -59838, -61289, -62684,
    -64019, -65290, -66494, -67629, -68692, -69679, -70590, -71420, -72169, -72835, -73415, -73908,
    -74313, -74630, -74856, -74992, 75038,
};
// clang-format on

constexpr float window_value(int i) {
    // D[512 - i] = -D[i], except at the starts of the 64-value blocks.
    if (i <= 256) return (float)WINDOW_HALF[i] * 0.5f;  // D x 32,768
    int m = 512 - i;
    float v = (float)WINDOW_HALF[m] * 0.5f;
    return (m & 63) ? -v : v;
}

template <typename T, size_t N, typename F>
constexpr std::array<T, N> table_of(F f) {
    std::array<T, N> t{};
    for (size_t i = 0; i < N; i++) t[i] = f((int)i);
    return t;
}

}  // namespace

constinit const std::array<i32, 64> mpa_scale_factors = table_of<i32, 64>(scale_factor);
constinit const std::array<float, 512> mpa_window = table_of<float, 512>(window_value);

const mpa_allocation_table* mpa_select_table(int bitrate_index, int samplerate_index, int mode) {
    if (bitrate_index < 0 || bitrate_index > 13) bitrate_index = 0;
    if (samplerate_index < 0 || samplerate_index > 2) samplerate_index = 0;
    int rate = mpa_sample_rates[samplerate_index];
    // The bit rate per channel: all of it for a single channel, half of it
    // in the two-channel modes.
    int per_channel = mpa_bit_rates[bitrate_index] / (mode == 3 ? 1 : 2);
    if (per_channel <= 48) return rate == 32000 ? &TABLE_D : &TABLE_C;
    if (per_channel <= 80 || rate == 48000) return &TABLE_A;
    return &TABLE_B;
}

int mpa_frame_data_bytes(int bitrate_index, int samplerate_index, int padding, int crc) {
    if (bitrate_index < 0 || bitrate_index > 13 || samplerate_index < 0 || samplerate_index > 2) return 0;
    return 144000 * mpa_bit_rates[bitrate_index] / mpa_sample_rates[samplerate_index] + padding - (crc ? 6 : 4);
}
