// The boot of the OS-9 emulation: the heap, the NVR files with the
// generated csd file, process 1 and the console paths.
#include <cstring>

#include "core/core.h"
#include "os9/os9.h"
#include "os9/os9_internal.h"

namespace {

// The player's device description, one line per device, each ended by CR.
const char* const csd_lines[] = {
    "0::RV=\"1.1\":",
    "1:/cd:SP#27:",
    "2:/ap:AD#27:",
    "3:/vid:PL#2:LI=\"525\":TV:",
    "4:/nvr:SZ#8:",
    "5:/ptr:CL=\"d\":",
    "6:CDDRIVE:SK#3:",
    "8:MONITOR:LI=\"525\":",
    "90:/mv:",
    "91:/ma:",
};

void write_csd() {
    int index = nvr_create("csd");
    if (index < 0) return;
    static const u8 cr = 0x0D;
    for (const char* line : csd_lines) {
        nvr_write_bytes(index, nvr_files[index].size, reinterpret_cast<const u8*>(line), (u32)strlen(line));
        nvr_write_bytes(index, nvr_files[index].size, &cr, 1);
    }
    nvr_write_host_file(index);
}

}  // namespace

void os9_reset() {
    os9_heap_reset();
    memset(os9_processes, 0, sizeof os9_processes);
    os9_current_process = nullptr;
    os9_next_pid = 2;
    memset(&os9_child, 0, sizeof os9_child);
    memset(os9_modules, 0, sizeof os9_modules);
    os9_module_count = 0;
    os9_scheduler_reset();
    memset(os9_paths, 0, sizeof os9_paths);
    os9_nvr_reset();
}

void os9_init() {
    os9_reset();
    // The reports of unimplemented calls are once per run: a boot starts
    // them afresh, the reset of a failed state load keeps them.
    os9_syscall_reset();
    nvr_unwritten_notice = 0;
    nvr_load_host_files();
    write_csd();
    os9_processes[0].in_use = 1;
    os9_processes[0].pid = 1;
    os9_current_process = &os9_processes[0];
    for (int i = 0; i < 3; i++) os9_paths[i].type = PATH_CONSOLE;
}
