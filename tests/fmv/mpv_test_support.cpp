// Shared pieces of the video decoder's tests.
#include "tests/fmv/mpv_test_support.h"
#include "tests/host_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

bool mpv_test_have_ffmpeg() {
    // The static keeps the first probe's answer, so the shell runs only once per process.
    static const bool found = host_command_works("command -v ffmpeg");
    return found;
}

std::string mpv_test_path(const std::string& name) {
    // The process id keeps concurrent test processes from sharing a scratch file of the same name.
    return testing::TempDir() + "mpv_" + std::to_string(getpid()) + "_" + name;
}

bool mpv_test_run(const std::string& command, std::string* log) {
    std::string messages = mpv_test_path("messages.log");
    // Standard error goes to a scratch file, which is read back into *log and removed. *log is
    // therefore filled on success too, and the answer is true only when system returns status 0.
    int status = system((command + " 2> '" + messages + "'").c_str());
    std::vector<u8> text = host_file_read(messages);
    log->assign(text.begin(), text.end());
    remove(messages.c_str());
    return status == 0;
}

bool mpv_test_encode(const std::string& source, int frames, const std::string& options, const std::string& out,
                     std::string* log) {
    // The source sits in double quotes and the output in single quotes. The options are pasted in
    // unquoted, so one string can carry several flags.
    std::string command = "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i \"" + source +
                          "\" -frames:v " + std::to_string(frames) + " -pix_fmt yuv420p -c:v mpeg1video " + options +
                          " -f mpeg1video '" + out + "'";
    return mpv_test_run(command, log);
}

std::vector<mpv_test_picture> mpv_test_ffmpeg_decode(const std::string& stream, int width, int height,
                                                     std::string* log) {
    std::string out = mpv_test_path("reference.yuv");
    // One thread and passthrough frame timing make ffmpeg write each decoded picture once, with
    // none duplicated or dropped.
    std::string command = "ffmpeg -nostdin -hide_banner -loglevel error -y -threads 1 -f mpegvideo -i '" + stream +
                          "' -f rawvideo -pix_fmt yuv420p -fps_mode passthrough '" + out + "'";
    std::vector<mpv_test_picture> pictures;
    if (!mpv_test_run(command, log)) return pictures;
    std::vector<u8> bytes = host_file_read(out);
    remove(out.c_str());
    // One raw picture is luma w*h plus two chroma planes of rounded-up halves, e.g. 33x17 gives
    // 561 + 2*153 = 867 bytes. Only whole pictures are taken, so trailing bytes are dropped. The
    // time stays 0 because raw video carries none.
    size_t luma = (size_t)width * height, chroma = (size_t)((width + 1) / 2) * ((height + 1) / 2);
    for (size_t at = 0; at + luma + 2 * chroma <= bytes.size(); at += luma + 2 * chroma) {
        mpv_test_picture p;
        p.y.assign(bytes.begin() + at, bytes.begin() + at + luma);
        p.cb.assign(bytes.begin() + at + luma, bytes.begin() + at + luma + chroma);
        p.cr.assign(bytes.begin() + at + luma + chroma, bytes.begin() + at + luma + 2 * chroma);
        p.time = 0;
        pictures.push_back(std::move(p));
    }
    return pictures;
}

mpv_test_picture mpv_test_crop(const mpv_picture* p) {
    mpv_test_picture out;
    out.time = p->time;
    // Decoder planes have a row stride of plane.width, which can exceed the visible width, so each
    // row copies only the visible samples; chroma rows use the rounded-up half width.
    int cw = (p->width + 1) / 2, ch = (p->height + 1) / 2;
    for (int y = 0; y < p->height; y++)
        out.y.insert(out.y.end(), p->y.data + (size_t)y * p->y.width, p->y.data + (size_t)y * p->y.width + p->width);
    for (int y = 0; y < ch; y++) {
        out.cb.insert(out.cb.end(), p->cb.data + (size_t)y * p->cb.width, p->cb.data + (size_t)y * p->cb.width + cw);
        out.cr.insert(out.cr.end(), p->cr.data + (size_t)y * p->cr.width, p->cr.data + (size_t)y * p->cr.width + cw);
    }
    return out;
}

std::vector<mpv_test_picture> mpv_test_decode(const std::vector<u8>& stream, size_t chunk, int* width, int* height) {
    std::vector<mpv_test_picture> pictures;
    bit_buffer* bits = bitbuf_create(0x40000);
    mpv_decoder* d = mpv_create(bits, 1);
    // A chunk of 0 makes one step of the whole stream. After each append every picture the decoder
    // yields is copied at once.
    size_t step = chunk ? chunk : stream.size();
    for (size_t at = 0; at < stream.size(); at += step) {
        size_t n = stream.size() - at < step ? stream.size() - at : step;
        bitbuf_write(bits, stream.data() + at, n);
        while (const mpv_picture* p = mpv_decode(d)) pictures.push_back(mpv_test_crop(p));
    }
    // Marking all written bytes as the end lets the last loop drain whatever the decoder gives
    // once no more data can come.
    bits->end_length = bits->length;
    while (const mpv_picture* p = mpv_decode(d)) pictures.push_back(mpv_test_crop(p));
    *width = mpv_get_width(d);
    *height = mpv_get_height(d);
    mpv_destroy(d);
    return pictures;
}

double mpv_test_psnr(const std::vector<u8>& a, const std::vector<u8>& b) {
    // Unequal or empty inputs answer 0, and identical ones answer 99 in place of infinity.
    // Example: 4 samples with one off by 1 give 10·log10(65025·4/1) ≈ 54.15.
    if (a.size() != b.size() || a.empty()) return 0;
    double sum = 0;
    for (size_t i = 0; i < a.size(); i++) {
        double e = (double)a[i] - b[i];
        sum += e * e;
    }
    if (sum == 0) return 99;
    return 10 * std::log10(255.0 * 255.0 * (double)a.size() / sum);
}
