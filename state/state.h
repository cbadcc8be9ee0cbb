// The save-state container: the table of chunks, the capture and restore of
// the whole machine, and the state hash. The byte stream each chunk is
// written through is base/state_stream.h.
#pragma once

#include <cstddef>

#include "base/state_stream.h"
#include "core/m68k.h"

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
// Makes count bytes of the 68000 memory from offset at (a multiple of
// M68K_BLOCK_SIZE) equal to those at from, writing only the blocks that
// differ and marking those for the run-ahead snapshot.
void state_copy_changed_memory(u64 at, const u8* from, u64 count);

// ---- the run-ahead snapshot ----
// A not-full state that costs only what changed since the last one: the
// stream holds the header and the chunks without the large buffers (they
// lie in held), and the "RAM " chunk only the count n; the memory lies in
// an image of its own, the whole 68000 memory with its spare bytes, that
// equals 68000 memory in every block without a written mark
// (m68k_written_blocks). Unlike a state, the snapshot covers the memory
// above the heap's high-water mark too: the fields run ahead must leave no
// trace anywhere a game may write.
struct state_snapshot {
    state_stream stream;
    state_held_block held[STATE_HELD_SLOTS];
    u8* memory;         // M68K_MEMORY_ALLOC bytes once the first capture ran
    u32 high_water;     // n of the last capture
    i32 taken;          // a capture has been made
};
// Captures the machine: the chunks, the large buffers whose generation
// changed, and the written blocks of memory, whose marks it clears (the
// first capture copies the whole memory). Always 0.
int state_snapshot_capture(state_snapshot* snapshot);
// Loads the last capture back, copying only the large buffers and the
// memory blocks written since, wherever they lie, and clears the marks;
// answers as state_restore (-1 without a capture, -2 when the loaded n is
// not that of the capture).
int state_snapshot_restore(state_snapshot* snapshot);
// When set, every snapshot restore compares the whole image with the whole
// memory afterwards and ends the program on a difference: a write that did
// not mark its block.
extern i32 state_snapshot_check;

// The state hash line of a captured state: "statehash <field>:" and
// " <tag>=<FNV-1a of the payload>" per chunk, while the line is below 480
// characters; at most size - 1 characters.
void state_hash_line(const state_stream* stream, u32 field, char* out, size_t size);
