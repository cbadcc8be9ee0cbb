// Presentation of each shown field: the count of shown fields, frame dumps,
// the field limit, the picture in the window and 60 Hz pacing.
#pragma once

#include "core/m68k.h"
#include "state/end_field.h"

extern u64 presented_fields;   // fields presented so far; the first is number 1
extern double next_field_time;  // seconds; -1 until the first paced field

// present_field, which the end of a field calls: state/end_field.h.
// Waits until the next field is due, 60 fields per second: sleeps until about
// 1 ms before, spins the rest; more than a quarter second behind, the
// schedule restarts from now instead of catching up.
void pace_field();
// The clock and the sleep the pacing uses (the platform's unless a test puts
// its own here).
extern double (*pace_clock)();
extern void (*pace_sleep_ms)(unsigned ms);

// Writes pixels as a top-down 32-bit bitmap; 0, or -1 when the file cannot
// be written.
int write_frame_bmp(const char* path, const u32* pixels, int width, int height);

// Where the GDI fallback draws the frame in a client area of width x height:
// the largest 4:3 rectangle that fits, centred.
struct letterbox_rect {
    int x, y, width, height;
};
letterbox_rect letterbox_4_3(int client_width, int client_height);
