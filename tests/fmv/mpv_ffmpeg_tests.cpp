// The video decoder against ffmpeg as an outside reference: streams that
// ffmpeg's mpeg1video encoder makes now from lavfi sources (GOP shapes,
// odd macroblock counts, static content with skipped macroblocks, large
// motion, loaded matrices) are decoded by ffmpeg and by us. The pictures
// must come in the same display order, each plane of each picture close
// (our inverse DCT is not ffmpeg's, so equality is not expected) and
// every stream at least 38 dB per plane on average. The lowest and mean
// figures per plane are printed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>

#include "tests/core/param_name.h"
#include "tests/fmv/mpv_test_support.h"
#include "tests/host_files.h"

namespace {

struct reference_case {
    const char* description;
    const char* source;  // lavfi graph
    int frames;
    const char* options;  // encoder options
    size_t chunk;         // bytes appended between decodes, 0 all at once
};
void PrintTo(const reference_case& c, std::ostream* os) { *os << c.description; }

// A 288-step ramp matrix, loaded into both matrices of the stream.
#define RAMP_MATRIX                                                                                                   \
    "8,16,19,22,26,27,29,34,16,16,22,24,27,29,34,37,19,22,26,27,29,34,34,38,22,22,26,27,29,34,37,40,22,26,27,29,32," \
    "35,40,48,26,27,29,32,35,40,48,58,26,27,29,34,38,46,56,69,27,29,35,38,46,56,69,99"
#define FLAT_MATRIX                                                                                                   \
    "12,12,12,12,13,13,13,13,12,12,12,13,13,13,13,14,12,12,13,13,13,13,14,14,12,13,13,13,13,14,14,14,13,13,13,13,14," \
    "14,14,15,13,13,13,14,14,14,15,15,13,13,14,14,14,15,15,16,13,14,14,14,15,15,16,17"

const reference_case CASES[] = {
    {"I only 352x240", "testsrc=size=352x240:rate=25", 20, "-g 1 -bf 0 -q:v 3", 2324},
    {"IP 352x240", "testsrc=size=352x240:rate=25", 30, "-g 15 -bf 0 -q:v 4", 2324},
    {"IBBP open GOP 352x240", "testsrc=size=352x240:rate=25", 40, "-g 12 -bf 2 -sc_threshold 1000000000 -q:v 4", 2324},
    {"IBBP closed GOP 200x136", "testsrc=size=200x136:rate=25", 40, "-g 12 -bf 2 -flags +cgop -sc_threshold 1000000000 -q:v 4", 0},
    {"IBP 48x32", "testsrc=size=48x32:rate=25", 30, "-g 6 -bf 1 -q:v 3", 100},
    {"IBBP 200x136 mandelbrot", "mandelbrot=size=200x136:rate=25", 30, "-g 18 -bf 2 -q:v 5", 2324},
    {"static content skipped macroblocks", "smptehdbars=size=352x240:rate=25", 30, "-g 30 -bf 2 -q:v 4", 2324},
    {"static content P only", "smptebars=size=352x240:rate=25", 20, "-g 20 -bf 0 -q:v 6", 0},
    {"large motion pan", "testsrc=size=1280x720:rate=25,crop=352:240:'mod(t*1100,900)':'mod(t*500,460)'", 30,
     "-g 12 -bf 2 -sc_threshold 1000000000 -q:v 4", 2324},
    {"large motion IP", "testsrc=size=1280x720:rate=25,crop=352:240:'mod(t*1500,900)':'mod(t*700,460)'", 24,
     "-g 24 -bf 0 -sc_threshold 1000000000 -q:v 5 -me_range 96", 2324},
    {"loaded matrices", "testsrc=size=352x240:rate=25", 24,
     "-g 12 -bf 2 -q:v 4 -intra_matrix " RAMP_MATRIX " -inter_matrix " FLAT_MATRIX, 2324},
};

class MpvFfmpeg : public testing::TestWithParam<reference_case> {};

INSTANTIATE_TEST_SUITE_P(Streams, MpvFfmpeg, testing::ValuesIn(CASES),
                         [](const auto& info) { return param_name(info.param.description); });

struct plane_figures {
    double lowest = 1e9, sum = 0;
    void add(double v) {
        lowest = std::min(lowest, v);
        sum += v;
    }
};

TEST_P(MpvFfmpeg, PicturesMatchFfmpegInDisplayOrder) {
    if (!mpv_test_have_ffmpeg()) GTEST_SKIP() << "ffmpeg is not installed: no outside reference to compare with";
    const reference_case& c = GetParam();
    std::string stream = mpv_test_path(param_name(c.description) + ".m1v"), log;
    ASSERT_TRUE(mpv_test_encode(c.source, c.frames, c.options, stream, &log)) << log;
    std::vector<u8> bytes = host_file_read(stream);
    ASSERT_FALSE(bytes.empty());

    int width = 0, height = 0;
    std::vector<mpv_test_picture> ours = mpv_test_decode(bytes, c.chunk, &width, &height);
    ASSERT_GT(width, 0);
    std::vector<mpv_test_picture> reference = mpv_test_ffmpeg_decode(stream, width, height, &log);
    remove(stream.c_str());
    ASSERT_EQ(reference.size(), (size_t)c.frames) << log;
    ASSERT_EQ(ours.size(), reference.size()) << "pictures handed out";

    plane_figures y, cb, cr;
    for (size_t i = 0; i < ours.size(); i++) {
        double py = mpv_test_psnr(ours[i].y, reference[i].y);
        // Display order: each picture is nearer to ffmpeg's picture of the
        // same place than to a neighbour that differs from it.
        if (i > 0 && reference[i].y != reference[i - 1].y) {
            EXPECT_GT(py, mpv_test_psnr(ours[i].y, reference[i - 1].y)) << "picture " << i;
        }
        if (i + 1 < ours.size() && reference[i].y != reference[i + 1].y) {
            EXPECT_GT(py, mpv_test_psnr(ours[i].y, reference[i + 1].y)) << "picture " << i;
        }
        if (getenv("MPV_TEST_VERBOSE")) printf("  picture %zu: Y %.2f\n", i, py);
        y.add(py);
        cb.add(mpv_test_psnr(ours[i].cb, reference[i].cb));
        cr.add(mpv_test_psnr(ours[i].cr, reference[i].cr));
        EXPECT_DOUBLE_EQ(ours[i].time, (double)i / 25.0) << "picture " << i;
    }
    double n = (double)ours.size();
    printf("%-40s %dx%d %3zu pictures  PSNR Y lowest %6.2f mean %6.2f  Cb lowest %6.2f mean %6.2f  "
           "Cr lowest %6.2f mean %6.2f\n",
           c.description, width, height, ours.size(), y.lowest, y.sum / n, cb.lowest, cb.sum / n, cr.lowest,
           cr.sum / n);
    EXPECT_GE(y.sum / n, 38.0);
    EXPECT_GE(cb.sum / n, 38.0);
    EXPECT_GE(cr.sum / n, 38.0);
}

}  // namespace
