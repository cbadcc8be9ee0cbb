// The interpreter bench: runs the fixed 68000 workload (workload.s) in the
// interpreter several times and prints 68000 instructions per second for
// each run and the process's peak resident memory. A timed event falls due
// every 53,333 instructions (the CD sector step, the game's most frequent
// one), so loops leave the interpreter at their backward branches as they
// do in the game.
//
//   m68k_bench [--rounds N] [--reps N] [--events N] [--image FILE]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/core.h"
#include "tools/bench/peak_memory.h"
#include "tools/m68k_run/bare_machine.h"

namespace {

constexpr u32 LOAD_ADDRESS = 0x10000;
constexpr u32 STACK_TOP = 0x80000;

i32 workload_exited;
u32 workload_status;

void on_workload_exit(u32 status) {
    workload_status = status;
    workload_exited = 1;
}

bool parse_count(const char* text, long long* out) {
    char* end = nullptr;
    long long v = strtoll(text, &end, 0);
    if (!end || *end || end == text || v < 0) return false;
    *out = v;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    long long rounds = 5000, reps = 5, events = 53333;
    const char* image = BENCH_WORKLOAD;
    for (int i = 1; i < argc; i++) {
        long long* target = nullptr;
        if (!strcmp(argv[i], "--rounds")) target = &rounds;
        else if (!strcmp(argv[i], "--reps")) target = &reps;
        else if (!strcmp(argv[i], "--events")) target = &events;
        else if (!strcmp(argv[i], "--image") && i + 1 < argc) { image = argv[++i]; continue; }
        if (!target || i + 1 >= argc || !parse_count(argv[++i], target) || rounds > 0xFFFFFFFF || reps < 1) {
            fprintf(stderr, "usage: m68k_bench [--rounds N] [--reps N] [--events N] [--image FILE]\n");
            return 2;
        }
    }

    headless = 1;
    use_interpreter = 1;
    bare_machine.event_interval = events;
    bare_machine.on_exit = on_workload_exit;
    std::vector<double> rates;
    for (long long rep = 1; rep <= reps; rep++) {
        bare_machine_reset();
        if (bare_machine_load_file(image, LOAD_ADDRESS) != 0) {
            fprintf(stderr, "m68k_bench: cannot load %s\n", image);
            return 2;
        }
        m68k.a[7] = STACK_TOP;
        m68k.pc = LOAD_ADDRESS;
        m68k.d[0] = (u32)rounds;
        workload_exited = 0;
        auto start = std::chrono::steady_clock::now();
        run_until_flag(&workload_exited);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (workload_status != 0) {
            fprintf(stderr, "m68k_bench: the workload's check %u failed\n", workload_status);
            return 1;
        }
        double rate = (double)m68k.insn_count / seconds / 1e6;
        rates.push_back(rate);
        printf("run %lld: %lld instructions in %.3f s, %.1f million per second\n", rep,
               (long long)m68k.insn_count, seconds, rate);
        fflush(stdout);
    }
    std::sort(rates.begin(), rates.end());
    printf("interpreter: best %.1f, median %.1f million 68000 instructions per second\n", rates.back(),
           rates[rates.size() / 2]);
    printf("peak resident memory: %.1f MiB\n", peak_resident_kib() / 1024.0);
    return 0;
}
