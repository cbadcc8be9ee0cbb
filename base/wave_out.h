// The wave-out device of the platform: what the sound output's ring of
// buffers (cdaudio/sound_out.h) needs of it, and the ring's buffer sizes.
#pragma once

#include "base/types.h"

constexpr int WAVE_BUFFER_COUNT = 12;
constexpr int WAVE_BUFFER_FRAMES = 1470;  // 1/30 s: two fields of sound
constexpr u32 WAVE_BUFFER_BYTES = WAVE_BUFFER_FRAMES * 4;
// What the buffer ring needs of a wave-out device; base/win32 makes the
// winmm calls, base/linux answers as a missing device, tests fake one.
// Buffer numbers are 0 .. WAVE_BUFFER_COUNT - 1.
struct wave_out_device {
    // Opens the default device for rate stereo 16-bit frames per second;
    // 0 when it is open, -1 when there is none.
    int (*open)(int rate);
    // Gives buffer i its block of bytes with the done flag alone, so that
    // it counts as free.
    void (*attach)(int buffer, void* block, u32 bytes);
    int (*is_done)(int buffer);      // the device does not hold the buffer
    int (*is_prepared)(int buffer);  // the prepared flag is set
    void (*unprepare)(int buffer);
    // Clears the flags, sets the length to the whole block and prepares it.
    void (*prepare)(int buffer);
    // Queues the buffer on the device: 0, or -1 when the device refuses
    // it, which then counts as done again.
    int (*write)(int buffer);
    // The frames the device has played since it was opened, modulo 2^32;
    // -1 when it cannot tell. The ring copes with a position that starts
    // again at 0, wraps sooner or runs on through silence: it keeps its
    // count in step with the done flags.
    i64 (*played)();
};
extern const wave_out_device wave_out_platform;  // the platform's device

// A position that a device counts in bytes, carried on as frames: each
// reading adds the whole frames among the bytes played since the last one,
// and the bytes of a part frame wait for the next reading, so that no byte
// is lost however often the position is read. The frames wrap at 2^32, as
// a count of samples does, not at 2^30 with the bytes.
struct wave_out_byte_position {
    u32 bytes;   // of the frames counted, modulo 2^32
    u32 frames;  // counted since the open, modulo 2^32
};
// The frames played for a reading of bytes played (modulo 2^32) since the
// open.
inline u32 wave_out_frames_of_bytes(wave_out_byte_position* p, u32 bytes) {
    const u32 frames = (bytes - p->bytes) / 4;
    p->bytes += frames * 4;
    p->frames += frames;
    return p->frames;
}

