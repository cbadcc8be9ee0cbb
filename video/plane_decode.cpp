// Plane line decoding: the next line of plane A or B from 68000 memory (or,
// for plane A, the sprite-interpolation window) into plane_lines, by the
// coding icm selects and the run-length and resolution settings of ddr, and
// the YUV conversion of DYUV pixels. The decoded line is studio-range
// 0x00RRGGBB; weights, mosaic and transparency are the compositor's.
//
// A line's bytes are read in place when they lie wholly in memory or
// wholly in the window, else gathered byte by byte. Each coding has its own
// loop; DYUV converts eight pixels at a time through SSE2 where there is
// SSE2 (every x86-64 processor).
#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "video/video.h"

constexpr u8 dyuv_deltas[16] = {0, 1, 4, 9, 16, 27, 44, 79, 128, 177, 212, 229, 240, 247, 252, 255};

namespace {

// Every run-length code fills at least one pair and takes at most two
// bytes, so a line never reads more than this.
constexpr u32 RUN_LENGTH_MAX_BYTES = 2 * VIDEO_SOURCE_PIXELS;
constexpr i32 PAIRS = VIDEO_SOURCE_PIXELS;

// Bytes of a line that lie across the end of memory or across an edge of
// the plane window are copied here one by one.
u8 gathered[2][RUN_LENGTH_MAX_BYTES];

// The byte at a running address, as the plane's fetch rule gives it.
inline u8 fetch_byte(u32 address, bool windowed) {
    if (windowed) {
        const u32 offset = address - plane_window_start;
        if (offset < plane_window_end - plane_window_start) return plane_window_data[offset];
    }
    return m68k_read8(address);
}

// The n bytes from address on (32-bit running address, wrapping), read
// straight from the window or from memory when the whole range lies in one
// of them, else gathered into buffer. windowed: the plane window applies.
const u8* line_bytes(u32 address, u32 n, bool windowed, u8* buffer) {
    if (windowed) {
        const u32 length = plane_window_end - plane_window_start;
        const u32 offset = address - plane_window_start;
        if (length >= n && offset <= length - n) return plane_window_data + offset;
        // offset + i for i < n stays clear of [0, length) unless it starts
        // inside or wraps round through 0.
        const bool touches = offset < length || (length > 0 && offset > 0xFFFFFFFFu - (n - 1));
        if (touches) {
            for (u32 i = 0; i < n; i++) buffer[i] = fetch_byte(address + i, true);
            return buffer;
        }
    }
    const u32 start = address & M68K_ADDRESS_MASK;
    if (start + n <= M68K_MEMORY_SIZE) return m68k_memory + start;
    for (u32 i = 0; i < n; i++) buffer[i] = m68k_read8(address + i);
    return buffer;
}

inline void put_pair(u32* px, i32 k, u32 colour) {
    px[2 * k] = colour;
    px[2 * k + 1] = colour;
}

// Eight bytes of a line at once, the first in the low bits.
inline u64 load_bytes8(const u8* p) {
    u64 v;
    memcpy(&v, p, sizeof v);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    v = __builtin_bswap64(v);
#endif
    return v;
}

// pick(k, byte & keep) for each byte k of n (a multiple of 8); the mask
// goes on eight bytes at once.
template <class Pick>
inline void for_each_byte(const u8* src, i32 n, u64 keep, Pick pick) {
    for (i32 k = 0; k < n; k += 8) {
        const u64 w = load_bytes8(src + k) & keep;
        for (i32 i = 0; i < 8; i++) pick(k + i, (u32)(w >> (8 * i)) & 0xFF);
    }
}
// The same with the high and the low nibble of each byte.
template <class Pick>
inline void for_each_nibble_pair(const u8* src, i32 n, Pick pick) {
    for (i32 k = 0; k < n; k += 8) {
        const u64 w = load_bytes8(src + k);
        const u64 high = (w >> 4) & 0x0F0F0F0F0F0F0F0Full, low = w & 0x0F0F0F0F0F0F0F0Full;
        for (i32 i = 0; i < 8; i++) pick(k + i, (u32)(high >> (8 * i)) & 0xFF, (u32)(low >> (8 * i)) & 0xFF);
    }
}

// Run-length codes until the line's 384 pairs are filled; answers the
// bytes consumed. clut already points at the plane's offset.
template <bool RL3>
u32 decode_run_length(const u8* src, const u32* clut, u32* px) {
    i32 pair = 0;
    u32 used = 0;
    while (pair < PAIRS) {
        const u32 c = src[used++];
        i32 n = 1;
        if (c & 0x80) {
            n = src[used++];
            // 0 runs to the end of the line; a longer run is cut there.
            if (n == 0 || n > PAIRS - pair) n = PAIRS - pair;
        }
        u32* out = px + 2 * pair;
        if constexpr (RL3) {
            const u32 left = clut[(c >> 4) & 7], right = clut[c & 7];
            for (i32 i = 0; i < n; i++) {
                out[2 * i] = left;
                out[2 * i + 1] = right;
            }
        } else {
            std::fill_n(out, 2 * n, clut[c & 0x7F]);
        }
        pair += n;
    }
    return used;
}

// ---- DYUV ----
inline u32 clamp_byte(i32 v) { return (u32)std::clamp(v, 0, 255); }

u32 yuv_exact(i32 y, i32 u, i32 v) {
    const i32 r = y + (v - 128) * 1371 / 1000;
    const i32 b = y + (u - 128) * 1733 / 1000;
    const i32 g = (1000 * y - 299 * r - 114 * b) / 587;  // from R and B before clamping
    return clamp_byte(r) << 16 | clamp_byte(g) << 8 | clamp_byte(b);
}

#if defined(__SSE2__)
// yuv_to_rgb of eight source pixels (0..255 each) into sixteen output
// pixels, in 16-bit lanes, exact for every Y, U and V:
// - (V - 128) x 1371 / 1000 = t + trunc(0.371 t) for t = V - 128, the
//   second part as t x 24317 / 2^16 rounded down, plus 1 below 0;
// - (U - 128) x 1733 / 1000 likewise with 0.733 (48041 / 2^16, which
//   the signed multiply takes as 48041 - 2^16, giving the part less t);
// - G = Y + floor((-299 rv - 114 bu) / 587), the numerator in 32 bits;
//   where it is negative G clamps to 0 however it is rounded. The floor
//   comes from single floats: (x + 117400.5) / 587 lies at least 0.0008
//   from an integer, far more than the rounding error.
// The saturating packs are the clamps to 0..255.
void yuv_to_rgb8(const u8* ys, const u8* us, const u8* vs, u32* out) {
    const __m128i z = _mm_setzero_si128();
    const __m128i y = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(ys)), z);
    const __m128i s128 = _mm_set1_epi16(128);
    const __m128i tu = _mm_sub_epi16(_mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(us)), z), s128);
    const __m128i tv = _mm_sub_epi16(_mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(vs)), z), s128);
    const __m128i rv =
        _mm_add_epi16(_mm_add_epi16(tv, _mm_mulhi_epi16(tv, _mm_set1_epi16(24317))), _mm_srli_epi16(tv, 15));
    const __m128i bu = _mm_add_epi16(_mm_add_epi16(_mm_add_epi16(tu, tu), _mm_mulhi_epi16(tu, _mm_set1_epi16(48041 - 65536))),
                                     _mm_srli_epi16(tu, 15));
    const __m128i weights = _mm_set1_epi32((i32)(0xFF8E0000u | 0xFED5u));  // -114 (bu), -299 (rv)
    const __m128 bias = _mm_set1_ps(117400.5f), scale = _mm_set1_ps(1.0f / 587);
    auto floor587 = [&](__m128i s) {
        return _mm_cvttps_epi32(_mm_mul_ps(_mm_add_ps(_mm_cvtepi32_ps(s), bias), scale));
    };
    const __m128i q = _mm_packs_epi32(floor587(_mm_madd_epi16(_mm_unpacklo_epi16(rv, bu), weights)),
                                      floor587(_mm_madd_epi16(_mm_unpackhi_epi16(rv, bu), weights)));
    const __m128i g = _mm_sub_epi16(_mm_add_epi16(y, q), _mm_set1_epi16(200));
    const __m128i rg = _mm_packus_epi16(_mm_add_epi16(y, rv), g);  // red bytes, then green
    const __m128i b = _mm_packus_epi16(_mm_add_epi16(y, bu), z);
    const __m128i bg = _mm_unpacklo_epi8(b, _mm_srli_si128(rg, 8));
    const __m128i r = _mm_unpacklo_epi8(rg, z);
    const __m128i lo = _mm_unpacklo_epi16(bg, r), hi = _mm_unpackhi_epi16(bg, r);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi32(lo, lo));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4), _mm_unpackhi_epi32(lo, lo));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpacklo_epi32(hi, hi));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 12), _mm_unpackhi_epi32(hi, hi));
}
#endif

// Both steps of a DYUV byte: the high nibble's in bits 0-7, the low
// nibble's in bits 8-15.
struct dyuv_step_table {
    u16 steps[256];
};
constexpr dyuv_step_table make_dyuv_steps() {
    dyuv_step_table t{};
    for (i32 b = 0; b < 256; b++) t.steps[b] = (u16)(dyuv_deltas[b >> 4] | dyuv_deltas[b & 0xF] << 8);
    return t;
}
constexpr dyuv_step_table DYUV_STEPS = make_dyuv_steps();

// The running Y, U and V of the line first (each pair's first pixel takes
// the mean of the old and new U and V), then the conversion.
void decode_dyuv(const u8* src, u32 start, u32* px) {
    u8 ys[PAIRS], us[PAIRS], vs[PAIRS];
    u32 y = (start >> 16) & 0xFF, u = (start >> 8) & 0xFF, v = start & 0xFF;
    for (i32 k = 0; k < PAIRS; k += 2) {
        const u32 s0 = DYUV_STEPS.steps[src[k]], s1 = DYUV_STEPS.steps[src[k + 1]];
        const u32 u_new = (u + s0) & 0xFF;
        const u32 v_new = (v + s1) & 0xFF;
        const u32 y0 = (y + (s0 >> 8)) & 0xFF;
        y = (y0 + (s1 >> 8)) & 0xFF;
        ys[k] = (u8)y0;
        ys[k + 1] = (u8)y;
        us[k] = (u8)((u_new + u) >> 1);
        us[k + 1] = (u8)u_new;
        vs[k] = (u8)((v_new + v) >> 1);
        vs[k + 1] = (u8)v_new;
        u = u_new;
        v = v_new;
    }
#if defined(__SSE2__)
    for (i32 k = 0; k < PAIRS; k += 8) yuv_to_rgb8(ys + k, us + k, vs + k, px + 2 * k);
#else
    for (i32 k = 0; k < PAIRS; k++) put_pair(px, k, yuv_exact(ys[k], us[k], vs[k]));
#endif
}

// RGB555 of plane B: high bytes from plane A's bytes, low from plane B's.
void decode_rgb555(const u8* high, const u8* low, u32* px, u8* tbits) {
    for (i32 k = 0; k < PAIRS; k++) {
        const u32 w = (u32)high[k] << 8 | low[k];
        const u32 r = (w >> 10) & 0x1F, g = (w >> 5) & 0x1F, b = w & 0x1F;
        put_pair(px, k, r << 19 | g << 11 | b << 3);
        tbits[2 * k] = tbits[2 * k + 1] = (u8)(w >> 15);
    }
}

u32 clut_offset(i32 plane, u32 coding) {
    if (plane == 1 && (coding == 3 || coding == 11)) return 128;
    if (coding == 4 && (video_chip.icm >> 22) & 1) return 128;
    return 0;
}

}  // namespace

u32 yuv_to_rgb(i32 y, i32 u, i32 v) { return yuv_exact(y, u, v); }

void video_decode_plane_line(i32 plane) {
    plane &= 1;
    plane_state& ps = video_chip.plane[plane];
    plane_line& pl = plane_lines[plane];
    const u32 coding = plane == 0 ? video_chip.icm & 0xF : (video_chip.icm >> 8) & 0xF;
    pl.coding = coding;
    memset(pl.tbits, 0, sizeof pl.tbits);
    if (coding == 0) return;  // plane off: pixels and address stay

    u32* px = pl.pixels;
    const u32* clut = video_chip.clut + clut_offset(plane, coding);
    // Plane A's CLUT and run-length bytes may come from the window.
    const bool windowed = plane == 0 && plane_window_data != nullptr;
    u32 used;
    if ((ps.ddr & 3) == 2) {
        const u8* src = line_bytes(ps.address, RUN_LENGTH_MAX_BYTES, windowed, gathered[0]);
        used = coding == 11 ? decode_run_length<true>(src, clut, px) : decode_run_length<false>(src, clut, px);
    } else if (coding == 1 && plane == 0) {  // CLUT8
        const u8* src = line_bytes(ps.address, PAIRS, windowed, gathered[0]);
        for_each_byte(src, PAIRS, ~0ull, [&](i32 k, u32 b) { put_pair(px, k, clut[b]); });
        used = PAIRS;
    } else if (coding == 3 || coding == 4) {  // CLUT7
        const u8* src = line_bytes(ps.address, PAIRS, windowed, gathered[0]);
        for_each_byte(src, PAIRS, 0x7F7F7F7F7F7F7F7Full, [&](i32 k, u32 b) { put_pair(px, k, clut[b]); });
        used = PAIRS;
    } else if (coding == 11) {  // CLUT4
        if (((ps.ddr >> 8) & 3) == 1) {  // double resolution: one output pixel per nibble
            const u8* src = line_bytes(ps.address, PAIRS, windowed, gathered[0]);
            for_each_nibble_pair(src, PAIRS, [&](i32 k, u32 high, u32 low) {
                px[2 * k] = clut[high];
                px[2 * k + 1] = clut[low];
            });
            used = PAIRS;
        } else {
            const u8* src = line_bytes(ps.address, PAIRS / 2, windowed, gathered[0]);
            for_each_nibble_pair(src, PAIRS / 2, [&](i32 k, u32 high, u32 low) {
                put_pair(px, 2 * k, clut[high]);
                put_pair(px, 2 * k + 1, clut[low]);
            });
            used = PAIRS / 2;
        }
    } else if (coding == 1) {  // RGB555, plane B
        const u8* high = line_bytes(video_chip.plane[0].address, PAIRS, false, gathered[0]);
        const u8* low = line_bytes(ps.address, PAIRS, false, gathered[1]);
        decode_rgb555(high, low, px, pl.tbits);
        used = PAIRS;
    } else if (coding == 5) {
        decode_dyuv(line_bytes(ps.address, PAIRS, false, gathered[0]), ps.dyuv_start, px);
        used = PAIRS;
    } else {  // no decoder: black, the address stays
        memset(px, 0, sizeof pl.pixels);
        return;
    }
    ps.address += used;
}
