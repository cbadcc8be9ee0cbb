// The 68000's memory for a test case.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/core.h"

// Allocates the memory on the first call, cleared by calloc, and clears it
// on later ones, for a case after another in the same process. Clearing
// fresh memory again would touch all of its 16 MiB, and under the
// sanitizers their shadow too, in every case that ctest runs alone.
inline void test_machine_memory() {
    if (m68k_memory) {
        memset(m68k_memory, 0, M68K_MEMORY_ALLOC);
        return;
    }
    m68k_memory = static_cast<u8*>(calloc(M68K_MEMORY_ALLOC, 1));
    if (!m68k_memory) {
        fprintf(stderr, "test machine: no memory for the 68000\n");
        abort();
    }
}
