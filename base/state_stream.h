// The save-state byte stream through which every subsystem writes and reads
// its own chunk with one routine for both directions.
#pragma once

#include <cstddef>

#include "base/generation.h"
#include "base/types.h"

// A copy of one large host buffer kept beside a run-ahead snapshot's stream.
struct state_held_block {
    u8* bytes;       // owned, reused
    u64 count;       // bytes held
    u64 capacity;    // bytes allocated
    u64 generation;  // the buffer's generation when copied; 0: none known
    // For a buffer that only grows at its end and drops bytes from its front
    // (a bit buffer), positions count from the buffer's first byte ever: the
    // copy holds the buffer's bytes from..from + count, and bytes[0] is the
    // byte at base (base <= from), so that a capture appends only the new
    // tail and drops the front by moving `from`.
    u64 base;
    u64 from;
};
// The large buffers a run-ahead snapshot holds beside its stream.
enum state_held_slot {
    STATE_HELD_VOICE,       // the playing sound's decoded frames
    STATE_HELD_NEXT_VOICE,  // the queued sound's
    STATE_HELD_MPV_BITS,    // the MPEG video channel's bit buffer
    STATE_HELD_MPA_BITS,    // the MPEG audio channel's bit buffer
    STATE_HELD_MPV_STORES,  // the video decoder's three frame stores
    STATE_HELD_FMV_PICTURE, // the last converted picture
    STATE_HELD_FMV_RING,    // the FMV sound ring, all of its frames
    STATE_HELD_BACKGROUND,  // the sprite backgrounds, one slot per record
    STATE_HELD_SLOTS = STATE_HELD_BACKGROUND + 3
};

struct state_stream {
    u8* data;      // owned by the stream, reused across captures
    u64 size;      // bytes held
    u64 capacity;  // bytes allocated
    u64 pos;       // read position
    i32 loading;   // 1 while a state is read, 0 while one is written
    i32 full;      // a full state (quick-save slots)
    i32 error;     // a read ran past the end
    // Set only in a run-ahead snapshot: the large buffers' bytes lie in these
    // STATE_HELD_SLOTS copies instead of the stream.
    state_held_block* held = nullptr;
};

void state_stream_reset(state_stream* stream, int loading, int full);
// Writing appends count bytes of field; reading copies the next count bytes
// into field, or zero-fills it and sets error when they are not there.
void state_stream_bytes(state_stream* stream, void* field, u64 count);
// A heap block with its length: a u32 length, then the bytes. Reading frees
// the old block and gives a new one of the read length (null for 0); a
// length beyond the bytes the stream still holds sets error and allocates
// nothing.
void state_stream_blob(state_stream* stream, u8** block, u32* length);

// The bytes of a large buffer whose contents carry *generation (see
// buffer_generation_next). In a stream without held copies this is
// state_stream_bytes, and a read gives the buffer a new generation (0
// after an error). In a run-ahead snapshot the stream holds none of the
// bytes: writing copies them into held[slot] unless the copy already has
// this non-zero generation and count; reading copies count bytes of the
// copy into field and gives the buffer the copy's generation, or zero-fills
// it and sets error when the copy holds fewer.
void state_stream_large(state_stream* stream, int slot, void* field, u64 count, u64* generation);
// The bytes a large buffer being read can take: the held copy's count in a
// run-ahead snapshot, else the bytes the stream still holds (0 after an
// error).
u64 state_stream_large_left(const state_stream* stream, int slot);
// 1 when the stream is a run-ahead snapshot being read whose copy in slot
// holds exactly count bytes of this non-zero generation: the buffer that
// has it may stay as it lies instead of being made again.
int state_stream_large_kept(const state_stream* stream, int slot, u64 generation, u64 count);

// ---- checks of a load ----
// The bytes a load can still read: 0 once error is set or at the end. A
// count read from the stream is checked against it before anything is
// allocated for it.
u64 state_stream_left(const state_stream* stream);
// True when a loaded value lies in lo..hi. Otherwise the state is damaged:
// error is set, and the first refusal of a load logs one level-1 line,
// "save state: <part> <what> is <value>, outside <lo>..<hi>".
bool state_stream_in_range(state_stream* stream, const char* part, const char* what, i64 value, i64 lo, i64 hi);
