// One 60 Hz field: the pointer, full-motion video, both field control
// tables, then 240 lines of line instructions, plane decoding and
// composition, the line signal, the field count and the cursor.
#include <cstring>

#include "base/fnv1a.h"
#include "base/input.h"
#include "core/core.h"
#include "fmv/fmv.h"
#include "os9/os9.h"
#include "os9/os9_drivers.h"
#include "video/video.h"

namespace {

// Where a plane's line instructions stand during one field run.
struct lct_cursor {
    // An id outside 1..LCT_SLOTS-1 or not in use makes run_lct_row do nothing, so the plane gets
    // no line instructions for the rest of the field.
    i32 id;   // 0, or an id that stops the plane's line instructions
    i32 row;
};

i32 clamp(i32 v, i32 lo, i32 hi) { return v < lo ? lo : v > hi ? hi : v; }

// The sums wrap in 32 bits before the clamp; a signal is queued only when one is set and the
// pointer moved or a button changed, and since the buttons are recorded every field a held button
// signals once.
void move_pointer() {
    const host_input_state& in = host_input;
    pointer_x = clamp((i32)((u32)pointer_x + (u32)in.dx), 0, POINTER_MAX_X);
    pointer_y = clamp((i32)((u32)pointer_y + (u32)in.dy), 0, POINTER_MAX_Y);
    if (pointer_signal != 0 && (in.dx != 0 || in.dy != 0 || in.button1 != pointer_last_button1 ||
                                in.button2 != pointer_last_button2))
        os9_queue_signal((u32)pointer_signal_pid, pointer_signal);
    pointer_last_button1 = in.button1;
    pointer_last_button2 = in.button2;
}

// reloaded is cleared first so that the field loop sees only a reload made by this field's FCT;
// with no valid FCT the plane's cursor stays at id 0.
void run_fct(i32 plane, lct_cursor* at) {
    video_chip.plane[plane].reloaded = 0;
    const i32 id = exec_fct[plane];
    if (id < 1 || id >= FCT_SLOTS || !fct_table[id].in_use) return;
    const fct_entry& f = fct_table[id];
    for (i32 i = 0; i < f.length; i++) dc_execute_instruction(plane, f.instr[i]);
    at->id = f.lct;
    at->row = f.line;
}

// One row of the plane's current LCT; links set where the plane goes next.
void run_lct_row(i32 plane, lct_cursor* at) {
    // The cursor advances one row by default; a link word anywhere in the row replaces the next id
    // and row, and a later link in the same row wins. A row outside the table runs nothing but
    // still advances.
    if (at->id < 1 || at->id >= LCT_SLOTS || !lct_table[at->id].in_use) return;
    const lct_entry& l = lct_table[at->id];
    lct_cursor next = {at->id, at->row + 1};
    if (at->row >= 0 && at->row < l.lines) {
        const u32* words = l.instr + (size_t)at->row * LCT_COLUMNS;
        for (i32 k = 0; k < LCT_COLUMNS; k++) {
            const u32 w = words[k];
            if ((w >> 28) == 2) {
                next.id = (i32)((w >> 12) & 0xFFF);
                next.row = (i32)(w & 0xFFF);
            } else {
                dc_execute_instruction(plane, w);
            }
        }
    }
    *at = next;
}

// Each line-signal instruction of the field counts the armed countdown down once; with countdown 2
// and five instructions it goes 2, 1, 0, then the signal is queued and disarmed, and the rest are
// dropped.
void send_line_signals() {
    for (u32 n = video_chip.line_signals; n > 0; n--) {
        if (line_signal_countdown < 0) return;
        if (line_signal_countdown == 0) {
            line_signal_countdown = -1;
            os9_queue_signal((u32)line_signal_pid, line_signal_number);
        } else {
            line_signal_countdown--;
        }
    }
}

// FNV-1a over every 7th whole pixel of the frame.
u32 frame_check_value() {
    u32 h = FNV1A_START;
    for (i32 i = 0; i < VIDEO_PIXELS; i += 7) h = fnv1a_step(h, frame_buffer[i]);
    return h;
}

}  // namespace

void video_field() {
    move_pointer();
    fmv_tick();
    if (log_level >= 2) log_msg(2, "-- field %u", field_counter);
    if (video_field_hook) video_field_hook();

    // Cleared before the FCTs run, since FCT words can count line signals too.
    video_chip.line_signals = 0;
    lct_cursor at[2] = {{0, 0}, {0, 0}};
    run_fct(0, &at[0]);
    run_fct(1, &at[1]);
    // Only the exec ids are tested here; when both are below 1 every line is blanked instead of
    // decoded.
    const bool displayed = exec_fct[0] >= 1 || exec_fct[1] >= 1;

    plane_state& b = video_chip.plane[1];
    for (i32 line = 0; line < VIDEO_HEIGHT; line++) {
        const u32 before = b.reloaded;
        b.reloaded = 0;
        run_lct_row(0, &at[0]);
        run_lct_row(1, &at[1]);
        if (b.reloaded || (line == 0 && before)) {
            if (video_line_hook) b.address += (u32)video_line_hook(line, b.address);
            b.reloaded = 1;
        } else {
            b.reloaded = before;
        }
        if (displayed) {
            video_decode_plane_line(0);
            video_decode_plane_line(1);
            video_compose_line(line);
        } else {
            memset(frame_buffer + (size_t)line * VIDEO_WIDTH, 0, VIDEO_WIDTH * sizeof(u32));
        }
    }

    send_line_signals();
    if (log_level >= 2) {
        const plane_state& a = video_chip.plane[0];
        log_msg(2, "-- fbhash %u %08x icm %06x tcr %06x por %06x ddrA %06x ddrB %06x tA %06x tB %06x",
                field_counter, frame_check_value(), video_chip.icm, video_chip.tcr, video_chip.por, a.ddr,
                b.ddr, a.key, b.key);
    }
    // The count rises before the cursor is drawn, so the cursor's blink phase uses the new field
    // number; frame_ready is set only after the cursor is in the frame.
    field_counter++;
    video_draw_cursor();
    frame_ready = 1;
}
