// The bit buffer: appends with doubling growth, bit reads, code-tree walks
// and start-code searches over the held bytes.
#include "fmv/bitbuf.h"

#include <cstdlib>
#include <cstring>

#include "core/core.h"

namespace {

// The room kept in front of the held bytes: as much again as the capacity,
// at most 64 KiB. The held bytes move back to the block's start once the
// bytes dropped fill it, so the block's memory is reused in short turns
// and a move comes once for every 64 KiB read.
constexpr u64 FRONT_ROOM_MAX = u64{64} << 10;

u64 block_size_for(u64 capacity) { return capacity + (capacity < FRONT_ROOM_MAX ? capacity : FRONT_ROOM_MAX); }

// A search or test that ran out of data at the end mark tells the decoder
// that no more bytes will come.
void end_rule(bit_buffer* b) {
    if (b->end_length != 0 && b->length == b->end_length) b->ended = 1;
}

void align_to_byte(bit_buffer* b) { b->read_pos = (b->read_pos + 7) & ~u64{7}; }

// The held bytes back at the block's start.
void move_to_front(bit_buffer* b) {
    if (b->bytes != b->block && b->length) memmove(b->block, b->bytes, b->length);
    b->bytes = b->block;
}

}  // namespace

bit_buffer* bitbuf_create(u64 capacity) {
    auto* b = static_cast<bit_buffer*>(calloc(1, sizeof(bit_buffer)));
    const u64 size = block_size_for(capacity ? capacity : 1);
    u8* block = static_cast<u8*>(malloc(size));
    if (!b || !block) fatal_error("out of memory for an MPEG bit buffer of %llu bytes", (unsigned long long)capacity);
    b->capacity = capacity;
    b->bytes = b->block = block;
    b->block_size = size;
    b->discard_read = 1;
    b->mode = 2;
    b->generation = buffer_generation_next();
    b->lineage = buffer_generation_next();
    return b;
}

void bitbuf_destroy(bit_buffer* b) {
    if (!b) return;
    free(b->block);
    free(b);
}

int bitbuf_reserve(bit_buffer* b, u64 capacity) {

    if (capacity <= b->capacity) return 1;
    const u64 size = block_size_for(capacity);
    if (size < capacity) return 0;
    if (size > b->block_size) {
        // The held bytes go to the front first: realloc keeps the block's
        // first bytes.
        move_to_front(b);
        u8* grown = static_cast<u8*>(realloc(b->block, size));
        if (!grown) return 0;
        b->bytes = b->block = grown;
        b->block_size = size;
    }
    b->capacity = capacity;
    return 1;
}

// The end mark counts held bytes, so it moves down with the bytes dropped;
// otherwise a buffer that is discarded after its input ended could never
// reach its end again.
void bitbuf_discard_read_bytes(bit_buffer* b) {
    u64 done = b->read_pos / 8;
    if (done > b->length) done = b->length;
    if (done == 0) return;
    b->bytes += done;
    b->generation = buffer_generation_next();
    b->read_pos -= 8 * done;
    b->length -= done;
    b->origin += done;
    if (b->end_length != 0) b->end_length = b->end_length > done ? b->end_length - done : 0;
}

u64 bitbuf_write(bit_buffer* b, const void* data, u64 n) {
    if (b->mode == 1) return 0;
    if (b->discard_read) bitbuf_discard_read_bytes(b);
    if (b->mode == 2) b->end_length = 0;
    if (b->capacity - b->length < n) {
        u64 capacity = b->capacity ? b->capacity : 1;
        while (capacity - b->length < n) capacity *= 2;
        if (!bitbuf_reserve(b, capacity))
            fatal_error("out of memory for an MPEG bit buffer of %llu bytes", (unsigned long long)capacity);
    }
    const u64 front = (u64)(b->bytes - b->block);
    if (front >= FRONT_ROOM_MAX || front + b->length + n > b->block_size) move_to_front(b);
    if (n) memcpy(b->bytes + b->length, data, n);
    if (n) b->generation = buffer_generation_next();
    b->length += n;
    b->ended = 0;
    return n;
}

int bitbuf_has(bit_buffer* b, u64 count) {
    if (8 * b->length - b->read_pos >= count) return 1;
    end_rule(b);
    return 0;
}

u32 bitbuf_read(bit_buffer* b, u32 count) {
    if (!bitbuf_has(b, count)) return 0;
    u32 value = 0;
    while (count > 0) {
        u32 offset = b->read_pos & 7;
        u32 take = 8 - offset < count ? 8 - offset : count;
        u32 byte = b->bytes[b->read_pos >> 3];
        u32 bits = (byte >> (8 - offset - take)) & ((1u << take) - 1);
        // A 32-bit read shifts in pieces of at most 8 bits, so the shift never
        // reaches the width of the value.
        value = (value << take) | bits;
        b->read_pos += take;
        count -= take;
    }
    return value;
}

i32 bitbuf_read_vlc(bit_buffer* b, const u32* table) {
    i32 index = 0;
    u32 entry;
    do {
        u32 bit = bitbuf_read(b, 1);
        entry = table[index + bit];
        index = static_cast<i16>(entry & 0xFFFF);
    } while (index > 0);
    return static_cast<i16>(entry >> 16);
}

u32 bitbuf_skip_bytes(bit_buffer* b, u8 value) {
    align_to_byte(b);
    u32 count = 0;
    while (8 * b->length - b->read_pos >= 8) {
        if (b->bytes[b->read_pos >> 3] != value) return count;
        b->read_pos += 8;
        count++;
    }
    end_rule(b);
    return count;
}

int bitbuf_next_start_code(bit_buffer* b) {
    align_to_byte(b);
    if (b->read_pos > 8 * b->length) b->read_pos = 8 * b->length;
    u64 pos = b->read_pos >> 3;
    const u8* p = b->bytes;
    // Five bytes must be held: the code, its value byte and one after them.
    while (b->length - pos >= 5) {
        if (p[pos] == 0 && p[pos + 1] == 0 && p[pos + 2] == 1) {
            b->read_pos = 8 * pos + 32;
            return p[pos + 3];
        }
        pos++;
    }
    b->read_pos = 8 * pos;
    end_rule(b);
    return -1;
}

int bitbuf_find_start_code(bit_buffer* b, int code) {
    for (;;) {
        int found = bitbuf_next_start_code(b);
        if (found == code || found < 0) return found;
    }
}
