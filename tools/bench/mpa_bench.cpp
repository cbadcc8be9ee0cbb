// The Layer II decoder's bench: a 224 kbit/s stereo stream at 44.1 kHz
// (made now by ffmpeg from a sweep and noise, or the file given) decoded
// single-threaded, beside ffmpeg -threads 1 decoding the same file to null
// in the same run; prints audio frames per second of both and the ratio of
// the times (target: ours at most 1.5 times ffmpeg's).
//   mpa_bench [--seconds N] [--reps N] [--file STREAM.mp2]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/core.h"
#include "fmv/bitbuf.h"
#include "fmv/mpa.h"
#include "tests/host_files.h"

namespace {

// Decodes the whole stream, fed as packs of 2,324 bytes; answers the frames.
int decode_all(const std::vector<u8>& stream, double* checksum) {
    bit_buffer* bits = bitbuf_create(0x40000);
    mpa_decoder* d = mpa_create(bits, 1);
    int frames = 0;
    double sum = 0;
    for (size_t at = 0; at < stream.size(); at += 2324) {
        size_t n = stream.size() - at < 2324 ? stream.size() - at : 2324;
        bitbuf_write(bits, stream.data() + at, n);
        while (const mpa_frame* f = mpa_decode(d)) {
            sum += f->samples[frames % (2 * MPA_FRAME_PAIRS)];
            frames++;
        }
    }
    mpa_destroy(d);
    *checksum = sum;
    return frames;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// ffmpeg's user time for decoding the file to null with one thread (its
// default decoder, or the one named), from its -benchmark line, which
// leaves out its start; -1 when it cannot be run.
double ffmpeg_seconds(const std::string& path, const char* decoder) {
    std::string command = std::string("ffmpeg -nostdin -hide_banner -benchmark -threads 1 ") +
                          (decoder ? std::string("-c:a ") + decoder + " " : "") + "-i '" + path + "' -f null - 2>&1";
    FILE* p = popen(command.c_str(), "r");
    if (!p) return -1;
    char line[1024];
    double utime = -1;
    while (fgets(line, sizeof line, p)) {
        const char* at = strstr(line, "bench: utime=");
        if (at) utime = atof(at + strlen("bench: utime="));
    }
    pclose(p);
    return utime;
}

}  // namespace

int main(int argc, char** argv) {
    int seconds = 120, reps = 5;
    std::string file;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!strcmp(argv[i], "--seconds"))
            seconds = atoi(argv[i + 1]);
        else if (!strcmp(argv[i], "--reps"))
            reps = atoi(argv[i + 1]);
        else if (!strcmp(argv[i], "--file"))
            file = argv[i + 1];
    }
    if (seconds < 1) seconds = 1;
    if (reps < 1) reps = 1;
    bool made = file.empty();
    if (made) {
        file = "/tmp/mpa_bench_" + std::to_string((long)getpid()) + ".mp2";
        std::string command =
            "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i "
            "\"aevalsrc='0.5*sin(2*PI*(50*t+300*t*t))+0.2*(random(0)*2-1)|"
            "0.4*sin(2*PI*(4000*t-20*t*t))+0.2*(random(1)*2-1):s=44100:d=" +
            std::to_string(seconds) + "'\" -c:a mp2 -b:a 224k -f mp2 '" + file + "'";
        if (system(command.c_str()) != 0) {
            fprintf(stderr, "mpa_bench: ffmpeg could not make the stream\n");
            return 1;
        }
    }
    std::vector<u8> stream = host_file_read(file);
    if (stream.empty()) {
        fprintf(stderr, "mpa_bench: no stream in %s\n", file.c_str());
        return 1;
    }

    double best = 1e30, checksum = 0;
    int frames = 0;
    for (int r = 0; r < reps; r++) {
        auto start = std::chrono::steady_clock::now();
        frames = decode_all(stream, &checksum);
        double t = seconds_since(start);
        if (t < best) best = t;
    }
    // ffmpeg's default Layer II decoder and its float one; the faster counts.
    const char* decoders[2] = {nullptr, "mp2float"};
    double ffmpeg_times[2] = {-1, -1};
    for (int r = 0; r < reps; r++) {
        for (int k = 0; k < 2; k++) {
            double t = ffmpeg_seconds(file, decoders[k]);
            if (t > 0 && (ffmpeg_times[k] < 0 || t < ffmpeg_times[k])) ffmpeg_times[k] = t;
        }
    }
    if (made) remove(file.c_str());

    printf("mpa_bench: %d frames of %zu bytes' stream (checksum %.6f)\n", frames, stream.size(), checksum);
    printf("ours: %.0f audio frames/s (%.3f s, best of %d)\n", frames / best, best, reps);
    double ffmpeg_best = -1;
    for (int k = 0; k < 2; k++) {
        if (ffmpeg_times[k] <= 0) continue;
        printf("ffmpeg -threads 1 (%s): %.0f audio frames/s (%.3f s user time, best of %d)\n",
               decoders[k] ? decoders[k] : "default decoder", frames / ffmpeg_times[k], ffmpeg_times[k], reps);
        if (ffmpeg_best < 0 || ffmpeg_times[k] < ffmpeg_best) ffmpeg_best = ffmpeg_times[k];
    }
    if (ffmpeg_best > 0) {
        printf("time ratio ours / ffmpeg's faster: %.2f (target at most 1.5)\n", best / ffmpeg_best);
    } else {
        printf("ffmpeg -threads 1: not run\n");
    }
    return 0;
}
