// The save-state container: a 12-byte header ("GRHT", version 1, full), one
// chunk per subsystem in the order of state_chunk_table, then the 68000
// memory up to the heap's high-water mark as the "RAM " chunk; and the
// run-ahead snapshot, the same state with the whole memory (above the mark
// too) and the large buffers held beside the stream, so that a capture and a
// restore copy only what changed.
#include <bit>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/bytes.h"
#include "base/fnv1a.h"
#include "core/core.h"
#include "os9/os9.h"
#include "state/state.h"
#include "state/state_header.h"

namespace {

static_assert(std::endian::native == std::endian::little, "states hold little-endian images of the fields");

void put_u32(state_stream* s, u32 v) { state_stream_bytes(s, &v, sizeof v); }

// The payload of the first chunk with the tag, walking from the header; a
// chunk that runs past the end of the state ends the walk.
struct chunk_ref {
    u64 payload;
    u32 length;
};
bool find_chunk(const state_stream* s, const char* tag, chunk_ref* out) {
    u64 at = STATE_HEADER_SIZE;
    while (at + STATE_CHUNK_HEADER_SIZE <= s->size) {
        const u32 length = bytes_get_le32(s->data + at + 4);
        if (at + STATE_CHUNK_HEADER_SIZE + length > s->size) return false;
        if (memcmp(s->data + at, tag, 4) == 0) {
            *out = {at + STATE_CHUNK_HEADER_SIZE, length};
            return true;
        }
        at += STATE_CHUNK_HEADER_SIZE + length;
    }
    return false;
}

// Writes one chunk: its tag, its length filled in after the body.
template <typename Body>
void write_chunk(state_stream* s, const char* tag, Body body) {
    state_stream_bytes(s, const_cast<char*>(tag), 4);
    const u64 length_at = s->size;
    put_u32(s, 0);
    body();
    const u32 length = (u32)(s->size - length_at - 4);
    memcpy(s->data + length_at, &length, sizeof length);
}

// Runs a chunk's handler with the stream ending where the chunk ends, so a
// short chunk fails the load instead of reading on into the next one.
void load_chunk(state_stream* s, const chunk_ref& chunk, state_chunk_fn handler) {
    const u64 size = s->size;
    s->size = chunk.payload + chunk.length;
    s->pos = chunk.payload;
    s->error = 0;
    handler(s);
    s->size = size;
}

// Memory is compared and copied in blocks of this size: a block that already
// holds the bytes is left as it lies, so the run-ahead's capture and restore,
// which find most of the memory unchanged since the last state, mostly read
// instead of writing.
constexpr u64 MEMORY_BLOCK = 4096;

static_assert(MEMORY_BLOCK == M68K_BLOCK_SIZE, "the compared blocks are the written-block marks' blocks");

// Makes count bytes at to equal those at from, writing only the blocks that
// differ; with marks (the written-block marks of the block at to) each
// block written is marked.
void copy_changed_blocks(u8* to, const u8* from, u64 count, u8* marks = nullptr) {
    for (u64 at = 0; at < count; at += MEMORY_BLOCK) {
        const u64 n = count - at < MEMORY_BLOCK ? count - at : MEMORY_BLOCK;
        if (memcmp(to + at, from + at, n) == 0) continue;
        memcpy(to + at, from + at, n);
        if (marks) marks[at / MEMORY_BLOCK] = 1;
    }
}

// Appends the 68000 memory below n. The bytes the buffer held from its last
// use (previous_size) where the memory now goes are compared with the memory
// rather than written again; the rest is appended.
void write_memory(state_stream* s, u32 n, u64 previous_size) {
    const u64 held = previous_size > s->size ? previous_size - s->size : 0;
    const u64 kept = held < n ? held : n;
    copy_changed_blocks(s->data + s->size, m68k_memory, kept);
    s->size += kept;
    state_stream_bytes(s, m68k_memory + kept, n - kept);
}

}  // namespace

int state_capture(state_stream* s, int full) {
    const u64 previous_size = s->data ? (s->size < s->capacity ? s->size : s->capacity) : 0;
    state_stream_reset(s, 0, full);
    state_stream_bytes(s, const_cast<char*>(STATE_MAGIC), 4);
    put_u32(s, STATE_VERSION);
    put_u32(s, full ? 1 : 0);
    for (const state_chunk& row : state_chunk_table) write_chunk(s, row.tag, [&] { row.handler(s); });
    write_chunk(s, STATE_MEMORY_TAG, [&] {
        const u32 n = os9_mem_high_water();
        put_u32(s, n);
        write_memory(s, n, previous_size);
    });
    return 0;
}

namespace {

// The header check and every chunk's handler of state_restore; answers 0,
// -1 or -2 as it does, and at 0 the "RAM " chunk and its n (at most 16 MiB,
// its payload at least 4 bytes).
int load_chunks(state_stream* s, chunk_ref* ram, u32* n) {
    state_stream_reset(s, 1, s->full);
    if (!s->data || s->size < STATE_HEADER_SIZE) return -1;
    if (memcmp(s->data, STATE_MAGIC, 4) != 0 || bytes_get_le32(s->data + 4) != STATE_VERSION) return -1;
    s->full = (i32)bytes_get_le32(s->data + 8);

    // Everything required must be there before anything of the machine changes.
    chunk_ref chunk;
    for (const state_chunk& row : state_chunk_table)
        if (!row.optional && !find_chunk(s, row.tag, &chunk)) return -1;
    if (!find_chunk(s, STATE_MEMORY_TAG, &chunk)) return -1;

    for (const state_chunk& row : state_chunk_table) {
        if (!find_chunk(s, row.tag, &chunk)) continue;  // an optional chunk: the subsystem keeps its state
        load_chunk(s, chunk, row.handler);
        if (s->error) return -2;
    }

    find_chunk(s, STATE_MEMORY_TAG, ram);
    if (ram->length < 4) return -2;
    *n = bytes_get_le32(s->data + ram->payload);
    if (*n > M68K_MEMORY_SIZE) return -2;
    return 0;
}

}  // namespace

void state_copy_changed_memory(u64 at, const u8* from, u64 count) {
    copy_changed_blocks(m68k_memory + at, from, count, m68k_written_blocks + at / MEMORY_BLOCK);
}

i32 state_snapshot_check = 0;

int state_restore(state_stream* s) {
    chunk_ref chunk;
    u32 n = 0;
    if (const int loaded = load_chunks(s, &chunk, &n)) return loaded;
    // The bytes must lie inside the chunk itself.
    if (n > chunk.length - 4) {
        memset(m68k_memory, 0, n);
        m68k_mark_written(0, n);
        return -2;
    }
    // A capture writes the memory up to the high-water mark that the "OS9 "
    // chunk has just loaded. Fewer bytes would leave the memory above them
    // as the running game holds it, under a kernel and registers that do
    // not belong to it: such a state was never written by the machine.
    if (n < os9_mem_high_water()) return -2;
    state_copy_changed_memory(0, s->data + chunk.payload + 4, n);
    s->pos = chunk.payload + 4 + n;

    // Host files follow the loaded machine only once all of it has loaded.
    if (s->full && !running_ahead) os9_nvr_replace_host_files();
    return 0;
}

namespace {

constexpr size_t MARK_WORD = sizeof(u64);

// Calls f(block) for every block below `blocks` whose written mark is set,
// passing over eight clear marks at a time.
template <typename F>
void for_each_written_block(size_t blocks, F f) {
    for (size_t b = 0; b < blocks;) {
        if (b % MARK_WORD == 0 && b + MARK_WORD <= blocks) {
            u64 word;
            memcpy(&word, m68k_written_blocks + b, sizeof word);
            if (word == 0) {
                b += MARK_WORD;
                continue;
            }
        }
        if (m68k_written_blocks[b]) f(b);
        b++;
    }
}

// Copies block b of the 68000 memory's layout from one image to the other;
// the last block holds only the spare bytes.
void copy_block(u8* to, const u8* from, size_t b) {
    const size_t at = b * MEMORY_BLOCK;
    memcpy(to + at, from + at, at + MEMORY_BLOCK <= M68K_MEMORY_ALLOC ? MEMORY_BLOCK : M68K_MEMORY_ALLOC - at);
}

}  // namespace

int state_snapshot_capture(state_snapshot* snap) {
    state_stream* s = &snap->stream;
    state_stream_reset(s, 0, 0);
    s->held = snap->held;
    state_stream_bytes(s, const_cast<char*>(STATE_MAGIC), 4);
    put_u32(s, STATE_VERSION);
    put_u32(s, 0);
    for (const state_chunk& row : state_chunk_table) write_chunk(s, row.tag, [&] { row.handler(s); });
    const u32 n = os9_mem_high_water();
    write_chunk(s, STATE_MEMORY_TAG, [&] { put_u32(s, n); });

    // The image follows the whole of memory, the spare bytes included, in
    // every block without a written mark: the first capture copies it all,
    // every later one only the marked blocks. Every mark is then clear.
    // Blocks that hold only zeros (most of the heap) are left to the zeroed
    // allocation, so that the image occupies host memory only where the
    // machine does.
    if (!snap->memory) {
        snap->memory = static_cast<u8*>(calloc(M68K_MEMORY_ALLOC, 1));
        if (!snap->memory) fatal_error("out of memory for the run-ahead image of the 68000 memory");
        static const u8 zero_block[MEMORY_BLOCK] = {};
        for (size_t b = 0; b < M68K_BLOCK_COUNT; b++) {
            const size_t at = b * MEMORY_BLOCK;
            const size_t count = at + MEMORY_BLOCK <= M68K_MEMORY_ALLOC ? MEMORY_BLOCK : M68K_MEMORY_ALLOC - at;
            if (memcmp(m68k_memory + at, zero_block, count) != 0) copy_block(snap->memory, m68k_memory, b);
        }
    } else {
        for_each_written_block(M68K_BLOCK_COUNT, [&](size_t b) { copy_block(snap->memory, m68k_memory, b); });
    }
    memset(m68k_written_blocks, 0, sizeof m68k_written_blocks);
    snap->high_water = n;
    snap->taken = 1;
    return 0;
}

int state_snapshot_restore(state_snapshot* snap) {
    if (!snap->taken) return -1;
    state_stream* s = &snap->stream;
    s->held = snap->held;
    chunk_ref chunk;
    u32 n = 0;
    if (const int loaded = load_chunks(s, &chunk, &n)) return loaded;
    if (n != snap->high_water) return -2;

    // Only the blocks written since the capture differ from the image. They
    // are put back wherever they lie, above n too: the fields run ahead
    // must leave no trace, and a game may keep records in memory that it
    // never requested from the heap.
    for_each_written_block(M68K_BLOCK_COUNT, [&](size_t b) { copy_block(m68k_memory, snap->memory, b); });
    memset(m68k_written_blocks, 0, sizeof m68k_written_blocks);
    if (state_snapshot_check && memcmp(m68k_memory, snap->memory, M68K_MEMORY_ALLOC) != 0) {
        u64 at = 0;
        while (m68k_memory[at] == snap->memory[at]) at++;
        fatal_error("run-ahead: memory at %06llx was written without its block's mark", (unsigned long long)at);
    }
    return 0;
}

void state_hash_line(const state_stream* s, u32 field, char* out, size_t size) {
    int n = snprintf(out, size, "statehash %u:", field);
    u64 at = STATE_HEADER_SIZE;
    while (n >= 0 && (size_t)n < size && n < 480 && at + STATE_CHUNK_HEADER_SIZE <= s->size) {
        u64 length = bytes_get_le32(s->data + at + 4);
        if (length > s->size - at - STATE_CHUNK_HEADER_SIZE) length = s->size - at - STATE_CHUNK_HEADER_SIZE;
        const int added = snprintf(out + n, size - (size_t)n, " %.4s=%08x", (const char*)(s->data + at),
                                   fnv1a(s->data + at + STATE_CHUNK_HEADER_SIZE, length));
        if (added < 0) break;
        n += added;
        at += STATE_CHUNK_HEADER_SIZE + length;
    }
}
