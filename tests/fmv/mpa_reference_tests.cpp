// The decoder against outside references: Layer II streams made now by
// ffmpeg's mp2 encoder (stereo, single channel) and by twolame (joint
// stereo, dual channel, stereo with CRC) from synthetic signals, at every
// sampling rate and at bit rates that select each of the four allocation
// tables, decoded by ffmpeg to 32-bit floats and by us. The sample pairs
// are aligned (the best of a few offsets, which must be 0) and the SNR of
// ours against ffmpeg's must be at least 50 dB on every stream. Skipped
// when ffmpeg or twolame is missing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>

#include "tests/core/param_name.h"
#include "tests/fmv/mpa_test_support.h"
#include "tests/host_files.h"

namespace {

enum class encoder { ffmpeg, twolame };

struct reference_case {
    const char* description;
    encoder by;
    const char* mode;  // ffmpeg: "stereo" or "mono"; twolame: its -m letter
    int rate;
    int kbps;
    const char* signal;  // an ffmpeg lavfi source, two channels, rate RATE
    const char* extra;   // more encoder options
};

// A sweep from 50 Hz to 16 kHz on the left and a falling one on the right,
// noise, and tones of different levels: every subband sees signal.
constexpr const char* SWEEP = "aevalsrc='0.6*sin(2*PI*(50*t+7995*t*t/3))|0.5*sin(2*PI*(8000*t-7900*t*t/6)):s=RATE:d=3'";
constexpr const char* NOISE = "anoisesrc=c=pink:a=0.4:s=RATE:d=3,aformat=channel_layouts=stereo";
constexpr const char* TONES =
    "aevalsrc='0.3*sin(2*PI*440*t)+0.2*sin(2*PI*3150*t)+0.05*sin(2*PI*11025*t)|0.4*sin(2*PI*1234*t)*sin(2*PI*0.5*t):s="
    "RATE:d=3'";
// Independent noise of different levels on each side, with tones: joint
// stereo codes the upper subbands once with each side's own scale factors.
constexpr const char* WIDE =
    "aevalsrc='0.5*(random(0)*2-1)*sin(2*PI*3*t)+0.2*sin(2*PI*440*t)|0.15*(random(1)*2-1)+0.1*sin(2*PI*660*t):s=RATE:d="
    "3'";

const reference_case CASES[] = {
    {"ffmpeg stereo 44.1 kHz 224 kbit/s sweep (table b)", encoder::ffmpeg, "stereo", 44100, 224, SWEEP, ""},
    {"ffmpeg stereo 48 kHz 384 kbit/s noise (table a)", encoder::ffmpeg, "stereo", 48000, 384, NOISE, ""},
    {"ffmpeg stereo 48 kHz 96 kbit/s tones (table c)", encoder::ffmpeg, "stereo", 48000, 96, TONES, ""},
    {"ffmpeg stereo 32 kHz 64 kbit/s sweep (table d)", encoder::ffmpeg, "stereo", 32000, 64, SWEEP, ""},
    {"ffmpeg stereo 44.1 kHz 112 kbit/s noise (table a)", encoder::ffmpeg, "stereo", 44100, 112, NOISE, ""},
    {"ffmpeg stereo 32 kHz 192 kbit/s tones (table b)", encoder::ffmpeg, "stereo", 32000, 192, TONES, ""},
    {"ffmpeg mono 48 kHz 48 kbit/s sweep (table c)", encoder::ffmpeg, "mono", 48000, 48, SWEEP, ""},
    {"ffmpeg mono 32 kHz 32 kbit/s tones (table d)", encoder::ffmpeg, "mono", 32000, 32, TONES, ""},
    {"ffmpeg mono 44.1 kHz 192 kbit/s noise (table b)", encoder::ffmpeg, "mono", 44100, 192, NOISE, ""},
    {"twolame joint 48 kHz 64 kbit/s bound 4 (table c)", encoder::twolame, "j", 48000, 64, WIDE, ""},
    {"twolame joint 32 kHz 96 kbit/s bounds 4 and 8 (table d)", encoder::twolame, "j", 32000, 96, WIDE, ""},
    {"twolame joint 44.1 kHz 128 kbit/s bound 4 (table a)", encoder::twolame, "j", 44100, 128, WIDE, ""},
    {"twolame joint 44.1 kHz 224 kbit/s bounds 8 to 16 (table b)", encoder::twolame, "j", 44100, 224, WIDE, ""},
    {"twolame joint 44.1 kHz 128 kbit/s sweep", encoder::twolame, "j", 44100, 128, SWEEP, ""},
    {"twolame dual 48 kHz 192 kbit/s sweep (table a)", encoder::twolame, "d", 48000, 192, SWEEP, ""},
    {"twolame dual 44.1 kHz 96 kbit/s tones (table c)", encoder::twolame, "d", 44100, 96, TONES, ""},
    {"twolame stereo 44.1 kHz 256 kbit/s with CRC", encoder::twolame, "s", 44100, 256, NOISE, "-p"},
};

class MpaReference : public testing::TestWithParam<reference_case> {};

// The source with its sampling rate in place of RATE.
std::string format(const char* pattern, int rate) {
    std::string text = pattern;
    size_t at = text.find("RATE");
    return text.replace(at, 4, std::to_string(rate));
}

// SNR in dB of ours against the reference, with ours taken `offset` pairs
// later; both as interleaved stereo.
double snr(const std::vector<float>& ref, const std::vector<float>& ours, long offset, size_t from, size_t* compared) {
    double signal = 0, noise = 0;
    size_t n = 0;
    for (size_t i = from; i < ref.size(); i++) {
        long j = (long)i + 2 * offset;
        if (j < 0 || (size_t)j >= ours.size()) continue;
        double e = (double)ref[i] - ours[(size_t)j];
        signal += (double)ref[i] * ref[i];
        noise += e * e;
        n++;
    }
    *compared = n;
    if (noise == 0) return 300;
    return 10 * std::log10(signal / noise);
}

TEST_P(MpaReference, DecodesAsFfmpegDoesWithin50Db) {
    const reference_case& c = GetParam();
    if (!host_command_works("command -v ffmpeg")) GTEST_SKIP() << "ffmpeg is not installed";
    if (c.by == encoder::twolame && !host_command_works("command -v twolame"))
        GTEST_SKIP() << "twolame is not installed";
    std::string base = testing::TempDir() + "mpa_" + param_name(c.description) + "_" + std::to_string(getpid());
    std::string wav = base + ".wav", mp2 = base + ".mp2", ref = base + ".f32";
    std::string log;
    std::string source = format(c.signal, c.rate);
    std::string quiet = "ffmpeg -nostdin -hide_banner -loglevel error -y ";
    bool mono = std::string(c.mode) == "mono";
    if (c.by == encoder::ffmpeg) {
        ASSERT_TRUE(mpa_test_run(quiet + "-f lavfi -i \"" + source + "\" -ac " + (mono ? "1" : "2") +
                                     " -c:a mp2 -b:a " + std::to_string(c.kbps) + "k -f mp2 '" + mp2 + "'",
                                 &log))
            << log;
    } else {
        ASSERT_TRUE(mpa_test_run(quiet + "-f lavfi -i \"" + source + "\" -c:a pcm_s16le '" + wav + "'", &log)) << log;
        ASSERT_TRUE(mpa_test_run(std::string("twolame --quiet -m ") + c.mode + " -b " + std::to_string(c.kbps) + " " +
                                     c.extra + " '" + wav + "' '" + mp2 + "'",
                                 &log))
            << log;
    }
    ASSERT_TRUE(mpa_test_run(quiet + "-threads 1 -i '" + mp2 + "' -f f32le '" + ref + "'", &log)) << log;
    std::vector<u8> stream = host_file_read(mp2);
    std::vector<u8> ref_bytes = host_file_read(ref);
    remove(wav.c_str());
    remove(mp2.c_str());
    remove(ref.c_str());
    ASSERT_GT(stream.size(), 1000u);
    std::vector<float> reference(ref_bytes.size() / 4);
    memcpy(reference.data(), ref_bytes.data(), reference.size() * 4);
    if (mono) {
        // ffmpeg gives one channel; ours has it on both sides.
        std::vector<float> both(2 * reference.size());
        for (size_t i = 0; i < reference.size(); i++) both[2 * i] = both[2 * i + 1] = reference[i];
        reference.swap(both);
    }

    int frames = 0;
    // Fed in pieces of 2,324 bytes, as packs of a program stream bring them.
    std::vector<float> ours = mpa_test_decode(stream, 2324, &frames);
    ASSERT_GT(frames, 50);
    EXPECT_EQ(ours.size(), (size_t)frames * 2 * MPA_FRAME_PAIRS);

    // ffmpeg's frame parser drops the frames before two headers agree in
    // their mode (twolame's joint stereo starts with one joint frame among
    // stereo ones): ours then run that many frames ahead, and ffmpeg's first
    // frame, synthesised without the ones before, is left out.
    long skipped = (long)(ours.size() / 2 / MPA_FRAME_PAIRS) - (long)(reference.size() / 2 / MPA_FRAME_PAIRS);
    ASSERT_GE(skipped, 0);
    ASSERT_LE(skipped, 2);
    long best_offset = 0;
    double best = -1000;
    size_t compared = 0;
    for (long offset = -64; offset <= 64; offset++) {
        size_t n;
        double s = snr(reference, ours, skipped * MPA_FRAME_PAIRS + offset, skipped ? 2 * MPA_FRAME_PAIRS : 0, &n);
        if (s > best) best = s, best_offset = offset, compared = n;
    }
    printf("[ %s ] %d frames (%ld not in ffmpeg's), SNR %.1f dB at offset %ld over %zu samples\n", c.description,
           frames, skipped, best, best_offset, compared);
    EXPECT_EQ(best_offset, 0);
    EXPECT_GE(compared, reference.size() * 9 / 10);
    EXPECT_GE(best, 50.0);
}

INSTANTIATE_TEST_SUITE_P(Streams, MpaReference, testing::ValuesIn(CASES),
                         [](const testing::TestParamInfo<reference_case>& info) {
                             return param_name(info.param.description);
                         });

}  // namespace
