// The process's peak resident memory for the benches' last line.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Peak resident set size in KiB, from /proc/self/status; -1 if unknown.
inline long peak_resident_kib() {
    FILE* f = fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    long kib = -1;
    while (fgets(line, sizeof line, f))
        if (!strncmp(line, "VmHWM:", 6)) kib = strtol(line + 6, nullptr, 10);
    fclose(f);
    return kib;
}
