// The Layer II synthesis filter bank: the matrixing of 32 subband samples
// into the 64 new values of the vector V by a fast 32-point DCT, and the
// windowing of the ring of V values into 32 output samples.
#include "fmv/mpa.h"

namespace {

// The factors 1 / (2 cos(pi (2k + 1) / (2N))) of each stage of the DCT-II
// split (N = 32, 16, 8, 4, 2), one after the other, rounded to floats. As
// constants, not computed with the host's cosine, so that every build
// decodes to the same bits (and save states hash the same).
constexpr float DCT_FACTORS[31] = {
    5.006030202e-01f, 5.054709315e-01f, 5.154473186e-01f, 5.310425758e-01f, 5.531039238e-01f, 5.829349756e-01f,
    6.225041151e-01f, 6.748083234e-01f, 7.445362806e-01f, 8.393496275e-01f, 9.725682139e-01f, 1.169439912e+00f,
    1.484164596e+00f, 2.057780981e+00f, 3.407608509e+00f, 1.019000816e+01f, 5.024192929e-01f, 5.224986076e-01f,
    5.669440627e-01f, 6.468217969e-01f, 7.881546021e-01f, 1.060677648e+00f, 1.722447157e+00f, 5.101148605e+00f,
    5.097956061e-01f, 6.013448834e-01f, 8.999761939e-01f, 2.562915564e+00f, 5.411961079e-01f, 1.306563020e+00f,
    7.071067691e-01f,
};

constexpr int factor_offset(int n) {
    return n == 32 ? 0 : n == 16 ? 16 : n == 8 ? 24 : n == 4 ? 28 : 30;
}

// X[m] = sum over k of x[k] cos(pi (2k + 1) m / (2N)), by the even/odd split:
// the sums a and the weighted differences b give X[2m] = A[m] and
// X[2m + 1] = B[m] + B[m + 1].
template <int N>
inline void dct2(const float* x, float* out) {
    if constexpr (N == 1) {
        out[0] = x[0];
    } else {
        constexpr int H = N / 2;
        const float* f = DCT_FACTORS + factor_offset(N);
        float a[H], b[H], ea[H], eb[H];
        for (int k = 0; k < H; k++) {
            a[k] = x[k] + x[N - 1 - k];
            b[k] = (x[k] - x[N - 1 - k]) * f[k];
        }
        dct2<H>(a, ea);
        dct2<H>(b, eb);
        for (int m = 0; m < H; m++) out[2 * m] = ea[m];
        for (int m = 0; m < H - 1; m++) out[2 * m + 1] = eb[m] + eb[m + 1];
        out[N - 1] = eb[H - 1];
    }
}

}  // namespace

void mpa_synthesis_dct32(const float* s, float* v) {
    float x[32];
    dct2<32>(s, x);
    // cos((16 + i)(2k + 1) pi / 64) is X[16 + i] for i < 16, 0 at i = 16, and
    // -X[48 - i], -X[i - 48] beyond by the symmetries of the cosine.
    for (int i = 0; i < 16; i++) v[i] = x[16 + i];
    v[16] = 0.0f;
    for (int i = 17; i < 48; i++) v[i] = -x[48 - i];
    for (int i = 48; i < 64; i++) v[i] = -x[i - 48];
}

// The standard's U holds, for i = 0..15, the 32 values of V from
// 64i + 32 (i & 1) on; output[j] = sum over i of U[32i + j] x D[32i + j].
// v_pos is a multiple of 64, so each run of 32 lies inside the ring.
void mpa_synthesis_window(const float* ring, int v_pos, float* sums) {
    float acc[32] = {};
    for (int i = 0; i < 16; i++) {
        const float* src = ring + ((v_pos + 64 * i + 32 * (i & 1)) & 1023);
        const float* d = mpa_window.data() + 32 * i;
        for (int j = 0; j < 32; j++) acc[j] += src[j] * d[j];
    }
    for (int j = 0; j < 32; j++) sums[j] = acc[j];
}
