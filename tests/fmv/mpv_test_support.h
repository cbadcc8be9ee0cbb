// Shared pieces of the video decoder's tests: files, ffmpeg runs, whole
// streams decoded with our decoder, and PSNR.
#pragma once

#include <string>
#include <vector>

#include "fmv/mpv.h"

// One decoded picture's visible samples: Y width x height, then Cb and Cr
// of (width + 1) / 2 x (height + 1) / 2 each.
struct mpv_test_picture {
    std::vector<u8> y, cb, cr;
    double time;
};

bool mpv_test_have_ffmpeg();
// A scratch path in the test folder, unique to this process.
std::string mpv_test_path(const std::string& name);
// Runs a command; on failure answers false and puts its messages in *log.
bool mpv_test_run(const std::string& command, std::string* log);

// Encodes `frames` pictures of the lavfi source with ffmpeg's mpeg1video
// encoder and the given options into a raw elementary stream.
bool mpv_test_encode(const std::string& source, int frames, const std::string& options, const std::string& out,
                     std::string* log);
// ffmpeg's pictures of a raw elementary stream, in display order.
std::vector<mpv_test_picture> mpv_test_ffmpeg_decode(const std::string& stream, int width, int height,
                                                     std::string* log);

// Our decoder on the whole stream, appended `chunk` bytes at a time (0: all
// at once) with decoding between the appends, then the end mark.
std::vector<mpv_test_picture> mpv_test_decode(const std::vector<u8>& stream, size_t chunk, int* width, int* height);
// The visible samples of a decoded picture.
mpv_test_picture mpv_test_crop(const mpv_picture* p);

double mpv_test_psnr(const std::vector<u8>& a, const std::vector<u8>& b);
