// The I$ calls: open, create, duplicate, delete, seek, read, write, status
// and close of paths to CD files, NVR files, the console and the devices.
#include <cstdio>
#include <vector>

#include "base/platform.h"
#include "core/core.h"
#include "os9/os9.h"
#include "os9/os9_drivers.h"
#include "os9/os9_internal.h"

namespace {

constexpr int NAME_SIZE = 128;
constexpr u32 CONSOLE_LINE_MAX = 511;
constexpr u8 CR = 0x0D;

u32 path_number() { return m68k.d[0] & 0xFFFF; }

u32 call_dup(u32 return_pc) {
    u32 source = path_number();
    if (source >= OS9_MAX_PATHS) return os9_fail(E_BPNUM, return_pc);
    for (u32 i = 3; i < OS9_MAX_PATHS; i++) {
        if (os9_paths[i].type != PATH_FREE) continue;
        os9_paths[i] = os9_paths[source];
        m68k.d[0] = i;
        return os9_ok(return_pc);
    }
    return os9_fail(E_PTHFUL, return_pc);
}

u32 call_open(u32 return_pc, int create) {
    char name[NAME_SIZE];
    os9_read_name(m68k.a[0], name, NAME_SIZE);
    u32 mode = m68k.d[0] & 0xFF;
    int r = os9_open_path(name, (int)mode, create);
    log_msg(1, "I$%s '%s' mode %x -> %d", create ? "Create" : "Open", name, mode, r);
    if (r < 0) return os9_fail((u32)-r, return_pc);
    m68k.a[0] = os9_skip_name(m68k.a[0]);
    m68k.d[0] = (u32)r;
    return os9_ok(return_pc);
}

u32 call_delete(u32 return_pc) {
    char name[NAME_SIZE];
    os9_read_name(m68k.a[0], name, NAME_SIZE);
    log_msg(1, "I$Delete '%s'", name);
    if (!os9_name_begins(name, "/nvr/")) return os9_fail(E_PNNF, return_pc);
    const char* rest = name + 5;
    int index = nvr_find(rest);
    if (index >= 0) nvr_release(index);
    char host[PLATFORM_PATH_BYTES];
    if (!running_ahead && nvr_host_path(rest, host, sizeof host) == 0) platform_remove_file(host);
    return os9_ok(return_pc);
}

u32 call_seek(u32 return_pc) {
    u32 number = path_number();
    if (number >= OS9_MAX_PATHS) return os9_fail(E_BPNUM, return_pc);
    os9_path& p = os9_paths[number];
    if (p.type == PATH_CD_FILE)
        cdfm_set_pos((int)p.handle, m68k.d[1]);
    else if (p.type == PATH_NVR)
        p.pos = m68k.d[1];
    return os9_ok(return_pc);
}

u32 call_read(u32 return_pc, bool line) {
    os9_path* p = os9_valid_path(path_number());
    if (!p) return os9_fail(E_BPNUM, return_pc);
    u32 count = m68k.d[1];
    if (p->type == PATH_CD_FILE) {
        u32 done = 0;
        int r = cdfm_read((int)p->handle, m68k.a[0], count, &done);
        if (r) return os9_fail((u32)r, return_pc);
        m68k.d[1] = done;
        return os9_ok(return_pc);
    }
    if (p->type != PATH_NVR || p->nvr_index == NVR_INDEX_DEVICE) return os9_fail(E_EOF, return_pc);
    // A path whose file was deleted reads as an empty file.
    const nvr_file* f = os9_path_nvr_file(*p);
    u32 size = f ? f->size : 0;
    if (count == 0) {
        m68k.d[1] = 0;
        return os9_ok(return_pc);
    }
    if (p->pos >= size) return os9_fail(E_EOF, return_pc);
    u32 n = 0;
    while (n < count && p->pos < size) {
        u8 c = f->data[p->pos++];
        m68k_write8(m68k.a[0] + n, c);
        n++;
        if (line && c == CR) break;
    }
    m68k.d[1] = n;
    return os9_ok(return_pc);
}

u32 write_nvr(os9_path& p, u32 return_pc, bool line) {
    u32 count = m68k.d[1];
    // A path whose file was deleted writes nothing and, as a path that holds
    // no file, leaves D1 as the game set it.
    if (!os9_path_nvr_file(p)) return os9_ok(return_pc);
    // The bytes this call writes: all of count, or for a line up to and
    // with the first CR. A write that would carry the file past its largest
    // size fails whole.
    u64 room = p.pos < NVR_MAX_FILE_SIZE ? NVR_MAX_FILE_SIZE - p.pos : 0;
    u64 scan = count < room + 1 ? count : room + 1;
    std::vector<u8> bytes;
    bytes.reserve((size_t)(scan < 4096 ? scan : 4096));
    for (u64 n = 0; n < scan; n++) {
        u8 c = m68k_read8(m68k.a[0] + (u32)n);
        bytes.push_back(c);
        if (line && c == CR) break;
    }
    if (bytes.size() > room) return os9_fail(E_MEMFUL, return_pc);
    if (!bytes.empty()) {
        u32 r = nvr_write_bytes(p.nvr_index, p.pos, bytes.data(), (u32)bytes.size());
        if (r) return os9_fail(r, return_pc);
    }
    p.pos += (u32)bytes.size();
    nvr_write_host_file(p.nvr_index);
    m68k.d[1] = (u32)bytes.size();
    return os9_ok(return_pc);
}

u32 write_console(u32 return_pc, bool line) {
    u32 count = m68k.d[1];
    char text[CONSOLE_LINE_MAX + 1];
    u32 n = 0;
    while (n < count && n < CONSOLE_LINE_MAX) {
        u8 c = m68k_read8(m68k.a[0] + n);
        text[n++] = c == CR ? '\n' : (char)c;
        if (line && c == CR) break;
    }
    text[n] = 0;
    log_msg(1, "[console] %s", text);
    m68k.d[1] = n;
    return os9_ok(return_pc);
}

u32 call_write(u32 return_pc, bool line) {
    os9_path* p = os9_valid_path(path_number());
    if (!p) return os9_fail(E_BPNUM, return_pc);
    if (p->type == PATH_NVR && p->nvr_index != NVR_INDEX_DEVICE) return write_nvr(*p, return_pc, line);
    if (p->type == PATH_CONSOLE) return write_console(return_pc, line);
    return os9_ok(return_pc);
}

// I$Dup copies a CD-file path's handle, so several paths may name one CD
// file manager entry. The entry closes with the last of them: a path left
// open keeps its file, its position and its play, and the entry is never
// handed to another open while a path still names it.
bool cd_entry_named_elsewhere(u32 number, u32 handle) {
    for (u32 i = 0; i < OS9_MAX_PATHS; i++)
        if (i != number && os9_paths[i].type == PATH_CD_FILE && os9_paths[i].handle == handle) return true;
    return false;
}

u32 call_close(u32 return_pc) {
    u32 number = path_number();
    os9_path* p = os9_valid_path(number);
    if (!p) return os9_fail(E_BPNUM, return_pc);
    if (p->type == PATH_CD_FILE && !cd_entry_named_elsewhere(number, p->handle)) cdfm_close((int)p->handle);
    if (number >= 3) *p = os9_path{};
    return os9_ok(return_pc);
}

}  // namespace

u32 os9_io_call(u32 code, u32 return_pc) {
    switch (code) {
    case 0x82: return call_dup(return_pc);
    case 0x83: return call_open(return_pc, 1);
    case 0x84: return call_open(return_pc, 0);
    case 0x87: return call_delete(return_pc);
    case 0x88: return call_seek(return_pc);
    case 0x89: return call_read(return_pc, false);
    case 0x8A: return call_write(return_pc, false);
    case 0x8B: return call_read(return_pc, true);
    case 0x8C: return call_write(return_pc, true);
    case 0x8D: return os9_getstt(path_number(), return_pc);
    case 0x8E: return os9_setstt(path_number(), return_pc);
    case 0x8F: return call_close(return_pc);
    default: return os9_fail(E_UNKSVC, return_pc);
    }
}
