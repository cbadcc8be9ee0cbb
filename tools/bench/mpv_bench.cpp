// The video decoder's bench: a 352x240 MPEG-1 stream (made by ffmpeg now
// unless one is given) decoded on one thread, pictures per second beside
// ffmpeg decoding the same file with one thread to null in the same run.
//
//   mpv_bench [--stream FILE.m1v] [--frames N] [--reps N]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fmv/mpv.h"
#include "tests/host_files.h"

namespace {

// Decodes the whole stream as the field run feeds it: 2,324-byte pieces
// with decoding between them. Answers the pictures handed out.
int decode_stream(const std::vector<u8>& stream) {
    bit_buffer* bits = bitbuf_create(0x40000);
    mpv_decoder* d = mpv_create(bits, 1);
    int pictures = 0;
    for (size_t at = 0; at < stream.size(); at += 2324) {
        size_t n = stream.size() - at < 2324 ? stream.size() - at : 2324;
        bitbuf_write(bits, stream.data() + at, n);
        while (mpv_decode(d)) pictures++;
    }
    bits->end_length = bits->length;
    while (mpv_decode(d)) pictures++;
    mpv_destroy(d);
    return pictures;
}

// ffmpeg's own time for decoding, without its start: the user and system
// seconds that -benchmark reports for the run ("bench: utime=...s
// stime=...s rtime=...s"); -1 when it fails.
double ffmpeg_seconds(const char* stream) {
    std::string command = std::string("ffmpeg -nostdin -hide_banner -nostats -loglevel info -benchmark -threads 1 ") +
                          "-f mpegvideo -i '" + stream + "' -f null - 2>&1";
    FILE* p = popen(command.c_str(), "r");
    if (!p) return -1;
    char line[512];
    double seconds = -1;
    while (fgets(line, sizeof line, p)) {
        double user, system;
        if (sscanf(line, "bench: utime=%lfs stime=%lfs", &user, &system) == 2) seconds = user + system;
    }
    if (pclose(p) != 0) return -1;
    return seconds;
}

}  // namespace

int main(int argc, char** argv) {
    const char* stream_path = nullptr;
    int frames = 900, reps = 5;
    for (int i = 1; i < argc; i++) {
        if (!strcmp(argv[i], "--stream") && i + 1 < argc)
            stream_path = argv[++i];
        else if (!strcmp(argv[i], "--frames") && i + 1 < argc)
            frames = atoi(argv[++i]);
        else if (!strcmp(argv[i], "--reps") && i + 1 < argc)
            reps = atoi(argv[++i]);
        else {
            fprintf(stderr, "usage: mpv_bench [--stream FILE.m1v] [--frames N] [--reps N]\n");
            return 2;
        }
    }
    std::string made = "/tmp/mpv_bench_" + std::to_string(getpid()) + ".m1v";
    if (!stream_path) {
        // A VCD-like stream: IBBP with GOPs of 15 at about 1.15 Mbit/s, of
        // a picture detailed and changing all over (a Mandelbrot zoom).
        std::string command = "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i "
                              "mandelbrot=size=352x240:rate=30 -frames:v " + std::to_string(frames) +
                              " -pix_fmt yuv420p -c:v mpeg1video -g 15 -bf 2 -b:v 1150k -f mpeg1video " + made;
        if (system(command.c_str()) != 0) {
            fprintf(stderr, "mpv_bench: ffmpeg could not make the stream\n");
            return 1;
        }
        stream_path = made.c_str();
    }
    std::vector<u8> stream = host_file_read(stream_path);
    if (stream.empty()) {
        fprintf(stderr, "mpv_bench: cannot read %s\n", stream_path);
        return 1;
    }

    double best = 1e30;
    int pictures = 0;
    for (int r = 0; r < reps; r++) {
        auto start = std::chrono::steady_clock::now();
        pictures = decode_stream(stream);
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (seconds < best) best = seconds;
    }
    double ffmpeg_best = 1e30;
    for (int r = 0; r < reps; r++) {
        double seconds = ffmpeg_seconds(stream_path);
        if (seconds < 0) {
            fprintf(stderr, "mpv_bench: ffmpeg could not decode the stream\n");
            return 1;
        }
        if (seconds < ffmpeg_best) ffmpeg_best = seconds;
    }
    if (stream_path == made) remove(made.c_str());
    printf("stream: %s, %zu bytes, %d pictures\n", stream_path == made ? "352x240 IBBP 1150 kbit/s Mandelbrot zoom (made now)" : stream_path,
           stream.size(), pictures);
    printf("ours:   %.0f pictures/s (%.3f s, best of %d)\n", pictures / best, best, reps);
    printf("ffmpeg: %.0f pictures/s (%.3f s, its -benchmark user+system time, best of %d, -threads 1)\n",
           pictures / ffmpeg_best, ffmpeg_best, reps);
    printf("ratio:  %.2f of ffmpeg's time (target at most 1.5)\n", best / ffmpeg_best);
    return 0;
}
