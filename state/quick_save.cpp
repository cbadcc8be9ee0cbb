// The ten quick-save slots as the player uses them: the next slot, save and
// load, each answered with an on-screen message. A load that fails part way
// puts the machine back from a capture taken just before it, so that a
// damaged or foreign slot file never ends the session.
#include "state/quick_save.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/bytes.h"
#include "base/platform.h"
#include "core/core.h"
#include "os9/os9.h"
#include "state/osd.h"
#include "state/state_header.h"
#include "video/video.h"

i32 current_slot = 0;
state_stream slot_streams[QUICK_SAVE_SLOTS];
i32 slot_in_memory[QUICK_SAVE_SLOTS];

namespace {

// The machine before a quick load, to go back to when the load fails part
// way: a state without the frame (so that loading it back leaves the NVR
// host files alone), the frame beside it, and the memory above the state's
// high-water mark, which the state does not hold but a failed load may
// have cleared (a "RAM " count that its bytes do not reach clears memory up
// to the count).
state_stream spare_stream;
u32 spare_frame[VIDEO_PIXELS];
u8* spare_memory;  // M68K_MEMORY_SIZE bytes once the first load ran; valid from spare_mark on
u32 spare_mark;    // the high-water mark's block

void keep_spare_memory() {
    if (!spare_memory) {
        spare_memory = static_cast<u8*>(malloc(M68K_MEMORY_SIZE));
        if (!spare_memory) fatal_error("out of memory for the copy of the 68000 memory before a quick load");
    }
    spare_mark = (u32)(os9_mem_high_water() / M68K_BLOCK_SIZE * M68K_BLOCK_SIZE);
    memcpy(spare_memory + spare_mark, m68k_memory + spare_mark, M68K_MEMORY_SIZE - spare_mark);
}

// Puts back the memory from the mark's block on where it differs. The
// bytes of that block below the mark are the spare state's, which has
// just been loaded back: they compare equal.
void restore_spare_memory() {
    state_copy_changed_memory(spare_mark, spare_memory + spare_mark, M68K_MEMORY_SIZE - spare_mark);
}

// Quick saves are full states; a state that says otherwise (run-ahead's or
// the state test's, written out by something else) is not one.
bool holds_full_state(const state_stream& s) {
    return s.data && s.size >= STATE_HEADER_SIZE && bytes_get_le32(s.data + 8) == 1;
}

bool slot_file_opens(i32 slot) {
    char path[QUICK_SAVE_PATH_SIZE];
    if (quick_save_path(slot, "", path, sizeof path) != 0) return false;
    FILE* f = platform_file_open(path, "rb");
    if (!f) return false;
    fclose(f);
    return true;
}

void refuse(i32 slot) {
    slot_in_memory[slot] = 0;  // the next load reads the file again
    osd_message("SLOT %d: NOT A SAVE FROM THIS GAME", slot + 1);
}

}  // namespace

void quick_save_next_slot() {
    current_slot = (current_slot + 1) % QUICK_SAVE_SLOTS;
    const bool filled = slot_in_memory[current_slot] || slot_file_opens(current_slot);
    osd_message("SLOT %d%s", current_slot + 1, filled ? "" : " (EMPTY)");
}

void quick_save_save() {
    if (!os9_is_main_process()) {
        osd_message("CANNOT SAVE HERE");
        return;
    }
    const i32 slot = current_slot;
    state_capture(&slot_streams[slot], 1);
    slot_in_memory[slot] = 1;
    if (quick_save_write_file(slot) == 0)
        osd_message("SAVED SLOT %d", slot + 1);
    else
        osd_message("SAVED SLOT %d (NOT WRITTEN TO DISK)", slot + 1);
}

void quick_save_load() {
    const i32 slot = current_slot;
    if (!slot_in_memory[slot]) {
        const int read = quick_save_read_file(slot);
        if (read > 0) {
            osd_message("SLOT %d IS EMPTY", slot + 1);
            return;
        }
        if (read < 0) {
            refuse(slot);
            return;
        }
    }
    state_stream* s = &slot_streams[slot];
    if (s->size >= STATE_HEADER_SIZE && memcmp(s->data, STATE_MAGIC, 4) == 0 && !holds_full_state(*s)) {
        log_msg(1, "quick-save slot %d: the state is not a full one", slot + 1);
        refuse(slot);
        return;
    }

    state_capture(&spare_stream, 0);
    memcpy(spare_frame, frame_buffer, sizeof spare_frame);
    keep_spare_memory();
    const int result = state_restore(s);
    if (result == 0) {
        osd_message("LOADED SLOT %d", slot + 1);
        return;
    }
    if (result != -1) {
        // Part of the machine came from the slot: put all of it back. The
        // spare is this run's own state, so only a fault of the container
        // could make it fail.
        log_msg(1, "quick-save slot %d: the state failed part way (%d); the machine is as it was before the load",
                slot + 1, result);
        const int back = state_restore(&spare_stream);
        if (back != 0)
            fatal_error("quickload of slot %d failed part way (%d); the machine state is inconsistent", slot + 1, back);
        memcpy(frame_buffer, spare_frame, sizeof spare_frame);
        restore_spare_memory();
    }
    refuse(slot);
}

void quick_save_reset() {
    current_slot = 0;
    for (i32& in_memory : slot_in_memory) in_memory = 0;
    for (state_stream& s : slot_streams) state_stream_reset(&s, 0, 1);
}
