// 32-bit FNV-1a: the state hash of each chunk, and the frame check of the
// video field over whole pixels.
#pragma once

#include "base/types.h"

constexpr u32 FNV1A_START = 0x811C9DC5u;
constexpr u32 FNV1A_PRIME = 16777619u;

// One step: the value mixed into the hash.
constexpr u32 fnv1a_step(u32 hash, u32 value) { return (hash ^ value) * FNV1A_PRIME; }

// The hash of count bytes, a byte a step.
inline u32 fnv1a(const u8* bytes, u64 count) {
    u32 hash = FNV1A_START;
    for (u64 i = 0; i < count; i++) hash = fnv1a_step(hash, bytes[i]);
    return hash;
}
