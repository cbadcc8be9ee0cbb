// The 68000 heap: one free list of blocks in 16-byte granules, first fit,
// merged on return, with the high-water mark that bounds a save state's
// memory part.
#include <cstdlib>
#include <cstring>

#include "core/core.h"
#include "os9/os9.h"

os9_free_block* os9_free_list = nullptr;
u32 ram_high_water = OS9_HEAP_START;

namespace {

// Sizes within 15 of 2^32 wrap to 0 here, as the granule rule computes in
// 32 bits; callers refuse them before.
u32 round16(u32 x) { return (x + 15) & ~15u; }

constexpr u32 LARGEST_REQUEST = 0xFFFFFFF0;

os9_free_block* new_node(u32 start, u32 size, os9_free_block* next) {
    auto* node = static_cast<os9_free_block*>(malloc(sizeof(os9_free_block)));
    if (!node) fatal_error("out of host memory for the heap's free list");
    node->start = start;
    node->size = size;
    node->next = next;
    return node;
}

}  // namespace

void os9_heap_clear() {
    while (os9_free_list) {
        os9_free_block* next = os9_free_list->next;
        free(os9_free_list);
        os9_free_list = next;
    }
}

os9_free_block* os9_heap_node(u32 start, u32 size) { return new_node(start, size, nullptr); }

void os9_heap_reset() {
    os9_heap_clear();
    os9_free_list = new_node(OS9_HEAP_START, OS9_HEAP_SIZE, nullptr);
    ram_high_water = OS9_HEAP_START;
}

u32 os9_heap_take(u32 n) {
    for (os9_free_block **link = &os9_free_list, *b = *link; b; link = &b->next, b = *link) {
        if (b->size < n) continue;
        u32 start = b->start;
        b->start += n;
        b->size -= n;
        if (b->size == 0) {
            *link = b->next;
            free(b);
        }
        if (start + n > ram_high_water) ram_high_water = start + n;
        return start;
    }
    return 0;
}

u32 os9_mem_alloc(u32 size, u32* granted) {
    if (size > LARGEST_REQUEST) return 0;
    u32 n = round16(size);
    if (n == 0) n = 16;
    u32 start = os9_heap_take(n);
    if (!start) return 0;
    // Free blocks lie inside the heap, so the block is inside the memory.
    memset(m68k_memory + start, 0, n);
    if (granted) *granted = n;
    return start;
}

// The address is taken as given, on the 16-byte grid or not: a piece the
// game returns from inside a block starts where the game says, and first
// fit may hand it out again there.
void os9_mem_free(u32 address, u32 size) {
    u32 n = round16(size);
    if (address == 0 || n == 0) return;
    u64 end = (u64)address + n;
    if (address < OS9_HEAP_START || end > OS9_HEAP_END) {
        log_msg(1, "memory return %06x size %x lies outside the heap: ignored", address, n);
        return;
    }
    os9_free_block* before = nullptr;
    os9_free_block** link = &os9_free_list;
    while (*link && (*link)->start < address) {
        before = *link;
        link = &before->next;
    }
    if ((before && (u64)before->start + before->size > address) || (*link && (*link)->start < end)) {
        log_msg(1, "memory return %06x size %x overlaps free memory: ignored", address, n);
        return;
    }
    *link = new_node(address, n, *link);
    for (os9_free_block* b = os9_free_list; b && b->next;) {
        os9_free_block* next = b->next;
        if (b->start + b->size == next->start) {
            b->size += next->size;
            b->next = next->next;
            free(next);
        } else {
            b = next;
        }
    }
}

u32 os9_mem_high_water() { return ram_high_water; }
