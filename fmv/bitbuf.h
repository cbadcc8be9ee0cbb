// The bit buffer between the program-stream demultiplexer and an MPEG
// channel's decoder: bytes are appended at the end and read bit by bit,
// most significant bit first. A read or search that finds too few bytes
// consumes nothing of what it could not finish; the decoder tries again
// after more bytes have been appended.
#pragma once

#include "core/m68k.h"

struct bit_buffer {
    u64 read_pos;     // next bit to read, in bits from the first held byte
    u64 capacity;     // bytes held before the buffer grows (doubling)
    u64 length;       // bytes held
    u64 end_length;   // 0 while more input may come, else the complete length
    u32 discard_read; // 1: every write first drops the bytes read completely
    u32 ended;        // a test or search ran out of data at the end mark
    u32 mode;         // 2: an appending stream; 1: accepts no writes
    u8* bytes;        // the first held byte, inside block
    // The allocation: capacity bytes and room in front of them, so that
    // dropping read bytes moves `bytes` forward instead of the held bytes
    // back; they move to the block's start only when the room is used up.
    u8* block;        // owned
    u64 block_size;
    u64 generation;   // of the held bytes (buffer_generation_next): new on every change
    // The byte sequence this buffer holds a window of: lineage names it
    // (buffer_generation_next when the buffer is made), origin counts the
    // bytes dropped from its front so far. A byte at origin + i stays the
    // same for as long as the buffer holds it, so a copy made earlier
    // differs from the buffer only by the bytes dropped and appended since.
    u64 lineage;
    u64 origin;
};

// A new buffer of `capacity` bytes (contents undefined), discard_read 1,
// mode 2. A host without the memory is a fatal error.
bit_buffer* bitbuf_create(u64 capacity);
void bitbuf_destroy(bit_buffer* b);
// Makes the buffer hold at least `capacity` bytes before it grows; what it
// holds stays. Answers 0, the buffer unchanged, when the host has not the
// memory.
int bitbuf_reserve(bit_buffer* b, u64 capacity);
// Appends n bytes, growing the capacity by doubling; drops the read bytes first
// when discard_read is set and clears the end mark. Answers n, or 0 in mode 1.
u64 bitbuf_write(bit_buffer* b, const void* data, u64 n);
// Drops the bytes before read_pos / 8; a partly read byte stays.
void bitbuf_discard_read_bytes(bit_buffer* b);
// 1 when at least `count` unread bits are held; else 0, setting `ended`
// when the end mark has been reached.
int bitbuf_has(bit_buffer* b, u64 count);
// `count` (0..32) bits as an unsigned number, first bit most significant;
// 0 and nothing consumed when fewer are held.
u32 bitbuf_read(bit_buffer* b, u32 count);
// Walks a code tree of 32-bit entries (low 16 bits signed: next node index,
// > 0 to go on; high 16 bits: the value) one bit at a time; a bit that is
// not held reads as 0. Answers the leaf's value as a signed 16-bit number.
i32 bitbuf_read_vlc(bit_buffer* b, const u32* table);
// Aligns to a byte and passes over bytes equal to `value`; answers how many.
u32 bitbuf_skip_bytes(bit_buffer* b, u8 value);
// Aligns to a byte and finds the next 00 00 01 xx with at least one byte
// after it: answers xx with read_pos after it, or -1 with read_pos at the
// byte where the search stopped.
int bitbuf_next_start_code(bit_buffer* b);
// Repeats bitbuf_next_start_code until it answers `code` or -1.
int bitbuf_find_start_code(bit_buffer* b, int code);
// Consumed as the channel pumps test it: ended, or every whole byte read.
inline bool bitbuf_consumed(const bit_buffer* b) { return b->ended || b->read_pos / 8 == b->length; }
