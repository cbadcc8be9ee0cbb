// A buffer the wave-out device refuses to queue must count as free again:
// it never gets the done flag from the device, and the ring, which waits
// for that flag, would drop all the sound after it for the rest of the run.
// With no device open every call is refused (an invalid handle), so each
// buffer goes through prepare and write as audio_out_write does it and
// must come out done. Answers 0 when every buffer does.
#include <cstdio>

#include "cdaudio/sound_out.h"

int main() {
    static i16 blocks[WAVE_BUFFER_COUNT][WAVE_BUFFER_FRAMES * 2];
    const wave_out_device& d = wave_out_platform;
    int failures = 0;
    for (int round = 0; round < 2; round++) {
        for (int i = 0; i < WAVE_BUFFER_COUNT; i++) {
            if (round == 0) d.attach(i, blocks[i], WAVE_BUFFER_BYTES);
            if (!d.is_done(i)) {
                printf("round %d: buffer %d is not free before its write\n", round, i);
                failures++;
                continue;
            }
            if (d.is_prepared(i)) d.unprepare(i);
            d.prepare(i);
            if (d.write(i) != -1) {
                printf("round %d: buffer %d, refused by the device, is not answered as refused\n", round, i);
                failures++;
            }
            if (!d.is_done(i)) {
                printf("round %d: buffer %d, refused by the device, is held for good\n", round, i);
                failures++;
            }
        }
    }
    printf("%s\n", failures ? "FAILED" : "every refused buffer is free again");
    return failures ? 1 : 0;
}
