// Helpers for the disc tests: a fresh folder per test, images written with
// the builder, and whole-file reads and writes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/bytes.h"
#include "tools/mkdisc/mkdisc.h"

// A new empty folder, removed with everything in it at the end.
struct scratch_folder {
    std::string path;
    scratch_folder();
    ~scratch_folder();
    scratch_folder(const scratch_folder&) = delete;
    scratch_folder& operator=(const scratch_folder&) = delete;
    // path, the build's separator, name
    std::string at(const std::string& name) const;
};

// The image of a game disc (application cdi_loader) with one cdi_loader file.
mkdisc_image game_image(const std::string& application_id = "cdi_loader");
// Builds and writes the image to path, making its folders; answers the bytes.
std::vector<uint8_t> write_image(mkdisc_image& image, const std::string& path);
void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes);
void write_text(const std::string& path, const std::string& text);
std::string read_text(const std::string& path);
void make_folder(const std::string& path);
// prefix followed by n in decimal ("f12").
std::string numbered(const char* prefix, int n);

// User data of a sector in a raw image.
uint8_t* user_data(std::vector<uint8_t>& image, uint32_t lsn);
