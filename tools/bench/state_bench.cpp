// The save-state bench: boots a busy disc (by default the display bench's
// scene, video_scene.s, both planes on every line), lets it set its tables
// up, then prints
//   - the time of one capture and one restore of a full and of a not-full
//     state (the run-ahead's snapshot), each after a field, averaged over
//     many repetitions, with the state's bytes (a full restore also
//     rewrites the NVR host files);
//   - fields per second headless with run-ahead 0, 1 and 3, each field ended
//     by the program's own end of a field (state/end_field.cpp: snapshot,
//     fields run ahead, restore, presentation without window or pacing,
//     input poll);
//   - the field time at run-ahead 1 over that at run-ahead 0 (target: at
//     most 2.2), and the process's peak resident memory.
// A run measures the three settings in turns, a block of fields each, and
// every block starts from the same state (a full capture at the run's
// start, loaded again before each block, then one field not timed): all
// blocks play the same fields, and a machine whose load changes during the
// run slows the three alike. A run's ratio is the median of its blocks'
// ratios; the next run starts where the last block ended.
// Without --disc it then measures the field times of two more scenes, each
// in a process of its own: "sound map", the display scene with a sound map
// of 65,535 groups playing (sound_map_scene.s), and "MPEG", a 352 x 240
// MPEG stream playing (the FMV test disc's program on a longer stream; left
// out when the build found no ffmpeg to make it). Each run's line reads
//   SCENE run N: field time at run-ahead 1 / run-ahead 0 = R
// The exit status is 0 when the best run of every scene meets the target,
// 1 when one does not, 2 when the bench cannot run.
//
//   state_bench [--fields N] [--block N] [--reps N] [--disc FILE] [--settle N]
//
// --fields: fields timed per setting and run (default 3000), in blocks of
// --block fields (default 200). The disc's program must run for ever (the
// scene sleeps once it is set up).
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>
#include <algorithm>

#include "cdaudio/cdaudio.h"
#include "core/core.h"
#include "disc/disc.h"
#include "os9/os9.h"
#include "state/end_field.h"
#include "state/state.h"
#include "tools/bench/peak_memory.h"
#include "tools/disc_boot.h"
#include "video/video.h"

namespace {

using bench_clock = std::chrono::steady_clock;

constexpr double TARGET_RATIO = 2.2;
constexpr int SETUP_FIELDS_MAX = 1000;  // the scene has set its tables up long before
// The MPEG scene's start takes this many fields. Its stream of two minutes
// holds 7,200 fields, and a run plays one block of them again and again.
constexpr long MPEG_SETTLE = 60;

// The saves folder, where every full restore rewrites the NVR host files;
// removed at the end.
char saves_folder[] = "/tmp/state_bench_XXXXXX";
void remove_saves_folder() {
    std::error_code ec;
    std::filesystem::remove_all(saves_folder, ec);
}

// The program's start-up (host/program_main.cpp) without window or main loop.
void boot(const char* disc) {
    if (!mkdtemp(saves_folder) ||
        snprintf(saves_dir, sizeof saves_dir, "%s", saves_folder) >= (int)sizeof saves_dir) {
        fprintf(stderr, "state_bench: no folder for the saves\n");
        exit(2);
    }
    atexit(remove_saves_folder);
    if (const char* failed = disc_boot(disc)) {
        fprintf(stderr, "state_bench: %s: %s\n", disc, failed);
        exit(2);
    }
}

// The bench needs a program that runs for ever, as the scene does.
void program_ended(u32 status) {
    fprintf(stderr, "state_bench: the disc's program ended (status %u) after %u fields\n", status,
            video_field_count());
    exit(2);
}

double seconds_since(bench_clock::time_point start) {
    return std::chrono::duration<double>(bench_clock::now() - start).count();
}

// Average capture and restore times of one kind of state: each capture
// follows a field, and each restore puts back the state of one field
// before, as run-ahead does.
void time_capture_restore(const char* kind, int full, long reps) {
    state_stream s{};
    state_capture(&s, full);  // the buffer grows once, as in the program
    double capture_s = 0, restore_s = 0;
    for (long i = 0; i < reps; i++) {
        run_until_frame();
        auto start = bench_clock::now();
        state_capture(&s, full);
        capture_s += seconds_since(start);
        run_until_frame();
        start = bench_clock::now();
        const int loaded = state_restore(&s);
        restore_s += seconds_since(start);
        if (loaded != 0) {
            fprintf(stderr, "state_bench: a %s state did not load\n", kind);
            exit(2);
        }
    }
    printf("%-9s state: %9llu bytes, capture %8.1f us, restore %8.1f us (average of %ld)\n", kind,
           (unsigned long long)s.size, capture_s * 1e6 / (double)reps, restore_s * 1e6 / (double)reps, reps);
    free(s.data);
}

// Seconds a field with the end of a field as the main loop runs it: the
// field at run depth 1, then end_field_main.
double field_seconds(int run_ahead, long fields) {
    set_run_ahead(run_ahead);
    run_depth = 1;
    auto start = bench_clock::now();
    for (long f = 0; f < fields; f++) {
        run_until_frame();
        end_field_main();
    }
    const double took = seconds_since(start);
    run_depth = 0;
    return took / (double)fields;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// One scene: boots its disc, lets it set up, with timings optionally
// measures capture and restore, then the field times. Answers the exit
// status: 0 target met by the best run, 1 missed.
int run_scene(const char* scene, const char* disc, long fields, long block, long reps, long settle, bool timings) {
    boot(disc);
    os9_exit_handler = program_ended;
    // The scene fills its planes and starts its field tables first (another
    // disc runs up to SETUP_FIELDS_MAX fields here), then runs a few more.
    for (int i = 0; i < SETUP_FIELDS_MAX && (exec_fct[0] < 1 || exec_fct[1] < 1); i++) run_until_frame();
    for (long i = 0; i < settle; i++) run_until_frame();
    const int tables = (exec_fct[0] >= 1) + (exec_fct[1] >= 1);
    printf("state bench, %s: %s, heap high-water %06x, %d of 2 field tables running\n", scene, disc,
           os9_mem_high_water(), tables);
    if (timings) {
        time_capture_restore("full", 1, fields);
        time_capture_restore("not-full", 0, fields);
    }

    constexpr int SETTINGS[3] = {0, 1, 3};
    const long blocks = fields / block > 0 ? fields / block : 1;
    state_stream start{};
    double best_ratio = 0;
    for (long r = 0; r < reps; r++) {
        state_capture(&start, 1);
        double total[3] = {};
        std::vector<double> ratios;
        for (long b = 0; b < blocks; b++) {
            double took[3] = {};
            for (int k = 0; k < 3; k++) {
                if (state_restore(&start) != 0) {
                    fprintf(stderr, "state_bench: the run's starting state did not load\n");
                    exit(2);
                }
                // The first field after a load copies every large buffer
                // into a new snapshot: it is not timed.
                field_seconds(SETTINGS[k], 1);
                took[k] = field_seconds(SETTINGS[k], block);
                total[k] += took[k];
            }
            ratios.push_back(took[1] / took[0]);
        }
        for (int k = 0; k < 3; k++) {
            const double per_field = total[k] / (double)blocks;
            printf("%s run %ld, run-ahead %d: %8.0f fields per second (%7.1f us a field)\n", scene, r + 1,
                   SETTINGS[k], 1.0 / per_field, per_field * 1e6);
        }
        const double ratio = median(ratios);
        if (r == 0 || ratio < best_ratio) best_ratio = ratio;
        printf("%s run %ld: field time at run-ahead 1 / run-ahead 0 = %.2f (target: at most %.1f)%s\n", scene, r + 1,
               ratio, TARGET_RATIO, ratio <= TARGET_RATIO ? "" : " MISSED");
    }
    free(start.data);
    printf("%s: peak resident memory: %.1f MiB\n", scene, peak_resident_kib() / 1024.0);
    fflush(stdout);
    return best_ratio <= TARGET_RATIO ? 0 : 1;
}

// Runs a scene in a child process, as each boots a machine of its own.
int run_scene_apart(const char* scene, const char* disc, long fields, long block, long reps, long settle) {
    fflush(stdout);
    const pid_t child = fork();
    if (child < 0) return 2;
    if (child == 0) _exit(run_scene(scene, disc, fields, block, reps, settle, false));
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return 2;
    return WEXITSTATUS(status);
}

}  // namespace

int main(int argc, char** argv) {
    long fields = 3000, block = 200, reps = 3, settle = 10;
    const char* disc = nullptr;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!strcmp(argv[i], "--fields")) fields = strtol(argv[i + 1], nullptr, 10);
        else if (!strcmp(argv[i], "--block")) block = strtol(argv[i + 1], nullptr, 10);
        else if (!strcmp(argv[i], "--reps")) reps = strtol(argv[i + 1], nullptr, 10);
        else if (!strcmp(argv[i], "--disc")) disc = argv[i + 1];
        else if (!strcmp(argv[i], "--settle")) settle = strtol(argv[i + 1], nullptr, 10);
    }
    if (fields < 1) fields = 1;
    if (reps < 1) reps = 1;
    if (block < 1) block = 1;
    if (block > fields) block = fields;
    if (disc) return run_scene("disc", disc, fields, block, reps, settle, true);

    int worst = run_scene_apart("video scene", BENCH_VIDEO_DISC, fields, block, reps, settle);
    const auto join = [&](int status) { worst = status > worst ? status : worst; };
    // The sound is decoded once, when the map starts; the scene then plays it
    // for minutes.
    join(run_scene_apart("sound map", BENCH_SOUND_MAP_DISC, fields, block, reps, settle));
    if (BENCH_MPEG_DISC[0] && std::filesystem::exists(BENCH_MPEG_DISC))
        join(run_scene_apart("MPEG", BENCH_MPEG_DISC, fields, block, reps, MPEG_SETTLE));
    else
        printf("MPEG: no stream; make it with the target bench_mpeg_disc (needs ffmpeg)\n");
    return worst;
}
