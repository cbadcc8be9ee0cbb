// The delivered translation: no translated game code yet, so the window is
// empty and the interpreter runs every 68000 address.
#include "core/m68k.h"

const dispatch_pair dispatch_pairs[1] = {};
const u32 dispatch_pair_count = 0;
const routine_name routine_names[1] = {};
const u32 routine_name_count = 0;
const u32 translated_start = 0;
const u32 translated_end = 0;
