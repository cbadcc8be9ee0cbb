// The "OS9 " save-state chunk: the heap's free list and high-water mark,
// the processes, the alarms and the timed-event schedule, the module
// directory, the forked child, the path table and the NVR files, written
// and read by one routine. A state is outside input, so every value loaded
// is checked before the kernel can use it; but every state the running
// kernel can reach, whatever calls the game made, must load. Each check is
// therefore either a rule the running code keeps (named beside it) or what
// keeps the host safe (indices inside their tables, lengths inside the
// stream, blocks inside the heap, loops with a bound). A state that fails a
// check, or ends early, leaves the kernel as os9_reset does. No host file
// is touched here; os9_nvr_replace_host_files follows a full load that
// succeeded.
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "base/state_stream.h"
#include "core/core.h"
#include "os9/os9.h"
#include "os9/os9_drivers.h"
#include "os9/os9_internal.h"

// The raw tables are part of the chunk's layout.
static_assert(sizeof os9_processes == 5824);
static_assert(sizeof os9_alarms == 512);
static_assert(sizeof os9_modules == 704);
static_assert(sizeof os9_paths == 4608);
static_assert(sizeof(m68k_state) == 104);
static_assert(sizeof nvr_files[0].name == 64);

namespace {

// Every size the free list takes in is a whole number of these (the heap's
// own size too); a block's start need not be, since a piece the game
// returns from inside a block starts wherever the game says.
constexpr u32 HEAP_GRANULE = 16;
static_assert(OS9_HEAP_SIZE % HEAP_GRANULE == 0);
constexpr u64 FREE_BLOCK_BYTES = 8;  // start and size in the stream

// The clock a state may hold: 2^62 instructions are over 36,000 years of
// emulated time, and the clock plus any interval below stays far from
// overflow.
constexpr i64 CLOCK_LIMIT = (i64)1 << 62;
// Field and sector periods: positive, so that each firing moves its due on
// and the scheduler's catch-up loop ends; at most one emulated second.
constexpr i64 PERIOD_LONGEST = OS9_INSNS_PER_SECOND;
// The longest interval F$Alarm can set (0xFFFFFFFF ticks): no alarm is due
// further ahead of the clock, and no cyclic alarm has a longer period.
constexpr i64 ALARM_LONGEST = (i64)0xFFFFFFFF * OS9_INSNS_PER_TICK;

bool name_ends(const char* field, size_t size) { return memchr(field, 0, size) != nullptr; }

// A name as the kernel stores it: not empty, ending inside its field, with
// zeros after it to the field's end.
bool name_as_stored(const char* field, size_t size) {
    const char* end = static_cast<const char*>(memchr(field, 0, size));
    if (!end || end == field) return false;
    for (; end < field + size; end++)
        if (*end) return false;
    return true;
}

// Fields 1 and 2: the block count, then start and size of each block in
// list order. os9_mem_free takes in only blocks inside the heap that touch
// no free block, of a size rounded up to the granule, and allocation takes
// whole granules off a block's front and drops a block that becomes empty:
// so each block lies inside the heap, after the one before it, with a
// non-zero size in granules. Its start may lie anywhere: F$SRtMem of a
// piece at an odd address inside a block puts that address in the list,
// and first fit hands it out again.
void sync_free_list(state_stream* s) {
    u32 n = 0;
    if (!s->loading)
        for (const os9_free_block* b = os9_free_list; b; b = b->next) n++;
    state_stream_bytes(s, &n, sizeof n);
    if (!s->loading) {
        for (os9_free_block* b = os9_free_list; b; b = b->next) {
            state_stream_bytes(s, &b->start, sizeof b->start);
            state_stream_bytes(s, &b->size, sizeof b->size);
        }
        return;
    }
    os9_heap_clear();
    // Checked before any node is made: the blocks must be in the stream.
    if ((u64)n * FREE_BLOCK_BYTES > state_stream_left(s)) {
        s->error = 1;
        return;
    }
    os9_free_block** tail = &os9_free_list;
    u64 previous_end = OS9_HEAP_START;
    for (u32 i = 0; i < n && !s->error; i++) {
        u32 start = 0, size = 0;
        state_stream_bytes(s, &start, sizeof start);
        state_stream_bytes(s, &size, sizeof size);
        u64 end = (u64)start + size;
        if (s->error || size % HEAP_GRANULE || size == 0 || start < previous_end || end > OS9_HEAP_END) {
            s->error = 1;
            break;
        }
        *tail = os9_heap_node(start, size);
        tail = &(*tail)->next;
        previous_end = end;
    }
}

// Field 21: per slot its in-use word, and for a slot in use the 64-byte
// name field and the data as a length and the bytes. A loaded slot keeps
// its data block when the block is large enough.
void sync_nvr_files(state_stream* s) {
    for (int i = 0; i < NVR_MAX_FILES; i++) {
        nvr_file& f = nvr_files[i];
        u32 in_use = f.in_use;
        state_stream_bytes(s, &in_use, sizeof in_use);
        if (s->loading && in_use > 1) s->error = 1;  // set to 1 or 0 only
        if (!in_use || s->error) {
            if (s->loading) nvr_release(i);
            continue;
        }
        state_stream_bytes(s, f.name, sizeof f.name);
        u32 length = f.size;
        state_stream_bytes(s, &length, sizeof length);
        if (s->loading) {
            // Checked before allocating: a name that ends inside its field
            // (names are kept cut to 63 characters), a length that no NVR
            // file exceeds (writes past NVR_MAX_FILE_SIZE fail, and larger
            // host files are not loaded) and that the stream holds.
            if (s->error || !name_ends(f.name, sizeof f.name) || length > NVR_MAX_FILE_SIZE ||
                length > state_stream_left(s)) {
                s->error = 1;
                nvr_release(i);
                continue;
            }
            if (length > f.capacity) {
                free(f.data);
                f.data = static_cast<u8*>(malloc(length));
                if (!f.data) fatal_error("out of host memory for an NVR file of %u bytes", length);
                f.capacity = length;
            }
            f.in_use = 1;
            f.size = length;
        }
        state_stream_bytes(s, f.data, length);
    }
}

bool dues_near(i64 due, i64 clock, i64 period) { return due >= clock - period && due <= clock + period; }

// The values that the kernel's tables and loops rely on, checked once every
// field of the chunk has been read. States are captured only between
// dispatch steps of the top-level run loop, at the end of a field: the
// scheduler has just run, and the forked child, if any, is not running.
bool loaded_state_sound() {
    const i64 clock = m68k.insn_count;
    // The clock starts at 0 and only grows, by instructions and by the idle
    // step's moves to the deadline, never past the next field: 2^62 is over
    // 36,000 years away. The bound keeps every sum below from overflowing.
    if (clock < 0 || clock > CLOCK_LIMIT) return false;
    // The mark starts at the heap's start and grows only to the end of a
    // block taken from the free list, which lies inside the heap; it bounds
    // the "RAM " chunk.
    if (ram_high_water < OS9_HEAP_START || ram_high_water > OS9_HEAP_END) return false;

    // The current process, process 1, exists from the boot on.
    if (!os9_current_process->in_use) return false;
    for (const os9_process& p : os9_processes) {
        // In use is set to 1 or 0; the queue drops the 65th signal; a 17th
        // nested delivery and F$RTE at depth 0 end the program. The counts
        // index the queue and the context stack.
        if (p.in_use > 1 || p.sig_count < 0 || p.sig_count > OS9_SIG_QUEUE_SIZE || p.context_depth < 0 ||
            p.context_depth > OS9_MAX_CONTEXTS)
            return false;
    }

    for (const os9_alarm& a : os9_alarms) {
        // F$Alarm sets active to 1, a delete or a one-shot firing to 0.
        if (a.active != 0 && a.active != 1) return false;
        // F$Alarm's interval lies between 1 and ALARM_LONGEST and its due
        // is the clock plus the interval; a cyclic alarm moves on by its
        // period only once the clock has reached its due. So the due lies
        // at most ALARM_LONGEST ahead and never before 1. An alarm behind
        // the clock fires at the next pass (a cyclic alarm with a short
        // period may lag far behind, one firing per pass), so only its
        // distance ahead is bounded.
        if (a.active && (a.period < 0 || a.period > ALARM_LONGEST || a.due < 0 || a.due > clock + ALARM_LONGEST))
            return false;
    }

    // The periods never change from 66,666 and 53,333; the bounds keep the
    // catch-up loop finite. Each due moves on by its period when the clock
    // reaches it, and the scheduler has just run: each lies in (clock,
    // clock + period]. One period either way is accepted, so that a loaded
    // state owes at most one firing of each source.
    for (i64 period : {field_period, sector_period})
        if (period < 1 || period > PERIOD_LONGEST) return false;
    if (!dues_near(field_due, clock, field_period) || !dues_near(sector_due, clock, sector_period)) return false;
    // The deadline came with the registers. The scheduler sets it to the
    // earliest due, never later than the next field's, and F$Alarm and the
    // sound only move it earlier; the idle step moves the clock up to it,
    // so one further than a field period ahead would let a sleeping process
    // take the clock anywhere, and the interpreter run past every field.
    if (m68k.insn_deadline > clock + field_period) return false;

    // Registration stops at the 16th row and copies at most 31 characters
    // into a zeroed row; the count bounds every walk of the directory.
    if (os9_module_count < 0 || os9_module_count > OS9_MAX_MODULES) return false;
    for (const os9_module_entry& row : os9_modules)
        if (!name_ends(row.name, sizeof row.name)) return false;

    // F$Fork hands out pids from 2 on and skips 0 and 1 when the count
    // wraps; 1 is process 1.
    if (os9_next_pid < 2) return false;
    // State 2 (running) lasts only inside F$Wait. F$Fork puts the child's
    // record into slot 1 under its pid and keeps as its start state the
    // registers os9_create_process cleared; F$Wait, which runs it, fails
    // the program without the record.
    if (os9_child.state != 0 && os9_child.state != 1) return false;
    if (os9_child.state == 1) {
        const os9_process& slot = os9_processes[1];
        const m68k_state& r = os9_child.regs;
        if (!slot.in_use || slot.pid != os9_child.pid || os9_child.pid < 2) return false;
        if (!m68k_status_sound(r)) return false;
    }

    // NVR files: I$Create opens an NVR file by a name of at least one
    // character, and nvr_create takes the file of that name, compared with
    // ASCII case ignored, before any free slot; the boot loads no second
    // host file whose name is already in use, and names are stored cut to
    // 63 characters with zeros after them. Two files of one name would
    // share one host file, the game reading one and the player's folder
    // keeping the other.
    for (int i = 0; i < NVR_MAX_FILES; i++) {
        const nvr_file& f = nvr_files[i];
        if (!f.in_use) continue;
        if (!name_as_stored(f.name, sizeof f.name)) return false;
        for (int j = 0; j < i; j++)
            if (nvr_files[j].in_use && os9_name_equal(nvr_files[j].name, f.name)) return false;
    }

    for (const os9_path& p : os9_paths) {
        // Opening stores one of the path types and at most 127 characters
        // of the name in a zeroed slot; a CD file's handle comes from the
        // CD file manager's 16 paths, an NVR path's index from the 32 NVR
        // slots or NVR_INDEX_DEVICE for the device; a slot freed by I$Delete
        // stays named by the paths open on it until nvr_create gives it a
        // new file and turns their index into NVR_INDEX_DELETED. The indices
        // are used as they stand.
        if (p.type > PATH_MA || !name_ends(p.name, sizeof p.name)) return false;
        if (p.type == PATH_CD_FILE && p.handle >= (u32)CDFM_PATH_COUNT) return false;
        if (p.type == PATH_NVR && p.nvr_index != NVR_INDEX_DELETED &&
            (p.nvr_index < NVR_INDEX_DEVICE || p.nvr_index >= NVR_MAX_FILES))
            return false;
    }
    return true;
}

}  // namespace

void os9_sync_state(state_stream* s) {
    sync_free_list(s);
    state_stream_bytes(s, &ram_high_water, sizeof ram_high_water);
    state_stream_bytes(s, os9_processes, sizeof os9_processes);
    u32 current = os9_current_process ? (u32)(os9_current_process - os9_processes) : 0;
    state_stream_bytes(s, &current, sizeof current);
    if (s->loading) {
        // Every state the machine makes is taken while process 1 runs at
        // the top level (quick saves, run-ahead and the state test wait for
        // it), and process 1 keeps slot 0 from the boot on. Any other index
        // is a damaged state: out of range it names no slot, and the forked
        // child's slot would run process 1's code with the child's F$Exit
        // and F$Wait. That slot 0 is in use is checked with the other fields.
        if (current != 0) s->error = 1;
        os9_current_process = &os9_processes[0];
    }

    state_stream_bytes(s, os9_alarms, sizeof os9_alarms);
    state_stream_bytes(s, &os9_next_alarm_id, sizeof os9_next_alarm_id);
    state_stream_bytes(s, &field_due, sizeof field_due);
    state_stream_bytes(s, &sector_due, sizeof sector_due);
    state_stream_bytes(s, &field_period, sizeof field_period);
    state_stream_bytes(s, &sector_period, sizeof sector_period);
    state_stream_bytes(s, os9_modules, sizeof os9_modules);
    state_stream_bytes(s, &os9_module_count, sizeof os9_module_count);
    state_stream_bytes(s, &os9_next_pid, sizeof os9_next_pid);

    // The child's fields go into os9_child together; its exited flag is
    // not saved, as no state is taken while the child runs.
    os9_child_state child = os9_child;
    state_stream_bytes(s, &child.state, sizeof child.state);
    state_stream_bytes(s, &child.pid, sizeof child.pid);
    state_stream_bytes(s, &child.module, sizeof child.module);
    state_stream_bytes(s, &child.exit_status, sizeof child.exit_status);
    state_stream_bytes(s, &child.regs, sizeof child.regs);
    if (s->loading) {
        child.exited = 0;
        os9_child = child;
    }

    state_stream_bytes(s, os9_paths, sizeof os9_paths);
    sync_nvr_files(s);

    if (!s->loading) return;
    if (!s->error && !loaded_state_sound()) s->error = 1;
    // Nothing of a damaged state stays for a caller that goes on regardless.
    if (s->error) os9_reset();
}
