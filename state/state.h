// The save-state byte stream through which every subsystem writes and reads
// its own chunk with one routine for both directions.
#pragma once

#include "core/m68k.h"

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
