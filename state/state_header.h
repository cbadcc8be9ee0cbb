// The layout of a save state's header, which the container writes and reads
// and the quick saves look into before a load: "GRHT", the version and the
// full flag, four bytes each, the numbers little-endian. The chunks follow
// it (state/state_container.cpp).
#pragma once

#include "core/m68k.h"

// The version of the layout; a state of another version is not loaded.
constexpr u32 STATE_VERSION = 1;
constexpr u64 STATE_HEADER_SIZE = 12;
constexpr char STATE_MAGIC[5] = "GRHT";
// Each chunk: its four-character tag, its payload's length (LE32), the
// payload. The last chunk of a state is the memory's.
constexpr u64 STATE_CHUNK_HEADER_SIZE = 8;
constexpr char STATE_MEMORY_TAG[5] = "RAM ";
