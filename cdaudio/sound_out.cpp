// Sound output: the ring of twelve wave-out buffers, filled by the field
// tick and polled for the device's done flags, and the --wav capture file
// with its header completed at process exit.
//
// The ring keeps time with the picture by what it and the device hold when
// a field's sound arrives (the queue): the frames the device has yet to
// play, by its position kept in step with what its done flags allow, and
// the frames not yet queued. Kept near SOUND_OUT_TARGET_FRAMES, the queue
// is a steady delay that a late field, or a device late with its buffers,
// does not empty. Three rules hold it there:
// - Priming: at the start, and whenever the device is found to have played
//   everything it was given, full buffers are held back until the queue
//   reaches the target and half a field, and are then queued together.
// - Dropping: no call leaves more queued than the target, its own field
//   and a field's room for the swing of steady play; what would go beyond
//   is dropped, the call's oldest frames first. Fast-forward and the
//   unpaced fields that make up for a stall so leave the queue at most a
//   field above the target.
// - Steering: the frames are resampled, by linear interpolation, at a rate
//   of 1 +- SOUND_OUT_MAX_ADJUST that pulls a smoothed queue toward the
//   target, so that a device clock that differs from the pacing clock
//   neither empties nor fills the queue, as emulators' dynamic rate control
//   does. Within a narrow band about the target the rate is 1 and the
//   frames go out exactly as made.
#include "cdaudio/sound_out.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "base/bytes.h"
#include "base/platform.h"
#include "cdaudio/sound_resample.h"
#include "core/core.h"

i32 wave_out_ready = 0;
i32 wave_current = 0;
i32 wave_fill = 0;
i32 wave_held = 0;
i32 wave_queued = 0;
i32 wave_priming = 0;
double sound_out_rate = 1.0;
i64 sound_out_dropped = 0;
i64 sound_out_dry_spells = 0;
FILE* wav_file = nullptr;
i64 wav_frames = 0;

namespace {

constexpr i64 FIELD_FRAMES = 735;
// The queue at which a primed device starts: calls of a field's sound
// reach it between half a field below the target and half a field above
// it as the next field's sound arrives.
constexpr i64 PRIME_FRAMES = SOUND_OUT_TARGET_FRAMES + FIELD_FRAMES / 2;
// The most a call may leave queued: the target, the call's field, and room
// for the queue's swing in steady play: fields up to 4 ms late, a device
// clock 0.1% off with the steering's answer to it, and a device that takes
// its sound 10 ms at a time, whose position and done flags move in steps.
// Without a position the device's queue is known to a buffer only, and the
// room is larger by that.
constexpr i64 QUEUE_ROOM_FRAMES = FIELD_FRAMES;
constexpr i64 MOST_QUEUED_FRAMES = SOUND_OUT_TARGET_FRAMES + FIELD_FRAMES + QUEUE_ROOM_FRAMES;
// The smoothed queue's distance from the target inside which the rate
// stays 1, and the distance beyond that band at which the rate reaches its
// most. A device clock 0.1% off settles a fifth of the way from the band's
// edge to that distance.
constexpr double STEER_BAND_FRAMES = 110;
constexpr double STEER_FULL_FRAMES = 441;
constexpr double STEER_SMOOTHING = 1.0 / 8;  // of each field's queue
// Input frames resampled at a time, and the most output frames they make
// at the highest rate (one more for the position carried between calls).
constexpr int RESAMPLE_CHUNK = 1024;
constexpr int RESAMPLE_CHUNK_OUT = RESAMPLE_CHUNK + RESAMPLE_CHUNK / 64;
static_assert(RESAMPLE_CHUNK_OUT >= RESAMPLE_CHUNK * (1 + SOUND_OUT_MAX_ADJUST) + 1);

const wave_out_device* device = &wave_out_platform;
// Each buffer owns its block for the whole run: the device reads it while
// the buffer is queued.
i16 wave_blocks[WAVE_BUFFER_COUNT][WAVE_BUFFER_FRAMES * 2];
// The device's position at which it will have played every frame queued
// on it, modulo 2^32: its position when it was last started, with the
// frames queued since, brought back into step whenever the position
// disagrees with the done flags.
u32 handed = 0;
// Buffers queued since the open, refused ones among them: the number the
// trace gives a refused buffer.
i64 buffers_queued = 0;
// The buffers the device refused, by ring index, while they keep their
// place among the queued ones: they hold nothing of what it plays.
bool wave_refused[WAVE_BUFFER_COUNT] = {};
double queue_smoothed = SOUND_OUT_TARGET_FRAMES;
sound_resampler resampler;

i32 wav_exit_registered = 0;
// Set when the capture can take no more frames (a failed write, or the
// largest size a WAV header describes); the file stays open for its header.
i32 wav_stopped = 0;

int ring_index(int i) { return ((i % WAVE_BUFFER_COUNT) + WAVE_BUFFER_COUNT) % WAVE_BUFFER_COUNT; }

// The device plays its buffers in the order they were queued: the oldest
// ones that have their done flag are free again.
void collect_played() {
    while (wave_queued > 0 && device->is_done(ring_index(wave_current - wave_held - wave_queued))) wave_queued--;
}

// Frames the device has yet to play: by its position, within the buffers
// whose done flags are still clear (the oldest of them may be played all
// but a frame), a refused one holding none. A position beyond those bounds no longer counts from the
// device's start: it started again at 0, wrapped short of 2^32, ran on
// through silence or lost part frames. The bound it crossed is then taken
// as what the device holds, and the position as the count's new base: the
// measure is off by less than a buffer after such a jump, and by less each
// time steady play brings it to a bound again, where it would otherwise
// stay pinned at the bound for the rest of the run. Without a position,
// half of the oldest buffer is taken as played, and *known is cleared.
i64 device_frames(bool* known) {
    *known = true;
    if (wave_queued == 0) return 0;
    // A refused buffer is done, so the oldest queued one is a played one.
    int playing = 0;
    for (int k = 1; k <= wave_queued; k++) playing += !wave_refused[ring_index(wave_current - wave_held - k)];
    if (playing == 0) return 0;
    const i64 most = (i64)playing * WAVE_BUFFER_FRAMES, least = most - WAVE_BUFFER_FRAMES + 1;
    const i64 played = device->played();
    if (played < 0) {
        *known = false;
        return most - WAVE_BUFFER_FRAMES / 2;
    }
    const i64 left = (i64)(i32)(handed - (u32)played);
    if (left >= least && left <= most) return left;
    const i64 held = left < least ? least : most;
    handed = (u32)played + (u32)held;
    return held;
}

i64 queue_frames(bool* known) { return device_frames(known) + (i64)wave_held * WAVE_BUFFER_FRAMES + wave_fill; }

// Queues buffer i; answers the frames lost, those of a buffer the device
// refuses. Such a buffer keeps its place among the queued ones, done at
// once, but its frames never reach the position: they are not counted as
// handed, or the queue would read a buffer fuller for the rest of the run.
// A device that holds nothing (at the start, or after it ran dry) starts
// from its position as it is: a position that ran on through the silence
// is no error.
i64 queue_buffer(int i) {
    if (wave_queued == 0) {
        const i64 played = device->played();
        if (played >= 0) handed = (u32)played;
    }
    if (device->is_prepared(i)) device->unprepare(i);
    device->prepare(i);
    wave_queued++;
    buffers_queued++;
    wave_refused[i] = device->write(i) != 0;
    if (!wave_refused[i]) {
        handed += WAVE_BUFFER_FRAMES;
        return 0;
    }
    if (log_level >= 2)
        log_msg(2, "sound out: buffer %lld refused, its %d frames dropped", (long long)buffers_queued - 1,
                WAVE_BUFFER_FRAMES);
    return WAVE_BUFFER_FRAMES;
}

// The rate for a queue: 1 within the band about the target, pulling
// toward it beyond, at most SOUND_OUT_MAX_ADJUST.
double steered_rate(double queue) {
    const double off = queue - SOUND_OUT_TARGET_FRAMES;
    double beyond = fabs(off) - STEER_BAND_FRAMES;
    if (beyond <= 0) return 1.0;
    double adjust = beyond / STEER_FULL_FRAMES * SOUND_OUT_MAX_ADJUST;
    if (adjust > SOUND_OUT_MAX_ADJUST) adjust = SOUND_OUT_MAX_ADJUST;
    return off > 0 ? 1.0 - adjust : 1.0 + adjust;
}

// Copies frames into the ring; full buffers are queued, or held while the
// device is being primed. Answers the frames of the buffers the device
// refused. The ring always has room: no call leaves more queued than the
// most, with the device's share known to a buffer (two without a
// position), and the buffer being filled besides.
static_assert(MOST_QUEUED_FRAMES + 3 * WAVE_BUFFER_FRAMES <= WAVE_BUFFER_COUNT * WAVE_BUFFER_FRAMES);
i64 stage(const i16* frames, int count) {
    i64 refused = 0;
    int done = 0;
    while (done < count) {
        int n = WAVE_BUFFER_FRAMES - wave_fill;
        if (n > count - done) n = count - done;
        memcpy(&wave_blocks[wave_current][wave_fill * 2], frames + (size_t)done * 2, (size_t)n * 4);
        wave_fill += n;
        done += n;
        if (wave_fill == WAVE_BUFFER_FRAMES) {
            if (wave_priming)
                wave_held++;
            else
                refused += queue_buffer(wave_current);
            wave_current = (wave_current + 1) % WAVE_BUFFER_COUNT;
            wave_fill = 0;
        }
    }
    return refused;
}

void stop_capture(const char* why) {
    if (!wav_stopped) log_msg(1, "wav capture stopped: %s", why);
    wav_stopped = 1;
}

// The frames the file holds after the stream's buffer is flushed. A flush
// that fails (the disk filled within the last buffer) loses only what the
// buffer held: the file keeps the rest, and its length still tells how
// much. When the length cannot be read, the frames counted as written.
i64 frames_held(FILE* f) {
    if (fflush(f) != 0) stop_capture("a write to the file failed");
    const u64 length = platform_file_length(f);
    if (length < 44) return wav_frames;
    const i64 held = (i64)((length - 44) / 4);
    return held < wav_frames ? held : wav_frames;
}

void capture(const i16* frames, int count) {
    if (wav_stopped || count <= 0) return;
    i64 room = WAV_MAX_FRAMES - wav_frames;
    const int n = room < count ? (int)(room > 0 ? room : 0) : count;
    const size_t written = n ? fwrite(frames, 4, (size_t)n, wav_file) : 0;
    // Only whole frames that reached the file count, so the header never
    // claims sound the file does not hold.
    wav_frames += (i64)written;
    if (written < (size_t)n)
        stop_capture("a write to the file failed");
    else if (n < count)
        stop_capture("the file reached the largest size a WAV header describes");
}

// Empties the ring and starts the device's queue afresh: primed before it
// plays, at the rate of 1.
void ring_reset() {
    wave_current = 0;
    wave_fill = 0;
    wave_held = 0;
    wave_queued = 0;
    wave_priming = 1;
    handed = 0;
    buffers_queued = 0;
    memset(wave_refused, 0, sizeof wave_refused);
    queue_smoothed = SOUND_OUT_TARGET_FRAMES;
    sound_out_rate = 1.0;
    resampler = sound_resampler{};
}

}  // namespace

void sound_out_use_device(const wave_out_device* d) {
    device = d ? d : &wave_out_platform;
    wave_out_ready = 0;
    ring_reset();
    sound_out_dropped = 0;
    sound_out_dry_spells = 0;
}

void audio_out_open(int rate) {
    if (headless) return;
    if (device->open(rate) != 0) {
        log_msg(1, "waveOutOpen failed; audio disabled");
        return;
    }
    for (int i = 0; i < WAVE_BUFFER_COUNT; i++) device->attach(i, wave_blocks[i], WAVE_BUFFER_BYTES);
    ring_reset();
    wave_out_ready = 1;
}

void audio_out_write(const i16* frames, int count) {
    if (running_ahead) return;
    if (wav_file) capture(frames, count);
    if (!wave_out_ready || count <= 0) return;
    collect_played();
    if (!wave_priming && wave_queued == 0) {
        // Everything queued has been played: the device is silent, or
        // about to be. Primed again, it starts with the target.
        wave_priming = 1;
        sound_out_dry_spells++;
        if (log_level >= 2) log_msg(2, "sound out: the device ran dry; priming it again");
    }
    bool known;
    const i64 queue = queue_frames(&known);
    if (wave_priming) {
        sound_out_rate = 1.0;
        queue_smoothed = SOUND_OUT_TARGET_FRAMES;
    } else {
        queue_smoothed += (queue - queue_smoothed) * STEER_SMOOTHING;
        sound_out_rate = steered_rate(queue_smoothed);
    }
    const i64 step = sound_resample_step(sound_out_rate);
    sound_resample_start(&resampler, step);
    // What would queue beyond the most is dropped, the oldest frames of the
    // call first: the newest stay.
    const i64 most = MOST_QUEUED_FRAMES + (known ? 0 : WAVE_BUFFER_FRAMES);
    const i64 room = most > queue ? most - queue : 0;
    const i64 made = sound_resample_count(&resampler, count, step);
    const i64 beyond = made > room ? made - room : 0;
    i64 dropped = beyond, drop = beyond;
    static i16 out[2 * RESAMPLE_CHUNK_OUT];
    for (int done = 0; done < count;) {
        const int n = count - done < RESAMPLE_CHUNK ? count - done : RESAMPLE_CHUNK;
        const int chunk = sound_resample(&resampler, frames + (size_t)done * 2, n, step, out);
        done += n;
        const int skip = drop < chunk ? (int)drop : chunk;
        drop -= skip;
        dropped += stage(out + 2 * skip, chunk - skip);
    }
    if (wave_priming && queue_frames(&known) >= PRIME_FRAMES) {
        wave_priming = 0;
        for (; wave_held > 0; wave_held--) dropped += queue_buffer(ring_index(wave_current - wave_held));
    }
    sound_out_dropped += dropped;
    if (log_level >= 2)
        log_msg(2, "sound out: %d frames, step %lld, %lld dropped", count, (long long)step, (long long)dropped);
}

void wav_header(i64 frames, u8 out[44]) {
    if (frames < 0) frames = 0;
    if (frames > WAV_MAX_FRAMES) frames = WAV_MAX_FRAMES;
    const u32 data = (u32)(frames * 4);
    memcpy(out, "RIFF", 4);
    bytes_put_le32(out + 4, 36 + data);
    memcpy(out + 8, "WAVEfmt ", 8);
    bytes_put_le32(out + 16, 16);
    bytes_put_le16(out + 20, 1);  // PCM
    bytes_put_le16(out + 22, 2);
    bytes_put_le32(out + 24, 44100);
    bytes_put_le32(out + 28, 44100 * 4);
    bytes_put_le16(out + 32, 4);
    bytes_put_le16(out + 34, 16);
    memcpy(out + 36, "data", 4);
    bytes_put_le32(out + 40, data);
}

void wav_close() {
    if (!wav_file) return;
    // A write the stream buffered may still fail on its way to the file:
    // the header describes no more frames than the file holds.
    u8 header[44];
    wav_header(frames_held(wav_file), header);
    if (fseek(wav_file, 0, SEEK_SET) == 0) fwrite(header, 1, sizeof header, wav_file);
    fclose(wav_file);
    wav_file = nullptr;
    wav_frames = 0;
    wav_stopped = 0;
}

void wav_open(const char* path) {
    wav_close();
    FILE* f = platform_file_open(path, "wb");
    if (!f) return;
    static const u8 zeros[44] = {};
    if (fwrite(zeros, 1, sizeof zeros, f) != sizeof zeros) {
        fclose(f);
        return;
    }
    wav_file = f;
    wav_frames = 0;
    wav_stopped = 0;
    // Registered at the first open, so that every kind of exit (quit, the
    // field limit, a fatal error, F$Exit) completes the header, even of a
    // run that ends before its first field of sound.
    if (!wav_exit_registered) {
        wav_exit_registered = 1;
        atexit(wav_close);
    }
}
