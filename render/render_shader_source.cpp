// The presenter's shader program, compiled when the renderer starts: the
// vertex shader of the screen quad (vsmain), the picture filters and the
// blurred background of the side bars (psmain) and the de-dithering pass
// before the cartoon scaler of filter 5 (psdedither). The constant buffer
// holds rect, src, prm and uvx as render_d3d11.cpp writes them.
#include "render/render_shader.h"

// A raw string delimited by hlsl, so the shader's quotes and parentheses need no escapes. As the
// shader reads the constant buffer: rect holds the quad's corners in device coordinates, uvx the
// texture origin and span, src.xy the texture size in texels and src.zw the output size it is
// scaled to, and prm.x the filter (0 sharp, 1 Catmull-Rom, 2 CRT, 3 nearest, any other the
// edge-directed scaler). prm.w above 0.5 selects the blur of mip prm.y, scaled by prm.z. vsmain
// turns vertex ids 0 to 3 into corners (0,0), (1,0), (0,1), (1,1).
const char render_shader_source[] = R"hlsl(// The presenter's shader program: the screen quad, the picture filters and
// the blurred background (psmain), and the de-dithering pass (psdedither).
// Written in the part of HLSL that every run-time compiler here accepts: no
// calls of own functions (helpers are macros), no ?:, switch, break or
// early return (one return at the end of each entry point), no loops (wine's
// compiler loses values that a loop body reads), and every texel read with
// Load, the filtering done here.
cbuffer C : register(b0) { float4 rect; float4 src; float4 prm; float4 uvx; };
Texture2D tex : register(t0);
SamplerState sl : register(s0);
SamplerState sp : register(s1);
struct VO { float4 pos : SV_Position; float2 uv : TEXCOORD0; };

#define E_NUM 2.718281828
// The blur's Gaussian weights one and two texels from its centre: e^-1/4, e^-1.
#define G1_W 0.7788007831
#define G2_W 0.3678794412
// The texel at integer texel coordinates P (float2) of mip 0, the edge
// texels repeated outside the texture.
#define TX(P) tex.Load(int3(clamp((P), float2(0.0, 0.0), src.xy - 1.0), 0)).rgb
// sharp: integer-scaled texels, blended over one output pixel at their
// edges; the bilinear sample of mip 0 at the shifted coordinate, into OUT.
#define SHARP(UV, OUT) { float2 sc_ = src.zw / src.xy; float2 st_ = (UV) * src.xy; \
    float2 sp_ = max(floor(sc_), 1.0); float2 sf_ = floor(st_); float2 cd_ = st_ - sf_ - 0.5; \
    float2 rr_ = 0.5 - 0.5 / sp_; float2 bq_ = sf_ + (cd_ - clamp(cd_, -rr_, rr_)) * sp_; \
    float2 bi_ = floor(bq_); float2 bw_ = bq_ - bi_; \
    OUT = lerp(lerp(TX(bi_), TX(bi_ + float2(1.0, 0.0)), bw_.x), \
               lerp(TX(bi_ + float2(0.0, 1.0)), TX(bi_ + float2(1.0, 1.0)), bw_.x), bw_.y); }
#define LUM(c) (dot((c), float3(0.299, 0.587, 0.114)) * 48.0)
#define DF(a, b) abs((a) - (b))
// Comparisons as 0.0 or 1.0 per component. (A macro never hands its own
// arguments on to another macro: not every preprocessor here substitutes them.)
#define B4(x) ((float4)(x))
#define EQ(a, b) ((float4)(abs((a) - (b)) < 15.0))
#define WD(a, b, c, d, e, f, g, h) \
    (abs((a) - (b)) + abs((a) - (c)) + abs((d) - (e)) + abs((d) - (f)) + 4.0 * abs((g) - (h)))
#define CDF(a, b) dot(abs((a) - (b)), float3(1.0, 1.0, 1.0))
// One row of the blur's 6 x 6 texels of mip lv, DY rows from q0, weighted
// by gx, gx2 and WY, added to col.
#define BLUR_ROW(DY, WY) { float2 br_ = float2(q0.x, q0.y + (DY)); \
    col += (tex.Load(int3(clamp(br_ + float2(-2.0, 0.0), float2(0.0, 0.0), tl - 1.0), lv)).rgb * gx.x + \
            tex.Load(int3(clamp(br_ + float2(-1.0, 0.0), float2(0.0, 0.0), tl - 1.0), lv)).rgb * gx.y + \
            tex.Load(int3(clamp(br_, float2(0.0, 0.0), tl - 1.0), lv)).rgb * gx.z + \
            tex.Load(int3(clamp(br_ + float2(1.0, 0.0), float2(0.0, 0.0), tl - 1.0), lv)).rgb * gx.w + \
            tex.Load(int3(clamp(br_ + float2(2.0, 0.0), float2(0.0, 0.0), tl - 1.0), lv)).rgb * gx2.x + \
            tex.Load(int3(clamp(br_ + float2(3.0, 0.0), float2(0.0, 0.0), tl - 1.0), lv)).rgb * gx2.y) * (WY); }
// The Hermite step 3t^2 - 2t^3 of t = saturate((X - LO) / (HI - LO)).
#define HSTEP(LO, HI, X, OUT) { float4 ht_ = saturate(((X) - (LO)) / ((HI) - (LO))); OUT = ht_ * ht_ * (3.0 - 2.0 * ht_); }
// All three channels equal, as 0.0 or 1.0.
#define SAME(a, b) (float)(dot(abs((a) - (b)), float3(1.0, 1.0, 1.0)) == 0.0)

VO vsmain(uint id : SV_VertexID) {
    VO o;
    float2 c = float2(id & 1, id >> 1);
    o.pos = float4(lerp(rect.x, rect.z, c.x), lerp(rect.y, rect.w, c.y), 0.0, 1.0);
    o.uv = uvx.xy + c * uvx.zw;
    return o;
}

float4 psmain(VO i) : SV_Target {
    float3 col = float3(0.0, 0.0, 0.0);
    float2 ts = src.xy;
    int f = (int)prm.x;
    if (prm.w > 0.5) {
        // A 5 x 5 Gaussian (weights e^-(x^2 + y^2) / 4) of bilinear taps one
        // texel of mip prm.y apart: the taps share their place inside a
        // texel, so the sum is a 6 x 6 block of that mip's texels with
        // separable weights, each the two Gaussian weights either side of it
        // shared by the bilinear fraction.
        int lv = (int)prm.y;
        float2 tl = max(floor(ts / pow(2.0, prm.y)), 1.0);
        float2 q = i.uv * tl - 0.5;
        float2 q0 = floor(q);
        float2 fq = q - q0;
        float4 gx = float4(G2_W, G1_W, 1.0, G1_W) * (1.0 - fq.x) + float4(0.0, G2_W, G1_W, 1.0) * fq.x;
        float2 gx2 = float2(G2_W, 0.0) * (1.0 - fq.x) + float2(G1_W, G2_W) * fq.x;
        float4 gy = float4(G2_W, G1_W, 1.0, G1_W) * (1.0 - fq.y) + float4(0.0, G2_W, G1_W, 1.0) * fq.y;
        float2 gy2 = float2(G2_W, 0.0) * (1.0 - fq.y) + float2(G1_W, G2_W) * fq.y;
        BLUR_ROW(-2.0, gy.x)
        BLUR_ROW(-1.0, gy.y)
        BLUR_ROW(0.0, gy.z)
        BLUR_ROW(1.0, gy.w)
        BLUR_ROW(2.0, gy2.x)
        BLUR_ROW(3.0, gy2.y)
        // The weight sum: (1 + 2 e^-1/4 + 2 e^-1)^2.
        float g = 1.0 + 2.0 * G1_W + 2.0 * G2_W;
        col = col / (g * g) * prm.z;
    } else if (f == 0) {
        SHARP(i.uv, col)
    } else if (f == 1) {
        // Catmull-Rom over the 4 x 4 texels around the sample.
        float2 p = i.uv * ts;
        float2 t1 = floor(p - 0.5) + 0.5;
        float2 fr = p - t1;
        float2 w0 = fr * (-0.5 + fr * (1.0 - 0.5 * fr));
        float2 w1 = 1.0 + fr * fr * (-2.5 + 1.5 * fr);
        float2 w2 = fr * (0.5 + fr * (2.0 - 1.5 * fr));
        float2 w3 = fr * fr * (-0.5 + 0.5 * fr);
        float2 b = t1 - 1.5;
        float3 r0 = TX(b) * w0.x + TX(b + float2(1.0, 0.0)) * w1.x + TX(b + float2(2.0, 0.0)) * w2.x + TX(b + float2(3.0, 0.0)) * w3.x;
        float3 r1 = TX(b + float2(0.0, 1.0)) * w0.x + TX(b + float2(1.0, 1.0)) * w1.x + TX(b + float2(2.0, 1.0)) * w2.x + TX(b + float2(3.0, 1.0)) * w3.x;
        float3 r2 = TX(b + float2(0.0, 2.0)) * w0.x + TX(b + float2(1.0, 2.0)) * w1.x + TX(b + float2(2.0, 2.0)) * w2.x + TX(b + float2(3.0, 2.0)) * w3.x;
        float3 r3 = TX(b + float2(0.0, 3.0)) * w0.x + TX(b + float2(1.0, 3.0)) * w1.x + TX(b + float2(2.0, 3.0)) * w2.x + TX(b + float2(3.0, 3.0)) * w3.x;
        col = saturate(r0 * w0.y + r1 * w1.y + r2 * w2.y + r3 * w3.y);
    } else if (f == 2) {
        // Scan lines and an aperture mask, faded in with the vertical scale.
        float ty = i.uv.y * ts.y;
        float yc = floor(ty) + 0.5;
        float3 a;
        SHARP(float2(i.uv.x, yc / ts.y), a)
        float d = ty - yc;
        float width = lerp(6.0, 2.5, dot(a, float3(0.3, 0.6, 0.1)));
        float beam = pow(E_NUM, -d * d * width * 4.0);
        float strength = saturate((src.w / ts.y - 2.5) / 4.0);
        float3 c = a * lerp(1.0, beam * 1.35, strength);
        int m = (int)i.pos.x % 3;
        float3 mask = float3(0.85, 0.85, 0.85);
        if (m == 0) mask.x = 1.0;
        else if (m == 1) mask.y = 1.0;
        else mask.z = 1.0;
        mask = lerp(float3(1.0, 1.0, 1.0), mask, strength);
        col = saturate(c * mask * lerp(1.0, 1.1, strength));
    } else if (f == 3) {
        col = TX(floor(i.uv * ts));
    } else {
        // The edge-directed scaler (xBR level 2 rules, smooth blending).
        float2 p = i.uv * ts;
        float2 e0 = floor(p);
        float2 fp = p - e0;
        float3 A1 = TX(e0 + float2(-1.0, -2.0)), B1 = TX(e0 + float2(0.0, -2.0)), C1 = TX(e0 + float2(1.0, -2.0));
        float3 A0 = TX(e0 + float2(-2.0, -1.0)), A = TX(e0 + float2(-1.0, -1.0)), B = TX(e0 + float2(0.0, -1.0));
        float3 Ct = TX(e0 + float2(1.0, -1.0)), C4 = TX(e0 + float2(2.0, -1.0));
        float3 D0 = TX(e0 + float2(-2.0, 0.0)), D = TX(e0 + float2(-1.0, 0.0)), E = TX(e0);
        float3 F = TX(e0 + float2(1.0, 0.0)), F4 = TX(e0 + float2(2.0, 0.0));
        float3 G0 = TX(e0 + float2(-2.0, 1.0)), G = TX(e0 + float2(-1.0, 1.0)), H = TX(e0 + float2(0.0, 1.0));
        float3 I = TX(e0 + float2(1.0, 1.0)), I4 = TX(e0 + float2(2.0, 1.0));
        float3 G5 = TX(e0 + float2(-1.0, 2.0)), H5 = TX(e0 + float2(0.0, 2.0)), I5 = TX(e0 + float2(1.0, 2.0));
        float4 b = float4(LUM(B), LUM(D), LUM(H), LUM(F));
        float4 c = float4(LUM(Ct), LUM(A), LUM(G), LUM(I));
        float le = LUM(E);
        float4 e = float4(le, le, le, le);
        float4 d = b.yzwx;
        float4 ff = b.wxyz;
        float4 g = c.zwxy;
        float4 h = b.zwxy;
        float4 ii = c.wxyz;
        float4 i4 = float4(LUM(I4), LUM(C1), LUM(A0), LUM(G5));
        float4 i5 = float4(LUM(I5), LUM(C4), LUM(A1), LUM(G0));
        float4 h5 = float4(LUM(H5), LUM(F4), LUM(B1), LUM(D0));
        float4 f4 = h5.yzwx;
        float4 fx = float4(1.0, -1.0, -1.0, 1.0) * fp.y + float4(1.0, 1.0, -1.0, -1.0) * fp.x;
        float4 fxl = float4(1.0, -1.0, -1.0, 1.0) * fp.y + float4(0.5, 2.0, -0.5, -2.0) * fp.x;
        float4 fxu = float4(1.0, -1.0, -1.0, 1.0) * fp.y + float4(2.0, 0.5, -2.0, -0.5) * fp.x;
        float4 co = float4(1.5, 0.5, -0.5, 0.5);
        float4 cx = float4(1.0, 1.0, -0.5, 0.0);
        float4 cy = float4(2.0, 0.0, -1.0, 0.5);
        float4 r0 = B4(e != ff) * B4(e != h);
        float4 r1 = r0 * saturate((1.0 - EQ(ff, b)) * (1.0 - EQ(h, d)) +
                                  EQ(e, ii) * (1.0 - EQ(ff, i4)) * (1.0 - EQ(h, i5)) + EQ(e, g) + EQ(e, c));
        float4 r2l = B4(e != g) * B4(d != g);
        float4 r2u = B4(e != c) * B4(b != c);
        float dl = clamp(src.x / src.z, 0.06, 0.5);
        float4 fx45, fx30, fx60;
        HSTEP(co - dl, co + dl, fx, fx45)
        HSTEP(cx - dl, cx + dl, fxl, fx30)
        HSTEP(cy - dl, cy + dl, fxu, fx60)
        float4 edr = B4(WD(e, c, g, ii, h5, f4, h, ff) < WD(h, d, i5, ff, i4, b, e, ii)) * r1;
        float4 edrl = B4(2.0 * DF(ff, g) <= DF(h, c)) * r2l * edr;
        float4 edru = B4(DF(ff, g) >= 2.0 * DF(h, c)) * r2u * edr;
        fx45 = fx45 * edr;
        fx30 = fx30 * edrl;
        fx60 = fx60 * edru;
        float4 px = B4(DF(e, ff) <= DF(e, h));
        float4 mx = max(fx30, max(fx60, fx45));
        float3 res1 = lerp(E, lerp(H, F, px.x), mx.x);
        res1 = lerp(res1, lerp(B, D, px.z), mx.z);
        float3 res2 = lerp(E, lerp(F, B, px.y), mx.y);
        res2 = lerp(res2, lerp(D, H, px.w), mx.w);
        // The candidate farther from the texel's own colour; a tie takes res2.
        col = lerp(res1, res2, (float)(CDF(E, res2) >= CDF(E, res1)));
    }
    return float4(col, 1.0);
}

float4 psdedither(VO i) : SV_Target {
    float2 p = floor(i.uv * src.xy);
    float3 tC = TX(p), tL = TX(p + float2(-1.0, 0.0)), tR = TX(p + float2(1.0, 0.0));
    float3 tU = TX(p + float2(0.0, -1.0)), tD = TX(p + float2(0.0, 1.0));
    float3 tL2 = TX(p + float2(-2.0, 0.0)), tR2 = TX(p + float2(2.0, 0.0));
    float3 tU2 = TX(p + float2(0.0, -2.0)), tD2 = TX(p + float2(0.0, 2.0));
    float3 tUL = TX(p + float2(-1.0, -1.0)), tUR = TX(p + float2(1.0, -1.0));
    float3 tDL = TX(p + float2(-1.0, 1.0)), tDR = TX(p + float2(1.0, 1.0));
    float diffh = 1.0 - SAME(tC, tL);
    float diffv = 1.0 - SAME(tC, tU);
    float checker = SAME(tL, tR) * SAME(tU, tD) * SAME(tL, tU) * diffh * SAME(tUL, tC) * SAME(tUR, tC) * SAME(tDL, tC) * SAME(tDR, tC);
    float columns = SAME(tL, tR) * diffh * SAME(tL2, tC) * SAME(tR2, tC) * max(SAME(tUL, tL), SAME(tDL, tL));
    float rows = SAME(tU, tD) * diffv * SAME(tU2, tC) * SAME(tD2, tC) * max(SAME(tUL, tU), SAME(tUR, tU));
    float3 o = tC;
    if (checker + columns > 0.5) {
        o = (tC + tL) * 0.5;
    } else if (rows > 0.5) {
        o = (tC + tU) * 0.5;
    } else {
        float4 n = float4(LUM(tL), LUM(tR), LUM(tU), LUM(tD));
        float spread = max(max(n.x, n.y), max(n.z, n.w)) - min(min(n.x, n.y), min(n.z, n.w));
        float4 dv = abs(LUM(tC) - n);
        float apart = min(min(dv.x, dv.y), min(dv.z, dv.w));
        if (apart > 2.0 && spread < apart) o = lerp(tC, (tL + tR + tU + tD) * 0.25, 0.6);
    }
    return float4(o, 1.0);
}
)hlsl";
// sizeof counts the literal's terminating NUL, so subtracting one gives the byte count handed to
// the compiler; it is fixed at compile time and follows any edit of the text.
const size_t render_shader_source_length = sizeof render_shader_source - 1;
