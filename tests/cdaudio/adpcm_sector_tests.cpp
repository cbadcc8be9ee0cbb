// The audio-sector player: frames per sector for every coding, the lag of
// one input sample and truncation toward zero, the pair carried across a
// sector boundary, a full ring dropping frames and resuming, a ring or a
// phase that a damaged saved state could leave, and whole encoded signals
// against the resampler model.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ostream>

#include "tests/cdaudio/adpcm_test_support.h"
#include "tests/core/param_name.h"

namespace {

class XaPlayer : public testing::Test {
protected:
    std::vector<stereo_frame> ring = std::vector<stereo_frame>(XA_RING_FRAMES);
    void SetUp() override { xa_test_reset(ring.data(), (i32)ring.size()); }
    void TearDown() override { xa_test_reset(nullptr, 0); }
};

// ---- frames per sector ----

struct frames_case {
    const char* description;
    u8 coding;
    int frames;  // per sector, give or take one from the carried phase
};
void PrintTo(const frames_case& c, std::ostream* os) { *os << c.description; }

const frames_case FRAMES[] = {
    {"4-bit stereo 37.8 kHz", 0x01, 2352},
    {"4-bit stereo 18.9 kHz", 0x05, 4704},
    {"4-bit mono 37.8 kHz", 0x00, 4704},
    {"4-bit mono 18.9 kHz", 0x04, 9408},
    {"8-bit stereo 37.8 kHz", 0x11, 1176},
    {"8-bit stereo 18.9 kHz", 0x15, 2352},
    {"8-bit mono 37.8 kHz", 0x10, 2352},
    {"8-bit mono 18.9 kHz", 0x14, 4704},
    {"rate field 2 is 37.8 kHz", 0x09, 2352},
    {"rate field 3 is 37.8 kHz", 0x0D, 2352},
};

class XaFrames : public XaPlayer, public testing::WithParamInterface<frames_case> {};

INSTANTIATE_TEST_SUITE_P(Codings, XaFrames, testing::ValuesIn(FRAMES),
                         [](const auto& info) { return param_name(info.param.description); });

// A second's worth of sectors: each within one frame of the nominal count,
// and all together within one frame of 75 x it (the phase carries).
TEST_P(XaFrames, SectorGivesItsShareOf44100Hz) {
    const frames_case& c = GetParam();
    std::vector<u8> sector = raw_sector_of(c.coding, {});
    size_t total = 0;
    for (int s = 0; s < 75; s++) {
        xa_play_sector(sector.data());
        size_t n = xa_test_take().size();
        EXPECT_LE(std::abs((long)n - c.frames), 1) << "sector " << s;
        total += n;
        EXPECT_GE(xa_phase, 0.0);
        EXPECT_LT(xa_phase, 1.0);
    }
    EXPECT_LE(std::abs((long)total - 75L * c.frames), 1);
}

// ---- hand-worked frames ----

// Samples 0-2 of a 4-bit stereo sector at filter 0, range 12 (the nibble is
// the sample): left -5, -1, 4, right 3, 7, -8, the rest 0. The first frame
// is the pair before the sector (0, 0 at the start); then, step 6/7:
// frame 1 = 0 + (-5 - 0) x 0.857 = -4.29 -> -4, 0 + 3 x 0.857 = 2.57 -> 2;
// frame 2 = -5 + 4 x 0.714 = -2.14 -> -2, 3 + 4 x 0.714 = 5.86 -> 5;
// frame 3 = -1 + 5 x 0.571 = 1.86 -> 1, 7 - 15 x 0.571 = -1.57 -> -1.
TEST_F(XaPlayer, FirstFramesLagOneSampleAndTruncateTowardZero) {
    test_group g;
    for (int u = 0; u < 8; u++) g.param(u, 0, 12);
    const int left[3] = {-5, -1, 4}, right[3] = {3, 7, -8};
    for (int t = 0; t < 3; t++) {
        g.nibble(0, t, left[t]);
        g.nibble(1, t, right[t]);
    }
    std::vector<u8> sector = raw_sector_of(0x01, {g});
    xa_play_sector(sector.data());
    std::vector<stereo_frame> out = xa_test_take();
    ASSERT_GE(out.size(), 4u);
    const stereo_frame want[4] = {{0, 0}, {-4, 2}, {-2, 5}, {1, -1}};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(out[(size_t)i].left, want[i].left) << "frame " << i;
        EXPECT_EQ(out[(size_t)i].right, want[i].right) << "frame " << i;
    }
}

// Sector A ends on the pair (28,672, -32,768) (nibbles 7 and -8 at range
// 0) and sector B starts on (-32,768, 28,672). B's first frame lies
// between A's last pair and B's first, at the phase A left over.
TEST_F(XaPlayer, SecondSectorInterpolatesFromTheLastPairOfTheFirst) {
    test_group last, first;
    for (int u = 0; u < 8; u++) {
        last.param(u, 0, 0);
        first.param(u, 0, 0);
    }
    last.nibble(6, 27, 7);
    last.nibble(7, 27, -8);
    first.nibble(0, 0, -8);
    first.nibble(1, 0, 7);
    std::vector<test_group> a(18);
    a[17] = last;
    std::vector<u8> sector_a = raw_sector_of(0x01, a), sector_b = raw_sector_of(0x01, {first});

    xa_play_sector(sector_a.data());
    EXPECT_EQ(xa_last_left, 28672);
    EXPECT_EQ(xa_last_right, -32768);
    // The phase left over: output frames at multiples of the step past 2,016.
    double step = 37800 / 44100.0, p = 0;
    while (p < 2016) p += step;
    double r = p - 2016;
    EXPECT_EQ(xa_phase, r);
    xa_test_take();

    xa_play_sector(sector_b.data());
    std::vector<stereo_frame> out = xa_test_take();
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out[0].left, (i16)std::trunc(28672 + (-32768 - 28672) * r));
    EXPECT_EQ(out[0].right, (i16)std::trunc(-32768 + (28672 + 32768) * r));
    EXPECT_NE(out[0].left, 0);  // not from a pair of zeros
}

// ---- the ring ----

// A ring of 1,000 frames holds 999. The first sector fills it and drops its
// other frames; once 500 are taken, the second sector writes its first 500
// frames (wrapping at the ring's end) and drops the rest; with the ring
// drained the third writes 999. The phase and the decoder run on as if
// nothing had been dropped.
TEST_F(XaPlayer, FullRingDropsFramesAndResumesWithTheNextOnes) {
    mkdisc_adpcm_encoder enc;
    std::vector<i16> tone = tone_signal(3 * 2016, 440, 37800, 20000);
    std::vector<u8> raw = raw_sectors(mkdisc_adpcm_sectors(enc, 0x01, 0, tone, tone));

    std::vector<std::vector<stereo_frame>> full(3);
    double phase[3];
    i32 history[3][4];
    for (int s = 0; s < 3; s++) {
        xa_play_sector(&raw[(size_t)s * RAW_SECTOR_SIZE]);
        full[(size_t)s] = xa_test_take();
        phase[s] = xa_phase;
        memcpy(history[s], xa_history, sizeof xa_history);
    }

    std::vector<stereo_frame> small(1000);
    xa_test_reset(small.data(), 1000);
    xa_play_sector(&raw[0]);
    EXPECT_EQ(xa_ring_write, 999);
    EXPECT_EQ(xa_phase, phase[0]);
    for (int i = 0; i < 999; i++) ASSERT_EQ(small[(size_t)i].left, full[0][(size_t)i].left) << i;

    xa_ring_read = 500;
    xa_play_sector(&raw[RAW_SECTOR_SIZE]);
    EXPECT_EQ(xa_ring_write, 499);
    EXPECT_EQ(xa_phase, phase[1]);
    EXPECT_EQ(memcmp(xa_history, history[1], sizeof xa_history), 0);
    EXPECT_EQ(small[999].left, full[1][0].left);
    EXPECT_EQ(small[999].right, full[1][0].right);
    for (int i = 0; i < 499; i++) {
        ASSERT_EQ(small[(size_t)i].left, full[1][(size_t)i + 1].left) << i;
        ASSERT_EQ(small[(size_t)i].right, full[1][(size_t)i + 1].right) << i;
    }

    xa_ring_read = xa_ring_write;
    xa_play_sector(&raw[2 * RAW_SECTOR_SIZE]);
    std::vector<stereo_frame> out = xa_test_take();
    ASSERT_EQ(out.size(), 999u);
    EXPECT_EQ(xa_phase, phase[2]);
    for (size_t i = 0; i < out.size(); i++) ASSERT_EQ(out[i].left, full[2][i].left) << i;
}

// Rings a damaged saved state or a missing audio_init could leave: every
// frame is dropped, nothing is written, and decoding and the phase go on.
struct bad_ring_case {
    const char* description;
    bool allocated;
    i32 size, read, write;
};
void PrintTo(const bad_ring_case& c, std::ostream* os) { *os << c.description; }

const bad_ring_case BAD_RINGS[] = {
    {"no ring", false, 0, 0, 0},
    {"size 1 holds nothing", true, 1, 0, 0},
    {"write beyond the ring", true, 64, 0, 64},
    {"read negative", true, 64, -1, 0},
};

class XaBadRing : public XaPlayer, public testing::WithParamInterface<bad_ring_case> {};

INSTANTIATE_TEST_SUITE_P(Rings, XaBadRing, testing::ValuesIn(BAD_RINGS),
                         [](const auto& info) { return param_name(info.param.description); });

TEST_P(XaBadRing, DropsEveryFrameAndWritesNothing) {
    const bad_ring_case& c = GetParam();
    mkdisc_adpcm_encoder enc;
    std::vector<u8> raw = raw_sectors(mkdisc_adpcm_sectors(enc, 0x01, 0, noise_signal(2016, 1), noise_signal(2016, 2)));
    xa_play_sector(raw.data());
    double phase = xa_phase;
    i32 history[4];
    memcpy(history, xa_history, sizeof history);

    std::vector<stereo_frame> tiny(64, stereo_frame{0x1234, 0x1234});
    xa_test_reset(c.allocated ? tiny.data() : nullptr, c.size);
    xa_ring_read = c.read;
    xa_ring_write = c.write;
    xa_play_sector(raw.data());
    EXPECT_EQ(xa_ring_read, c.read);
    EXPECT_EQ(xa_ring_write, c.write);
    EXPECT_EQ(xa_phase, phase);
    EXPECT_EQ(memcmp(xa_history, history, sizeof history), 0);
    for (const stereo_frame& f : tiny) ASSERT_EQ(f.left, 0x1234);
}

// A phase the player itself never leaves (it stays in [0, 1)) starts over
// at 0: the sector then plays as from the start.
class XaBadPhase : public XaPlayer, public testing::WithParamInterface<double> {};

INSTANTIATE_TEST_SUITE_P(Phases, XaBadPhase,
                         testing::Values(-0.5, -1e9, 1.0, 5000.0, INFINITY, -INFINITY, NAN));

TEST_P(XaBadPhase, StartsOverAtZero) {
    mkdisc_adpcm_encoder enc;
    std::vector<u8> raw = raw_sectors(mkdisc_adpcm_sectors(enc, 0x00, 0, sweep_signal(4032, 100, 10000, 37800, 30000), {}));
    xa_play_sector(raw.data());
    std::vector<stereo_frame> want = xa_test_take();
    double phase = xa_phase;

    xa_test_reset(ring.data(), (i32)ring.size());
    xa_phase = GetParam();
    xa_play_sector(raw.data());
    std::vector<stereo_frame> out = xa_test_take();
    EXPECT_EQ(xa_phase, phase);
    ASSERT_EQ(out.size(), want.size());
    EXPECT_EQ(memcmp(out.data(), want.data(), out.size() * sizeof(stereo_frame)), 0);
}

// ---- whole signals against the model ----

struct signal_case {
    const char* description;
    u8 coding;
};
void PrintTo(const signal_case& c, std::ostream* os) { *os << c.description; }

const signal_case SIGNALS[] = {
    {"4-bit stereo 37.8 kHz", 0x01}, {"4-bit stereo 18.9 kHz", 0x05}, {"4-bit mono 37.8 kHz", 0x00},
    {"4-bit mono 18.9 kHz", 0x04},   {"8-bit stereo 37.8 kHz", 0x11}, {"8-bit stereo 18.9 kHz", 0x15},
    {"8-bit mono 37.8 kHz", 0x10},   {"8-bit mono 18.9 kHz", 0x14},
};

class XaSignal : public XaPlayer, public testing::WithParamInterface<signal_case> {};

INSTANTIATE_TEST_SUITE_P(Codings, XaSignal, testing::ValuesIn(SIGNALS),
                         [](const auto& info) { return param_name(info.param.description); });

// A sweep on the left and noise on the right over several sectors, with
// the coding's rate changing halfway: the ring holds exactly the model's
// frames of the decoder's samples, and the encoder got near the signal.
TEST_P(XaSignal, RingMatchesTheResamplerModel) {
    const signal_case& c = GetParam();
    int per_sector = mkdisc_adpcm_group_samples(c.coding) * 18;
    std::vector<i16> left = sweep_signal(6 * per_sector, 50, 9000, rate_of(c.coding), 30000);
    std::vector<i16> right = noise_signal(6 * per_sector, 7);
    mkdisc_adpcm_encoder enc;
    std::vector<mkdisc_sector> sectors = mkdisc_adpcm_sectors(enc, c.coding, 0, left, right);
    for (size_t s = 3; s < sectors.size(); s++) sectors[s].coding ^= 0x04;  // the other rate
    std::vector<u8> raw = raw_sectors(sectors);
    decoded_audio d = decode_sectors(raw);
    ASSERT_EQ(d.left.size(), left.size());

    resampler_model model;
    size_t at = 0;
    for (size_t s = 0; s < sectors.size(); s++) {
        model.play(&d.left[at], &d.right[at], d.per_sector[s], rate_of(sectors[s].coding));
        at += (size_t)d.per_sector[s];
        xa_play_sector(&raw[s * RAW_SECTOR_SIZE]);
    }
    std::vector<stereo_frame> out = xa_test_take();
    ASSERT_EQ(out.size(), model.out.size());
    for (size_t i = 0; i < out.size(); i++) {
        ASSERT_EQ(out[i].left, model.out[i].left) << "frame " << i;
        ASSERT_EQ(out[i].right, model.out[i].right) << "frame " << i;
    }
    EXPECT_EQ(xa_phase, model.phase);

    // The sweep comes back within a few per cent (the encoder is a test
    // tool, but a broken one would make the comparisons above hollow).
    double err = 0, sig = 0;
    for (size_t i = 0; i < left.size(); i++) {
        double e = (double)d.left[i] - left[i];
        err += e * e;
        sig += (double)left[i] * left[i];
    }
    EXPECT_LT(err / sig, 0.01);
}

}  // namespace
