// The OS-9 kernel at system-call level: the 68000 heap, processes and the
// forked child, modules, signals, alarms and the event scheduler, the path
// table, non-volatile RAM files and the boot. The records below that travel
// raw in save states keep their byte layout (little-endian, fixed offsets).
#pragma once

#include <cstddef>

#include "core/m68k.h"

// ---- OS-9 error codes the kernel answers ----
constexpr u32 E_PTHFUL = 200;  // no free path slot
constexpr u32 E_BPNUM = 201;   // bad path number
constexpr u32 E_MEMFUL = 207;  // no 68000 memory, no free alarm slot
constexpr u32 E_UNKSVC = 208;  // unknown call or status code
constexpr u32 E_EOF = 211;     // end of file, or a path that cannot be read
constexpr u32 E_PNNF = 216;    // path name not found
constexpr u32 E_MNF = 221;     // module not found
constexpr u32 E_IPRCID = 224;  // no process with that pid
constexpr u32 E_NOCHLD = 226;  // no forked child to wait for
constexpr u32 E_PRCFUL = 229;  // a forked child already exists
constexpr u32 E_READ = 244;    // read error: a real-time play overran a full PCL
constexpr u32 E_NOTRDY = 246;  // no data ready

// ---- emulated time ----
constexpr i64 OS9_INSNS_PER_SECOND = 4000000;
constexpr i64 OS9_INSNS_PER_TICK = 40000;  // one OS-9 tick, 1/100 s
constexpr i64 OS9_NEVER = INT64_MAX;

// ---- 68000 heap ----
constexpr u32 OS9_HEAP_START = 0x140000;
constexpr u32 OS9_HEAP_SIZE = 0xDC0000;
constexpr u32 OS9_HEAP_END = OS9_HEAP_START + OS9_HEAP_SIZE;  // 0xF00000

// One free block of the heap; the nodes are host records, one per block,
// sorted by start address.
struct os9_free_block {
    u32 start;
    u32 size;
    os9_free_block* next;
};
extern os9_free_block* os9_free_list;
extern u32 ram_high_water;

// Zero-filled memory in 16-byte granules, first fit; 0 when no free block is
// large enough (also for sizes within 15 of 2^32, which would wrap). granted,
// when not null, receives the size taken.
u32 os9_mem_alloc(u32 size, u32* granted);
// Returns a block (size rounded up to 16). Address 0 or a rounded size of 0
// does nothing; so does a block that does not lie wholly inside the heap or
// that overlaps memory already free, which keeps the free list sound.
void os9_mem_free(u32 address, u32 size);
u32 os9_mem_high_water();
// Takes a block from the free list without clearing it; 0 when none.
u32 os9_heap_take(u32 size);
// Releases every node and makes the heap one free block.
void os9_heap_reset();

// ---- processes ----
struct os9_signal_context {
    u32 d[8];
    u32 a[8];
    u32 pc;
    u8 ccr;  // X << 4 | N << 3 | Z << 2 | V << 1 | C
    u8 sr_system;
    u8 pad[2];
};
static_assert(sizeof(os9_signal_context) == 72);

constexpr int OS9_SIG_QUEUE_SIZE = 64;
constexpr int OS9_MAX_CONTEXTS = 16;
constexpr int OS9_PROCESS_SLOTS = 4;

struct os9_process {
    u32 in_use;
    u32 pid;
    u32 sig_queue[OS9_SIG_QUEUE_SIZE];  // oldest first
    i32 sig_count;
    u32 icpt_handler;  // 0: none
    u32 icpt_a6;
    i32 sig_mask;  // 0: signals can be taken
    os9_signal_context contexts[OS9_MAX_CONTEXTS];
    i32 context_depth;
    u8 pad0[4];
    i64 wake_time;  // OS9_NEVER: only a signal wakes it
    u32 resume_pc;
    u8 pad1[4];
};
static_assert(sizeof(os9_process) == 1456);
static_assert(offsetof(os9_process, sig_count) == 264);
static_assert(offsetof(os9_process, contexts) == 280);
static_assert(offsetof(os9_process, context_depth) == 1432);
static_assert(offsetof(os9_process, wake_time) == 1440);
static_assert(offsetof(os9_process, resume_pc) == 1448);

// Slot 0 is process 1, slot 1 the forked child; 2 and 3 stay unused.
extern os9_process os9_processes[OS9_PROCESS_SLOTS];
extern os9_process* os9_current_process;
extern u32 os9_next_pid;

// The one forked child: 0 none, 1 forked (waiting for F$Wait), 2 running.
struct os9_child_state {
    i32 state;
    u32 pid;
    u32 module;
    m68k_state regs;  // the child's start state between F$Fork and F$Wait
    i32 exited;       // set by the child's F$Exit
    u32 exit_status;
};
extern os9_child_state os9_child;

// The first slot in use with that pid, or null.
os9_process* os9_find_process(u32 pid);
u32 os9_current_pid();      // 1 when no process is current
int os9_is_main_process();  // 1 when os9_current_pid() is 1

// Allocates and fills a process's memory from its module and sets the
// registers of m68k for it (the clock and deadline stay). Ends the program
// with the fatal report when the memory cannot be had. Answers the data area.
u32 os9_create_process(u32 module, u32 pid, u32 parameters, u32 parameter_size, u32 extra_memory,
                       u32 paths);

// ---- modules ----
struct os9_module_entry {
    char name[32];
    u32 addr;
    u32 size;   // M$Size
    u32 links;  // 1 when registered, +1 per link and repeated load
};
static_assert(sizeof(os9_module_entry) == 44);

constexpr int OS9_MAX_MODULES = 16;
extern os9_module_entry os9_modules[OS9_MAX_MODULES];
extern i32 os9_module_count;

struct os9_module_placement {
    const char* name;  // null ends the table
    u32 address;
    u32 a5_flag;  // F$Chain of a module at this address sets expected_a5
};
extern const os9_module_placement fixed_module_placement[];

constexpr u32 OS9_MAIN_MODULE_ADDRESS = 0x100000;

// Module header fields (offsets from the module start).
constexpr u32 M_ID = 0x00, M_SIZE = 0x04, M_NAME = 0x0C, M_TYPE = 0x12, M_ATTR = 0x14, M_EXEC = 0x30,
              M_MEM = 0x38, M_STACK = 0x3C, M_IDATA = 0x40, M_IREFS = 0x44;
constexpr u16 OS9_MODULE_SYNC = 0x4AFC;

os9_module_entry* os9_module_find(const char* name);
// The directory row of the name: found (one more link), or loaded from the
// disc file of that name with every module it holds registered; null when
// neither.
os9_module_entry* os9_module_load(const char* name);
// Places the boot module at 0x100000 and starts process 1 there.
void os9_start_main_module(const u8* image, u32 size);

// ---- signals, alarms and the event scheduler ----
struct os9_alarm {
    i32 active;
    u32 pid;
    u32 id;
    u32 signal;
    i64 due;
    i64 period;  // 0: one-shot
};
static_assert(sizeof(os9_alarm) == 32);

constexpr int OS9_MAX_ALARMS = 16;
extern os9_alarm os9_alarms[OS9_MAX_ALARMS];
extern u32 os9_next_alarm_id;

extern i64 field_period, sector_period;  // 66,666 and 53,333
extern i64 field_due, sector_due;

// Queues a signal for the process with that pid (dropped when the queue is
// full or no process has the pid); never delivers.
void os9_queue_signal(u32 pid, u32 signal);
// 1 when the current process has a queued signal, mask 0 and a handler.
int os9_can_take_signal();
// Delivers the oldest queued signal into the intercept handler: 1 when done.
int os9_deliver_signal();
void init_timed_events();
void run_timed_events();

// ---- paths ----
enum path_type : u32 {
    PATH_FREE = 0,
    PATH_CONSOLE = 1,
    PATH_CD_FILE = 2,
    PATH_NVR = 3,
    PATH_VIDEO = 4,
    PATH_POINTER = 5,
    PATH_AUDIO = 6,
    PATH_NIL = 7,
    PATH_KEYBOARD = 8,
    PATH_MV = 9,
    PATH_MA = 10,
};

struct os9_path {
    u32 type;  // a path_type
    u32 handle;  // CD file manager path of a PATH_CD_FILE
    i32 nvr_index;  // PATH_NVR: the NVR file, NVR_INDEX_DEVICE or NVR_INDEX_DELETED
    u32 pos;  // byte position of an NVR path
    char name[128];  // as the game gave it
};
static_assert(sizeof(os9_path) == 144);

constexpr int OS9_MAX_PATHS = 32;
// nvr_index of the NVR device path itself ("/nvr").
constexpr i32 NVR_INDEX_DEVICE = -1;
// nvr_index of a path whose NVR file was deleted while it was open, set once
// the freed slot takes a new file (nvr_create): it names no slot, so that
// the new file is never reached through it. Such a path, like one whose
// slot is still free, answers as an empty file that writes cannot grow. The
// value travels in save states; states without such a path keep their
// bytes.
constexpr i32 NVR_INDEX_DELETED = INT32_MIN;
extern os9_path os9_paths[OS9_MAX_PATHS];

// A path number 3-31, or -200 (no free slot) or -216 (name not answered).
int os9_open_path(const char* name, int mode, int create);
u32 os9_getstt(u32 path, u32 return_pc);
u32 os9_setstt(u32 path, u32 return_pc);

// ---- non-volatile RAM files ----
constexpr int NVR_MAX_FILES = 32;
constexpr u32 NVR_STORE_SIZE = 8192;  // the player's store, only reported
constexpr u32 NVR_FILE_OVERHEAD = 64;
// Files never grow beyond this: a write past it fails with E$MemFul instead
// of asking the host for gigabytes.
constexpr u32 NVR_MAX_FILE_SIZE = 0x100000;

struct nvr_file {
    u32 in_use;
    char name[64];
    u8* data;  // host block owned by the slot, capacity bytes
    u32 size;
    u32 capacity;
};
extern nvr_file nvr_files[NVR_MAX_FILES];

int nvr_find(const char* name);
// The slot of the file of that name, emptied, or else a free slot with a new
// empty file (every path still naming that slot is set to NVR_INDEX_DELETED);
// -1 when no slot is free. Writes the host file.
int nvr_create(const char* name);
// 0 with the host file's path in out: the saves folder, '/', "nvr_" and
// the name cut to 63 bytes and lower-cased (ASCII), its characters beyond
// ASCII taken in the system's ANSI code page (on Linux its bytes stay as
// they are), and "%XX" in place of each byte that a host file name cannot
// hold apart from the others: what Windows refuses in names, a dot or
// blank at the end, a character that does not convert or that Windows
// takes as another of other letter case, a '%' before two digits. So every
// name has a host file of its own, whose name maps back to it. -1 (out
// empty) for a name that may not become a host file name (one holding '/',
// '\' or ':' as a character of the code page) or a path that does not fit.
int nvr_host_path(const char* name, char* out, size_t size);
void nvr_write_host_file(int index);
// Set when an NVR file's host file could not be written (the log says so
// once for each name, and the file lives on in memory): the end of the
// field tells the player and clears it. The boot clears it too.
extern i32 nvr_unwritten_notice;
// 0, or E_MEMFUL when offset + count would pass NVR_MAX_FILE_SIZE (nothing
// is written then).
u32 nvr_write_bytes(int index, u32 offset, const u8* bytes, u32 count);
// Frees the slot's data and makes it free. Paths open on the slot keep its
// index and reach no file (the slot is free) until nvr_create puts a new
// file into it.
void nvr_release(int index);
// Makes the saves folder hold the NVR files in memory: writes the host file
// of every slot in use (new file, then renamed over the old one; a failed
// write leaves the old file as it was), then removes the "nvr_*" host files
// that belong to no slot in use. Does nothing while running ahead. The
// save-state container calls it once a full state has loaded whole, never
// from inside a chunk handler, so a load that fails part way leaves the
// host files alone.
void os9_nvr_replace_host_files();

// ---- boot ----
// Puts every kernel table back to its state before boot (the program does
// this once, and a failed state load; tests between runs). The marks of
// the once-only reports stay: they belong to the run, not to the machine.
void os9_reset();
// The boot: heap, NVR files from the saves folder, the csd file, process 1,
// the console paths, and the once-only reports of unimplemented calls
// cleared.
void os9_init();

// ---- save state ----
struct state_stream;
// The "OS9 " chunk: heap, processes, alarms and the timed-event schedule,
// modules, the forked child, paths and NVR files, written or read in the
// stream's direction. Loading checks every value before the kernel uses it
// (heap blocks, counts, indices, periods, dues near m68k.insn_count, which
// the "CPU " chunk has loaded, and terminated names); a bad value or a short
// chunk sets stream->error and leaves the kernel as os9_reset does. Touches
// no host file (os9_nvr_replace_host_files does, after the whole load).
void os9_sync_state(state_stream* stream);

// Called on F$Exit of process 1 in place of ending the program (tests);
// null: the program ends with the status.
extern void (*os9_exit_handler)(u32 status);

// Set by F$Wait and by F$Exit of process 1 while running ahead: the
// run-ahead must end with this field, and the call is made again for real.
extern i32 run_ahead_abort;
