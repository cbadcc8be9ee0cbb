// Sound output: the ring of twelve wave-out buffers, filled by the field
// tick and polled for the device's done flags, and the --wav capture file
// with its header completed at process exit.
#include "cdaudio/sound_out.h"

#include <cstdlib>
#include <cstring>

#include "base/bytes.h"
#include "base/platform.h"
#include "core/core.h"

i32 wave_out_ready = 0;
i32 wave_current = 0;
i32 wave_fill = 0;
FILE* wav_file = nullptr;
i64 wav_frames = 0;

namespace {

const wave_out_device* device = &wave_out_platform;
// Each buffer owns its block for the whole run: the device reads it while
// the buffer is queued.
i16 wave_blocks[WAVE_BUFFER_COUNT][WAVE_BUFFER_FRAMES * 2];

i32 wav_exit_registered = 0;
// Set when the capture can take no more frames (a failed write, or the
// largest size a WAV header describes); the file stays open for its header.
i32 wav_stopped = 0;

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

}  // namespace

void sound_out_use_device(const wave_out_device* d) {
    device = d ? d : &wave_out_platform;
    wave_out_ready = 0;
    wave_current = 0;
    wave_fill = 0;
}

void audio_out_open(int rate) {
    if (headless) return;
    if (device->open(rate) != 0) {
        log_msg(1, "waveOutOpen failed; audio disabled");
        return;
    }
    for (int i = 0; i < WAVE_BUFFER_COUNT; i++) device->attach(i, wave_blocks[i], WAVE_BUFFER_BYTES);
    wave_current = 0;
    wave_fill = 0;
    wave_out_ready = 1;
}

void audio_out_write(const i16* frames, int count) {
    if (running_ahead) return;
    if (wav_file) capture(frames, count);
    if (!wave_out_ready || count <= 0) return;
    int done = 0;
    while (done < count) {
        // A buffer the device still holds: the rest of this call is
        // dropped rather than waited for.
        if (!device->is_done(wave_current)) return;
        int n = WAVE_BUFFER_FRAMES - wave_fill;
        if (n > count - done) n = count - done;
        memcpy(&wave_blocks[wave_current][wave_fill * 2], frames + (size_t)done * 2, (size_t)n * 4);
        wave_fill += n;
        done += n;
        if (wave_fill == WAVE_BUFFER_FRAMES) {
            if (device->is_prepared(wave_current)) device->unprepare(wave_current);
            device->prepare(wave_current);
            device->write(wave_current);
            wave_current = (wave_current + 1) % WAVE_BUFFER_COUNT;
            wave_fill = 0;
        }
    }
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
    FILE* f = fopen(path, "wb");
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
