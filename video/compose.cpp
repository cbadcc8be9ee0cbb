// The line compositor: one row of the frame from the two decoded plane
// lines, with the plane weights and region flags that region entries change
// along the line, mosaic, the transparency test of each plane, mixing or
// plane order, and the backdrop colour or full-motion-video row behind both
// planes; the studio-range result is expanded to full range.
//
// Everything that varies per pixel only through the region entries is
// constant between two entry positions, so a line is cut into spans there.
// For each span the transparency codes reduce, with the region flags known,
// to one of six tests per plane, and a routine specialised for the pair of
// tests and for mixing or one plane in front composes the span. With plane
// B in front the routine for A in front runs with the planes swapped.
//
// The bulk of a span goes four pixels at a time through SSE2 (part of every
// x86-64 processor), in 16-bit integer arithmetic that gives exactly the
// truncated results of the rules; the ends of spans, and builds without
// SSE2, use the scalar routines, which follow the rules with lookup tables.
// Decoded lines mostly hold every source pixel twice: while the inputs of
// eight output pixels (both planes, their T bits, the FMV row, as far as
// they count) come in equal pairs, the vector step composes four pairs.
#include <array>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "fmv/fmv.h"
#include "video/video.h"

namespace {

constexpr i32 WEIGHTS = 64;
constexpr u32 STUDIO_BLACK3 = 0x101010;  // weighs to 16 whatever the weight

// ---- lookup tables, built at compile time ----
constexpr i32 clamp_i(i32 v, i32 lo, i32 hi) { return v < lo ? lo : v > hi ? hi : v; }
// Studio range to full range, with the clamps before and after.
constexpr u8 expand_value(i32 v) { return (u8)clamp_i((clamp_i(v, 0, 255) - 16) * 255 / 219, 0, 255); }
constexpr u8 weigh_value(i32 w, i32 c) { return (u8)(w * (c - 16) / 63 + 16); }  // always 0..255

struct compose_tables {
    u8 weight[WEIGHTS][256];      // weighted channel, for mixing
    u8 weight_out[WEIGHTS][256];  // weighted and expanded, for a plane shown alone
    u8 mix_out[511];              // the sum of two weighted channels, less 16, expanded
    u8 out[256];                  // a backdrop channel expanded
};
constexpr compose_tables make_tables() {
    compose_tables t{};
    for (i32 w = 0; w < WEIGHTS; w++)
        for (i32 c = 0; c < 256; c++) {
            t.weight[w][c] = weigh_value(w, c);
            t.weight_out[w][c] = expand_value(weigh_value(w, c));
        }
    for (i32 s = 0; s < 511; s++) t.mix_out[s] = expand_value(s - 16);
    for (i32 v = 0; v < 256; v++) t.out[v] = expand_value(v);
    return t;
}
constexpr compose_tables TABLES = make_tables();

inline u32 expand_pixel(u32 p) {
    return (u32)TABLES.out[(p >> 16) & 0xFF] << 16 | (u32)TABLES.out[(p >> 8) & 0xFF] << 8 | TABLES.out[p & 0xFF];
}

// ---- what a transparency code means once the region flags are known ----
enum test_kind { ALWAYS, NEVER, KEY, NOT_KEY, T_SET, T_CLEAR, TEST_KINDS };

test_kind test_for(u32 code, bool rf0, bool rf1) {
    switch (code) {
    case 0: return ALWAYS;
    case 1: return KEY;
    case 2: return T_SET;
    case 3: return rf0 ? ALWAYS : NEVER;
    case 4: return rf1 ? ALWAYS : NEVER;
    case 5: return rf0 ? ALWAYS : KEY;
    case 6: return rf1 ? ALWAYS : KEY;
    case 9: return NOT_KEY;
    case 10: return T_CLEAR;
    case 11: return rf0 ? NEVER : ALWAYS;
    case 12: return rf1 ? NEVER : ALWAYS;
    case 13: return rf0 ? NOT_KEY : ALWAYS;
    case 14: return rf1 ? NOT_KEY : ALWAYS;
    default: return NEVER;  // 7, 8, 15
    }
}
constexpr bool uses_tbits(int test) { return test == T_SET || test == T_CLEAR; }

// MIX: the planes add up; FRONT: plane a of the job wins where it shows.
enum combine_kind { MIX, FRONT, COMBINE_KINDS };

// One plane as a span routine sees it.
struct plane_view {
    const u32* px;    // after mosaic
    const u8* tbits;  // at the output position
    u32 key;
    u32 care;  // the bits the key test compares
    u32 weight;
};

struct span_job {
    plane_view a, b;  // b is the plane behind when one is in front
    u32 backdrop_out;  // the backdrop colour expanded
    const u32* fmv;    // the FMV row, or null
    u32* row;
};

// ---- scalar routines ----
template <int TEST>
inline bool transparent(const plane_view& p, u32 pixel, i32 x) {
    if constexpr (TEST == ALWAYS) return true;
    if constexpr (TEST == NEVER) return false;
    if constexpr (TEST == KEY) return ((pixel ^ p.key) & p.care) == 0;
    if constexpr (TEST == NOT_KEY) return ((pixel ^ p.key) & p.care) != 0;
    if constexpr (TEST == T_SET) return p.tbits[x] == 1;
    if constexpr (TEST == T_CLEAR) return p.tbits[x] == 0;
    return false;
}

inline u32 weighed_out(u32 w, u32 p) {
    const u8* wt = TABLES.weight_out[w];
    return (u32)wt[(p >> 16) & 0xFF] << 16 | (u32)wt[(p >> 8) & 0xFF] << 8 | wt[p & 0xFF];
}

inline u32 backdrop_at(const span_job& j, i32 x) { return j.fmv ? expand_pixel(j.fmv[x]) : j.backdrop_out; }

template <int TA, int TB, int HOW>
inline u32 compose_pixel(const span_job& j, u32 a, u32 b, i32 x) {
    const bool ta = transparent<TA>(j.a, a, x);
    const bool tb = transparent<TB>(j.b, b, x);
    if constexpr (HOW == MIX) {
        if (ta && tb) return backdrop_at(j, x);
        if (ta) a = STUDIO_BLACK3;
        if (tb) b = STUDIO_BLACK3;
        const u8* wa = TABLES.weight[j.a.weight];
        const u8* wb = TABLES.weight[j.b.weight];
        const u8* mix = TABLES.mix_out;
        return (u32)mix[wa[(a >> 16) & 0xFF] + wb[(b >> 16) & 0xFF]] << 16 |
               (u32)mix[wa[(a >> 8) & 0xFF] + wb[(b >> 8) & 0xFF]] << 8 | mix[wa[a & 0xFF] + wb[b & 0xFF]];
    } else {
        if (!ta) return weighed_out(j.a.weight, a);
        if (!tb) return weighed_out(j.b.weight, b);
        return backdrop_at(j, x);
    }
}

// Output pixels [x, end); an output pair whose inputs are equal is composed once.
template <int TA, int TB, int HOW>
void compose_scalar(const span_job& j, i32 x, i32 end) {
    const u32* pa = j.a.px;
    const u32* pb = j.b.px;
    u32* row = j.row;
    if ((x & 1) && x < end) {
        row[x] = compose_pixel<TA, TB, HOW>(j, pa[x], pb[x], x);
        x++;
    }
    for (; x + 2 <= end; x += 2) {
        const u32 a0 = pa[x], a1 = pa[x + 1], b0 = pb[x], b1 = pb[x + 1];
        const u32 out0 = compose_pixel<TA, TB, HOW>(j, a0, b0, x);
        row[x] = out0;
        bool same = a0 == a1 && b0 == b1;
        if constexpr (uses_tbits(TA)) same = same && j.a.tbits[x] == j.a.tbits[x + 1];
        if constexpr (uses_tbits(TB)) same = same && j.b.tbits[x] == j.b.tbits[x + 1];
        if (j.fmv) same = same && j.fmv[x] == j.fmv[x + 1];
        row[x + 1] = same ? out0 : compose_pixel<TA, TB, HOW>(j, a1, b1, x + 1);
    }
    if (x < end) row[x] = compose_pixel<TA, TB, HOW>(j, pa[x], pb[x], x);
}

// ---- SSE2 routines: four pixels per step ----
#if defined(__SSE2__)
// Channels in 16-bit lanes: a pixel's 32-bit lane holds blue and red in one
// vector, green (and an empty lane) in the other.
inline __m128i ones() { return _mm_set1_epi32(-1); }
inline __m128i select(__m128i m, __m128i x, __m128i y) {
    return _mm_or_si128(_mm_and_si128(m, x), _mm_andnot_si128(m, y));
}

// The weighted value less 16, q = weight x (c - 16) / 63 truncated, for
// each channel, from d2 = 2 (c - 16) and k = ceil(2^15 x weight / 63) (16
// bits even for weight 63): for c >= 16, q = floor(d2 x k / 2^16). For c
// below 16 the same unsigned product of the wrapped d2 comes out k too high
// and rounded away from zero, by one exactly when 63 x k is not 2^15 x
// weight (weights 1..62): q = product - k + (1 for those weights).
struct channels {
    __m128i rb, g;
};

constexpr u16 weight_multiplier(u32 w) { return (u16)((32768 * w + 62) / 63); }
constexpr u16 below_16_correction(u32 w) { return (u16)((w != 0 && w != 63) - weight_multiplier(w)); }

// d2 per channel; the empty lane of the green vector stays 0.
inline channels twice_above_16(__m128i px) {
    return {_mm_sub_epi16(_mm_and_si128(_mm_slli_epi32(px, 1), _mm_set1_epi32(0x01FE01FE)), _mm_set1_epi16(32)),
            _mm_sub_epi16(_mm_and_si128(_mm_srli_epi32(px, 7), _mm_set1_epi32(0x1FE)), _mm_set1_epi32(32))};
}
inline __m128i weigh16(__m128i d2, __m128i k, __m128i below) {
    return _mm_add_epi16(_mm_mulhi_epu16(d2, k), _mm_and_si128(_mm_srai_epi16(d2, 15), below));
}
inline channels weigh(channels d2, __m128i k, __m128i below) {
    return {weigh16(d2.rb, k, below), weigh16(d2.g, k, below)};
}
// v where the mask is set (KEEP_SET) or where it is clear, 0 elsewhere.
template <bool KEEP_SET>
inline __m128i keep(__m128i m, __m128i v) {
    return KEEP_SET ? _mm_and_si128(m, v) : _mm_andnot_si128(m, v);
}
template <bool KEEP_SET>
inline channels keep(__m128i m, channels q) {
    return {keep<KEEP_SET>(m, q.rb), keep<KEEP_SET>(m, q.g)};
}
inline channels add(channels x, channels y) { return {_mm_add_epi16(x.rb, y.rb), _mm_add_epi16(x.g, y.g)}; }

// The output byte of a channel from its studio value less 16: u = s
// clamped to 0..219, then u x 255 / 219 = u + u x 36 / 219, the second part
// as u x 10774 / 2^16 (exact for these u).
inline __m128i expand16(__m128i s) {
    const __m128i u = _mm_min_epi16(_mm_max_epi16(s, _mm_setzero_si128()), _mm_set1_epi16(219));
    return _mm_add_epi16(u, _mm_mulhi_epu16(u, _mm_set1_epi16(10774)));
}
// The empty lane of the green vector is at most 0 and so expands to 0.
inline __m128i join(channels q) { return _mm_or_si128(expand16(q.rb), _mm_slli_epi32(expand16(q.g), 8)); }

// The FMV row is studio range like the planes, at full weight.
inline __m128i fmv_out4(__m128i f) {
    const __m128i rb = _mm_and_si128(f, _mm_set1_epi32(0x00FF00FF));
    const __m128i g = _mm_and_si128(_mm_srli_epi32(f, 8), _mm_set1_epi32(0xFF));
    return join({_mm_sub_epi16(rb, _mm_set1_epi16(16)), _mm_sub_epi16(g, _mm_set1_epi16(16))});
}

struct vec_span {
    __m128i key_a, care_a, key_b, care_b;
    __m128i k_a, k_b;          // weight multipliers in every 16-bit lane
    __m128i below_a, below_b;  // their corrections for channels below 16
    __m128i backdrop;          // expanded
};

// The lanes of a test: the mask is set where the plane is transparent, or,
// for "not key", where it is not (the key matches).
template <int TEST>
constexpr bool inverted = TEST == NOT_KEY;

template <int TEST>
inline __m128i test4(__m128i px, __m128i key, __m128i care, __m128i t) {
    if constexpr (TEST == KEY || TEST == NOT_KEY)
        return _mm_cmpeq_epi32(_mm_and_si128(_mm_xor_si128(px, key), care), _mm_setzero_si128());
    else if constexpr (TEST == T_SET)
        return _mm_cmpeq_epi32(t, _mm_set1_epi32(1));
    else if constexpr (TEST == T_CLEAR)
        return _mm_cmpeq_epi32(t, _mm_setzero_si128());
    else
        return _mm_setzero_si128();  // ALWAYS and NEVER are decided at compile time
}
template <int TEST>
inline __m128i transparent4(__m128i m) {
    return inverted<TEST> ? _mm_xor_si128(m, ones()) : m;
}

// Four output pixels.
template <int TA, int TB, int HOW>
inline __m128i compose4(const vec_span& c, bool has_fmv, __m128i a, __m128i b, __m128i t_a, __m128i t_b,
                        __m128i fmv) {
    if constexpr (TA == ALWAYS && TB == ALWAYS) return has_fmv ? fmv_out4(fmv) : c.backdrop;
    const __m128i ma = test4<TA>(a, c.key_a, c.care_a, t_a);
    const __m128i mb = test4<TB>(b, c.key_b, c.care_b, t_b);
    __m128i out;
    if constexpr (HOW == MIX) {
        // A transparent plane adds 0 above 16.
        channels q = {_mm_setzero_si128(), _mm_setzero_si128()};
        if constexpr (TA != ALWAYS) {
            const channels d = twice_above_16(a);
            q = weigh(TA == NEVER ? d : keep<inverted<TA>>(ma, d), c.k_a, c.below_a);
        }
        if constexpr (TB != ALWAYS) {
            const channels d = twice_above_16(b);
            q = add(q, weigh(TB == NEVER ? d : keep<inverted<TB>>(mb, d), c.k_b, c.below_b));
        }
        out = join(q);
    } else if constexpr (TA == NEVER) {
        out = join(weigh(twice_above_16(a), c.k_a, c.below_a));
    } else if constexpr (TA == ALWAYS) {
        out = join(weigh(twice_above_16(b), c.k_b, c.below_b));
    } else {
        // B shows where A is transparent.
        const __m128i ta = transparent4<TA>(ma);
        out = join(
            weigh(twice_above_16(select(ta, b, a)), select(ta, c.k_b, c.k_a), select(ta, c.below_b, c.below_a)));
    }
    if constexpr (TA == NEVER || TB == NEVER) {
        return out;
    } else {
        __m128i both;
        if constexpr (TA == ALWAYS)
            both = transparent4<TB>(mb);
        else if constexpr (TB == ALWAYS)
            both = transparent4<TA>(ma);
        else
            both = _mm_and_si128(transparent4<TA>(ma), transparent4<TB>(mb));
        return select(both, has_fmv ? fmv_out4(fmv) : c.backdrop, out);
    }
}

inline __m128i load4(const u32* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void store4(u32* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// The even and the odd pixels of eight.
struct pairs4 {
    __m128i even, odd;
};
inline pairs4 pairs_of(const u32* p) {
    const __m128 lo = _mm_castsi128_ps(load4(p)), hi = _mm_castsi128_ps(load4(p + 4));
    return {_mm_castps_si128(_mm_shuffle_ps(lo, hi, _MM_SHUFFLE(2, 0, 2, 0))),
            _mm_castps_si128(_mm_shuffle_ps(lo, hi, _MM_SHUFFLE(3, 1, 3, 1)))};
}
// T bits in 32-bit lanes: four from x on; or the even ones of eight, with
// the lanes' equality to the odd ones.
inline __m128i tbits4(const u8* t) {
    i32 v;
    memcpy(&v, t, 4);
    const __m128i z = _mm_setzero_si128();
    return _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(v), z), z);
}
inline pairs4 tbits_pairs(const u8* t) {
    const __m128i both = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(t)), _mm_setzero_si128());
    return {_mm_and_si128(both, _mm_set1_epi32(0xFFFF)), _mm_srli_epi32(both, 16)};
}

vec_span vec_constants(const span_job& j) {
    vec_span c;
    c.key_a = _mm_set1_epi32((i32)j.a.key);
    c.care_a = _mm_set1_epi32((i32)j.a.care);
    c.key_b = _mm_set1_epi32((i32)j.b.key);
    c.care_b = _mm_set1_epi32((i32)j.b.care);
    c.k_a = _mm_set1_epi16((short)weight_multiplier(j.a.weight));
    c.k_b = _mm_set1_epi16((short)weight_multiplier(j.b.weight));
    c.below_a = _mm_set1_epi16((short)below_16_correction(j.a.weight));
    c.below_b = _mm_set1_epi16((short)below_16_correction(j.b.weight));
    c.backdrop = _mm_set1_epi32((i32)j.backdrop_out);
    return c;
}

template <int TA, int TB, int HOW>
void compose_span(const span_job& j, i32 x, i32 end) {
    const vec_span c = vec_constants(j);
    const __m128i none = _mm_setzero_si128();
    // Local copies: the row stores could otherwise alias the job.
    const u32* const pa = j.a.px;
    const u32* const pb = j.b.px;
    const u8* const ta = j.a.tbits;
    const u8* const tb = j.b.tbits;
    const u32* const fmv = j.fmv;
    u32* const row = j.row;
    const bool has_fmv = fmv != nullptr;
    if ((x & 1) && x < end) {
        compose_scalar<TA, TB, HOW>(j, x, x + 1);
        x++;
    }
    // Pairs of equal inputs are composed once, as long as they last; the
    // pixels of a plane that cannot show do not count.
    constexpr bool a_counts = TA != ALWAYS;
    constexpr bool b_counts = TB != ALWAYS && !(HOW == FRONT && TA == NEVER);
    for (; x + 8 <= end; x += 8) {
        const pairs4 a = pairs_of(pa + x), b = pairs_of(pb + x);
        const pairs4 t_a = uses_tbits(TA) ? tbits_pairs(ta + x) : pairs4{none, none};
        const pairs4 t_b = uses_tbits(TB) ? tbits_pairs(tb + x) : pairs4{none, none};
        const pairs4 f = has_fmv ? pairs_of(fmv + x) : pairs4{none, none};
        __m128i same = ones();
        if constexpr (a_counts) same = _mm_cmpeq_epi32(a.even, a.odd);
        if constexpr (b_counts) same = _mm_and_si128(same, _mm_cmpeq_epi32(b.even, b.odd));
        if constexpr (uses_tbits(TA)) same = _mm_and_si128(same, _mm_cmpeq_epi32(t_a.even, t_a.odd));
        if constexpr (uses_tbits(TB)) same = _mm_and_si128(same, _mm_cmpeq_epi32(t_b.even, t_b.odd));
        if (has_fmv) same = _mm_and_si128(same, _mm_cmpeq_epi32(f.even, f.odd));
        if (_mm_movemask_epi8(same) != 0xFFFF) break;
        const __m128i out = compose4<TA, TB, HOW>(c, has_fmv, a.even, b.even, t_a.even, t_b.even, f.even);
        store4(row + x, _mm_unpacklo_epi32(out, out));
        store4(row + x + 4, _mm_unpackhi_epi32(out, out));
    }
    for (; x + 4 <= end; x += 4) {
        const __m128i out = compose4<TA, TB, HOW>(c, has_fmv, load4(pa + x), load4(pb + x),
                                                  uses_tbits(TA) ? tbits4(ta + x) : none,
                                                  uses_tbits(TB) ? tbits4(tb + x) : none,
                                                  has_fmv ? load4(fmv + x) : none);
        store4(row + x, out);
    }
    compose_scalar<TA, TB, HOW>(j, x, end);
}
#else
template <int TA, int TB, int HOW>
void compose_span(const span_job& j, i32 x, i32 end) {
    compose_scalar<TA, TB, HOW>(j, x, end);
}
#endif

using span_fn = void (*)(const span_job&, i32, i32);
using span_table = std::array<std::array<std::array<span_fn, COMBINE_KINDS>, TEST_KINDS>, TEST_KINDS>;

template <int TA, int TB>
constexpr void fill_combines(span_table& t) {
    t[TA][TB][MIX] = compose_span<TA, TB, MIX>;
    t[TA][TB][FRONT] = compose_span<TA, TB, FRONT>;
}
template <int TA, int... TB>
constexpr void fill_row(span_table& t, std::integer_sequence<int, TB...>) {
    (fill_combines<TA, TB>(t), ...);
}
template <int... TA>
constexpr void fill_all(span_table& t, std::integer_sequence<int, TA...> seq) {
    (fill_row<TA>(t, seq), ...);
}
constexpr span_table make_span_table() {
    span_table t{};
    fill_all(t, std::make_integer_sequence<int, TEST_KINDS>{});
    return t;
}
constexpr span_table SPANS = make_span_table();

// ---- region entries ----
// The scan of a set reaches each entry at the pixel where the one before it
// acted, so entry k acts at max(its position, when k - 1 acted); an entry
// placed beyond the line never acts and holds back the rest of its set.
struct region_event {
    i32 x;
    u32 entry;
    i32 flag;  // the region flag an operation with bit 3 writes
};

i32 scan_set(i32 first, i32 count, i32 set_flag, region_event* out) {
    i32 n = 0, at = 0;
    for (i32 k = first; k < first + count; k++) {
        const u32 e = video_chip.region[k];
        if (((e >> 20) & 0xF) == 0) break;  // end of the set
        const i32 pos = (i32)(e & 0x3FF);
        if (pos >= VIDEO_WIDTH) break;
        if (pos > at) at = pos;
        out[n++] = {at, e, set_flag < 0 ? (i32)((e >> 16) & 1) : set_flag};
    }
    return n;
}

// The events of the line in the order they act: by pixel, set 0 before set
// 1 at the same pixel (the sets are scanned in turn at each pixel).
i32 region_events(region_event* out) {
    if (!((video_chip.icm >> 19) & 1)) return scan_set(0, 8, -1, out);
    region_event s0[4], s1[4];
    const i32 n0 = scan_set(0, 4, 0, s0), n1 = scan_set(4, 4, 1, s1);
    i32 i = 0, k = 0, n = 0;
    while (i < n0 || k < n1) out[n++] = (k >= n1 || (i < n0 && s0[i].x <= s1[k].x)) ? s0[i++] : s1[k++];
    return n;
}

// Mosaic: each group of 2m output pixels shows its first one.
const u32* mosaic_view(const plane_state& ps, const u32* px, u32* buffer) {
    const u32 m = ps.mosaic_on ? ps.mosaic_factor : 1;
    if (m <= 1) return px;
    const u32 group = m >= (u32)VIDEO_WIDTH ? (u32)VIDEO_WIDTH : 2 * m;
    for (u32 x = 0; x < (u32)VIDEO_WIDTH; x += group) {
        const u32 end = x + group < (u32)VIDEO_WIDTH ? x + group : (u32)VIDEO_WIDTH;
        const u32 p = px[x];
        for (u32 i = x; i < end; i++) buffer[i] = p;
    }
    return buffer;
}

u32 backdrop_colour(u32 bd) {
    const u32 level = (bd & 8) ? 235 : 126;
    const u32 r = (bd & 4) ? level : 16, g = (bd & 2) ? level : 16, b = (bd & 1) ? level : 16;
    return r << 16 | g << 8 | b;
}

u32 mosaic_lines[2][VIDEO_WIDTH];

}  // namespace

u32* video_compose_line(i32 line) {
    u32* row = frame_buffer + (size_t)line * VIDEO_WIDTH;
    const u32 tcr = video_chip.tcr;
    const u32 code[2] = {tcr & 0xF, (tcr >> 8) & 0xF};
    const bool mix = !((tcr >> 23) & 1);
    // The plane in front is job plane a.
    const i32 front = !mix && (video_chip.por & 7) == 1 ? 1 : 0;

    span_job job;
    job.row = row;
    job.backdrop_out = expand_pixel(backdrop_colour(video_chip.backdrop));
    job.fmv = (video_chip.icm >> 18) & 1 ? fmv_plane_row(line) : nullptr;
    bool off[2];
    for (i32 p = 0; p < 2; p++) {
        const plane_state& ps = video_chip.plane[p];
        plane_view& v = p == front ? job.a : job.b;
        off[p] = plane_lines[p].coding == 0;
        v.px = mosaic_view(ps, plane_lines[p].pixels, mosaic_lines[p]);
        v.tbits = plane_lines[p].tbits;
        v.key = ps.key;
        v.care = ~ps.mask & 0xFCFCFC;
    }

    // icf is 0..63 as the instructions load it; the mask keeps a damaged
    // saved value inside the tables.
    u32 weight[2] = {video_chip.plane[0].icf & 63, video_chip.plane[1].icf & 63};
    bool flag[2] = {false, false};
    region_event events[8];
    const i32 n_events = region_events(events);
    i32 x = 0, e = 0;
    while (x < VIDEO_WIDTH) {
        while (e < n_events && events[e].x <= x) {
            const u32 entry = events[e].entry;
            const u32 op = (entry >> 20) & 0xF;
            const u32 value = (entry >> 10) & 0x3F;
            if (op & 8) flag[events[e].flag] = op & 1;
            if ((op & 6) == 4) weight[0] = value;
            if ((op & 6) == 6) weight[1] = value;
            e++;
        }
        const i32 end = e < n_events ? events[e].x : VIDEO_WIDTH;
        test_kind test[2];
        for (i32 p = 0; p < 2; p++) test[p] = off[p] ? ALWAYS : test_for(code[p], flag[0], flag[1]);
        job.a.weight = weight[front];
        job.b.weight = weight[1 - front];
        SPANS[test[front]][test[1 - front]][mix ? MIX : FRONT](job, x, end);
        x = end;
    }
    return row;
}
