// Where the presenter puts the picture: the quad, the covering background
// and its texture coordinates per aspect mode, the pixels the quad covers,
// the blurred sides' mip level and the cartoon filters' half-width test.
#include <gtest/gtest.h>

#include <vector>

#include "render/render_layout.h"
#include "tests/core/param_name.h"

namespace {

// One expected layout: the aspect mode, the client width and height, and the quad's width and
// height in client pixels.
struct layout_case {
    const char* what;
    int aspect, cw, ch;
    double qw, qh;
    int col_first, col_end, row_first, row_end;  // the client pixels the picture covers
    bool blurred_sides;
    render_uv background;  // checked when blurred_sides
};
// PrintTo lets gtest show a failing case by its description.
void PrintTo(const layout_case& c, std::ostream* os) { *os << c.what; }

// In mode 1, 1080 × 4/3 = 1440 wide in a 1920 client leaves (1920 − 1440) / 2 = 240 on each side,
// so columns 240 to 1680 are covered. For blurred sides the 1920-wide background is 1920 × 0.75 =
// 1440 high, so the 1080 visible rows span v 0.75 from 0.125. A one-pixel margin gives no blurred
// sides, while two give one column on each side. At 700 × 500 the edges fall at 16.67 and 683.33,
// covering columns 17 to 682.
const layout_case layout_cases[] = {
    {"1920x1080 4:3 bars of 240", 1, 1920, 1080, 1440, 1080, 240, 1680, 0, 1080, false, {}},
    {"1920x1080 blurred sides cover 1920x1440 from v 0.125", 0, 1920, 1080, 1440, 1080, 240, 1680, 0, 1080, true,
     {0.0f, 0.125f, 1.0f, 0.75f}},
    {"1024x1024 blurred-sides mode bars above and below only", 0, 1024, 1024, 1024, 768, 0, 1024, 128, 896, false, {}},
    {"1024x1024 zoom cut left and right", 3, 1024, 1024, 1024 * 4.0 / 3.0, 1024, 0, 1024, 0, 1024, false, {}},
    {"1000x600 zoom cut above and below", 3, 1000, 600, 1000, 750, 0, 1000, 0, 600, false, {}},
    {"1441x1080 margin of one pixel no blurred sides", 0, 1441, 1080, 1440, 1080, 0, 1440, 0, 1080, false, {}},
    {"1442x1080 margin of two pixels blurred sides", 0, 1442, 1080, 1440, 1080, 1, 1441, 0, 1080, true,
     {(1.0f - 1442.0f / 1442.0f) * 0.5f, (1.0f - 1080.0f / (1442.0f * 0.75f)) * 0.5f, 1.0f, 1080.0f / (1442.0f * 0.75f)}},
    {"700x500 4:3 bars of 17 at fractional edges", 1, 700, 500, 2000.0 / 3.0, 500, 17, 683, 0, 500, false, {}},
    {"800x800 stretch fills", 2, 800, 800, 800, 800, 0, 800, 0, 800, false, {}},
    {"768x480 stretch fills", 2, 768, 480, 768, 480, 0, 768, 0, 480, false, {}},
    {"mode 5 is mode 1", 5, 1920, 1080, 1440, 1080, 240, 1680, 0, 1080, false, {}},
    {"mode -1 is zoom", -1, 1024, 1024, 1024 * 4.0 / 3.0, 1024, 0, 1024, 0, 1024, false, {}},
    {"empty client taken as 1x1", 1, 0, 0, 1, 0.75, 0, 1, 0, 1, false, {}},
};

class RenderLayoutTest : public ::testing::TestWithParam<layout_case> {};

TEST_P(RenderLayoutTest, PlacesThePicture) {
    const layout_case& c = GetParam();
    const render_layout l = render_layout_for(c.aspect, c.cw, c.ch);
    EXPECT_NEAR(l.qw, c.qw, 1e-9);
    EXPECT_NEAR(l.qh, c.qh, 1e-9);
    // The expected quad is divided by a client of at least 1 pixel each way, matching the
    // empty-client case, whose 0 × 0 is laid out as 1 × 1.
    const double W = c.cw > 0 ? c.cw : 1, H = c.ch > 0 ? c.ch : 1;
    // A centred quad, y upwards.
    EXPECT_FLOAT_EQ(l.x0, (float)(-c.qw / W));
    EXPECT_FLOAT_EQ(l.x1, (float)(c.qw / W));
    EXPECT_FLOAT_EQ(l.y0, (float)(c.qh / H));
    EXPECT_FLOAT_EQ(l.y1, (float)(-c.qh / H));
    int first, end;
    // The quad's x span in -1 to 1 becomes the half-open column range [first, end) in a client W
    // pixels wide.
    render_covered_pixels(l.x0, l.x1, (int)W, &first, &end);
    EXPECT_EQ(first, c.col_first);
    EXPECT_EQ(end, c.col_end);
    // The y edges are negated because rows count down from the top while the quad's y points up.
    render_covered_pixels(-l.y0, -l.y1, (int)H, &first, &end);
    EXPECT_EQ(first, c.row_first);
    EXPECT_EQ(end, c.row_end);
    EXPECT_EQ(l.blurred_sides, c.blurred_sides);
    if (c.blurred_sides) {
        EXPECT_FLOAT_EQ(l.background.u, c.background.u);
        EXPECT_FLOAT_EQ(l.background.v, c.background.v);
        EXPECT_FLOAT_EQ(l.background.u_span, c.background.u_span);
        EXPECT_FLOAT_EQ(l.background.v_span, c.background.v_span);
    }
}
// param_name turns each description into the test's name.
INSTANTIATE_TEST_SUITE_P(Modes, RenderLayoutTest, ::testing::ValuesIn(layout_cases),
                         [](const auto& info) { return param_name(info.param.what); });

TEST(RenderBlurMip, LevelThreeOrTheSmallestThereIs) {
    const struct {
        int levels, mip;
    } cases[] = {{10, 3}, {4, 3}, {3, 2}, {2, 1}, {1, 0}, {0, 0}};
    for (const auto& c : cases) EXPECT_EQ(render_blur_mip(c.levels), c.mip) << c.levels << " levels";
}

// A frame of doubled pixels: every pixel at an even position equal to the
// next, with a pattern that differs from pair to pair and row to row.
std::vector<u32> doubled_frame(int width, int height) {
    std::vector<u32> f((size_t)width * height);
    // Dividing the index by 2 gives each even-odd pair one value. Multiplying by 0x010203 spreads
    // consecutive pairs apart, and with an even width the index keeps counting across rows, so the
    // rows differ too.
    for (size_t i = 0; i < f.size(); i++) f[i] = (u32)(i / 2) * 0x010203u;
    return f;
}

struct doubled_case {
    const char* what;
    int width, height;
    int changed;  // the index set apart from its pair, or -1
    bool doubled;
};
void PrintTo(const doubled_case& c, std::ostream* os) { *os << c.what; }

const doubled_case doubled_cases[] = {
    {"frame of doubled pixels", 768, 240, -1, true},
    {"one odd column pixel differs", 768, 240, 768 * 100 + 301, false},
    {"one even column pixel differs", 768, 240, 768 * 239 + 766, false},
    {"the last pixel differs", 768, 240, 768 * 240 - 1, false},
    {"odd width", 767, 240, -1, false},
    {"one pixel wide", 1, 240, -1, false},
};

class RenderDoubledTest : public ::testing::TestWithParam<doubled_case> {};

TEST_P(RenderDoubledTest, FindsDoubledPixels) {
    const doubled_case& c = GetParam();
    std::vector<u32> f = doubled_frame(c.width, c.height);
    // Flipping bit 23 of one pixel breaks its pair alone: an odd index then differs from the pixel
    // before it, an even one from the pixel after.
    if (c.changed >= 0) f[(size_t)c.changed] ^= 0x800000;
    EXPECT_EQ(render_frame_is_doubled(f.data(), c.width, c.height), c.doubled);
}
INSTANTIATE_TEST_SUITE_P(Frames, RenderDoubledTest, ::testing::ValuesIn(doubled_cases),
                         [](const auto& info) { return param_name(info.param.what); });

TEST(RenderHalve, KeepsThePixelsAtEvenPositions) {
    const std::vector<u32> f = doubled_frame(768, 240);
    // One extra entry past the half frame holds 0xDEADBEEF as a guard against writes beyond 768 ×
    // 240 / 2 = 92,160 pixels.
    std::vector<u32> half(768 * 240 / 2 + 1, 0xDEADBEEF);
    render_frame_halve(f.data(), 768, 240, half.data());
    for (size_t i = 0; i < 768 * 240 / 2; i++) ASSERT_EQ(half[i], f[2 * i]) << i;
    EXPECT_EQ(half.back(), 0xDEADBEEFu);  // nothing past the half frame
}

}  // namespace
