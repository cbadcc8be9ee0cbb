// The save-state byte stream through which every subsystem writes and reads
// its own chunk with one routine for both directions.
#pragma once

#include <cstddef>

#include "core/m68k.h"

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

// ---- the run-ahead snapshot ----
// A not-full state that costs only what changed since the last one: the
// stream holds the header and the chunks without the large buffers (they
// lie in held), and the "RAM " chunk only the count n; the memory lies in
// an image of its own that equals 68000 memory in every block without a
// written mark (m68k_written_blocks), below `mirrored`.
struct state_snapshot {
    state_stream stream;
    state_held_block held[STATE_HELD_SLOTS];
    u8* memory;         // M68K_MEMORY_SIZE bytes once the first capture ran
    u64 mirrored;       // bytes of the image that follow memory, whole blocks
    u32 high_water;     // n of the last capture
    i32 taken;          // a capture has been made
};
// Captures the machine: the chunks, the large buffers whose generation
// changed, and the written blocks of memory, whose marks it clears.
// Always 0.
int state_snapshot_capture(state_snapshot* snapshot);
// Loads the last capture back, copying only the large buffers and the
// memory blocks changed since; answers as state_restore (-1 without a
// capture). The memory from n on stays as it is, as a load leaves it.
int state_snapshot_restore(state_snapshot* snapshot);
// When set, every snapshot restore compares the whole image with memory
// below n afterwards and ends the program on a difference: a write that
// did not mark its block.
extern i32 state_snapshot_check;

// 32-bit FNV-1a of the bytes.
u32 state_fnv1a(const u8* bytes, u64 count);
// The state hash line of a captured state: "statehash <field>:" and
// " <tag>=<hash of the payload>" per chunk, while the line is below 480
// characters; at most size - 1 characters.
void state_hash_line(const state_stream* stream, u32 field, char* out, size_t size);
