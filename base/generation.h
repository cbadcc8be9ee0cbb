// Generations of large host buffers: a new value on every call, never 0.
// A large buffer outside 68000 memory takes one whenever its bytes change,
// so that the run-ahead snapshot tells an unchanged buffer from a changed
// one without reading it; 0 stands for contents of no known generation,
// which the snapshot always copies. Inline, so that the rooms that own such
// buffers need no library for it.
#pragma once

#include "base/types.h"

inline u64 buffer_generation_last = 0;
inline u64 buffer_generation_next() { return ++buffer_generation_last; }
