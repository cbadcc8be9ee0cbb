// Sound output: the mixer's 44,100 Hz stereo frames go to the wave-out
// device through a ring of twelve buffers that is polled (no callback, no
// thread), and with --wav into a WAV file whose header is completed when
// the process exits. Nothing goes anywhere while running ahead.
#pragma once

#include <cstdio>

#include "base/wave_out.h"
#include "core/m68k.h"

// The most frames a WAV file can describe: its RIFF size, 36 + 4 x frames,
// is a 32-bit field.
constexpr i64 WAV_MAX_FRAMES = (0xFFFFFFFFll - 36) / 4;

// The device audio_out_open opens: the platform's, or a test's. Setting it
// forgets an open device and empties the ring (tests only).
void sound_out_use_device(const wave_out_device* device);

extern i32 wave_out_ready;  // a device is open
extern i32 wave_current;    // the buffer being filled, 0..11
extern i32 wave_fill;       // frames already in it, 0..1,469

// Opens the device for rate frames per second, once at start-up; nothing
// under headless. No device: the level-1 line "waveOutOpen failed; audio
// disabled", and the program runs on in silence.
void audio_out_open(int rate);
// count frames (2 x count samples, left then right): appended to the
// capture file, and copied into the ring, whose full buffers are queued on
// the device. Frames that find no free buffer are dropped; the emulation
// never waits for the device. Nothing at all while running_ahead.
void audio_out_write(const i16* frames, int count);

// ---- the --wav capture ----
extern FILE* wav_file;  // the open capture file, or null
extern i64 wav_frames;  // frames written to it
// Closes a capture already open (completing its header), then creates the
// file with 44 zero bytes in place of the header; a file that cannot be
// created leaves no capture, without a message. The first open registers
// wav_close to run at process exit. (Declared for the options in
// host/host.h as well.)
void wav_open(const char* path);
// Writes the header at the start of the file and closes it; nothing when
// no capture is open. The header counts the frames written, or fewer when
// the file holds fewer: a last flush that fails (a full disk) logs "wav
// capture stopped: a write to the file failed", unless the capture had
// already stopped so, and the header counts what reached the file.
void wav_close();
// The 44-byte header of a WAV file of frames 44,100 Hz stereo 16-bit frames.
void wav_header(i64 frames, u8 out[44]);
