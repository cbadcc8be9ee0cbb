// The save-state byte stream through which every subsystem writes and reads
// its own chunk with one routine for both directions.
#pragma once

#include <cstddef>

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

// ---- the container ----
// A chunk's handler: one routine for both directions, transferring its
// fields in a fixed order; loading tests stream->loading where it must
// allocate or rebuild.
using state_chunk_fn = void (*)(state_stream* stream);
struct state_chunk {
    char tag[5];  // four ASCII characters
    state_chunk_fn handler;
    i32 optional;  // a state may lack the chunk
};
constexpr int STATE_CHUNK_COUNT = 7;
// "CPU ", "OS9 ", "CDFM", "AUD ", "VID ", "FMV ", "MOTN": the order chunks
// are written in and their handlers run in on load.
extern const state_chunk state_chunk_table[STATE_CHUNK_COUNT];

// Writes a whole state of the machine into the stream (its buffer reused):
// the header, every chunk of the table, then "RAM " with the 68000 memory
// below the heap's high-water mark. Always 0.
int state_capture(state_stream* stream, int full);
// Loads the state held in the stream into the machine. 0 loaded; -1 not a
// state of this program, nothing changed; -2 failed part way, the machine
// partly replaced. Each handler reads only inside its own chunk. After a
// full load (not while running ahead) the NVR host files follow the state.
int state_restore(state_stream* stream);

// 32-bit FNV-1a of the bytes.
u32 state_fnv1a(const u8* bytes, u64 count);
// The state hash line of a captured state: "statehash <field>:" and
// " <tag>=<hash of the payload>" per chunk, while the line is below 480
// characters; at most size - 1 characters.
void state_hash_line(const state_stream* stream, u32 field, char* out, size_t size);
