// The "VID " save-state chunk: both control tables with their instruction
// words, the executing FCT ids, the line signal, the register block, the
// cursor, the field counter and the pointer, and in a full state the frame.
// One routine writes and reads them in the same order.
//
// A loaded state is outside input: every value is checked against what the
// display driver and the field run can make of it before anything uses it.
// A value outside its range sets the stream's error (the load then fails and
// every later read of the stream gives zeros), and a table whose header is
// refused, or whose words the stream does not hold, is left not in use, so
// that no slot ever owns an array of another size than its header says.
#include <cstdlib>
#include <cstring>

#include "core/core.h"
#include "state/state.h"
#include "video/video.h"

u32 video_state_reserved;

namespace {

constexpr i64 I16_MIN = -32768, I16_MAX = 32767;
constexpr i64 U16_MAX = 0xFFFF;
constexpr i64 U24_MAX = 0xFFFFFF;  // an instruction word's operand
constexpr i64 U32_MAX = 0xFFFFFFFF;
// Line-signal instructions one field can run: both planes' FCTs at their
// longest, then eight words per plane on every line.
constexpr i64 MAX_LINE_SIGNALS = 2 * (i64)FCT_MAX_LENGTH + 2 * (i64)VIDEO_HEIGHT * LCT_COLUMNS;

// True when a loaded value lies in lo..hi. Otherwise the state is damaged:
// error is set, with one level-1 line for the first refusal of a load
// (slot -1: a value of no table).
bool loaded_in_range(state_stream* s, const char* what, i32 slot, i64 value, i64 lo, i64 hi) {
    if (value >= lo && value <= hi) return true;
    if (!s->error) {
        if (slot >= 0)
            log_msg(1, "save state: video %s of slot %d is %lld, outside %lld..%lld", what, (int)slot,
                    (long long)value, (long long)lo, (long long)hi);
        else
            log_msg(1, "save state: video %s is %lld, outside %lld..%lld", what, (long long)value, (long long)lo,
                    (long long)hi);
    }
    s->error = 1;
    return false;
}

// Zero-filled words for a loaded table; at least one, as the create calls
// give, so that a table in use always owns an array.
u32* loaded_words(size_t count) {
    auto* words = static_cast<u32*>(calloc(count ? count : 1, sizeof(u32)));
    if (!words) fatal_error("out of memory for a loaded control table of %zu words", count);
    return words;
}

// True when the stream still holds count more words (checked before the
// table's array is allocated, so a damaged count allocates nothing).
bool stream_holds_words(state_stream* s, const char* what, i32 slot, u64 count) {
    return loaded_in_range(s, what, slot, (i64)count, 0, (i64)((s->size - s->pos) / sizeof(u32)));
}

void sync_fct(state_stream* s, i32 id) {
    fct_entry& f = fct_table[id];
    if (s->loading) {
        free(f.instr);
        f = {};
    }
    state_stream_bytes(s, &f.in_use, sizeof f.in_use);
    if (!f.in_use) return;
    state_stream_bytes(s, &f.plane, sizeof f.plane);
    state_stream_bytes(s, &f.length, sizeof f.length);
    state_stream_bytes(s, &f.d5, sizeof f.d5);
    state_stream_bytes(s, &f.lct, sizeof f.lct);
    state_stream_bytes(s, &f.line, sizeof f.line);
    if (s->loading) {
        // Slot 0 is never in use; the line is the row the field run counts
        // up from, as DC_FLnk gives it.
        const i64 in_use = id == 0 ? 0 : 1;
        const bool ok = !s->error && loaded_in_range(s, "FCT in use", id, f.in_use, in_use, in_use) &&
                        loaded_in_range(s, "FCT plane", id, f.plane, 0, 1) &&
                        loaded_in_range(s, "FCT length", id, f.length, 0, FCT_MAX_LENGTH) &&
                        loaded_in_range(s, "FCT d5", id, f.d5, 0, 0xFF) &&
                        loaded_in_range(s, "FCT linked LCT", id, f.lct, 0, LCT_SLOTS - 1) &&
                        loaded_in_range(s, "FCT line", id, f.line, I16_MIN, I16_MAX) &&
                        stream_holds_words(s, "FCT words", id, (u64)f.length + 1);
        if (!ok) {
            f = {};
            return;
        }
        f.instr = loaded_words((size_t)f.length + 1);
    }
    state_stream_bytes(s, f.instr, ((u64)f.length + 1) * sizeof(u32));
}

void sync_lct(state_stream* s, i32 id) {
    lct_entry& l = lct_table[id];
    if (s->loading) {
        free(l.instr);
        l = {};
    }
    state_stream_bytes(s, &l.in_use, sizeof l.in_use);
    if (!l.in_use) return;
    state_stream_bytes(s, &l.plane, sizeof l.plane);
    state_stream_bytes(s, &l.lines, sizeof l.lines);
    state_stream_bytes(s, &l.line_mode, sizeof l.line_mode);
    const u64 words = (u64)l.lines * LCT_COLUMNS;
    if (s->loading) {
        const i64 in_use = id == 0 ? 0 : 1;
        const i64 max_lines = l.line_mode == 0 ? LCT_MAX_LINES_HALVED : LCT_MAX_LINES;
        const bool ok = !s->error && loaded_in_range(s, "LCT in use", id, l.in_use, in_use, in_use) &&
                        loaded_in_range(s, "LCT plane", id, l.plane, 0, 1) &&
                        loaded_in_range(s, "LCT line mode", id, l.line_mode, 0, 0xFF) &&
                        loaded_in_range(s, "LCT lines", id, l.lines, 0, max_lines) &&
                        stream_holds_words(s, "LCT words", id, words);
        if (!ok) {
            l = {};
            return;
        }
        l.instr = loaded_words((size_t)words);
    }
    state_stream_bytes(s, l.instr, words * sizeof(u32));
}

struct range_check {
    const char* what;
    i64 value;
    i64 lo, hi;
};

template <size_t N>
void check_loaded(state_stream* s, const range_check (&checks)[N]) {
    for (const range_check& c : checks) loaded_in_range(s, c.what, -1, c.value, c.lo, c.hi);
}

// The registers as the instruction words set them: operands of 24 bits,
// the fields that take a masked operand within their masks. The plane
// address is any 32-bit value (the decoder runs it on past 24 bits).
void check_registers(state_stream* s) {
    const video_chip_regs& v = video_chip;
    for (u32 c : v.clut) loaded_in_range(s, "CLUT entry", -1, c, 0, U24_MAX);
    for (u32 r : v.region) loaded_in_range(s, "region entry", -1, r, 0, U24_MAX);
    const range_check chip[] = {
        {"icm", v.icm, 0, U24_MAX},
        {"tcr", v.tcr, 0, U24_MAX},
        {"por", v.por, 0, U24_MAX},
        {"backdrop", v.backdrop, 0, 0xF},
        {"line-signal instructions of the field", v.line_signals, 0, MAX_LINE_SIGNALS},
    };
    check_loaded(s, chip);
    for (const plane_state& p : v.plane) {
        const range_check plane[] = {
            {"plane reload flag", p.reloaded, 0, 1},
            {"plane ddr", p.ddr, 0, U24_MAX},
            {"plane weight", p.icf, 0, 63},
            {"mosaic factor", p.mosaic_factor, 0, 0xFF},
            {"mosaic switch", p.mosaic_on, 0, 1},
            {"plane key", p.key, 0, U24_MAX},
            {"plane mask", p.mask, 0, U24_MAX},
            {"DYUV start", p.dyuv_start, 0, U24_MAX},
            {"CLUT bank", p.clut_bank, 0, 3},
        };
        check_loaded(s, plane);
    }
}

// The exec ids, the line signal, the cursor and the pointer as the driver
// functions store them: DC_Exec any signed 16-bit id, the arm call a
// 16-bit signal and a signed 16-bit count, the cursor functions words and
// at most 32 rows, the pointer position words until a field clamps them.
// The cursor's sums and the pointer's moves then stay far inside 32 bits.
// The pids are os9_current_pid's: 1 without a current process, else one
// the kernel handed out counting up from 2, one for each fork. The
// line-signal count only counts down from the arm call's value to -1, and
// the buttons a field copies are 0 or 1.
void check_scalars(state_stream* s) {
    const gc_cursor& c = cursor;
    const range_check checks[] = {
        {"exec id of plane A", exec_fct[0], I16_MIN, I16_MAX},
        {"exec id of plane B", exec_fct[1], I16_MIN, I16_MAX},
        {"line signal", line_signal_number, 0, U16_MAX},
        {"line-signal count", line_signal_countdown, I16_MIN, I16_MAX},
        {"line-signal pid", line_signal_pid, 1, U32_MAX >> 1},
        {"cursor shown", c.shown, 0, 1},
        {"cursor resolution", c.resolution, 0, U16_MAX},
        {"cursor x", c.x, I16_MIN, I16_MAX},
        {"cursor y", c.y, I16_MIN, I16_MAX},
        {"cursor hot spot x", c.hotspot_x, I16_MIN, I16_MAX},
        {"cursor hot spot y", c.hotspot_y, I16_MIN, I16_MAX},
        {"cursor width", c.width, I16_MIN, I16_MAX},
        {"cursor rows", c.rows, I16_MIN, CURSOR_MAX_ROWS},
        {"cursor origin x", c.origin_x, I16_MIN, I16_MAX},
        {"cursor origin y", c.origin_y, I16_MIN, I16_MAX},
        {"cursor blink", c.blink, 0, U16_MAX},
        {"pointer x", pointer_x, I16_MIN, I16_MAX},
        {"pointer y", pointer_y, I16_MIN, I16_MAX},
        {"pointer signal", pointer_signal, 0, U16_MAX},
        {"pointer-signal pid", pointer_signal_pid, 1, U32_MAX >> 1},
        {"last button 1", pointer_last_button1, 0, 1},
        {"last button 2", pointer_last_button2, 0, 1},
    };
    check_loaded(s, checks);
}

}  // namespace

void video_sync_state(state_stream* stream) {
    for (i32 id = 0; id < FCT_SLOTS; id++) sync_fct(stream, id);
    for (i32 id = 0; id < LCT_SLOTS; id++) sync_lct(stream, id);
    state_stream_bytes(stream, exec_fct, sizeof exec_fct);
    state_stream_bytes(stream, &line_signal_number, sizeof line_signal_number);
    state_stream_bytes(stream, &line_signal_countdown, sizeof line_signal_countdown);
    state_stream_bytes(stream, &line_signal_pid, sizeof line_signal_pid);
    state_stream_bytes(stream, &video_state_reserved, sizeof video_state_reserved);
    state_stream_bytes(stream, &video_chip, sizeof video_chip);
    state_stream_bytes(stream, &cursor, sizeof cursor);
    state_stream_bytes(stream, &field_counter, sizeof field_counter);
    state_stream_bytes(stream, &pointer_x, sizeof pointer_x);
    state_stream_bytes(stream, &pointer_y, sizeof pointer_y);
    state_stream_bytes(stream, &pointer_signal, sizeof pointer_signal);
    state_stream_bytes(stream, &pointer_signal_pid, sizeof pointer_signal_pid);
    state_stream_bytes(stream, &pointer_last_button1, sizeof pointer_last_button1);
    state_stream_bytes(stream, &pointer_last_button2, sizeof pointer_last_button2);
    if (stream->full) state_stream_bytes(stream, frame_buffer, (u64)VIDEO_PIXELS * sizeof(u32));
    if (!stream->loading) return;
    check_registers(stream);
    check_scalars(stream);
}
