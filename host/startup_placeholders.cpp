// Start-up calls of subsystems that are not built yet: each does the least
// its caller needs, so the start-up keeps its order.
#include <cstdio>

#include "core/core.h"
#include "host/host.h"

i32 smooth_on = 1;
void smooth_set(int on) { smooth_on = on != 0; }

FILE* wav_file = nullptr;
void wav_open(const char* path) {
    FILE* f = fopen(path, "wb");
    if (!f) return;
    static const unsigned char header[44] = {};
    fwrite(header, 1, sizeof header, f);
    if (wav_file) fclose(wav_file);
    wav_file = f;
}
