// The module directory, loading module files from the disc to their fixed
// addresses or to the heap, and the start of the boot module as process 1.
#include <cstdlib>
#include <cstring>

#include "core/core.h"
#include "disc/disc.h"
#include "os9/os9.h"
#include "os9/os9_internal.h"

os9_module_entry os9_modules[OS9_MAX_MODULES];
i32 os9_module_count = 0;

// os9_module_load scans this list up to the null name; a matching name is copied to its address
// here instead of going to the heap.
const os9_module_placement fixed_module_placement[] = {
    {"cdi_grundholt", 0x104000, 1},
    {"cdi_bumper", 0xE0000, 0},
    {nullptr, 0, 0},
};

namespace {

// Answers the new row, or null when the directory is full, so the caller stops registering.
os9_module_entry* register_module(u32 module) {
    // The name at the module's M$Name offset, at most 31 characters, with
    // zeros after it: the row travels raw in save states.
    char name[sizeof os9_modules[0].name] = {};
    // The long word at M$Name is masked to 24 bits and taken relative to the module's start.
    os9_read_name(module + (m68k_read32(module + M_NAME) & 0xFFFFFF), name, (int)sizeof name);
    if (os9_module_count >= OS9_MAX_MODULES) {
        log_msg(1, "module directory full: module '%s' at %06x not registered", name, module);
        return nullptr;
    }
    os9_module_entry* row = &os9_modules[os9_module_count++];
    memset(row, 0, sizeof *row);
    memcpy(row->name, name, sizeof row->name);
    row->addr = module;
    row->size = m68k_read32(module + M_SIZE);
    // The load that registers a module counts as its first link; each later os9_module_load of the
    // same name adds one.
    row->links = 1;
    return row;
}

// Copies a host image into 68000 memory at address, cut at the memory's
// end; answers the bytes copied.
u32 copy_to_memory(u32 address, const u8* bytes, u32 size) {
    address &= M68K_ADDRESS_MASK;
    u32 n = size;
    // For example, an address 16 bytes before the memory's end with a size of 32 copies only 16
    // bytes.
    if (n > M68K_MEMORY_SIZE - address) n = (u32)(M68K_MEMORY_SIZE - address);
    if (n) memcpy(m68k_memory + address, bytes, n);
    m68k_mark_written(address, n);
    return n;
}

}  // namespace

os9_module_entry* os9_module_find(const char* name) {
    // The second bound keeps the loop inside the table even if the count were larger.
    for (int i = 0; i < os9_module_count && i < OS9_MAX_MODULES; i++)
        if (os9_name_equal(os9_modules[i].name, name)) return &os9_modules[i];
    return nullptr;
}

os9_module_entry* os9_module_load(const char* name) {
    // A name already in the directory is not read from the disc again.
    if (os9_module_entry* row = os9_module_find(name)) {
        row->links++;
        return row;
    }
    const disc_file* file = disc_find_file(name);
    if (!file) return nullptr;
    // Checked before the file is read, so an oversized file is never loaded into host memory.
    if (file->size > M68K_MEMORY_SIZE) {
        log_msg(1, "module file '%s' (%u bytes) is larger than the 68000 memory", name, file->size);
        return nullptr;
    }
    u8* bytes = nullptr;
    u32 size = 0;
    if (disc_load_file(file, &bytes, &size) != 0) return nullptr;

    u32 placement = 0;
    for (const os9_module_placement* p = fixed_module_placement; p->name; p++) {
        if (os9_name_equal(p->name, name)) {
            placement = p->address;
            break;
        }
    }
    // A zero answer from the heap means no room.
    if (!placement) placement = os9_mem_alloc(size, nullptr);
    if (!placement) {
        log_msg(1, "no memory for module file '%s' (%u bytes)", name, size);
        free(bytes);
        return nullptr;
    }
    // At a fixed address near the memory's end, loaded can be less than size; only the copied
    // bytes are scanned.
    u32 loaded = copy_to_memory(placement, bytes, size);
    free(bytes);

    os9_module_entry* first = nullptr;
    // The file may hold several modules back to back: each needs 48 bytes left and the sync word
    // at M$ID. The next one starts at this one's M$Size rounded up to 4, so a module at offset 0
    // with size 0x1F2 is followed by one at 0x1F4. A size of zero stops the scan, since the offset
    // would not advance.
    for (u64 offset = 0; offset + 48 <= loaded;) {
        u32 module = placement + (u32)offset;
        if (m68k_read16(module + M_ID) != OS9_MODULE_SYNC) break;
        os9_module_entry* row = register_module(module);
        if (!row) break;
        log_msg(1, "loaded module '%s' at %06x size %x", row->name, row->addr, row->size);
        if (!first) first = row;
        if (row->size == 0) break;
        offset = (offset + row->size + 3) & ~(u64)3;
    }
    // Null when the file's first word is not the sync word.
    return first;
}

void os9_start_main_module(const u8* image, u32 size) {
    copy_to_memory(OS9_MAIN_MODULE_ADDRESS, image, size);
    os9_module_entry* row = register_module(OS9_MAIN_MODULE_ADDRESS);
    u32 data = os9_create_process(OS9_MAIN_MODULE_ADDRESS, 1, 0, 0, 0, 3);
    // Derived from the long word at offset 4 of the new process's data area: data plus that value
    // plus 8.
    expected_a5 = data + m68k_read32(data + 4) + 8;
    // row is null when the directory was full, hence the "?".
    log_msg(1, "main module '%s' at %06x, data %06x, a5=%06x, entry %06x", row ? row->name : "?",
            OS9_MAIN_MODULE_ADDRESS, data, expected_a5, m68k.pc);
}
