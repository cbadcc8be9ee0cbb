// Helpers shared by the kernel's own files: names, the OS-9 error
// convention and the call handlers the dispatcher reaches.
#pragma once

#include "core/m68k.h"
#include "os9/os9.h"

// ASCII case-insensitive equality of two texts.
bool os9_name_equal(const char* a, const char* b);
// 1 when text begins with prefix, ignoring ASCII case.
bool os9_name_begins(const char* text, const char* prefix);
// Copies a name from 68000 memory until a 0x00, LF, CR or space byte or
// until size - 1 bytes; sizes below 2 give an empty text.
void os9_read_name(u32 address, char* out, int size);
// The address after the bytes above 0x20 from address on (at most the
// whole memory).
u32 os9_skip_name(u32 address);

// The slot of a path number that is below 32 and not free, or null.
os9_path* os9_valid_path(u32 number);
// The NVR file of an NVR path, or null for the NVR device itself and for a
// file deleted since the path was opened.
nvr_file* os9_path_nvr_file(const os9_path& path);

// The error convention: failure sets the carry and puts the code into D1.w;
// success clears the carry. Both answer return_pc.
inline u32 os9_fail(u32 code, u32 return_pc) {
    m68k.ccr_c = 1;
    m68k.d[1] = (m68k.d[1] & 0xFFFF0000) | (code & 0xFFFF);
    return return_pc;
}
inline u32 os9_ok(u32 return_pc) {
    m68k.ccr_c = 0;
    return return_pc;
}
// Immediate delivery on the way out of a call: carry clear, the signal's
// context resumes at return_pc; answers the handler's address.
u32 os9_deliver_now(u32 return_pc);
// os9_ok, or immediate delivery when the current process can take a signal.
u32 os9_ok_or_deliver(u32 return_pc);

// ---- call handlers (code, return_pc) -> next 68000 address ----
u32 os9_call_link(u32 return_pc);
u32 os9_call_load(u32 return_pc);
u32 os9_call_fork(u32 return_pc);
u32 os9_call_wait(u32 return_pc);
u32 os9_call_chain(u32 return_pc);
u32 os9_call_exit(u32 return_pc);
u32 os9_call_send(u32 return_pc);
u32 os9_call_icpt(u32 return_pc);
u32 os9_call_sleep(u32 return_pc);
u32 os9_call_time(u32 return_pc);
u32 os9_call_rte(u32 return_pc);
u32 os9_call_setsys(u32 return_pc);
u32 os9_call_srqmem(u32 return_pc, int colored);
u32 os9_call_srtmem(u32 return_pc);
u32 os9_call_alarm(u32 return_pc);
u32 os9_call_sigmask(u32 return_pc);
u32 os9_io_call(u32 code, u32 return_pc);

// Releases every node of the free list and leaves it empty (the save state
// rebuilds it).
void os9_heap_clear();
// A new free-list node {start, size} with no successor; the list owns it.
os9_free_block* os9_heap_node(u32 start, u32 size);

// Clears the scheduler's and the NVR files' own state (os9_reset).
void os9_scheduler_reset();
void os9_nvr_reset();
// Clears the marks of the unimplemented calls already reported (os9_init).
void os9_syscall_reset();
void nvr_load_host_files();
