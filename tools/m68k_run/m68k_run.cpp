// Runs a flat 68000 image: loads it at an address, sets A7 and the program
// counter and runs it in the main loop until F$Exit ends it.
//
//   m68k_run [--load ADDR] [--pc ADDR] [--stack ADDR] [--limit N] [--regs]
//            [--interp] IMAGE
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/core.h"
#include "tools/m68k_run/bare_machine.h"

namespace {

// Parses the command line into a load address, start address, stack pointer and instruction limit,
// then resets the bare machine, loads the image and hands control to the main loop. The limit has
// to be stored before bare_machine_reset, because the reset derives the clock's deadline from it.
// The run then ends through the bare machine's F$Exit, or through its fatal report when the limit
// is reached. Any malformed option or value sends the usage text to standard error and exits with
// 2.
int usage() {
    fprintf(stderr,
            "usage: m68k_run [--load ADDR] [--pc ADDR] [--stack ADDR] [--limit N] [--regs] [--interp] IMAGE\n");
    return 2;
}

// Base 0 takes decimal, 0x hexadecimal or leading-0 octal; empty text, trailing characters and
// out-of-range values (errno set) are rejected.
bool parse_number(const char* text, unsigned long long* out) {
    errno = 0;
    char* end = nullptr;
    unsigned long long v = strtoull(text, &end, 0);
    if (errno || !end || *end || end == text) return false;
    *out = v;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    unsigned long long load = 0x10000, pc = 0, stack = 0x80000, limit = 0;
    bool pc_given = false;
    const char* image_path = nullptr;
    headless = 1;
    for (int i = 1; i < argc; i++) {
        const char* arg = argv[i];
        unsigned long long* target = nullptr;
        if (!strcmp(arg, "--load")) target = &load;
        else if (!strcmp(arg, "--pc")) target = &pc, pc_given = true;
        else if (!strcmp(arg, "--stack")) target = &stack;
        else if (!strcmp(arg, "--limit")) target = &limit;
        else if (!strcmp(arg, "--regs")) { bare_machine.print_registers = 1; continue; }
        else if (!strcmp(arg, "--interp")) { use_interpreter = 1; continue; }
        else if (arg[0] == '-' && arg[1] == '-') return usage();
        else { image_path = arg; continue; }
        // Each valued option takes the next argument as its value, so a missing value or one that
        // does not parse is a usage error.
        if (i + 1 >= argc || !parse_number(argv[++i], target)) return usage();
    }
    // The load address must fit the 24-bit address space, and the limit must fit insn_limit's
    // signed 64-bit type.
    if (!image_path || load > 0xFFFFFF || pc > 0xFFFFFFFF || stack > 0xFFFFFFFF || limit > (unsigned long long)INT64_MAX)
        return usage();

    bare_machine.insn_limit = (i64)limit;
    bare_machine_reset();
    // -1 means the file could not be read; -2 means it does not fit, which also covers a load
    // address beyond M68K_MEMORY_SIZE.
    int loaded = bare_machine_load_file(image_path, (u32)load);
    if (loaded == -1) {
        fprintf(stderr, "m68k_run: cannot read %s\n", image_path);
        return 2;
    }
    if (loaded != 0) {
        fprintf(stderr, "m68k_run: %s does not fit at %06llx\n", image_path, load);
        return 2;
    }
    m68k.a[7] = (u32)stack;
    // Without --pc, execution starts at the first loaded byte.
    m68k.pc = (u32)(pc_given ? pc : load);
    run_main_loop();
}
