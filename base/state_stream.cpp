// The save-state byte stream and the checks of a load.
#include "base/state_stream.h"

#include <cstdlib>
#include <cstring>

#include "base/log.h"

// Resetting for a load keeps size and data, so the bytes just written can be read back; a write
// starts empty but keeps the allocation.
void state_stream_reset(state_stream* stream, int loading, int full) {
    stream->loading = loading;
    stream->pos = 0;
    stream->error = 0;
    if (!loading) {
        stream->size = 0;
        stream->full = full;
    }
}

void state_stream_bytes(state_stream* stream, void* field, u64 count) {
    if (count == 0) return;
    if (stream->loading) {
        // Testing count > size before pos > size - count keeps the subtraction from wrapping, so
        // pos + count never overflows; once error is set, every later read zero-fills too.
        if (stream->error || count > stream->size || stream->pos > stream->size - count) {
            stream->error = 1;
            memset(field, 0, count);
            return;
        }
        memcpy(field, stream->data + stream->pos, count);
        stream->pos += count;
        return;
    }
    if (stream->size + count > stream->capacity) {
        // Capacity starts at 1 MiB and doubles: writing 3 MiB into an empty stream allocates 4
        // MiB.
        u64 capacity = stream->capacity ? stream->capacity : 0x100000;
        while (capacity < stream->size + count) capacity *= 2;
        u8* data = static_cast<u8*>(realloc(stream->data, capacity));
        if (!data) fatal_error("out of memory for a save state of %llu bytes", (unsigned long long)capacity);
        stream->data = data;
        stream->capacity = capacity;
    }
    memcpy(stream->data + stream->size, field, count);
    stream->size += count;
}

void state_stream_blob(state_stream* stream, u8** block, u32* length) {
    // A null block writes length 0 whatever *length says.
    u32 n = *block ? *length : 0;
    state_stream_bytes(stream, &n, sizeof n);
    if (!stream->loading) {
        state_stream_bytes(stream, *block, n);
        return;
    }
    // The old block is freed first, so on any error the caller is left with null and length 0.
    free(*block);
    *block = nullptr;
    *length = 0;
    // A length the stream cannot hold is a damaged state: nothing is
    // allocated for it.
    if (n == 0 || stream->error) return;
    if (n > stream->size - stream->pos) {
        stream->error = 1;
        return;
    }
    *block = static_cast<u8*>(malloc(n));
    if (!*block) fatal_error("out of memory for a save-state block of %u bytes", (unsigned)n);
    *length = n;
    state_stream_bytes(stream, *block, n);
}

void state_stream_large(state_stream* stream, int slot, void* field, u64 count, u64* generation) {
    if (!stream->held) {
        state_stream_bytes(stream, field, count);
        // Without held copies a read gives fresh contents, so the buffer takes a new generation;
        // after an error it takes 0, which the next snapshot always copies.
        if (stream->loading) *generation = stream->error ? 0 : buffer_generation_next();
        return;
    }
    state_held_block& copy = stream->held[slot];
    if (!stream->loading) {
        // Skipping the copy when generation and count match keeps the previous capture's bytes,
        // which equal the buffer's because its generation has not changed since.
        if (*generation != 0 && copy.generation == *generation && copy.count == count) return;
        // The copy only grows, never shrinks, so later captures of smaller buffers reuse it.
        if (count > copy.capacity) {
            u8* bytes = static_cast<u8*>(realloc(copy.bytes, count));
            if (!bytes) fatal_error("out of memory for a run-ahead copy of %llu bytes", (unsigned long long)count);
            copy.bytes = bytes;
            copy.capacity = count;
        }
        if (count) memcpy(copy.bytes, field, count);
        copy.count = count;
        copy.generation = *generation;
        return;
    }
    if (stream->error || count > copy.count) {
        stream->error = 1;
        if (count) memset(field, 0, count);
        *generation = 0;
        return;
    }
    if (count) memcpy(field, copy.bytes, count);
    *generation = copy.generation;
}

u64 state_stream_large_left(const state_stream* stream, int slot) {
    if (stream->error) return 0;
    if (stream->held) return stream->held[slot].count;
    return stream->pos < stream->size ? stream->size - stream->pos : 0;
}

int state_stream_large_kept(const state_stream* stream, int slot, u64 generation, u64 count) {
    if (!stream->held || !stream->loading || stream->error || generation == 0) return 0;
    const state_held_block& copy = stream->held[slot];
    return copy.generation == generation && copy.count == count;
}

u64 state_stream_left(const state_stream* stream) {
    return stream->error || stream->pos >= stream->size ? 0 : stream->size - stream->pos;
}

bool state_stream_in_range(state_stream* stream, const char* part, const char* what, i64 value, i64 lo, i64 hi) {
    if (value >= lo && value <= hi) return true;
    // Only the first refusal logs, since later checks of the same load find error already set.
    if (!stream->error)
        log_msg(1, "save state: %s %s is %lld, outside %lld..%lld", part, what, (long long)value, (long long)lo,
                (long long)hi);
    stream->error = 1;
    return false;
}
