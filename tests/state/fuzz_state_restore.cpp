// libFuzzer target for loading save states. Every input is a state. The
// machine is booted once on the demo disc and run for a few fields; its
// state then is the baseline. For each input the machine goes back to the
// baseline, the input is loaded, and
//   - a load refused as no state of this program (-1) must have changed
//     nothing: a capture gives the baseline's bytes;
//   - after a load (0), a capture must load again and capture the same
//     bytes; then up to FIELDS_PER_INPUT fields run (fewer when they are
//     long), and after each one that process 1 ends, the state must
//     capture and load as the state test and run-ahead do at the end of
//     every field.
// A fatal report (CPU exception, refused opcode, ...) or F$Exit of process
// 1 ends the input as the program would end; a broken rule aborts with the
// rule's text, which libFuzzer reports with the input.
//
// A CD real-time play in a state loads only with the disc that holds its
// file (the play must end where that file ends). When GH_FUZZ_PLAY_DISC
// names a second disc, an input that fails part way on the demo disc is
// loaded once more with that disc open under the baseline, so that states
// of plays on it load too; the next input has the demo disc again.
//
// The mutator knows the container: it mutates one chunk's payload at a
// time (fixing the chunk's length, mostly), the header and chunk headers
// raw, and the memory less often than the smaller chunks, which hold
// almost every checked value.
#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <vector>

#include "base/bytes.h"
#include "core/core.h"
#include "host/input.h"
#include "os9/os9.h"
#include "state/state.h"
#include "tests/state/fuzz_machine.h"
#include "tools/disc_boot.h"

extern "C" size_t LLVMFuzzerMutate(uint8_t* data, size_t size, size_t max_size);

namespace {

constexpr int BOOT_FIELDS = 3;             // the baseline: the demo's loader running
constexpr int BOOT_NESTED_FIELDS = 10000;  // the demo's child ends long before
constexpr int FIELDS_PER_INPUT = 3;
// Fields stop once the clock has gone this far: the loader accepts field
// periods of up to a second and sector periods down to one instruction,
// whose fields run correctly but far slower than the scheduler's own.
constexpr i64 INSTRUCTIONS_PER_INPUT = FIELDS_PER_INPUT * 66666;
constexpr int NESTED_FIELDS_PER_INPUT = 6;
constexpr u64 HEADER_SIZE = 12;
constexpr u64 CHUNK_HEADER_SIZE = 8;

state_stream baseline;    // the booted machine, not full
state_stream round_trip;  // captures of the loaded machine
state_stream again;
u64 baseline_memory;  // 68000 memory bytes the baseline holds
bool memory_dirty;    // an input may have written memory above them
std::filesystem::path saves_folder;
const char* play_disc;  // GH_FUZZ_PLAY_DISC, or null
bool on_play_disc;      // the play disc is open instead of the demo disc

// What the inputs came to, printed at the end of the run.
struct input_counts {
    long inputs, refused, failed_part_way, loaded, loaded_on_play_disc, fields, stopped;
} counts;

void print_counts() {
    fprintf(stderr,
            "fuzz_state_restore: %ld inputs: %ld refused (-1), %ld failed part way (-2), %ld loaded "
            "(%ld of them with the play disc); "
            "%ld top-level fields run after loads, %ld loads ended by a fatal report, F$Exit or the field budget\n",
            counts.inputs, counts.refused, counts.failed_part_way, counts.loaded, counts.loaded_on_play_disc,
            counts.fields, counts.stopped);
}

[[noreturn]] void broken(const char* rule) {
    fprintf(stderr, "fuzz_state_restore: %s\n", rule);
    abort();
}

bool same_bytes(const state_stream& a, const state_stream& b) {
    return a.size == b.size && (a.size == 0 || memcmp(a.data, b.data, a.size) == 0);
}

void remove_saves_folder() {
    std::error_code ec;
    std::filesystem::remove_all(saves_folder, ec);
}

void on_main_exit(u32) { throw fuzz_stop{"F$Exit of process 1"}; }

// What no state holds: the run loops' and the host's own values.
void reset_host_side() {
    frame_ready = 0;
    running_ahead = 0;
    run_ahead_abort = 0;
    run_depth = 0;
    call_68k_depth = 0;
    interp_pc = 0;
    interp_leave = 0;
    interp_branch_taken = 0;
    host_input = {};
}

// One field as the main loop runs it; false when the input ended.
bool run_field() {
    try {
        disc_run_field();
    } catch (const fuzz_stop&) {
        run_depth = 0;
        counts.stopped++;
        return false;
    }
    counts.fields++;
    return true;
}

void boot() {
    char folder[] = "/tmp/gh_fuzz_state_XXXXXX";
    if (!mkdtemp(folder)) broken("no folder for the saves");
    saves_folder = folder;
    atexit(remove_saves_folder);
    snprintf(saves_dir, sizeof saves_dir, "%s", folder);
    if (const char* log = getenv("GH_FUZZ_LOG")) fuzz_log = fopen(log, "w");
    os9_exit_handler = on_main_exit;
    if (const char* failed = disc_boot(GH_FUZZ_DISC)) broken(failed);
    play_disc = getenv("GH_FUZZ_PLAY_DISC");
    if (play_disc && !*play_disc) play_disc = nullptr;
    fuzz_nested_fields_left = BOOT_NESTED_FIELDS;
    for (int i = 0; i < BOOT_FIELDS; i++)
        if (!run_field()) broken("the demo disc ended while booting");

    state_capture(&baseline, 0);
    baseline_memory = os9_mem_high_water();
    // The baseline is a fixed point, as every later check assumes.
    if (state_restore(&baseline) != 0) broken("the baseline did not load");
    state_capture(&again, 0);
    if (!same_bytes(again, baseline)) broken("the baseline captured other bytes after loading");
    counts = {};
    atexit(print_counts);
}

// Opens the demo disc or the play disc under the machine.
void open_disc(bool play) {
    if (disc_open_image(play ? play_disc : GH_FUZZ_DISC) != 0) broken("a disc did not open again");
    on_play_disc = play;
}

void back_to_baseline() {
    if (on_play_disc) open_disc(false);
    reset_host_side();
    if (memory_dirty) memset(m68k_memory + baseline_memory, 0, M68K_MEMORY_ALLOC - baseline_memory);
    memory_dirty = false;
    if (state_restore(&baseline) != 0) broken("the baseline did not load");
}

// The baseline with the play disc open, which then stays open.
void back_to_baseline_on_play_disc() {
    reset_host_side();
    if (memory_dirty) memset(m68k_memory + baseline_memory, 0, M68K_MEMORY_ALLOC - baseline_memory);
    memory_dirty = false;
    if (state_restore(&baseline) != 0) broken("the baseline did not load with the play disc");
}

// The state test's step: the state at the end of a field captures and loads.
void state_test_step() {
    state_capture(&round_trip, 0);
    if (state_restore(&round_trip) != 0) broken("a state captured at the end of a field did not load");
}

// ---- the mutator ----

// A stretch of the input and, for a chunk's payload, where its length lies.
struct region {
    size_t at, length;
    size_t length_field;  // 0: none (the header, a chunk header)
    bool memory;          // the "RAM " payload
};

// The header and every chunk up to the first that runs past the end, at
// most MAX_CHUNKS (a damaged length can make zero bytes of the memory read
// as a run of empty chunks).
constexpr int MAX_CHUNKS = 32;
std::vector<region> regions_of(const uint8_t* data, size_t size) {
    std::vector<region> out;
    if (size < HEADER_SIZE) return out;
    out.push_back({0, HEADER_SIZE, 0, false});
    for (size_t at = HEADER_SIZE, chunks = 0; at + CHUNK_HEADER_SIZE <= size && chunks < MAX_CHUNKS; chunks++) {
        const u64 length = bytes_get_le32(data + at + 4);
        if (at + CHUNK_HEADER_SIZE + length > size) break;
        out.push_back({at, CHUNK_HEADER_SIZE, 0, false});
        out.push_back({at + CHUNK_HEADER_SIZE, (size_t)length, at + 4, memcmp(data + at, "RAM ", 4) == 0});
        at += CHUNK_HEADER_SIZE + length;
    }
    return out;
}

// Mutates one region in place of the input, which may grow by up to
// GROWTH bytes; answers the input's new size.
constexpr size_t GROWTH = 64;
size_t mutate_region(uint8_t* data, size_t size, size_t max_size, const region& r, bool fix_length) {
    const size_t tail = size - r.at - r.length;
    size_t n;
    if (r.memory) {
        // In place and never longer: the memory is most of the input.
        n = r.length ? LLVMFuzzerMutate(data + r.at, r.length, r.length) : 0;
    } else {
        const size_t room = max_size - size < GROWTH ? max_size - size : GROWTH;
        std::vector<uint8_t> bytes(data + r.at, data + r.at + r.length);
        if (bytes.empty()) {
            if (room == 0) return size;
            bytes.push_back(0);
        }
        const size_t start = bytes.size();
        bytes.resize(r.length + room > start ? r.length + room : start);
        n = LLVMFuzzerMutate(bytes.data(), start, bytes.size());
        if (size - r.length + n > max_size) return size;
        memmove(data + r.at + n, data + r.at + r.length, tail);
        memcpy(data + r.at, bytes.data(), n);
    }
    if (r.memory && n != r.length) memmove(data + r.at + n, data + r.at + r.length, tail);
    if (r.length_field && fix_length) bytes_put_le32(data + r.length_field, (u32)n);
    return size - r.length + n;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    boot();
    return 0;
}

extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t max_size, unsigned int seed) {
    std::minstd_rand random(seed);
    const std::vector<region> regions = regions_of(data, size);
    std::vector<size_t> framing, payloads, memory;
    for (size_t i = 0; i < regions.size(); i++) {
        if (!regions[i].length_field)
            framing.push_back(i);
        else if (regions[i].memory)
            memory.push_back(i);
        else
            payloads.push_back(i);
    }
    // libFuzzer stacks several mutations on one input, and nearly every
    // change of the framing makes a state that is refused whole: the whole
    // input and the framing 1 in 32 each, the memory 4 in 32, the other
    // payloads the rest; a payload's length is left stale 1 in 16.
    const unsigned pick = random() % 32;
    if (regions.empty() || pick == 0) return LLVMFuzzerMutate(data, size, max_size);
    const std::vector<size_t>* from = &payloads;
    if (pick == 1 || payloads.empty())
        from = &framing;
    else if (pick <= 5 && !memory.empty())
        from = &memory;
    const region& r = regions[(*from)[random() % from->size()]];
    return mutate_region(data, size, max_size, r, random() % 16 != 0);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    back_to_baseline();
    // The input as the stream holds it, without a copy: a read outside it
    // is a read outside the input's own block.
    state_stream input{};
    input.data = const_cast<u8*>(data);
    input.size = size;
    input.capacity = size;
    // Not inside a try: a broken state gets a defined answer, never the
    // fatal report, so a fuzz_stop out of a load ends the run as a finding.
    int result = state_restore(&input);
    counts.inputs++;
    if (result == -2 && play_disc) {
        // Perhaps a play on the other disc: the same input on it.
        open_disc(true);
        memory_dirty = true;
        back_to_baseline_on_play_disc();
        result = state_restore(&input);
        if (result == 0) counts.loaded_on_play_disc++;
    }
    if (result == -1) {
        counts.refused++;
        state_capture(&again, 0);
        if (!same_bytes(again, baseline)) broken("a state refused with -1 changed the machine");
        return 0;
    }
    memory_dirty = true;
    if (result != 0) {
        counts.failed_part_way++;
        return 0;
    }
    counts.loaded++;

    state_capture(&round_trip, input.full);
    if (state_restore(&round_trip) != 0) broken("a capture of a loaded state did not load");
    state_capture(&again, round_trip.full);
    if (!same_bytes(again, round_trip)) broken("a loaded capture captured other bytes");

    fuzz_nested_fields_left = NESTED_FIELDS_PER_INPUT;
    const i64 start = m68k.insn_count;
    for (int field = 0; field < FIELDS_PER_INPUT && m68k.insn_count - start < INSTRUCTIONS_PER_INPUT; field++) {
        if (!run_field()) break;
        if (os9_is_main_process()) state_test_step();
    }
    return 0;
}
