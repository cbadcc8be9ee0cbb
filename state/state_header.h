// The layout of a save state's header, which the container writes and reads
// and the quick saves look into before a load: "GRHT", the version and the
// full flag, four bytes each, the numbers little-endian. The chunks follow
// it (state/state_container.cpp).
#pragma once

#include "core/m68k.h"

// The version of the layout; a state of another version is not loaded.
constexpr u32 STATE_VERSION = 1;
constexpr u64 STATE_HEADER_SIZE = 12;

// The little-endian 32-bit number at p: the header's fields and a chunk's
// length.
inline u32 state_get32(const u8* p) { return (u32)p[0] | (u32)p[1] << 8 | (u32)p[2] << 16 | (u32)p[3] << 24; }
