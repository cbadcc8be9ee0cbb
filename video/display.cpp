// The display model: the frame, the register block, the control tables,
// pointer, cursor and hooks, their start values, and the instruction words
// that change the registers.
#include <cstdlib>
#include <cstring>

#include "core/core.h"
#include "video/video.h"

// Holds VIDEO_PIXELS pixels, allocated and zeroed once by video_init; video_reset blanks it again
// but keeps the same allocation.
u32* frame_buffer;
video_chip_regs video_chip;
fct_entry fct_table[FCT_SLOTS];
lct_entry lct_table[LCT_SLOTS];
i32 exec_fct[2];
u32 line_signal_number;
// A negative countdown means no line signal is armed; send_line_signals returns at once while it
// stays below 0.
i32 line_signal_countdown = -1;
i32 line_signal_pid = 1;
i32 pointer_x = 384, pointer_y = 240;
u32 pointer_signal;
i32 pointer_signal_pid = 1;
i32 pointer_last_button1, pointer_last_button2;
u32 field_counter;
gc_cursor cursor;
video_field_callback video_field_hook;
video_line_callback video_line_hook;
const u8* plane_window_data;
u32 plane_window_start, plane_window_end;
plane_line plane_lines[2];

namespace {

// Both planes' icf start at 63, the largest value the 0x3F mask of instructions 0xDB and 0xDC can
// store.
void clear_registers() {
    memset(&video_chip, 0, sizeof video_chip);
    video_chip.plane[0].icf = 63;
    video_chip.plane[1].icf = 63;
}

}  // namespace

// Allocates the frame only when none exists, so repeated calls keep one buffer; a failed
// allocation is fatal rather than leaving a null frame for the field run.
void video_init() {
    if (!frame_buffer) {
        frame_buffer = static_cast<u32*>(calloc(VIDEO_PIXELS, sizeof(u32)));
        if (!frame_buffer) fatal_error("out of memory for the frame buffer");
    }
    clear_registers();
}

// Every slot's instruction words are freed before the tables are zeroed, so no slot keeps a
// pointer to freed memory; unused slots hold null, which free accepts.
void video_reset() {
    for (auto& f : fct_table) free(f.instr);
    for (auto& l : lct_table) free(l.instr);
    memset(fct_table, 0, sizeof fct_table);
    memset(lct_table, 0, sizeof lct_table);
    exec_fct[0] = exec_fct[1] = 0;
    line_signal_number = 0;
    line_signal_countdown = -1;
    line_signal_pid = 1;
    pointer_x = 384;
    pointer_y = 240;
    pointer_signal = 0;
    pointer_signal_pid = 1;
    pointer_last_button1 = pointer_last_button2 = 0;
    field_counter = 0;
    video_state_reserved = 0;
    memset(&cursor, 0, sizeof cursor);
    video_field_hook = nullptr;
    video_line_hook = nullptr;
    plane_window_data = nullptr;
    plane_window_start = plane_window_end = 0;
    memset(plane_lines, 0, sizeof plane_lines);
    // Runs after the state is cleared; it keeps an existing frame and resets the registers, and
    // the memset then blanks the frame.
    video_init();
    memset(frame_buffer, 0, VIDEO_PIXELS * sizeof(u32));
}

u32 video_field_count() { return field_counter; }

// The top byte selects the register and the low 24 bits are its value; for example 0x40123456 sets
// this plane's address to 0x123456 and marks it reloaded, which the field run uses to call the
// line hook.
void dc_execute_instruction(i32 plane, u32 word) {
    const u32 op = word >> 24;
    const u32 operand = word & 0xFFFFFF;
    plane_state& own = video_chip.plane[plane & 1];
    const bool from_a = (plane & 1) == 0;
    if (op >= 0x40 && op <= 0x4F) {
        own.address = operand;
        own.reloaded = 1;
    } else if (op >= 0x60 && op <= 0x6F) {
        video_chip.line_signals++;
    } else if (op >= 0x78 && op <= 0x7F) {
        own.ddr = operand;
    } else if (op >= 0x80 && op <= 0xBF) {
        // The plane's clut_bank picks one of four 64-entry banks; bank 2 with op 0x85 writes entry
        // 2 x 64 + 5 = 133.
        video_chip.clut[(own.clut_bank & 3) * 64 + (op - 0x80)] = operand;
    } else if (op >= 0xD0 && op <= 0xD7) {
        video_chip.region[op - 0xD0] = operand;
    } else {
        switch (op) {
        // Opcodes 0xC0 to 0xC2 take effect only from plane A's tables; keys, masks, DYUV starts,
        // mosaic and icf name their plane in the opcode, whichever plane runs the word.
        case 0xC0: if (from_a) video_chip.icm = operand; break;
        case 0xC1: if (from_a) video_chip.tcr = operand; break;
        case 0xC2: if (from_a) video_chip.por = operand; break;
        case 0xC3: own.clut_bank = operand & 3; break;
        case 0xC4: video_chip.plane[0].key = operand; break;
        case 0xC6: video_chip.plane[1].key = operand; break;
        case 0xC7: video_chip.plane[0].mask = operand; break;
        case 0xC9: video_chip.plane[1].mask = operand; break;
        case 0xCA: video_chip.plane[0].dyuv_start = operand; break;
        case 0xCB: video_chip.plane[1].dyuv_start = operand; break;
        case 0xD8: video_chip.backdrop = operand & 0xF; break;
        case 0xD9:
        case 0xDA: {
            plane_state& target = video_chip.plane[op - 0xD9];
            target.mosaic_on = (operand >> 23) & 1;
            target.mosaic_factor = operand & 0xFF;
            break;
        }
        case 0xDB: video_chip.plane[0].icf = operand & 0x3F; break;
        case 0xDC: video_chip.plane[1].icf = operand & 0x3F; break;
        default: break;  // no effect
        }
    }
}
