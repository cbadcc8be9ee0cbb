// Sound output: the mixer's 44,100 Hz stereo frames go to the wave-out
// device through a ring of twelve buffers that is polled (no callback, no
// thread), and with --wav into a WAV file whose header is completed when
// the process exits. Nothing goes anywhere while running ahead.
//
// The device plays on a clock of its own while the picture is paced on the
// performance counter, and fast-forward and the catch-up after a stall
// make sound faster than real time; so the ring keeps the device holding
// about SOUND_OUT_TARGET_FRAMES when a field's sound arrives: the device
// starts only once it holds that much (at the start and after it ran dry),
// sound that would queue more than a field beyond it is dropped, and the
// frames handed to the device are resampled at a rate steered by at most
// SOUND_OUT_MAX_ADJUST toward it. The capture takes the frames as the
// machine made them.
#pragma once

#include <cstdio>

#include "base/wave_out.h"
#include "core/m68k.h"

// The most frames a WAV file can describe: its RIFF size, 36 + 4 x frames,
// is a 32-bit field.
constexpr i64 WAV_MAX_FRAMES = (0xFFFFFFFFll - 36) / 4;

// What the device should hold when a field's sound arrives: two buffers,
// 67 ms. With fields up to 4 ms late, a device clock 0.1% off and a
// device that takes its sound 10 ms at a time, it still holds 23 ms when
// the next buffer comes; a buffer and a half would leave it as little as
// 7 ms, less than that device's period.
constexpr i32 SOUND_OUT_TARGET_FRAMES = 2 * WAVE_BUFFER_FRAMES;
// The most the rate of the frames handed to the device differs from 1.
constexpr double SOUND_OUT_MAX_ADJUST = 0.005;

// The device audio_out_open opens: the platform's, or a test's. Setting it
// forgets an open device and empties the ring (tests only).
void sound_out_use_device(const wave_out_device* device);

extern i32 wave_out_ready;  // a device is open
extern i32 wave_current;    // the buffer being filled, 0..11
extern i32 wave_fill;       // frames already in it, 0..1,469
// The full buffers before wave_current that wait for the device to be
// primed, and before those the buffers queued on the device that have not
// come back; the rest of the ring is free.
extern i32 wave_held;
extern i32 wave_queued;
extern i32 wave_priming;  // the device waits until it can be started with the target
// Frames handed to the device per frame made, 1 +- SOUND_OUT_MAX_ADJUST.
extern double sound_out_rate;
// Frames dropped after the rate so far: those that would have queued
// beyond the most, and those of the buffers the device refused.
extern i64 sound_out_dropped;
extern i64 sound_out_dry_spells;  // times the device was found to have run dry

// Opens the device for rate frames per second, once at start-up; nothing
// under headless. No device: the level-1 line "waveOutOpen failed; audio
// disabled", and the program runs on in silence.
void audio_out_open(int rate);
// count frames (2 x count samples, left then right): appended to the
// capture file, and handed to the ring at the steered rate; a buffer is
// queued on the device when it is full and the device is primed. Frames
// that would queue far beyond the target are dropped; the emulation never
// waits for the device. Nothing at all while running_ahead. With a device,
// each call with frames gives the level-2 line "sound out: %d frames, step
// %lld, %lld dropped" (its count, the resampler's step and the output
// frames dropped: the call's oldest beyond the most, and those of the
// buffers the device refused during the call), from which a check can
// replay what the device got. Each refused buffer gives, before that line,
// the level-2 line "sound out: buffer %lld refused, its %d frames dropped"
// with its number among the buffers queued since the open, from 0.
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
