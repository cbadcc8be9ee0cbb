// The sound output against the picture's pacing, on a model of a real
// device: the pacing runs on a simulated clock whose sleeps overshoot by up
// to 5 ms, so that paced fields come up to 4 ms late; the emulation of a
// field takes 3 ms of it; and a simulated wave-out device plays its queue
// in that time, at a clock of its own up to 0.1% off. Each case runs the
// program's own order (a field's sound, then its presentation and pacing)
// through fast-forward, stalls and ten minutes of steady play, and
// measures what the device holds when a field's sound arrives, the frames
// dropped and the times the device ran dry. Some devices' positions do not
// simply count the frames played since the open: they start again at 0,
// wrap at 2^30, count the silence of a starved stall, or come in bytes of
// part frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "base/input.h"
#include "base/platform.h"
#include "cdaudio/sound_out.h"
#include "core/core.h"
#include "host/present.h"
#include "tests/core/param_name.h"

namespace {

constexpr double START = 100.0;          // the clock at the start of a run
constexpr double SPIN_STEP = 20e-6;      // each read of the clock costs this
constexpr double WORK = 0.003;           // the emulation of one field
constexpr double MAX_OVERSHOOT = 0.005;  // a sleep ends up to this much late
constexpr double RATE = 44100.0;
constexpr double EVENT_AT = 5.0;  // seconds into the run
// What the device holds when a field's sound arrives, in seconds: the
// target, give or take a field (the room left above it for the swing of
// steady play, which the last unpaced field of a catch-up may fill) and
// the 4 ms a field may come late.
constexpr double TARGET = SOUND_OUT_TARGET_FRAMES / RATE;
constexpr double WITHIN = 735 / RATE + 0.004;

double model_now;
u64 model_random;

double model_clock() {
    const double t = model_now;
    model_now += SPIN_STEP;
    return t;
}
void model_sleep(unsigned ms) {
    model_random = model_random * 6364136223846793005ull + 1442695040888963407ull;
    model_now += ms / 1000.0 + MAX_OVERSHOOT * (double)(model_random >> 11) / 9007199254740992.0;
}

constexpr u32 DONE = 1, PREPARED = 2;

// How the device tells its position.
enum model_position {
    COUNTED,         // the frames played since the open
    NO_POSITION,     // it cannot tell
    COUNTS_SILENCE,  // as COUNTED, and it runs on through a starved stall
    IN_BYTES,        // bytes played, part frames among them
};

// The device: plays its queue in order at RATE x ratio frames per second
// of the clock, one frame at a time or a period's frames at a time, sets a
// buffer's done flag when it has played it out, and counts the times it
// had started and found nothing to play.
struct model_device {
    double ratio = 1.0;
    double period = 0;  // frames taken at a time; 0: one by one
    model_position position = COUNTED;
    double played_to = 0;  // the clock up to which it has played
    double clock_frames = 0, taken = 0;
    u32 flags[WAVE_BUFFER_COUNT] = {};
    int queue[WAVE_BUFFER_COUNT] = {};
    int head = 0, queued = 0;
    double head_played = 0;  // frames of the first queued buffer played
    double played = 0;       // frames played since the open
    bool started = false, starving = false;
    int dry_spells = 0;
    // The position: counted frames from count_from on, modulo count_modulo;
    // in bytes read through the byte position's carry.
    double counted = 0;
    u64 count_from = 0, count_modulo = 1ull << 32;
    wave_out_byte_position bytes = {};

    void advance() {
        clock_frames += (model_now - played_to) * RATE * ratio;
        played_to = model_now;
        const double due = period > 0 ? std::floor(clock_frames / period) * period : clock_frames;
        double frames = due - taken;
        taken = due;
        while (frames > 0 && queued) {
            const double take = std::min(frames, WAVE_BUFFER_FRAMES - head_played);
            head_played += take;
            played += take;
            counted += take;
            frames -= take;
            if (head_played >= WAVE_BUFFER_FRAMES - 1e-9) {
                flags[queue[head]] |= DONE;
                head = (head + 1) % WAVE_BUFFER_COUNT;
                queued--;
                head_played = 0;
            }
        }
        if (frames > 0 && started && !starving) {
            starving = true;
            dry_spells++;
        }
        if (frames > 0 && started && position == COUNTS_SILENCE) counted += frames;
    }
    i64 position_now() {
        advance();
        if (position == NO_POSITION) return -1;
        if (position == IN_BYTES) return wave_out_frames_of_bytes(&bytes, (u32)(u64)std::floor(counted * 4));
        return (i64)(u32)((count_from + (u64)counted) % count_modulo);
    }
    // Frames queued and not yet played.
    double unplayed() const { return queued * (double)WAVE_BUFFER_FRAMES - head_played; }
} device;

const wave_out_device model_wave_out = {
    [](int) { return 0; },
    [](int i, void*, u32) { device.flags[i] = DONE; },
    [](int i) {
        device.advance();
        return (int)(device.flags[i] & DONE);
    },
    [](int i) { return (int)(device.flags[i] & PREPARED) >> 1; },
    [](int i) { device.flags[i] &= ~PREPARED; },
    [](int i) { device.flags[i] = PREPARED; },
    [](int i) {
        device.advance();
        device.queue[(device.head + device.queued) % WAVE_BUFFER_COUNT] = i;
        device.queued++;
        device.started = true;
        device.starving = false;
        return 0;
    },
    []() { return device.position_now(); },
};

// RESTART: the device's position starts again at 0 at EVENT_AT, as after
// a reset of the device; WRAP: it is a count modulo 2^30 that wraps then.
enum model_event { STEADY, FAST_FORWARD, STALL, RESTART, WRAP };

struct model_case {
    const char* what;
    model_event event;
    double length;  // of the fast-forward or the stall, seconds
    double ratio;   // the device's clock against the pacing clock
    double seconds;
    double period = 0;
    model_position position = COUNTED;
};
void PrintTo(const model_case& c, std::ostream* os) { *os << c.what; }

const model_case model_cases[] = {
    {"one second of fast-forward", FAST_FORWARD, 1.0, 1.0, 12},
    {"a stall of 0.1 s", STALL, 0.1, 1.0, 12},
    {"a stall of 0.2 s", STALL, 0.2, 1.0, 12},
    {"a stall of 0.5 s", STALL, 0.5, 1.0, 12},
    {"ten minutes at the same clock", STEADY, 0, 1.0, 600},
    {"ten minutes with the device 0.1% fast", STEADY, 0, 1.001, 600},
    {"ten minutes with the device 0.1% slow", STEADY, 0, 0.999, 600},
    // A device that takes 10 ms at a time, as a mixer's period does: its
    // position and done flags move in steps.
    {"ten minutes 0.1% fast taken 10 ms at a time", STEADY, 0, 1.001, 600, 441},
    {"ten minutes 0.1% slow taken 10 ms at a time", STEADY, 0, 0.999, 600, 441},
    {"a stall of 0.2 s taken 10 ms at a time", STALL, 0.2, 1.001, 12, 441},
    // A device without a position: the queue is known by the done flags
    // alone, to a buffer, and so is the target.
    {"one second of fast-forward without a position", FAST_FORWARD, 1.0, 1.0, 12, 0, NO_POSITION},
    {"ten minutes 0.1% fast without a position", STEADY, 0, 1.001, 600, 0, NO_POSITION},
    {"ten minutes 0.1% slow without a position", STEADY, 0, 0.999, 600, 0, NO_POSITION},
    // Positions that are no count of the frames played since the open, and
    // ten minutes of play after them.
    {"a restart of the position at 0", RESTART, 0, 1.0, 600},
    {"a restart of the position at 0 with the device 0.1% fast", RESTART, 0, 1.001, 600},
    {"a restart of the position at 0 with the device 0.1% slow", RESTART, 0, 0.999, 600},
    {"a wrap of the position at 2^30", WRAP, 0, 1.0, 600},
    {"a wrap of the position at 2^30 with the device 0.1% fast", WRAP, 0, 1.001, 600},
    {"a wrap of the position at 2^30 with the device 0.1% slow", WRAP, 0, 0.999, 600},
    {"a stall of 0.2 s counted as played", STALL, 0.2, 1.0, 600, 0, COUNTS_SILENCE},
    {"a stall of 0.2 s counted as played with the device 0.1% fast", STALL, 0.2, 1.001, 600, 0, COUNTS_SILENCE},
    {"a stall of 0.2 s counted as played with the device 0.1% slow", STALL, 0.2, 0.999, 600, 0, COUNTS_SILENCE},
    {"a position in bytes of part frames", STEADY, 0, 1.0, 600, 0, IN_BYTES},
    {"a position in bytes of part frames with the device 0.1% fast", STEADY, 0, 1.001, 600, 0, IN_BYTES},
    {"a position in bytes of part frames with the device 0.1% slow", STEADY, 0, 0.999, 600, 0, IN_BYTES},
};

struct model_sample {
    double at;       // seconds into the run
    double latency;  // seconds of sound queued ahead of this field's
    double lead;     // of them, seconds the device holds
    i64 dropped;     // frames of this field's sound dropped
    int dry_spells;  // the device's count so far
    double rate;     // the steering's, for this field's sound
};

class SoundPacingModel : public ::testing::TestWithParam<model_case> {
protected:
    void SetUp() override {
        model_now = START;
        model_random = 1;
        device = model_device{};
        sound_out_use_device(&model_wave_out);
        pace_clock = model_clock;
        pace_sleep_ms = model_sleep;
        next_field_time = -1.0;
        headless = 0;
        running_ahead = 0;
        turbo = 0;
    }
    void TearDown() override {
        turbo = 0;
        headless = 1;
        pace_clock = platform_seconds;
        pace_sleep_ms = platform_sleep_ms;
        sound_out_use_device(nullptr);
    }

    std::vector<model_sample> run(const model_case& c) {
        device.ratio = c.ratio;
        device.period = c.period;
        device.position = c.position;
        if (c.event == WRAP) {
            // Started so far below the wrap that it comes at EVENT_AT.
            device.count_modulo = 1ull << 30;
            device.count_from = device.count_modulo - (u64)(EVENT_AT * RATE * c.ratio);
        }
        device.played_to = model_now;
        audio_out_open(44100);
        static u32 picture[768 * 240];
        static i16 sound[2 * 800];
        std::vector<model_sample> samples;
        bool stalled = false, restarted = false;
        for (i64 field = 1; model_now < START + c.seconds; field++) {
            const double at = model_now - START;
            double work = WORK;
            if (c.event == STALL && !stalled && at >= EVENT_AT) {
                work = c.length;
                stalled = true;
            }
            if (c.event == RESTART && !restarted && at >= EVENT_AT) {
                device.advance();
                device.counted = 0;
                restarted = true;
            }
            model_now += work;
            turbo = c.event == FAST_FORWARD && at >= EVENT_AT && at < EVENT_AT + c.length;
            // The field tick's share of the emulated clock's frames.
            const int frames = (int)(field * 66666 * 441 / 40000 - (field - 1) * 66666 * 441 / 40000);
            for (int i = 0; i < 2 * frames; i++) sound[i] = (i16)(field * 7 + i);
            device.advance();
            model_sample s;
            s.at = model_now - START;
            s.lead = device.unplayed() / (RATE * c.ratio);
            s.latency = (device.unplayed() + wave_held * WAVE_BUFFER_FRAMES + wave_fill) / (RATE * c.ratio);
            const i64 dropped = sound_out_dropped;
            audio_out_write(sound, frames);
            s.dropped = sound_out_dropped - dropped;
            s.dry_spells = device.dry_spells;
            s.rate = sound_out_rate;
            samples.push_back(s);
            present_field(picture, 768, 240);
        }
        return samples;
    }
};

// After each case's event (or its start) the queue is back at the target
// within a second and stays there; in the steady play that follows no
// frame is dropped and the device never runs dry.
TEST_P(SoundPacingModel, TheQueueKeepsToTheTarget) {
    const model_case& c = GetParam();
    const std::vector<model_sample> s = run(c);
    const double ends = c.event == STEADY ? 0 : EVENT_AT + c.length;
    const double within = WITHIN + (c.position == NO_POSITION ? WAVE_BUFFER_FRAMES / RATE : 0);
    // The first sample from which on every one is within the target (the
    // last one when even that is not).
    size_t from = s.size();
    while (from > 0 && std::fabs(s[from - 1].latency - TARGET) <= within) from--;
    const bool within_at_end = from < s.size();
    if (!within_at_end) from = s.size() - 1;
    const double recovered = s[from].at;
    // Steady play: from a second after on.
    size_t steady = 0;
    while (s[steady].at < ends + 1.0) steady++;
    i64 dropped = 0;
    double low = 1, high = 0, lead = 1, adjust = 0, steady_adjust = 0;
    for (size_t i = 0; i < s.size(); i++) {
        adjust = std::max(adjust, std::fabs(s[i].rate - 1));
        if (i < steady) continue;
        dropped += s[i].dropped;
        low = std::min(low, s[i].latency);
        high = std::max(high, s[i].latency);
        lead = std::min(lead, s[i].lead);
        steady_adjust = std::max(steady_adjust, std::fabs(s[i].rate - 1));
    }
    const int dry = s.back().dry_spells - s[steady].dry_spells;
    printf("[ %s ] queued %.3f s after %.3f s, a second after %.3f s, then %.3f-%.3f s, the device %.3f s at "
           "least; dropped %lld frames, dry %d times; rate off by at most %.3f%%, %.3f%% in steady play\n",
           c.what, s[from].latency, recovered - ends, s[steady].latency, low, high, lead, (long long)dropped, dry,
           100 * adjust, 100 * steady_adjust);
    EXPECT_TRUE(within_at_end);
    EXPECT_LE(recovered, ends + 1.0);
    EXPECT_EQ(dropped, 0);
    EXPECT_EQ(dry, 0);
    EXPECT_LE(adjust, SOUND_OUT_MAX_ADJUST + 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Cases, SoundPacingModel, ::testing::ValuesIn(model_cases),
                         [](const ::testing::TestParamInfo<model_case>& info) { return param_name(info.param.what); });

}  // namespace
