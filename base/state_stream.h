// The save-state byte stream through which every subsystem writes and reads
// its own chunk with one routine for both directions.
#pragma once

#include <cstddef>

#include "base/types.h"

struct state_stream {
    u8* data;      // owned by the stream, reused across captures
    u64 size;      // bytes held
    u64 capacity;  // bytes allocated
    u64 pos;       // read position
    i32 loading;   // 1 while a state is read, 0 while one is written
    i32 full;      // a full state (quick-save slots)
    i32 error;     // a read ran past the end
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

// ---- checks of a load ----
// The bytes a load can still read: 0 once error is set or at the end. A
// count read from the stream is checked against it before anything is
// allocated for it.
u64 state_stream_left(const state_stream* stream);
// True when a loaded value lies in lo..hi. Otherwise the state is damaged:
// error is set, and the first refusal of a load logs one level-1 line,
// "save state: <part> <what> is <value>, outside <lo>..<hi>".
bool state_stream_in_range(state_stream* stream, const char* part, const char* what, i64 value, i64 lo, i64 hi);
