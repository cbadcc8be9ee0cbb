// The path table: opening a name as a path of its device type, and the
// routing of get-status and set-status calls to the drivers.
#include <cstdio>
#include <cstring>

#include "core/core.h"
#include "os9/os9.h"
#include "os9/os9_drivers.h"
#include "os9/os9_internal.h"

// Indexed by path number; a slot of type PATH_FREE is unused, and os9_valid_path refuses it. The
// table is saved raw, so every byte of a slot, the name's tail included, ends up in a save state.
os9_path os9_paths[OS9_MAX_PATHS];

namespace {

// The search for a free slot begins here, so an open never hands out path numbers 0 to 2.
constexpr int FIRST_FREE_PATH = 3;

// The prefix is lower case, because it is matched against the lowered copy of the name.
struct device_prefix {
    const char* prefix;
    path_type type;
};

// Names compared by their beginning, in this order, before the exact names
// and the CD device.
const device_prefix device_prefixes[] = {
    {"/vid", PATH_VIDEO},    {"/video", PATH_VIDEO},   {"/dev/vid", PATH_VIDEO}, {"/ptr", PATH_POINTER},
    {"/cdikeys", PATH_POINTER}, {"/pt", PATH_POINTER}, {"/ap", PATH_AUDIO},      {"/audio", PATH_AUDIO},
    {"/adpcm", PATH_AUDIO},  {"/nil", PATH_NIL},       {"/term", PATH_NIL},      {"/t1", PATH_NIL},
    {"/kb", PATH_KEYBOARD},
};

// The part of a device name after its prefix, less one '/'.
const char* rest_after(const char* name, size_t prefix_length) {
    // Only one '/' is dropped: with a prefix length of 4, "/nvr/save" and "/nvrsave" both give
    // "save", and "/nvr//save" gives "/save".
    const char* rest = name + prefix_length;
    return *rest == '/' ? rest + 1 : rest;
}

// An empty rest opens the NVR device itself and no file. Otherwise a create goes through
// nvr_create and a plain open through nvr_find; a negative index fails the open.
int open_nvr(os9_path& slot, const char* rest, int create) {
    slot.type = PATH_NVR;
    if (!*rest) {
        slot.nvr_index = NVR_INDEX_DEVICE;
        return 0;
    }
    int index = create ? nvr_create(rest) : nvr_find(rest);
    if (index < 0) return -1;
    slot.nvr_index = index;
    slot.pos = 0;
    return 0;
}

int open_cd_file(os9_path& slot, const char* file, int mode) {
    // Only on success does the slot become a CD file path; its handle is one of the CD file
    // manager's 16 paths.
    int handle = cdfm_open(file, mode);
    if (handle < 0) return -1;
    slot.type = PATH_CD_FILE;
    slot.handle = (u32)handle;
    return 0;
}

// Sorts the name into a path type; 0 on success, -1 when nothing answers.
int classify(os9_path& slot, int number, const char* name, const char* lower, int mode, int create) {
    // Every test uses the lowered name, so NVR and CD files are opened by their lower-case names,
    // while the slot keeps the name as given. "/nvr" is tried before the prefix table.
    if (os9_name_begins(lower, "/nvr")) return open_nvr(slot, rest_after(lower, 4), create);
    for (const auto& d : device_prefixes) {
        if (os9_name_begins(lower, d.prefix)) {
            slot.type = d.type;
            return 0;
        }
    }
    // These two must match exactly: "/mv/x" matches no prefix and, since it starts with '/', fails
    // as an unknown device.
    if (!strcmp(lower, "/mv") || !strcmp(lower, "/ma")) {
        // The third character is 'a' for "/ma" and 'v' for "/mv". The MPEG driver is told the new
        // path number.
        int is_ma = lower[2] == 'a';
        slot.type = is_ma ? PATH_MA : PATH_MV;
        fmv_note_open_path(is_ma, number);
        return 0;
    }
    if (!strcmp(lower, "cd@") || !strcmp(lower, "/cd@")) {
        slot.type = PATH_AUDIO;
        return 0;
    }
    // "/cdikeys" never gets here, because the prefix table has already made it a pointer path.
    // "/cd" alone is an audio path, and "/cd/movie" opens "movie" on the CD.
    if (os9_name_begins(lower, "/cd")) {
        const char* rest = rest_after(lower, 3);
        if (!*rest) {
            slot.type = PATH_AUDIO;
            return 0;
        }
        return open_cd_file(slot, rest, mode);
    }
    // The log shows the name in its original case.
    if (lower[0] == '/') {
        log_msg(1, "I$Open of unknown device '%s'", name);
        return -1;
    }
    // A name without a leading '/', such as "data.rtf", is taken as a file on the CD.
    return open_cd_file(slot, lower, mode);
}

// Each in-use file other than "csd" (case ignored) costs NVR_FILE_OVERHEAD plus its size. The sum
// is kept in 64 bits and the answer stops at 0 when the store is full or over-full.
u32 free_nvr_space() {
    u64 used = 0;
    for (const auto& f : nvr_files)
        if (f.in_use && !os9_name_equal(f.name, "csd")) used += NVR_FILE_OVERHEAD + (u64)f.size;
    return used >= NVR_STORE_SIZE ? 0 : NVR_STORE_SIZE - (u32)used;
}

// GetStt code 0 on these paths answers with 128 zero bytes at the address in A0.
void zero_options(u32 address) {
    for (u32 i = 0; i < 128; i++) m68k_write8(address + i, 0);
}

// Codes 0 and 0x43 are answered for the device and for files alike. Codes 2 (size), 5 (position)
// and 6 (end test) are answered only for a file path; on the device they fall through to E_UNKSVC.
u32 nvr_getstt(const os9_path& p, u32 code, u32 return_pc) {
    const nvr_file* f = os9_path_nvr_file(p);
    u32 size = f ? f->size : 0;
    // A path whose file was deleted answers as an empty file: size 0, its
    // own position, always at the end.
    bool file = p.nvr_index != NVR_INDEX_DEVICE;
    if (code == 0) {
        zero_options(m68k.a[0]);
        return os9_ok(return_pc);
    }
    if (code == 0x43) {
        m68k.d[2] = free_nvr_space();
        return os9_ok(return_pc);
    }
    if (file && code == 2) {
        m68k.d[2] = size;
        return os9_ok(return_pc);
    }
    if (file && code == 5) {
        m68k.d[2] = p.pos;
        return os9_ok(return_pc);
    }
    if (file && code == 6) return p.pos >= size ? os9_fail(E_EOF, return_pc) : os9_ok(return_pc);
    log_msg(1, "GetStt %x on nvr path", code);
    return os9_fail(E_UNKSVC, return_pc);
}

// A driver answers 0 or an OS-9 error code, and a code becomes D1.w with the carry set.
u32 driver_result(int r, u32 return_pc) {
    return r ? os9_fail((u32)r, return_pc) : os9_ok(return_pc);
}

}  // namespace

os9_path* os9_valid_path(u32 number) {
    // The number is unsigned, so a register value such as 0xFFFFFFFF fails the bound test.
    if (number >= OS9_MAX_PATHS || os9_paths[number].type == PATH_FREE) return nullptr;
    return &os9_paths[number];
}

nvr_file* os9_path_nvr_file(const os9_path& p) {
    // An index outside the 32 slots gives null, and so does a slot whose file is no longer in use.
    if (p.type != PATH_NVR || p.nvr_index < 0 || p.nvr_index >= NVR_MAX_FILES) return nullptr;
    nvr_file& f = nvr_files[p.nvr_index];
    return f.in_use ? &f : nullptr;
}

// Answers the path number, or a negated error code: -E_PTHFUL when every slot from 3 on is taken,
// -E_PNNF when classify fails. snprintf cuts the name to 127 characters.
int os9_open_path(const char* name, int mode, int create) {
    // Zeroed whole: the slot is saved raw, so nothing after the name may
    // be left over from the stack.
    char given[128] = {}, lower[128];
    snprintf(given, sizeof given, "%s", name);
    for (size_t i = 0; i < sizeof lower; i++) {
        char c = given[i];
        // Only ASCII 'A' to 'Z' are lowered, so "/NVR/Save" becomes "/nvr/save". The loop stops
        // after copying the terminator.
        lower[i] = (c >= 'A' && c <= 'Z') ? (char)(c + 32) : c;
        if (!c) break;
    }
    int number = -1;
    for (int i = FIRST_FREE_PATH; i < OS9_MAX_PATHS; i++) {
        if (os9_paths[i].type == PATH_FREE) {
            number = i;
            break;
        }
    }
    if (number < 0) return -(int)E_PTHFUL;
    os9_path& slot = os9_paths[number];
    memset(&slot, 0, sizeof slot);
    memcpy(slot.name, given, sizeof slot.name);
    // A failed classify opens nothing, so resetting the type frees the slot again.
    if (classify(slot, number, given, lower, mode, create) != 0) {
        slot.type = PATH_FREE;
        return -(int)E_PNNF;
    }
    return number;
}

u32 os9_getstt(u32 path, u32 return_pc) {
    const os9_path* slot = os9_valid_path(path);
    if (!slot) return os9_fail(E_BPNUM, return_pc);
    const os9_path& p = *slot;
    // The code is taken from D1.w; values are answered in D2.
    u16 code = (u16)m68k.d[1];
    switch (p.type) {
    case PATH_CONSOLE:
    case PATH_NIL:
    case PATH_KEYBOARD:
        if (code == 0) {
            zero_options(m68k.a[0]);
            return os9_ok(return_pc);
        }
        // On these paths only code 0 succeeds. Code 1 fails with E_NOTRDY, and every other code
        // fails as unknown.
        return os9_fail(code == 1 ? E_NOTRDY : E_UNKSVC, return_pc);
    case PATH_CD_FILE: {
        int h = (int)p.handle;
        if (code == 2) {
            m68k.d[2] = cdfm_get_size(h);
            return os9_ok(return_pc);
        }
        if (code == 5) {
            m68k.d[2] = cdfm_get_pos(h);
            return os9_ok(return_pc);
        }
        if (code == 6) {
            if (cdfm_get_pos(h) >= cdfm_get_size(h)) return os9_fail(E_EOF, return_pc);
            // When the end has not been reached, D1 is cleared before the success return.
            m68k.d[1] = 0;
            return os9_ok(return_pc);
        }
        // Any other code goes to the CD file manager, which reads its further arguments from the
        // registers.
        return driver_result(cdfm_getstat(code), return_pc);
    }
    case PATH_NVR: return nvr_getstt(p, code, return_pc);
    case PATH_VIDEO: return driver_result(ucm_getstat(code), return_pc);
    case PATH_POINTER: return driver_result(ptr_getstat(code), return_pc);
    case PATH_AUDIO: return driver_result(audio_getstat(code), return_pc);
    case PATH_MV:
    case PATH_MA: return driver_result(fmv_getstat(p.type == PATH_MA, code), return_pc);
    default: return os9_fail(E_UNKSVC, return_pc);
    }
}

u32 os9_setstt(u32 path, u32 return_pc) {
    const os9_path* slot = os9_valid_path(path);
    if (!slot) return os9_fail(E_BPNUM, return_pc);
    const os9_path& p = *slot;
    u16 code = (u16)m68k.d[1];
    int r = 0;
    // Only set-status calls on CD, audio and MPEG paths let a successful return deliver a pending
    // signal at once. The other path types return with just the carry cleared.
    bool may_signal = false;
    switch (p.type) {
    case PATH_CD_FILE:
        r = cdfm_setstat((int)p.handle, code);
        may_signal = true;
        break;
    case PATH_AUDIO:
        r = audio_setstat(code);
        may_signal = true;
        break;
    case PATH_MV:
    case PATH_MA:
        r = fmv_setstat(p.type == PATH_MA, code);
        may_signal = true;
        break;
    case PATH_VIDEO: r = ucm_setstat(code); break;
    case PATH_POINTER: r = ptr_setstat(code); break;
    case PATH_NVR:
        // On an NVR path every code succeeds and changes nothing; any code other than 0 and 2 is
        // also logged.
        if (code != 0 && code != 2) log_msg(1, "SetStt %x on nvr path", code);
        break;
    default: break;
    }
    if (r) return os9_fail((u32)r, return_pc);
    return may_signal ? os9_ok_or_deliver(return_pc) : os9_ok(return_pc);
}
