// The system-call dispatcher: the trace lines, dispatch by call code, and
// the once-per-code report of calls the kernel does not implement.
#include <cstdio>
#include <cstring>

#include "base/log_once.h"
#include "core/core.h"
#include "os9/os9.h"
#include "os9/os9_internal.h"

namespace {

// Holds the low code bytes that have already been reported.
log_once unimplemented_calls;

// A stack word is taken as a return address only when it lies in the translated window and is
// even.
bool is_caller(u32 word) { return in_translated_window(word) && !(word & 1); }

void trace_call(u32 code, u32 return_pc) {
    u32 caller = 0;
    // Reads a longword at every 2-byte offset from A7 to A7+46, because return addresses on the
    // stack need only word alignment. The first match is named as the caller.
    for (u32 k = 0; k < 24; k++) {
        u32 word = m68k_read32((m68k.a[7] + 2 * k) & M68K_ADDRESS_MASK);
        if (is_caller(word)) {
            caller = word;
            break;
        }
    }
    log_msg(2, "os9 %02x d0=%08x d1=%08x d2=%08x a0=%06x from %06x caller %06x (%s)", code, m68k.d[0], m68k.d[1],
            m68k.d[2], m68k.a[0], return_pc, caller, routine_name_for_address(caller));
    // The backtrace of up to 64 offsets is written only at level 3.
    if (log_level < 3) return;
    char text[512] = "";
    size_t length = 0;
    // Appending stops at 480 characters, which leaves the 512-byte buffer room for one more entry.
    for (u32 k = 0; k < 64 && length < 480; k++) {
        u32 word = m68k_read32((m68k.a[7] + 2 * k) & M68K_ADDRESS_MASK);
        if (is_caller(word)) length += (size_t)snprintf(text + length, sizeof text - length, " %06x", word);
    }
    log_msg(2, "   bt:%s", text);
}

// Reported once per low byte of the code (0x10B after 0x0B is not), so
// that a poll of any codes writes at most 256 lines.
u32 unimplemented(u32 code, u32 return_pc) {
    if (log_once_first(&unimplemented_calls, code & 0xFF)) {
        // return_pc - 4 is the address of the TRAP itself, while the routine name is looked up
        // from return_pc.
        log_msg(1, "unimplemented OS-9 call $%02x at %06x (%s): returning E$UnkSvc", code, return_pc - 4,
                routine_name_for_address(return_pc));
    }
    // The caller gets E_UNKSVC on every call; only the log line appears once.
    return os9_fail(E_UNKSVC, return_pc);
}

// Calls that act on the current process; there is one from boot on.
bool needs_process(u32 code) {
    switch (code) {
    case 0x03: case 0x04: case 0x05: case 0x09: case 0x0A: case 0x1E: case 0x57:
        return true;
    default:
        return false;
    }
}

}  // namespace

// Empties the reported set, so every code is logged once again.
void os9_syscall_reset() { log_once_reset(&unimplemented_calls); }

// The comparison ignores case for A–Z only and stops at the first difference or at a terminator
// both strings share. For example, "Init" equals "INIT", but "ab" differs from "abc".
bool os9_name_equal(const char* a, const char* b) {
    for (;; a++, b++) {
        char x = *a, y = *b;
        if (x >= 'A' && x <= 'Z') x = (char)(x + 32);
        if (y >= 'A' && y <= 'Z') y = (char)(y + 32);
        if (x != y) return false;
        if (!x) return true;
    }
}

// An empty prefix matches any text. A shorter text fails when its terminator meets a prefix
// character, so nothing is read past it.
bool os9_name_begins(const char* text, const char* prefix) {
    for (; *prefix; text++, prefix++) {
        char x = *text, y = *prefix;
        if (x >= 'A' && x <= 'Z') x = (char)(x + 32);
        if (y >= 'A' && y <= 'Z') y = (char)(y + 32);
        if (x != y) return false;
    }
    return true;
}

// Copies at most size - 1 bytes and stops at NUL, LF, CR or space, then always terminates the
// result. For example, "cmds/dir\r" yields "cmds/dir". A size of zero or less leaves out
// untouched.
void os9_read_name(u32 address, char* out, int size) {
    if (size <= 0) return;
    int n = 0;
    for (; n < size - 1; n++) {
        u8 c = m68k_read8(address + (u32)n);
        if (c == 0 || c == 0x0A || c == 0x0D || c == 0x20) break;
        out[n] = (char)c;
    }
    out[n] = 0;
}

u32 os9_skip_name(u32 address) {
    // Steps past every byte above 0x20, which includes bytes of 0x80 and up. The M68K_MEMORY_SIZE
    // bound ends the scan even if no such byte is ever found.
    for (u32 n = 0; n < M68K_MEMORY_SIZE && m68k_read8(address) > 0x20; n++) address++;
    return address;
}

u32 os9_syscall(u32 code, u32 return_pc) {
    if (log_level >= 2) trace_call(code, return_pc);
    // Checking here lets those handlers dereference os9_current_process without a null check.
    if (needs_process(code) && !os9_current_process)
        fatal_error("OS-9 call $%02x at %06x without a current process", code, return_pc - 4);
    // The value returned is where emulation continues. F$Chain returns the new entry point,
    // F$Sleep may return PC_SLEEPING, and a delivered signal returns the handler's address.
    switch (code) {
    case 0x00: return os9_call_link(return_pc);
    case 0x01: return os9_call_load(return_pc);
    case 0x02: return os9_ok(return_pc);  // F$UnLink: modules never leave memory
    case 0x03: return os9_call_fork(return_pc);
    case 0x04: return os9_call_wait(return_pc);
    case 0x05: return os9_call_chain(return_pc);
    case 0x06: return os9_call_exit(return_pc);
    case 0x07:  // F$Mem: a data area never changes size
        m68k.d[0] = 0;
        m68k.a[1] = 0;
        return os9_ok(return_pc);
    case 0x08: return os9_call_send(return_pc);
    case 0x09: return os9_call_icpt(return_pc);
    case 0x0A: return os9_call_sleep(return_pc);
    case 0x0C:  // F$ID
        m68k.d[0] = 1;
        m68k.d[1] = 0;
        return os9_ok(return_pc);
    case 0x0D: return os9_ok(return_pc);  // F$SPrior
    case 0x15: return os9_call_time(return_pc);
    case 0x1D: return os9_ok(return_pc);  // F$UnLoad
    case 0x1E: return os9_call_rte(return_pc);
    case 0x21: return os9_ok(return_pc);  // F$TLink
    case 0x27: return os9_call_setsys(return_pc);
    // The flag only picks the log text. The colour type that F$SRqCMem passes in D1 is logged and
    // not otherwise used.
    case 0x28: return os9_call_srqmem(return_pc, 0);
    case 0x29: return os9_call_srtmem(return_pc);
    case 0x56: return os9_call_alarm(return_pc);
    case 0x57: return os9_call_sigmask(return_pc);
    case 0x5C: return os9_call_srqmem(return_pc, 1);
    // All of these I/O codes go to one handler, which receives the code.
    case 0x82: case 0x83: case 0x84: case 0x87: case 0x88: case 0x89: case 0x8A: case 0x8B: case 0x8C:
    case 0x8D: case 0x8E: case 0x8F:
        return os9_io_call(code, return_pc);
    default:
        return unimplemented(code, return_pc);
    }
}
