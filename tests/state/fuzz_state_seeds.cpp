// Writes the save-state fuzz target's first inputs: real states of our test
// discs. Each disc boots in a process of its own (a fresh machine, its log
// dropped, its saves folder inside FOLDER until the end), runs
// fields as the main loop does, and at fields 2 and 12 its not-full state
// and at field 20 its not-full and its full state are written to the
// folder, taken where the program takes them: at the end of a top-level
// field of process 1. A disc given as DISC@F,F,... is captured at those
// fields instead (not full, and full too at the last): for the discs whose
// plays (an FMV play, a CD real-time play, a sound map) are in progress
// only later or only briefly.
//
//   fuzz_state_seeds FOLDER DISC[@FIELD,...]...
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/core.h"
#include "os9/os9.h"
#include "state/state.h"
#include "tools/disc_boot.h"

namespace {

struct capture_point {
    int field;
    int full;
};
const std::vector<capture_point> DEFAULT_CAPTURES = {{2, 0}, {12, 0}, {20, 0}, {20, 1}};

// The disc's path and its capture points from DISC[@FIELD,...]; false when
// the fields are no rising list of numbers.
bool parse_disc(const std::string& argument, std::string* disc, std::vector<capture_point>* captures) {
    const size_t at = argument.rfind('@');
    if (at == std::string::npos) {
        *disc = argument;
        *captures = DEFAULT_CAPTURES;
        return true;
    }
    *disc = argument.substr(0, at);
    captures->clear();
    const char* p = argument.c_str() + at + 1;
    int last = 0;
    while (*p) {
        char* end;
        const long field = strtol(p, &end, 10);
        if (end == p || field <= last || field > 100000 || (*end && *end != ',')) return false;
        captures->push_back({(int)field, 0});
        last = (int)field;
        p = *end ? end + 1 : end;
    }
    if (captures->empty()) return false;
    captures->push_back({last, 1});
    return true;
}

// The child's reports: its standard error carries the log's lines, which go
// to /dev/null there.
FILE* report = stderr;

int write_state(const std::string& path, const state_stream& s) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) return 1;
    const bool written = fwrite(s.data, 1, s.size, f) == s.size;
    return fclose(f) != 0 || !written;
}

void program_ended(u32 status) {
    fprintf(report, "fuzz_state_seeds: the program ended (status %u) before the last state\n", status);
    _exit(3);
}

// The child's work: boots the disc and writes its seeds.
int write_seeds(const std::string& folder, const std::string& disc, const std::vector<capture_point>& captures) {
    const std::string work = folder + "/saves_" + std::filesystem::path(disc).stem().string();
    std::filesystem::create_directories(work);
    snprintf(saves_dir, sizeof saves_dir, "%s", work.c_str());
    os9_exit_handler = program_ended;
    if (const char* failed = disc_boot(disc.c_str())) {
        fprintf(report, "fuzz_state_seeds: %s: %s\n", disc.c_str(), failed);
        return 2;
    }
    state_stream s{};
    int field = 0;
    for (const capture_point& point : captures) {
        for (; field < point.field; field++) disc_run_field();
        if (!os9_is_main_process()) {
            fprintf(report, "fuzz_state_seeds: %s: field %d ended in another process\n", disc.c_str(), field);
            return 4;
        }
        state_capture(&s, point.full);
        const std::string name = std::filesystem::path(disc).stem().string() + "_field" +
                                 std::to_string(point.field) + (point.full ? "_full" : "") + ".state";
        if (write_state(folder + "/" + name, s) != 0) {
            fprintf(report, "fuzz_state_seeds: cannot write %s\n", name.c_str());
            return 1;
        }
    }
    free(s.data);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: fuzz_state_seeds FOLDER DISC[@FIELD,...]...\n");
        return 2;
    }
    const std::string folder = argv[1];
    int failed = 0;
    for (int i = 2; i < argc; i++) {
        std::string disc;
        std::vector<capture_point> captures;
        if (!parse_disc(argv[i], &disc, &captures)) {
            fprintf(stderr, "fuzz_state_seeds: %s: the fields are no rising list of numbers\n", argv[i]);
            failed = 1;
            continue;
        }
        fflush(nullptr);
        const pid_t child = fork();
        if (child < 0) return 1;
        if (child == 0) {
            const int kept = dup(2);
            report = kept >= 0 ? fdopen(kept, "w") : nullptr;
            if (!report || !freopen("/dev/null", "w", stderr)) _exit(1);
            const int status = write_seeds(folder, disc, captures);
            fflush(nullptr);
            _exit(status);
        }
        int status = 0;
        if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            fprintf(stderr, "fuzz_state_seeds: no seeds from %s (status %d)\n", argv[i], status);
            failed = 1;
        }
    }
    // The saves folders are the seed runs' own, not inputs.
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        if (entry.is_directory()) std::filesystem::remove_all(entry.path());
    return failed;
}
