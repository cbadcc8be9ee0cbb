// The decoder against ffmpeg's adpcm_xa as an outside reference: a tone,
// noise and a sweep, encoded by the test encoder into raw real-time audio
// sectors of each 4-bit coding, are decoded by ffmpeg (its CD-XA sector
// reader "psxstr", one packet per sector, the history running on from
// sector to sector as ours does) and by us; the samples must agree one for
// one, and the ring must hold the resampler model's frames of ffmpeg's
// samples.
//
// Left to the hand-worked tables of adpcm_decode_tests.cpp, because ffmpeg
// decodes them by other rules: 8-bit groups (ffmpeg reads every group as
// 4-bit), ranges 13-15 (ffmpeg takes them as 12), parameter bits 6-7
// (ffmpeg reads the filter from bits 4-7) and coding fields of value 2 or 3
// (ffmpeg tests bit 0 for stereo and bit 2 for 18.9 kHz). The encoder
// therefore keeps to ranges 0-12 here. The rate does not touch decoding;
// the 18.9 kHz codings are compared like the others.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>

#include "tests/cdaudio/adpcm_test_support.h"
#include "tests/core/param_name.h"
#include "tests/host_files.h"

namespace {

bool have_ffmpeg() {
    static const bool found = host_command_works("command -v ffmpeg");
    return found;
}

// ffmpeg's samples of the raw sectors, interleaved in stereo; empty when it
// fails, with its messages in log. (Its sector reader ends every file with
// an input/output error at the end of the data, which is not a failure.)
std::vector<i16> ffmpeg_decode(const std::vector<u8>& raw, const std::string& name, std::string* log) {
    std::string base = testing::TempDir() + "adpcm_" + name + "_" + std::to_string(getpid());
    std::string in = base + ".xa", out = base + ".s16", messages = base + ".log";
    if (!host_file_write(in, raw)) return {};
    std::string command = "ffmpeg -nostdin -hide_banner -loglevel error -y -f psxstr -i '" + in +
                          "' -f s16le -c:a pcm_s16le '" + out + "' 2> '" + messages + "'";
    int status = system(command.c_str());
    std::vector<u8> bytes = status == 0 ? host_file_read(out) : std::vector<u8>{};
    std::vector<u8> text = host_file_read(messages);
    log->assign(text.begin(), text.end());
    remove(in.c_str());
    remove(out.c_str());
    remove(messages.c_str());
    std::vector<i16> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); i++)
        samples[i] = (i16)(bytes[2 * i] | bytes[2 * i + 1] << 8);  // little-endian
    return samples;
}

enum class signal_kind { tone, noise, sweep };

struct reference_case {
    const char* description;
    u8 coding;
    signal_kind signal;
};
void PrintTo(const reference_case& c, std::ostream* os) { *os << c.description; }

const reference_case CASES[] = {
    {"4-bit stereo 37.8 kHz tone", 0x01, signal_kind::tone},
    {"4-bit stereo 37.8 kHz noise", 0x01, signal_kind::noise},
    {"4-bit stereo 37.8 kHz sweep", 0x01, signal_kind::sweep},
    {"4-bit stereo 18.9 kHz tone", 0x05, signal_kind::tone},
    {"4-bit stereo 18.9 kHz noise", 0x05, signal_kind::noise},
    {"4-bit stereo 18.9 kHz sweep", 0x05, signal_kind::sweep},
    {"4-bit mono 37.8 kHz tone", 0x00, signal_kind::tone},
    {"4-bit mono 37.8 kHz noise", 0x00, signal_kind::noise},
    {"4-bit mono 37.8 kHz sweep", 0x00, signal_kind::sweep},
    {"4-bit mono 18.9 kHz tone", 0x04, signal_kind::tone},
    {"4-bit mono 18.9 kHz noise", 0x04, signal_kind::noise},
    {"4-bit mono 18.9 kHz sweep", 0x04, signal_kind::sweep},
};

class AdpcmFfmpeg : public testing::TestWithParam<reference_case> {
protected:
    std::vector<stereo_frame> ring = std::vector<stereo_frame>(XA_RING_FRAMES);
    void SetUp() override { xa_test_reset(ring.data(), (i32)ring.size()); }
    void TearDown() override { xa_test_reset(nullptr, 0); }
};

INSTANTIATE_TEST_SUITE_P(Codings, AdpcmFfmpeg, testing::ValuesIn(CASES),
                         [](const auto& info) { return param_name(info.param.description); });

constexpr int SECTORS = 10;

TEST_P(AdpcmFfmpeg, DecodesAsFfmpegSampleForSample) {
    if (!have_ffmpeg()) GTEST_SKIP() << "ffmpeg is not installed: no outside reference to compare with";
    const reference_case& c = GetParam();
    bool stereo = (c.coding & 3) == 1;
    double rate = rate_of(c.coding);
    int n = SECTORS * mkdisc_adpcm_group_samples(c.coding) * 18;
    std::vector<i16> left, right;
    switch (c.signal) {
    case signal_kind::tone:
        left = tone_signal(n, 440, rate, 20000);
        right = tone_signal(n, 1000, rate, 12000);
        break;
    case signal_kind::noise:  // full scale: the prediction overshoots and clamps
        left = noise_signal(n, 11);
        right = noise_signal(n, 12);
        break;
    case signal_kind::sweep:
        left = sweep_signal(n, 30, 15000, rate, 30000);
        right = sweep_signal(n, 15000, 30, rate, 30000);
        break;
    }
    mkdisc_adpcm_encoder enc;
    std::vector<u8> raw = raw_sectors(mkdisc_adpcm_sectors(enc, c.coding, 1, left, right));
    decoded_audio ours = decode_sectors(raw);
    ASSERT_EQ(ours.left.size(), (size_t)n);

    std::string log;
    std::vector<i16> theirs = ffmpeg_decode(raw, param_name(c.description), &log);
    ASSERT_EQ(theirs.size(), (size_t)n * (stereo ? 2 : 1)) << "ffmpeg's output is short or missing:\n" << log;
    std::vector<i16> ff_left(n), ff_right(n);
    int differ = 0, first = -1;
    for (int i = 0; i < n; i++) {
        ff_left[i] = stereo ? theirs[2 * (size_t)i] : theirs[(size_t)i];
        ff_right[i] = stereo ? theirs[2 * (size_t)i + 1] : ff_left[i];
        if (ours.left[i] != ff_left[i] || ours.right[i] != ff_right[i]) {
            if (first < 0) first = i;
            differ++;
        }
    }
    EXPECT_EQ(differ, 0) << "first at sample " << first << ": ours (" << ours.left[first] << ", "
                         << ours.right[first] << "), ffmpeg's (" << ff_left[first] << ", "
                         << ff_right[first] << ")";
    if (c.signal == signal_kind::noise) {
        int clamped = 0;
        for (i16 x : ours.left) clamped += x == 32767 || x == -32768;
        EXPECT_GT(clamped, 0) << "the noise should drive the decoder into its clamp";
    }

    // The player's frames are the model's frames of ffmpeg's samples.
    resampler_model model;
    int per_sector = n / SECTORS;
    for (int s = 0; s < SECTORS; s++) {
        model.play(&ff_left[(size_t)s * per_sector], &ff_right[(size_t)s * per_sector], per_sector, rate);
        xa_play_sector(&raw[(size_t)s * RAW_SECTOR_SIZE]);
    }
    std::vector<stereo_frame> out = xa_test_take();
    ASSERT_EQ(out.size(), model.out.size());
    for (size_t i = 0; i < out.size(); i++) {
        ASSERT_EQ(out[i].left, model.out[i].left) << "frame " << i;
        ASSERT_EQ(out[i].right, model.out[i].right) << "frame " << i;
    }
}

}  // namespace
